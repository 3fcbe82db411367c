/*
 * Feeds OBJ text to the reader and checks the parsed model, the progress lines, the user messages
 * and the error reports. The parsers for single words and lines are tried alone first; whole reads
 * then show how groups, face groups and material libraries are put together. Indices count from 1
 * as in the file, and 0 means absent for a corner's parts and unbound for a material. Most reads
 * take their text and library from memory through Read, while the last test goes through the disk
 * to cover the reader's blocks.
 */
#include "import/ObjReader.h"

#include "import/MemoryObjFiles.h"
#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <random>

namespace hf {
namespace {

const std::string kObj = "C:\\m\\ship.obj";
// The library is sought beside the OBJ. This path also serves as the fallback: a file with usemtl
// lines but no mtllib line looks for a library under its own base name.
const std::string kMtl = "C:\\m\\ship.mtl";

struct Read {
    test::TestServices t;
    test::MemoryObjFiles files;
    ObjReadResult result;

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto &q : t.prompts.asked)
            texts.push_back(q.text);
        return texts;
    }
    void run(const std::string &text) { result = ReadObjText(text, kObj, t.services, files); }
};

// The leading 1 marks the corner as valid; a part left out is 0.
ObjCorner corner(std::int32_t v, std::int32_t vt = 0, std::int32_t vn = 0)
{
    return ObjCorner{1, v, vt, vn};
}

// The faces of a face group share one corner list, each face holding its start and length in it.
// The face number is not checked, so a test makes sure of the face count first.
std::vector<ObjCorner> cornersOf(const ObjFaceGroup &fg, std::size_t face)
{
    const ObjFace &f = fg.faces[face];
    return {fg.corners.begin() + f.firstCorner, fg.corners.begin() + f.firstCorner + f.nCorners};
}

// Lines of every length, ended by LF, CR LF or a lone CR at every place within the reader's
// blocks of bytes: each line is read whole, and nothing of the next.
TEST(ObjReader, LineEndsAnywhereInLongLines)
{
    // A fixed seed gives the same number sequence on each run, so a failure can be repeated.
    std::mt19937 random(44);
    const char *ends[] = {"\n", "\r\n", "\r"};
    std::string text;
    std::vector<Vec3> expected;
    for (int i = 0; i < 400; ++i) {
        // Drawn in its own statement because it is also needed for the expected list. The other
        // draws may be evaluated in any order within the expression below, which changes just the
        // padding and the line ends.
        const int value = static_cast<int>(random() % 1000);
        text += "v" + std::string(1 + random() % 40, ' ') + std::to_string(value) + " "
                + std::to_string(i) + std::string(random() % 25, '\t') + " -"
                + std::to_string(i % 7) + ends[random() % 3];
        expected.push_back(
            {static_cast<float>(value), static_cast<float>(i), -static_cast<float>(i % 7)});
    }
    text += "v 1 2 3"; // the last line without an end
    expected.push_back({1, 2, 3});
    Read read;
    read.run(text);
    // Fatal on a wrong count, since the loop indexes both lists. A line split in two or merged
    // with the next shows up here first.
    ASSERT_EQ(read.result.model.vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(read.result.model.vertices[i].x, expected[i].x) << i;
        EXPECT_EQ(read.result.model.vertices[i].y, expected[i].y) << i;
        EXPECT_EQ(read.result.model.vertices[i].z, expected[i].z) << i;
    }
}

