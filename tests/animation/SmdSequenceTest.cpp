/*
 * Feeds small SMD texts, held as string literals, straight to ReadSmdSequence, so no file on disk
 * is involved. One text is read in full and compared value by value, a table of damaged texts must
 * each end in an Error with a telling message, and a last text checks how an unfinished final
 * frame is dropped. Each test makes its own call and shares no result with the others.
 */
#include "animation/SmdSequence.h"

#include "base/Error.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// Two nodes, two frames, with the value rules the reader must follow: quoted names, a
// comma after a value, tabs as blanks, header lines read as one value, and a triangle
// section after the skeleton that is never read.
const char *const kSequence = "version 1\r\n"
                              "nodes\r\n"
                              "  0 \"root\" -1\r\n"
                              "\t1\t\"Turret Base\"\t0\r\n"
                              "end\r\n"
                              "skeleton\r\n"
                              "time 0\r\n"
                              "  0 1.5 -2 3 0 0 0\r\n"
                              "  1 0.25,0.5 0.75 0.1 0.2 0.3\r\n"
                              "time 12.5\r\n"
                              "  0 0 0 0 0 0 0\r\n"
                              "  1 .5 +1 -1e1 0 0 0\r\n"
                              "end\r\n"
                              "triangles\r\n"
                              "not read at all \"\r\n";

TEST(SmdSequence, ReadsNodesAndFramesValueByValue)
{
    const SmdSequence s = ReadSmdSequence(kSequence);
    // The size checks are ASSERTs because the lines after them index into the vectors; a short
    // result must end the test here.
    ASSERT_EQ(s.nodes.size(), 2u);
    EXPECT_EQ(s.nodes[0].name, "root");
    EXPECT_EQ(s.nodes[0].parent, -1);
    EXPECT_EQ(s.nodes[1].id, 1);
    EXPECT_EQ(s.nodes[1].name, "Turret Base");
    EXPECT_EQ(s.nodes[1].parent, 0);
    // The reader is given text alone, with no ship objects to match names against, so the link
    // stays at -1.
    EXPECT_EQ(s.nodes[1].objectLink, -1);
    ASSERT_EQ(s.frames.size(), 2u);
    // Frame numbers count from 1 in file order and do not follow the time headers: times 0 and
    // 12.5 give frames 1 and 2.
    EXPECT_EQ(s.frames[0].frameNumber, 1);
    EXPECT_EQ(s.frames[1].frameNumber, 2);
    EXPECT_EQ(s.frames[0].time, 0);
    EXPECT_EQ(s.frames[1].time, 12.5f);
    ASSERT_EQ(s.frames[1].bones.size(), 2u);
    // This bone's line has "0.25,0.5" with no blank: the comma alone must part the two, or every
    // later value would shift by one place.
    const SmdBone &b = s.frames[0].bones[1];
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(b.posX, 0.25f);
    EXPECT_EQ(b.posY, 0.5f);
    EXPECT_EQ(b.posZ, 0.75f);
    EXPECT_EQ(b.rotZ, 0.3f);
    EXPECT_EQ(s.frames[0].bones[0].posX, 1.5f);
    // The number forms ".5", "+1" and "-1e1" must give 0.5, 1 and -10.
    EXPECT_EQ(s.frames[1].bones[1].posX, 0.5f);
    EXPECT_EQ(s.frames[1].bones[1].posY, 1.0f);
    EXPECT_EQ(s.frames[1].bones[1].posZ, -10.0f);
    EXPECT_FALSE(b.converted);
}

TEST(SmdSequence, FilesThatCannotBeReadSayWhy)
{
    struct Case {
        const char *what;
        std::string text;
        const char *message; // part of the error's text
    };
    // A complete one-node section, so the cases built on it can fail only in what follows it.
    const std::string nodes = "v\nnodes\n0 \"root\" -1\nend\n";
    // Text that runs out gives "ends inside", while a section closed by "end" with nothing in it
    // gets its own message. The overflow cases lie just past their types: 40000 is above 32767,
    // and 1e39 is above the largest float, about 3.4e38.
    const Case cases[] = {
        {"no nodes", "v\nnodes\nend\nskeleton\ntime 0\nend\n", "no nodes"},
        {"no node section", "v\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n", "no nodes"},
        {"no frames", nodes + "skeleton\nend\n", "no skeleton frames"},
        {"no skeleton section", nodes, "ends inside"},
        {"cut in a frame", nodes + "skeleton\ntime 0\n0 0 0", "ends inside"},
        {"cut in the nodes", "v\nnodes\n0 \"root\"", "ends inside"},
        {"a name for an id",
         "v\nnodes\n\"root\" \"r\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n",
         "Type mismatch"},
        {"an id beyond 16 bits",
         "v\nnodes\n40000 \"r\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n", "Overflow"},
        {"a value beyond 32 bits", nodes + "skeleton\ntime 0\n0 1e39 0 0 0 0 0\nend\n", "Overflow"},
        {"an empty file", "", "ends inside"},
    };
    for (const Case &c : cases) {
        try {
            ReadSmdSequence(c.text);
            // Reached only if nothing was thrown; the failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.what << ": read";
        } catch (const Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// A frame that stops at "end" part-way is not counted; the ones before it are read.
TEST(SmdSequence, AFrameCutShortByEndIsNotCounted)
{
    // Two nodes call for two bone lines per frame; the frame at time 4 has one when "end" arrives.
    const SmdSequence s = ReadSmdSequence("v\nnodes\n0 \"a\" -1\n1 \"b\" 0\nend\nskeleton\n"
                                          "time 3\n0 0 0 0 0 0 0\n1 1 1 1 0 0 0\n"
                                          "time 4\n0 0 0 0 0 0 0\nend\n");
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_EQ(s.frames[0].time, 3.0f);
    EXPECT_EQ(s.frames[0].bones[1].posX, 1.0f);
}

} // namespace
} // namespace hf