TEST(ObjReader, CornerWords)
{
    struct Case {
        std::string word;
        ObjCorner corner;
    };
    // The vertex decides: it must be a positive whole number, so 3.0 and 1e1 pass while 2.5, 0 and
    // -1 make the whole corner zero, whatever follows. A bad texture or normal part is dropped
    // alone, as in 7/x/9. What follows the second slash is taken as one part, so 9/1 is no number
    // and the normal becomes 0.
    const std::vector<Case> cases = {
        {"7", {1, 7, 0, 0}},       {"7/8/9", {1, 7, 8, 9}},
        {"7//9", {1, 7, 0, 9}},    {"7/8", {1, 7, 8, 0}},
        {"7/x/9", {1, 7, 0, 9}},   {"/1/1", {0, 0, 0, 0}},
        {"x/1/1", {0, 0, 0, 0}},   {"-1", {0, 0, 0, 0}},
        {"3.0", {1, 3, 0, 0}},     {"2.5", {0, 0, 0, 0}},
        {"0", {0, 0, 0, 0}},       {"7/8/", {1, 7, 8, 0}},
        {"+4", {1, 4, 0, 0}},      {"1e1", {1, 10, 0, 0}},
        {"7/8/9/1", {1, 7, 8, 0}}, {"2147483647", {1, 2147483647, 0, 0}},
        {"0/5/6", {0, 0, 0, 0}},   {"7/", {1, 7, 0, 0}},
        {"7//", {1, 7, 0, 0}},     {"0007/08/9", {1, 7, 8, 9}},
        {"7/8/9x", {1, 7, 8, 0}},  {"1234567890/12/3", {1, 1234567890, 12, 3}},
    };
    test::TestServices t;
    for (const Case &c : cases)
        EXPECT_EQ(ValidateTriplet(c.word, t.services), c.corner) << c.word;
    // Malformed words are normal input here and are not reported.
    EXPECT_TRUE(t.errors.reported.empty());
}

TEST(ObjReader, AnIndexBeyondThirtyTwoBitsIsReportedAndInvalid)
{
    test::TestServices t;
    // Unlike a malformed word, a number too large for a 32-bit index (the largest is 2147483647)
    // is reported.
    EXPECT_EQ(ValidateIndex("99999999999", t.services), 0);
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "ValidateIndex");
}

TEST(ObjReader, NumbersOfVectorsAndTextureCoordinates)
{
    test::TestServices t;
    EXPECT_EQ(Validate3Dvector("v 1.5 -2 3e2", t.services), (Vec3{1.5f, -2.0f, 300.0f}));
    EXPECT_EQ(Validate3Dvector("v 1 abc", t.services), (Vec3{1, 0, 0}));
    // Tabs and commas separate numbers as well as spaces do, and nan reads 0 like other text that
    // is no number.
    EXPECT_EQ(Validate3Dvector("v\t.5,\t+2   nan", t.services), (Vec3{0.5f, 2, 0}));
    // The third texture coordinate is ignored.
    EXPECT_EQ(ValidateTexCo("vt 0.25 0.75 0", t.services), (ObjTexCoord{0.25f, 0.75f}));
    EXPECT_TRUE(t.errors.reported.empty());
    // Out of a float's range: that number and those after it read 0.
    EXPECT_EQ(Validate3Dvector("v 1 1e39 5", t.services), (Vec3{1, 0, 0}));
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].description, "Overflow");
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "Validate3Dvector");
    // The step text is the complete line, so a report points at the offending input.
    EXPECT_EQ(t.errors.reported[0].context.errStep, "v 1 1e39 5");
}

TEST(ObjReader, FaceLines)
{
    struct Case {
        std::string line;
        int corners;
        int normals;
        int texs;
    };
    // Bad words are skipped without ending the line: "f 1 2 x 3" keeps three corners. A line with
    // two corners is still parsed as a face; dropping it is up to the whole read. In "f 1/1/1 2//2
    // 3/3" normals sit on corners 1 and 2 and texture coordinates on corners 1 and 3, hence 2 and
    // 2.
    const std::vector<Case> cases = {
        {"f 1 2", 2, 0, 0},          {"f 1 2 3 4", 4, 0, 0},  {"f 1 2 x 3", 3, 0, 0},
        {"f 1 2 3 # note", 3, 0, 0}, {"f -1 -2 -3", 0, 0, 0}, {"f 1/1/1 2//2 3/3", 3, 2, 2},
        {"f 1 2 3#x 4", 3, 0, 0},
    };
    test::TestServices t;
    for (const Case &c : cases) {
        std::vector<ObjCorner> corners;
        const ObjFace face = ValidateFace(c.line, corners, t.services);
        EXPECT_EQ(face.nCorners, c.corners) << c.line;
        EXPECT_EQ(corners.size(), static_cast<std::size_t>(c.corners)) << c.line;
        EXPECT_EQ(face.nNormalCorners, c.normals) << c.line;
        EXPECT_EQ(face.nTexCorners, c.texs) << c.line;
    }
}

TEST(ObjReader, GroupsFaceGroupsAndBinding)
{
    Read r;
    // Materials are numbered from 1 in library order, so hull is 1, deck is 2 and the second hull
    // would be 3.
    r.files.files[kMtl] = "newmtl hull\nKd 1 1 1\nnewmtl deck\nnewmtl hull\n";
    r.run("# exported\n"
          "mtllib ship.mtl\n"
          "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
          "vt 0.25 0.75\nvn 0 0 1\n"
          "g hull\n"
          "f 1 2 3\n"     // before the first usemtl: the waiting face group
          "usemtl hull\n" // names it
          "f 1 2 4\n"
          "usemtl hull\n" // the same name again: a face group of its own
          "f 2 3 4\n"
          "g  \n" // unnamed
          "usemtl deck\n"
          "f 1/1/1 2/1/1 3/1/1 4/1/1\n"
          "usemtl nowhere\n"
          "f 1 2\n" // dropped
          "V 9 9 9\nF 1 2 3\nG up\n"
          "g\n"); // too short: skipped
    ASSERT_TRUE(r.result.complete);
    const ObjModel &m = r.result.model;
    // The capital V, F and G lines near the end are ignored, so there are four vertices and two
    // groups.
    EXPECT_EQ(m.nVertices(), 4);
    EXPECT_EQ(m.nTexCoords(), 1);
    EXPECT_EQ(m.nNormals(), 1);
    ASSERT_EQ(m.nGroups(), 2);
    EXPECT_EQ(m.groups[0].name, "hull");
    // The number counts unnamed groups, not positions: this is the second group of the file and
    // still gets 1.
    EXPECT_EQ(m.groups[1].name, "group_1");
    ASSERT_EQ(m.groups[0].nFaceGroups(), 2);
    EXPECT_EQ(m.groups[0].faceGroups[0].materialName, "hull");
    // The waiting face and the first one after usemtl share this face group; the repeated usemtl
    // then starts another.
    EXPECT_EQ(m.groups[0].faceGroups[0].nFaces(), 2);
    EXPECT_EQ(m.groups[0].faceGroups[1].nFaces(), 1);
    EXPECT_EQ(cornersOf(m.groups[0].faceGroups[1], 0),
              (std::vector<ObjCorner>{corner(2), corner(3), corner(4)}));
    // The first material of a name is bound.
    EXPECT_EQ(m.groups[0].faceGroups[0].materialIndex, 1);
    EXPECT_EQ(m.groups[0].faceGroups[1].materialIndex, 1);
    ASSERT_EQ(m.groups[1].nFaceGroups(), 2);
    EXPECT_EQ(m.groups[1].faceGroups[0].materialIndex, 2);
    EXPECT_EQ(m.groups[1].faceGroups[1].materialName, "nowhere");
    EXPECT_EQ(m.groups[1].faceGroups[1].materialIndex, 0);
    // Its one face had two corners and was dropped. The face group itself stays in the list,
    // unbound and marked as empty.
    EXPECT_FALSE(m.groups[1].faceGroups[1].hasFaces);
    EXPECT_TRUE(m.groups[1].hasFaces);
    EXPECT_EQ(cornersOf(m.groups[1].faceGroups[0], 0),
              (std::vector<ObjCorner>{corner(1, 1, 1), corner(2, 1, 1), corner(3, 1, 1),
                                      corner(4, 1, 1)}));
    // The quad is kept with its four corners; it is merely counted for the message about faces
    // that are not triangulated.
    EXPECT_EQ(m.groups[1].faceGroups[0].faces[0].nNormalCorners, 4);

    // The log counts face groups that have faces, so group_1 shows 1 although it holds two.
    EXPECT_EQ(r.t.log.boxLines,
              (std::vector<std::string>{"Loading " + kObj + ", please wait..",
                                        "  Number of groups in file: 2",
                                        "  Number of valid face-groups in group 'hull': 2",
                                        "  Number of valid face-groups in group 'group_1': 1"}));
    // The untextured message comes from reading the library, which has no map_Kd line.
    EXPECT_EQ(r.messages(),
              (std::vector<std::string>{
                  "Your model contains 1 faces which are not triangulated\r\n please note that "
                  "this program only supports triangulated (OBJ) models",
                  "Your model does not contain any diffuse maps -> it will be displayed "
                  "untextured"}));
}

// Faces whose corners are all relative or missing are dropped, and one message after the read
// counts them; faces that keep some valid corner but fewer than three are dropped silently.
TEST(ObjReader, FacesWithNoValidCornerAreCountedInAMessage)
{
    Read r;
    r.run("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
          "g hull\nusemtl hull\n"
          "f 1 2 3\n"
          "f -4 -3 -2 -1\n" // relative: no valid corner
          "f -3/-3/-3 -2/-2/-2 -1/-1/-1\n"
          "f   \n"       // no corner at all
          "f /1 /2 /3\n" // no vertex index
          "f 1 2 -1\n"   // two valid corners: dropped, not counted
          "f 1 2 3 4\n");
    ASSERT_TRUE(r.result.complete);
    // The triangle and the quad remain. Of the five dropped lines, four had no valid corner, and
    // "f 1 2 -1" had two.
    EXPECT_EQ(r.result.model.groups[0].faceGroups[0].nFaces(), 2);
    EXPECT_EQ(r.messages(),
              (std::vector<std::string>{
                  "Your model contains 1 faces which are not triangulated\r\n please note that "
                  "this program only supports triangulated (OBJ) models",
                  "Your model contains 4 faces with no valid corner (relative or missing "
                  "indices); they were not imported",
                  "Material file\r\n\r\n" + kMtl + "\r\n\r\nnot found!"}));
}

// A file of more groups than the counters hold is refused at the first group too many, with
// the groups before it kept for the conversion.
TEST(ObjReader, TheGroupTooManyEndsTheReadWithAMessage)
{
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // 40000 groups pass the largest signed 16-bit number, 32767, so group part32768 is the first
    // refused.
    for (int g = 1; g <= 40000; ++g)
        text += "g part" + std::to_string(g) + "\nusemtl hull\nf 1 2 3\n";
    Read r;
    r.run(text);
    // The result is marked incomplete but its model can still be used.
    EXPECT_FALSE(r.result.complete);
    EXPECT_EQ(r.result.model.nGroups(), 32767);
    EXPECT_EQ(r.result.model.groups.back().name, "part32767");
    ASSERT_EQ(r.t.errors.reported.size(), 1u);
    EXPECT_EQ(r.t.errors.reported[0].description,
              "The file holds more than 32767 groups; the read stops at group 'part32768' and "
              "keeps the groups before it");
}

TEST(ObjReader, FacesWithoutGroupLinesLandInAFirstGroup)
{
    Read r;
    r.run("v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\nf 3 2 1\r\n");
    ASSERT_TRUE(r.result.complete);
    const ObjModel &m = r.result.model;
    ASSERT_EQ(m.nGroups(), 1);
    // The reader makes a group for faces that come before a g line and names it like an unnamed
    // one.
    EXPECT_EQ(m.groups[0].name, "group_1");
    ASSERT_EQ(m.groups[0].nFaceGroups(), 1);
    EXPECT_EQ(m.groups[0].faceGroups[0].nFaces(), 2);
    EXPECT_EQ(m.groups[0].faceGroups[0].materialIndex, 0);
    // No library named and no usemtl: no library looked for, no message.
    EXPECT_TRUE(r.files.looked.empty());
    EXPECT_TRUE(r.t.prompts.asked.empty());
}

TEST(ObjReader, AMaterialBeforeTheFirstGroupLineStaysWithIt)
{
    Read r;
    r.files.files[kMtl] = "newmtl a\nnewmtl b\n";
    r.run("v 0 0 0\nv 1 0 0\nv 0 1 0\n"
          "usemtl a\ng first\nf 1 2 3\n"
          "g second\nf 1 2 3\nusemtl b\nf 1 2 3\n");
    ASSERT_TRUE(r.result.complete);
    const ObjModel &m = r.result.model;
    // The early usemtl makes no group of its own; its material waits for the first g line.
    ASSERT_EQ(m.nGroups(), 2);
    EXPECT_EQ(m.groups[0].name, "first");
    ASSERT_EQ(m.groups[0].nFaceGroups(), 1);
    EXPECT_EQ(m.groups[0].faceGroups[0].materialIndex, 1);
    EXPECT_EQ(m.groups[0].faceGroups[0].nFaces(), 1);
    // A face in a group with no face group open opens one with the material in use.
    ASSERT_EQ(m.groups[1].nFaceGroups(), 2);
    EXPECT_EQ(m.groups[1].faceGroups[0].materialName, "a");
    EXPECT_EQ(m.groups[1].faceGroups[1].materialIndex, 2);
}

TEST(ObjReader, AMissingLibraryIsNamedAndItsFacesShareOneFaceGroup)
{
    Read r;
    r.run("v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nusemtl x\nf 1 2 3\nusemtl y\nf 1 2 3\n"
          "g b\nusemtl z\nf 1 2 3\n");
    ASSERT_TRUE(r.result.complete);
    const ObjModel &m = r.result.model;
    ASSERT_EQ(m.nGroups(), 2);
    // Without a library the usemtl lines do not split a group: both faces share one face group,
    // which ends up with the last name, y.
    ASSERT_EQ(m.groups[0].nFaceGroups(), 1);
    EXPECT_EQ(m.groups[0].faceGroups[0].materialName, "y");
    EXPECT_EQ(m.groups[0].faceGroups[0].nFaces(), 2);
    ASSERT_EQ(m.groups[1].nFaceGroups(), 1);
    // No mtllib line is present, so the library is sought under the OBJ's own base name.
    EXPECT_EQ(r.files.looked.front(), kMtl);
    EXPECT_EQ(r.messages(),
              (std::vector<std::string>{"Material file\r\n\r\n" + kMtl + "\r\n\r\nnot found!"}));
}

TEST(ObjReader, TheLaterLibraryLineWinsAndUnnamedMaterialsAreNumbered)
{
    Read r;
    r.files.files["C:\\m\\b.mtl"] = "newmtl material_2\n";
    // Blank usemtl names are numbered in order of appearance, so the second becomes material_2 and
    // matches the library's only material. Faces that repeat one corner are accepted.
    r.run("mtllib a.mtl\nmtllib b.mtl\nv 0 0 0\ng g\nusemtl  \nf 1 1 1\nusemtl   \nf 1 1 1\n");
    const ObjModel &m = r.result.model;
    ASSERT_EQ(m.groups[0].nFaceGroups(), 2);
    EXPECT_EQ(m.groups[0].faceGroups[0].materialName, "material_1");
    EXPECT_EQ(m.groups[0].faceGroups[1].materialName, "material_2");
    EXPECT_EQ(m.groups[0].faceGroups[1].materialIndex, 1);
    EXPECT_EQ(m.nObjMaterials(), 1);
}

TEST(ObjReader, AByteOrderMarkIsNoPartOfTheFirstLine)
{
    Read r;
    // These are the three bytes of the UTF-8 mark. Left in place they would hide the v and cost
    // the first vertex. The hex escape ends at the v because that is no hex digit; a digit or a
    // letter from a to f there would be swallowed.
    r.run("\xEF\xBB\xBFv 1 2 3\nv 4 5 6\n");
    ASSERT_EQ(r.result.model.nVertices(), 2);
    EXPECT_EQ(r.result.model.vertices[0], (Vec3{1, 2, 3}));
}

TEST(ObjReader, AnEmptyFileIsAFailure)
{
    Read r;
    // Empty input gives one report and an incomplete result, not an empty model that passes for a
    // success.
    r.run("");
    EXPECT_FALSE(r.result.complete);
    ASSERT_EQ(r.t.errors.reported.size(), 1u);
    EXPECT_EQ(r.t.errors.reported[0].context.errProcedure, "ImportObj");
}

TEST(ObjReader, BadNumbersAreReportedAFewTimesOnly)
{
    Read r;
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "v 1e99 0 0\n";
    r.run(text);
    // A bad vertex is still added, so the numbers of those after it, and the faces that use them,
    // do not shift.
    EXPECT_EQ(r.result.model.nVertices(), 100);
    EXPECT_EQ(r.t.errors.reported.size(), 10u);
}

TEST(ObjReader, ReadsAFileFromDiskInBlocksWithCrLf)
{
    test::ScratchFolder folder;
    // The library line says Ship.MTL while the file is written as ship.mtl, so where file names
    // are case sensitive the reader must find it regardless of case. The o and s lines here and
    // below have no effect on the groups.
    std::string text = "# Exported by a modelling tool\r\nmtllib Ship.MTL\r\no ship\r\n";
    // Long enough to cross the reader's block size, so lines are carried between blocks.
    const int vertices = 60000;
    for (int i = 0; i < vertices; ++i) {
        // Whole numbers plus .5 up to 60000 fit a float exactly, so the vertex picked out below
        // can be compared for equality.
        text += "v " + std::to_string(i) + ".5 -1.25 3\r\n";
        // A line longer than two blocks is carried whole too.
        if (i == 30000)
            text += "# " + std::string(2'500'000, 'x') + "\r\n";
    }
    text += "vt 0.5 0.5\r\nvn 0 0 1\r\ng hull\r\nusemtl steel\r\ns 1\r\n";
    // Each face takes three new vertices, so 60000 vertices give 20000 faces.
    for (int i = 1; i + 2 <= vertices; i += 3)
        text += "f " + std::to_string(i) + "/1/1 " + std::to_string(i + 1) + "/1/1 "
                + std::to_string(i + 2) + "/1/1\r\n";
    // The last line has no line end and must still be read as a face.
    text += "g engine\r\nusemtl glow\r\nf 1/1 2/1 3/1";
    folder.write("ship.obj", text);
    folder.write("ship.mtl", "newmtl steel\r\nKd 0.5 0.5 0.5\r\nnewmtl glow\r\n");
    test::TestServices t;
    const ObjReadResult r = ImportObj(folder.text() + "ship.obj", t.services);
    ASSERT_TRUE(r.complete);
    EXPECT_TRUE(t.errors.reported.empty());
    const ObjModel &m = r.model;
    ASSERT_EQ(m.nVertices(), vertices);
    EXPECT_EQ(m.vertices[12345], (Vec3{12345.5f, -1.25f, 3.0f}));
    ASSERT_EQ(m.nGroups(), 2);
    EXPECT_EQ(m.groups[0].faceGroups[0].nFaces(), vertices / 3);
    EXPECT_EQ(m.groups[0].faceGroups[0].materialIndex, 1);
    EXPECT_EQ(m.groups[1].faceGroups[0].materialIndex, 2);
    EXPECT_EQ(cornersOf(m.groups[1].faceGroups[0], 0),
              (std::vector<ObjCorner>{corner(1, 1), corner(2, 1), corner(3, 1)}));
    ASSERT_EQ(m.nObjMaterials(), 2);
    EXPECT_EQ(m.objMaterials[0].Kd, (ObjColour{0.5f, 0.5f, 0.5f, ""}));
}

} // namespace
} // namespace hf
