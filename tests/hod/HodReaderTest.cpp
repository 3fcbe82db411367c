/*
 * Builds HOD bytes by hand or by an export, runs them through the reader, and checks the records,
 * dump files, messages and report that come out. The reader tests call readBytes, which starts
 * from a fresh HodReaderState, so nothing carries over from one read to the next. The report tests
 * turn such a state, read or filled by hand, into RTF with MakeHODreport. The command tests run
 * ReportOnHOD with scripted dialogs, mostly on real files in a scratch folder; answers must be set
 * before the call, and what was asked is checked after it.
 */
#include "hod/HodReader.h"

#include "hod/HodByteBuilder.h"
#include "hod/HodFixtures.h"
#include "hod/HodMaterials.h"
#include "hod/HodMeshes.h"
#include "hod/HodReadBack.h"
#include "hod/HodReport.h"
#include "hod/HodWriter.h"
#include "support/TestServices.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace hf::test {
namespace {

using namespace hod;

// ---- The walker ----

TEST(HodReaderTest, WalkerFillsTopLevelRecordsAndRunsShareTheirLookAheadOnce)
{
    HodBytes b = versAndName(512, "Ship");
    // Two positions of 32 bytes each follow the count: a vector, a float and four integers.
    b.form("BGSG", HodBytes().text("a").i32(2).append(HodBytes()
                                                          .vec(1, 2, 3)
                                                          .f32(4)
                                                          .i32(5)
                                                          .i32(6)
                                                          .i32(7)
                                                          .i32(8)
                                                          .vec(1, 1, 1)
                                                          .f32(1)
                                                          .i32(1)
                                                          .i32(1)
                                                          .i32(1)
                                                          .i32(1)));
    b.form("BGSG", HodBytes().text("b").i32(0));
    // The header that ends the BGSG run belongs to this STRF chunk. If the run read ahead and then
    // dropped that header, strf would stay empty.
    b.nrml("STRF", HodBytes().i32(7).i32(0));
    b.nrml("BGLT", HodBytes().i32(42));
    // No reader takes this tag. The walk stops here and shows no message.
    b.tag("JUNK");
    const ReadResult r = readBytes(b.bytes);
    const HodFile &f = r.state.hodIn;
    // A form's size counts its four-letter type as well: 4 + 4 bytes for VERS with one integer,
    // and likewise 4 + 4 for NAME with "Ship".
    EXPECT_EQ(f.versForm.size, 8);
    EXPECT_EQ(f.vers.size, 512);
    EXPECT_EQ(f.name.text, "Ship");
    EXPECT_EQ(f.nameForm.size, 8);
    ASSERT_EQ(f.bgsg.size(), 2u);
    EXPECT_EQ(f.bgsg[0].name, "a");
    EXPECT_EQ(f.bgsg[0].positions.size(), 2u);
    EXPECT_EQ(f.bgsg[1].positionCount, 0);
    EXPECT_TRUE(f.bgsg[1].positions.empty());
    ASSERT_EQ(f.strf.size(), 1u);
    EXPECT_EQ(f.strf[0].version, 7);
    EXPECT_EQ(f.bglt.size, 42);
    EXPECT_TRUE(r.state.hodChunkSeen.bgsg);
    EXPECT_TRUE(r.state.hodChunkSeen.strf);
    EXPECT_TRUE(r.messages.empty());
}

TEST(HodReaderTest, NameShorterThanItsTypeShowsTheStringMessageWithTheOneBasedPosition)
{
    HodBytes b;
    b.form("VERS", HodBytes().i32(512));
    // A size of 2 is less than the four bytes of the type NAME and would leave a text of -2 bytes.
    // The VERS form takes 16 bytes and this header 12, so the text would start at offset 28, which
    // the message counts from one as 29.
    b.tag("FORM").be32(2).tag("NAME");
    const ReadResult r = readBytes(b.bytes);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Unqualified string at 29");
    EXPECT_EQ(r.state.hodIn.name.text, "");
}

TEST(HodReaderTest, AFileOfAnotherKindStoresNothingAndSaysNothing)
{
    const std::string text = "hello world, not a HOD";
    const ReadResult r = readBytes({text.begin(), text.end()});
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(r.dumps.empty());
    // The empty tag shows that not even the first header was kept.
    EXPECT_EQ(r.state.hodIn.versForm.tag, "");
}

// ---- HVMD ----

TEST(HodReaderTest, StatRunHandsItsLookAheadHeaderToTheMultRun)
{
    HodBytes hvmd;
    auto stat = [](const std::string &name, int params) {
        HodBytes s;
        // A STAT holds its version, name and shader, then the parameter count and that many
        // parameters. The third integer of a parameter is its texture tag, set here to its own
        // position so that params[1] can be told from params[0].
        s.be32(1001).text(name).text("ship").i32(params);
        for (int p = 0; p < params; ++p)
            s.i32(5).i32(4).i32(p).text("$diffuse");
        return s;
    };
    // The STAT run learns that it is over only from the header of the MULT chunk behind it. The
    // MULT run must take that header over: dropped, the mesh would be lost, and read a second
    // time, the position would be wrong.
    hvmd.nrml("STAT", stat("hull", 2)).nrml("STAT", stat("gun", 0));
    HodBytes mult;
    mult.be32(1400).text("hull_mesh").text("Root").i32(1);
    const HodBytes mesh = wideMesh(2, 3, 3, {{514, {0, 1, 2}}});
    mult.tag("NRML").be32(static_cast<std::int32_t>(mesh.bytes.size())).append(mesh);
    hvmd.nrml("MULT", mult);
    HodBytes b = versAndName();
    b.form("HVMD", hvmd);
    const ReadResult r = readBytes(b.bytes);
    const HvmdBody &h = r.state.hodIn.hvmd;
    ASSERT_EQ(h.stat.size(), 2u);
    EXPECT_EQ(h.stat[0].version, 1001);
    EXPECT_EQ(h.stat[0].name, "hull");
    ASSERT_EQ(h.stat[0].params.size(), 2u);
    EXPECT_EQ(h.stat[0].params[1].textureTag, 1);
    EXPECT_EQ(h.stat[0].params[1].name, "$diffuse");
    EXPECT_TRUE(h.stat[1].params.empty());
    ASSERT_EQ(h.mult.size(), 1u);
    EXPECT_EQ(h.mult[0].name, "hull_mesh");
    ASSERT_EQ(h.mult[0].lods.size(), 1u);
    const BmshBody &m = h.mult[0].lods[0].body;
    EXPECT_EQ(m.version, 1400);
    EXPECT_EQ(m.lod, 2);
    ASSERT_EQ(m.parts.size(), 1u);
    // Vertices of this layout land in wideVertices and leave vertices empty, so code that goes
    // over the parts of a file it has read must look at both.
    EXPECT_EQ(m.parts[0].wideVertices.size(), 3u);
    EXPECT_TRUE(m.parts[0].vertices.empty());
    EXPECT_TRUE(r.state.hodChunkSeen.statPresent);
    EXPECT_TRUE(r.state.hodChunkSeen.mult);
    EXPECT_TRUE(r.messages.empty());
    // The dump's name begins with the LOD (2) and ends with the vertex count (3).
    ASSERT_EQ(r.dumps.count("BMSH_2_1_3_3.obj"), 1u);
    // OBJ counts from one, so the list items 0, 1, 2 become the corners 1, 2, 3. The double slash
    // leaves out the texture coordinate between vertex and normal.
    EXPECT_EQ(
        r.dumps.at("BMSH_2_1_3_3.obj"),
        "\r\ng BMSH_2_1_3_3\r\nv 0 0.5 0\r\nv 1 1.5 -1\r\nv 2 2.5 -2\r\n# 3 vertices\r\n"
        "vn 0 0 1\r\nvn 0 0 1\r\nvn 0 0 1\r\n# 3 vertex normals\r\nf  1//1 2//2 3//3\r\n\r\n");
}

TEST(HodReaderTest, StripListsGiveReversedEverySecondFaceAndAreTallied)
{
    HodBytes hvmd;
    HodBytes gobg;
    // The mesh header states zero bytes and the mesh is read all the same, so its own counts tell
    // how far it goes. Its lists are a strip of five items, a strip of two, and one of a type that
    // gives no faces.
    gobg.be32(1).text("g").text("p").tag("NRML").be32(0).append(
        wideMesh(0, 0, 5, {{518, {0, 1, 2, 3, 4}}, {518, {0, 1}}, {999, {0, 1, 2}}}));
    hvmd.nrml("GOBG", gobg);
    HodBytes b = versAndName();
    b.form("HVMD", hvmd);
    const ReadResult r = readBytes(b.bytes);
    ASSERT_EQ(r.state.hodIn.hvmd.gobg.size(), 1u);
    // A strip of n items gives n - 2 faces: 0 1 2 3 4 gives, counted from one, 1 2 3, then 2 3 4,
    // then 3 4 5. The winding alternates along a strip, so the second face is written backwards as
    // 4 3 2 to face the same way as its neighbours.
    const std::string &dump = r.dumps.at("BMSH_0_1_0_5.obj");
    // The dump holds no texture coordinates: each corner names its vertex and its normal.
    EXPECT_NE(dump.find("# 5 vertex normals\r\nf  1//1 2//2 3//3\r\nf  4//4 3//3 2//2\r\n"
                        "f  3//3 4//4 5//5\r\n\r\n"),
              std::string::npos);
    // The strip of two items adds no face (2 - 2 = 0) and the list of type 999 is not counted, so
    // the tally stays at 3.
    EXPECT_EQ(r.state.hodChunkSeen.stripFaceCount, 3);
    EXPECT_TRUE(r.state.hodChunkSeen.gobg);
}

TEST(HodReaderTest, ShaderGroupsReadTheirEntriesByTypeAndRefuseUnknownOnes)
{
    auto group = [](const std::string &type, int params, int tagEntries, int valueEntries) {
        HodBytes g;
        // The count is written as given and need not match the entries that follow: a tag entry is
        // three integers, a value entry six.
        g.be32(0).text("grp").text(type).i32(params);
        for (int i = 0; i < tagEntries; ++i)
            g.i32(1).i32(2).i32(i);
        for (int i = 0; i < valueEntries * 6; ++i)
            g.i32(0);
        return g;
    };
    HodBytes hvmd;
    hvmd.tag("STAT").append(group("ship", 12, 7, 5));
    // This group states 0 parameters, yet 11 + 6 entries follow. The chunks behind it are still
    // found, so the number of entries comes from the shader type and not from the stated count.
    hvmd.tag("STAT").append(group("thruster", 0, 11, 6));
    // A chunk of another kind ends the first run of groups, so the next STAT begins a new run.
    hvmd.tag("LMTX").be32(3).u8(1).u8(2).u8(3);
    // Shader types are compared with case, so "Ship" is not "ship". The refused group keeps its
    // type in the record but gets no entries.
    hvmd.tag("STAT").append(group("Ship", 12, 0, 0));
    HodBytes b = versAndName();
    b.form("HVMD", hvmd);
    const ReadResult r = readBytes(b.bytes);
    const HvmdBody &h = r.state.hodIn.hvmd;
    ASSERT_EQ(h.shaders.size(), 1u); // the later run replaces the first
    EXPECT_EQ(h.shaders[0].shader, "Ship");
    EXPECT_TRUE(h.shaders[0].shortParams.empty());
    EXPECT_EQ(r.state.hodChunkSeen.eliteShaderCount, 6);
    EXPECT_EQ(r.state.hodChunkSeen.shaderGroupCount, 1);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Incompatible shader type found, exiting...");
}

TEST(HodReaderTest, SimpEndsTheWholeRead)
{
    HodBytes hvmd;
    hvmd.tag("SIMP");
    HodBytes b = versAndName();
    b.form("HVMD", hvmd).form("DTRM", HodBytes());
    const ReadResult r = readBytes(b.bytes);
    EXPECT_EQ(r.messages, std::vector<std::string>{"SIMP chunk extraction not implemented yet."});
    // SIMP ends more than the HVMD form: the DTRM form behind it is not read either, and its
    // header stays empty.
    EXPECT_EQ(r.state.hodIn.dtrmForm.tag, "");
}

TEST(HodReaderTest, ChunksNoReaderHandlesEndTheWalkThere)
{
    // An NRML GOBS chunk followed by a plain LMIP chunk ends the HVMD form; the walk then
    // meets "LMIP" at the top level and ends.
    HodBytes hvmd;
    hvmd.nrml("GOBS", HodBytes().be32(3).i32(4));
    hvmd.tag("LMIP").be32(21).text("t").tag("DXT5").i32(1).i32(1).i32(1);
    HodBytes a = versAndName();
    a.form("HVMD", hvmd).nrml("BGLT", HodBytes().i32(5));
    const ReadResult ra = readBytes(a.bytes);
    EXPECT_EQ(ra.state.hodIn.hvmd.gobs.value1, 3);
    EXPECT_EQ(ra.state.hodIn.hvmd.gobs.value2, 4);
    // LMIP is a chunk the reader knows, but in a place where the walk no longer expects it, it is
    // not read. The BGLT chunk behind it is lost with it.
    EXPECT_FALSE(ra.state.hodChunkSeen.lmip);
    EXPECT_EQ(ra.state.hodIn.bglt.tag, "");

    // An NRML chunk of another type at the top level ends the walk before known chunks.
    HodBytes b = versAndName();
    b.nrml("ZZZZ", HodBytes()).nrml("BGLT", HodBytes().i32(5));
    EXPECT_EQ(readBytes(b.bytes).state.hodIn.bglt.tag, "");

    // A second VERS form is not read over the first.
    HodBytes c = versAndName(512);
    c.form("VERS", HodBytes().i32(1000));
    EXPECT_EQ(readBytes(c.bytes).state.hodIn.vers.size, 512);
}

// ---- Hostile counts ----

TEST(HodReaderTest, HugeCountsFailCleanlyWithOneMessageAndKeepWhatWasRead)
{
    // One broken chunk in either the HVMD or the DTRM form. The other form stays empty, so the
    // count under test is the one thing that can go wrong.
    struct Case {
        const char *what;
        HodBytes hvmd;
        HodBytes dtrm;
    };
    std::vector<Case> cases;
    // 0x7FFFFFFF times a record size of two or more no longer fits a signed 32-bit integer, so the
    // count must be checked before it is multiplied. The 30000 and 2000000 below are in range but
    // ask for far more than the few bytes left in the file.
    cases.push_back(
        {"MULT meshes",
         HodBytes().nrml("MULT", HodBytes().be32(1).text("m").text("j").i32(0x7FFFFFFF)),
         {}});
    cases.push_back({"STAT parameters",
                     HodBytes().nrml("STAT", HodBytes().be32(1).text("m").text("s").i32(30000)),
                     {}});
    // The stated chunk size of 1000 is larger than the payload, so it cannot be relied on to stop
    // the huge point count.
    cases.push_back({"ETSH points",
                     {},
                     HodBytes().plain(
                         "ETSH", HodBytes().text("EngineShape1").text("p").i32(0x7FFFFFFF), 1000)});
    cases.push_back({"HIER joints", {}, HodBytes().plain("HIER", HodBytes().i32(2000000))});
    // A negative count must be refused too: taken as an unsigned 32-bit number, -5 would be
    // 4294967291.
    cases.push_back(
        {"BURN points",
         {},
         HodBytes().plain("BURN", HodBytes().text("EngineBurn1").text("p").i32(-5).i32(1))});
    for (Case &c : cases) {
        HodBytes b = versAndName(512, "Kept");
        b.form("HVMD", c.hvmd).form("DTRM", c.dtrm);
        const ReadResult r = readBytes(b.bytes);
        // One message for the whole file, and the name read ahead of the bad chunk is kept. EXPECT
        // lets the remaining cases run after a failure.
        EXPECT_EQ(r.messages.size(), 1u) << c.what;
        // Without this check a case that showed no message would index an empty vector.
        if (!r.messages.empty()) {
            EXPECT_EQ(r.messages[0].rfind("The HOD file could not be read on: ", 0), 0u) << c.what;
        }
        EXPECT_EQ(r.state.hodIn.name.text, "Kept") << c.what;
    }
}

TEST(HodReaderTest, ATextLongerThanTheRestOfTheFileIsReadToTheEndAndEndsTheReadQuietly)
{
    // The ETSH name claims 100000 characters; 36 bytes of the file follow its length.
    HodBytes etsh;
    // Behind the length stand 12 letters, two integers (8 bytes), a vector (12) and one more
    // integer (4): 36 bytes.
    etsh.i32(100000).chars("EngineShape1").i32(1).i32(1).vec(1, 2, 3).i32(9999);
    HodBytes dtrm;
    dtrm.plain("ETSH", etsh);
    HodBytes b = versAndName(512, "Kept");
    b.form("DTRM", dtrm);
    // etsh is the last thing in the file and begins with the length, so this is the offset of that
    // length. The text starts four bytes later and the report counts from one, which gives the + 4
    // + 1 below.
    const std::size_t lengthAt = b.bytes.size() - etsh.bytes.size();
    const ReadResult r = readBytes(b.bytes);

    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(r.state.hodIn.dtrm.etsh.size(), 1u);
    // The text takes in all that is left, the bytes of the numbers included, so only its first 12
    // bytes are the real name.
    EXPECT_EQ(r.state.hodIn.dtrm.etsh[0].name.size(), 36u);
    EXPECT_EQ(r.state.hodIn.dtrm.etsh[0].name.substr(0, 12), "EngineShape1");
    EXPECT_TRUE(r.dumps.empty());
    const std::string line = "The file ends inside a text: the text at position "
                             + std::to_string(lengthAt + 4 + 1)
                             + " counts 100000 characters, and the read ended there.\\par\r\n";
    const std::string doc = MakeHODreport(r.state, "test");
    const std::size_t at = doc.find(line);
    ASSERT_NE(at, std::string::npos);
    // Searching on from the next character must find nothing: the report tells of the cut text
    // once.
    EXPECT_EQ(doc.find(line, at + 1), std::string::npos);
    expectSaneRtf(doc);
}

// ---- DTRM ----

TEST(HodReaderTest, DtrmReadersFillJointsEnginesVolumeAndWriteTheirDumps)
{
    HodBytes dtrm;
    HodBytes hier;
    hier.i32(2);
    // A joint is its name, its parent's name, four vectors, of which the first three are position,
    // orientation and scale, and three bytes of freedom. The root's parent is an empty text.
    hier.text("Root").text("").vec(0, 0, 0).vec(0, 0, 0).vec(1, 1, 1).vec(0, 0, 0).u8(1).u8(1).u8(
        1);
    hier.text("Gun")
        .text("Root")
        .vec(1, 2.5f, -3)
        .vec(0.5f, 0, 0)
        .vec(2, 2, 2)
        .vec(4, 5, 6)
        .u8(0)
        .u8(1)
        .u8(0);
    dtrm.plain("HIER", hier);
    HodBytes etsh;
    // The number of shapes is not stored. After the two names come groups of a count and its
    // points, here 2 and then 1, up to the end of the chunk.
    etsh.text("EngineShape1")
        .text("EngineNozzle1")
        .i32(2)
        .vec(1, 0, 0)
        .vec(0, 1, 0)
        .i32(1)
        .vec(0, 0, 1);
    dtrm.plain("ETSH", etsh);
    // A backslash in a file name could lead to another folder, so this chunk gives no dump. Its
    // record is kept.
    dtrm.plain("ETSH", HodBytes().text("EngineShape\\x").text("p").i32(1).vec(0, 0, 0));
    // Nothing follows the two names, so the record has no shapes and no dump comes of it.
    dtrm.plain("ETSH", HodBytes().text("short").text("p"));
    dtrm.plain("BURN",
               HodBytes().text("EngineBurn2").text("EngineNozzle2").i32(1).i32(1).vec(0.25f, 0, 1));
    HodBytes bndv;
    bndv.text("Whole").text("Root").i32(8).vec(0, 0, 0);
    // The values 0 to 14 make a skipped or doubled integer visible: reservedA[14] is 14 only if
    // all fifteen were read in order.
    for (int i = 0; i < 15; ++i)
        bndv.i32(i);
    bndv.vec(1, 2, 3).i32(0).i32(0).i32(0).i32(0);
    dtrm.plain("BNDV", bndv);
    HodBytes b = versAndName();
    b.form("DTRM", dtrm);
    const ReadResult r = readBytes(b.bytes);
    EXPECT_TRUE(r.messages.empty());
    const DtrmBody &d = r.state.hodIn.dtrm;
    ASSERT_EQ(d.hier.joints.size(), 2u);
    EXPECT_EQ(d.hier.jointCount, 2);
    EXPECT_EQ(d.hier.joints[1].parent, "Root");
    EXPECT_EQ(d.hier.joints[1].freedom[1], 1);
    // Joints are drawn as lines, that is, as faces that name their last vertex twice. Vertex
    // numbers run on across the groups, as OBJ wants it, so Gun's line is 3 4 4 although its group
    // has just two vertices.
    EXPECT_EQ(
        r.dumps.at("HIER1.obj"),
        "\r\ng Root_\r\nv 0 0 0\r\nv 0 0 0\r\n# 2 vertices\r\nf  1 2 2\r\n# 1 face\r\n\r\n"
        "g Gun_Root\r\nv 0 0 0\r\nv 1 2.5 -3\r\n# 2 vertices\r\nf  3 4 4\r\n# 1 face\r\n\r\n");
    // The expected position 0 means that the text must open the file. A joint without a parent
    // leaves the space after "parent:" in place.
    EXPECT_EQ(r.dumps.at("HIER2.txt")
                  .substr(0, 200)
                  .find("      object: Root parent: \r\n orientation: 0 0 0\r\n"
                        "       scale: 1 1 1\r\n'world' pos.: 0 0 0\r\n\r\n"),
              0u);
    ASSERT_EQ(d.etsh.size(), 3u);
    ASSERT_EQ(d.etsh[0].shapes.size(), 2u);
    EXPECT_EQ(d.etsh[0].shapes[1].points[0].z, 1.0f);
    EXPECT_TRUE(d.etsh[2].shapes.empty());
    // The part of the chunk name behind "EngineShape" is put after "ETSH", so EngineShape1 gives
    // ETSH1.obj. BURN does the same with what follows "EngineBurn".
    EXPECT_EQ(
        r.dumps.at("ETSH1.obj"),
        "g EngineShape1\r\nv 1 0 0\r\nv 0 1 0\r\n# 2 vertices\r\nv 0 0 1\r\n# 1 vertices\r\n");
    EXPECT_EQ(r.dumps.at("BURN2.obj"), "g EngineBurn2\r\nv 0.25 0 1\r\n# 1 vertices\r\n");
    EXPECT_EQ(r.dumps.size(), 5u); // HIER1, HIER2, ETSH1, BURN2, BNDVpoints: no unsafe name
    EXPECT_EQ(d.bndv.reservedA[14], 14);
    // The eight corners are made from the two stored ones, (0, 0, 0) and (1, 2, 3). The twelve
    // faces are the edges of the box, drawn as lines like the joints above.
    EXPECT_EQ(
        r.dumps.at("BNDVpoints.obj"),
        "\r\ng BNDV\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 2 0\r\nv 0 0 3\r\nv 1 2 0\r\nv 1 0 3\r\nv 0 2 "
        "3\r\n"
        "v 1 2 3\r\n# 8 vertices\r\nf  1 2 2\r\nf  1 3 3\r\nf  1 4 4\r\nf  2 5 5\r\nf  2 6 6\r\n"
        "f  4 6 6\r\nf  5 3 3\r\nf  7 3 3\r\nf  7 4 4\r\nf  8 5 5\r\nf  8 6 6\r\nf  8 7 7\r\n"
        "# 12 faces\r\n\r\n");
    EXPECT_TRUE(r.state.hodChunkSeen.etsh);
    EXPECT_TRUE(r.state.hodChunkSeen.burn);
}

TEST(HodReaderTest, AChunkNameTooLongForAFileNameLeavesOutItsDumpAndTheReadGoesOn)
{
    // The dump's name, in the file system's bytes, may take up to 229 bytes: "ETSH" + 221 + ".obj".
    struct Case {
        const char *what;
        std::string tag;
        std::string name;
        std::string dump;
        bool written;
    };
    // 4 + 221 + 4 = 229 bytes, exactly the limit. With E9 in front there are still 221 letters but
    // 222 bytes in UTF-8, so 230. That letter is joined to the others at run time, because inside
    // one literal the escape would run on into the following e, which is a hex digit.
    const std::string e221(221, 'e');
    const Case cases[] = {
        {"ETSH at the limit", "ETSH", "EngineShape" + e221, "ETSH" + e221 + ".obj", true},
        {"ETSH one over", "ETSH", "EngineShape" + e221 + "e", "ETSH" + e221 + "e.obj", false},
        // E9 is one CP1252 byte and two of UTF-8.
        {"ETSH over in UTF-8", "ETSH", "EngineShape\xE9" + e221.substr(1),
         "ETSH\xE9" + e221.substr(1) + ".obj", false},
        {"BURN far over", "BURN", "EngineBurn" + std::string(300, 'b'),
         "BURN" + std::string(300, 'b') + ".obj", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HodBytes dtrm;
        if (c.tag == "ETSH")
            dtrm.plain("ETSH", HodBytes().text(c.name).text("p").i32(1).vec(0, 0, 0));
        else
            dtrm.plain("BURN", HodBytes().text(c.name).text("p").i32(1).i32(1).vec(0, 0, 0));
        dtrm.plain("HIER", HodBytes().i32(0));
        HodBytes b = versAndName();
        b.form("DTRM", dtrm);
        const ReadResult r = readBytes(b.bytes);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(r.dumps.count(c.dump), c.written ? 1u : 0u);
        EXPECT_EQ(r.dumps.count("HIER1.obj"), 1u); // the chunk after it was read
    }
}

TEST(HodReaderTest, SsubListsFollowTheChunkSizeAndSkipEmptyCounts)
{
    HodBytes form;
    form.plain("NRML", HodBytes().tag("DESC").be32(1000).text("m").text("j").i32(1));
    form.plain("NRML", HodBytes().tag("BBOX").be32(1000).vec(0, 0, 0).vec(1, 1, 1));
    form.plain("NRML", HodBytes().tag("BSPH").be32(1000).vec(0, 0, 0).f32(2));
    HodBytes tris;
    // Three vertices, then three corner indices, which make one face (3 / 3 = 1).
    tris.tag("TRIS")
        .be32(1000)
        .i32(3)
        .vec(0, 0, 0)
        .vec(1, 0, 0)
        .vec(0, 1, 0)
        .i32(3)
        .i16(0)
        .i16(1)
        .i16(2);
    form.plain("NRML", tris);
    form.plain("NRML", HodBytes().tag("VNRM").be32(1000).i32(0).i32(0));
    HodBytes ssub;
    ssub.tag("SSUB").be32(1000).i32(1).i32(2).i32(3);
    // The counts here are 9, 0, 6 and 3. The number of lists is not stored, and a zero count is
    // read but makes no list, so three lists are left.
    ssub.i32(9);
    for (int i = 0; i < 9; ++i)
        ssub.i16(static_cast<std::int16_t>(i));
    ssub.i32(0).i32(6);
    for (int i = 0; i < 6; ++i)
        ssub.i16(1);
    ssub.i32(3).i16(7).i16(8).i16(9);
    // 20 bytes of tag, version and flags, four counts of 4 bytes and 18 items of 2 bytes: 20 + 16
    // + 36 = 72. The lists are read up to this size, so it must change together with the data
    // above.
    form.plain("NRML", ssub, 20 + 2 * (2 * 4 + 9 + 6 + 3));
    HodBytes dtrm;
    // The same form twice. The checks look at the second record, which comes out right only if the
    // first was read to its exact end.
    dtrm.form("BSRM", form).form("BSRM", form);
    HodBytes b = versAndName();
    b.form("DTRM", dtrm);
    const ReadResult r = readBytes(b.bytes);
    EXPECT_TRUE(r.messages.empty());
    const auto &bsrm = r.state.hodIn.dtrm.bsrm;
    ASSERT_EQ(bsrm.size(), 2u);
    EXPECT_EQ(bsrm[1].tris.faceCount, 1);
    EXPECT_EQ(bsrm[1].tris.faces[0].corner[2], 2);
    EXPECT_EQ(bsrm[1].bsph.radius, 2.0f);
    ASSERT_EQ(bsrm[1].ssub.lists.size(), 3u);
    EXPECT_EQ(bsrm[1].ssub.lists[0].count, 9);
    EXPECT_EQ(bsrm[1].ssub.lists[1].items.size(), 6u);
    EXPECT_EQ(bsrm[1].ssub.lists[2].items[2], 9);
    EXPECT_EQ(bsrm[1].ssub.flags[2], 3);
}

TEST(HodReaderTest, InfoReadsTheOwnerShowsTheWarningAndEndsTheWalk)
{
    HodBytes info;
    // The size 15 is the length field (4) and 11 bytes of text: ten letters and a closing zero,
    // which the stored text leaves out.
    info.tag("OWNR").be32(15).i32(11).chars("tobrelkind").u8(0);
    info.tag("WARN").be32(9).text("careful");
    HodBytes b = versAndName();
    b.form("DTRM", HodBytes()).form("INFO", info);
    const ReadResult r = readBytes(b.bytes);
    EXPECT_EQ(r.messages, std::vector<std::string>{"This HOD contains a warning: 'careful"});
    EXPECT_EQ(r.state.hodIn.info.owner.text, "tobrelkind");
    EXPECT_EQ(r.state.hodIn.info.warning.text, "careful");
    EXPECT_TRUE(r.state.hodChunkSeen.warn);
    // Warnings and errors have a flag each, and a warning must not set the one for errors.
    EXPECT_FALSE(r.state.hodChunkSeen.errr);
}

// ---- The export reads back ----

class HodExportReadBack : public ::testing::Test {
protected:
    // Exports a small ship into the scratch folder and returns the bytes of the HOD written there.
    // The member hod stays filled afterwards, so a test can compare the records it reads with
    // those that were written.
    std::vector<std::uint8_t> exportShip()
    {
        folder.write("hull[1].dds", ddsFile(16, 16, 3));
        folder.write("hull[2].dds", ddsFile(16, 16, 3));
        // Two objects, with two polygons and one, share one material and one texture, so
        // hodObjectCount becomes 2. The answers below must be in place before the first
        // AddObjectTextures, which is handed the prompts.
        const ShipModel model = texturedShip({"hull"}, {0}, {{0, 0}, {0}});
        prompts.answers = {MsgResult::No, MsgResult::Yes};
        // The phase is the outer loop: the whole ship goes through one phase before the next
        // begins. An object's MULT is made in phase 1 and ahead of AddObjectBmsh, which throws
        // without it; the later phases work on that same record.
        for (int phase = 1; phase <= 4; ++phase) {
            for (int i = 1; i <= static_cast<int>(model.objects.size()); ++i) {
                AddObjectTextures(hod.hodOut, model, i, phase, folder.path(), prompts);
                if (phase == 1)
                    AddObjectMult(hod.hodOut, model, i);
                AddObjectBmsh(hod.hodOut, model, i, phase);
            }
            // The DTRM records go in once, when the objects have been through phase 1. Added in
            // every phase, the engine chunks would pile up, since push_back does not look for
            // duplicates.
            if (phase == 1) {
                hod.hodObjectCount = static_cast<std::int16_t>(model.objects.size());
                fillMinimalDtrm(hod, hod.hodObjectCount);
                // The size is summed up by hand: name 12, two length fields 8, parent 13, point
                // count 4 and one point 12, which makes 49. The reader finds the end of the shapes
                // by it, so a longer name or another point must be added here too.
                hod.hodOut.dtrm.etsh.push_back(EtshChunk{"ETSH",
                                                         12 + 8 + 13 + 4 + 12,
                                                         12,
                                                         "EngineShape1",
                                                         13,
                                                         "EngineNozzle1",
                                                         {EtshShape{1, {Vec3{1, 2, 3}}}}});
                // 11 + 8 + 13 + 8 + 12 = 52. Two integers stand between the names and the point,
                // hence 8 where ETSH has 4.
                hod.hodOut.dtrm.burn.push_back(BurnChunk{"BURN",
                                                         11 + 8 + 13 + 8 + 12,
                                                         11,
                                                         "EngineBurn1",
                                                         13,
                                                         "EngineNozzle1",
                                                         1,
                                                         1,
                                                         {Vec3{4, 5, 6}}});
            }
        }
        // The HOD appears in the folder only with this call. It is opened in binary, so no line
        // end is changed on the way back.
        FinishHOD(hod, folder.path());
        std::ifstream in(folder.path() / "kav_osprey.hod", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ScratchFolder folder;
    ScriptedPrompts prompts;
    HodExport hod;
};

TEST_F(HodExportReadBack, AnExportedFileReadsBackIntoTheSameRecords)
{
    const std::vector<std::uint8_t> file = exportShip();
    const ReadResult r = readBytes(file);
    EXPECT_TRUE(r.messages.empty());
    const HodFile &in = r.state.hodIn;
    const HodFile &out = hod.hodOut;
    EXPECT_EQ(in.vers.size, 512);
    EXPECT_EQ(in.name.text, kFileName);
    // The form sizes read from the file must equal those the export left in hodOut, so a change to
    // a chunk's layout that misses its size shows up here.
    EXPECT_EQ(in.hvmdForm.size, out.hvmdForm.size);
    EXPECT_EQ(in.dtrmForm.size, out.dtrmForm.size);
    // ASSERT and not EXPECT, because the loop uses one index for both vectors and would run past
    // the end of a shorter one. The same holds for the counts checked below.
    ASSERT_EQ(in.hvmd.stat.size(), out.hvmd.stat.size());
    for (std::size_t s = 0; s < out.hvmd.stat.size(); ++s) {
        EXPECT_EQ(in.hvmd.stat[s].header.size, out.hvmd.stat[s].header.size);
        EXPECT_EQ(in.hvmd.stat[s].name, out.hvmd.stat[s].name);
        EXPECT_EQ(in.hvmd.stat[s].params.size(), out.hvmd.stat[s].params.size());
    }
    ASSERT_EQ(in.hvmd.lmip.size(), out.hvmd.lmip.size());
    for (std::size_t l = 0; l < out.hvmd.lmip.size(); ++l) {
        EXPECT_EQ(in.hvmd.lmip[l].head.text, out.hvmd.lmip[l].head.text);
        EXPECT_EQ(in.hvmd.lmip[l].data, out.hvmd.lmip[l].data);
    }
    ASSERT_EQ(in.hvmd.mult.size(), static_cast<std::size_t>(hod.hodObjectCount));
    for (std::size_t m = 0; m < in.hvmd.mult.size(); ++m) {
        const MultChunk &a = in.hvmd.mult[m];
        const MultChunk &b = out.hvmd.mult[m];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.parent, b.parent);
        ASSERT_EQ(a.lods.size(), b.lods.size());
        for (std::size_t l = 0; l < a.lods.size(); ++l) {
            EXPECT_EQ(a.lods[l].header.size, b.lods[l].header.size);
            EXPECT_EQ(a.lods[l].body.version, kMeshVersion);
            ASSERT_EQ(a.lods[l].body.parts.size(), b.lods[l].body.parts.size());
            for (std::size_t p = 0; p < a.lods[l].body.parts.size(); ++p) {
                const BmshPart &pa = a.lods[l].body.parts[p];
                const BmshPart &pb = b.lods[l].body.parts[p];
                ASSERT_EQ(pa.vertices.size(), pb.vertices.size());
                for (std::size_t v = 0; v < pa.vertices.size(); ++v) {
                    // Compared without a tolerance: a value that goes out and back as the same
                    // bytes has nothing to round.
                    EXPECT_EQ(pa.vertices[v].position.x, pb.vertices[v].position.x);
                    EXPECT_EQ(pa.vertices[v].u, pb.vertices[v].u);
                }
                ASSERT_EQ(pa.lists.size(), 1u);
                EXPECT_EQ(pa.lists[0].items, pb.lists[0].items);
            }
        }
    }
    EXPECT_EQ(in.dtrm.hier.joints.size(), 1u);
    EXPECT_EQ(in.dtrm.hier.joints[0].name, "Root");
    EXPECT_EQ(in.dtrm.bndv.name, "Whole");
    // There is one BSRM for each object but a single joint, so the two counts are checked apart.
    EXPECT_EQ(in.dtrm.bsrm.size(), static_cast<std::size_t>(hod.hodObjectCount));
    EXPECT_EQ(in.dtrm.bsrm[0].desc.name, "mesh");
    ASSERT_EQ(in.dtrm.etsh.size(), 1u);
    EXPECT_EQ(in.dtrm.etsh[0].shapes.size(), 1u);
    EXPECT_EQ(in.dtrm.burn[0].points[0].z, 6.0f);
    EXPECT_EQ(in.info.owner.text, kOwnerText);
    EXPECT_EQ(r.dumps.count("ETSH1.obj"), 1u);
    EXPECT_EQ(r.dumps.count("BURN1.obj"), 1u);
}

TEST_F(HodExportReadBack, EveryPrefixOfAnExportedFileReadsWithoutFault)
{
    const std::vector<std::uint8_t> file = exportShip();
    // Runs from the empty file to one byte short of the whole, so the data breaks off in the
    // middle of each field once. A read that throws fails the test. The work grows with the square
    // of the file size, so a larger ship would slow this down a lot.
    for (std::size_t n = 0; n < file.size(); ++n) {
        const ReadResult r = readBytes({file.begin(), file.begin() + static_cast<long>(n)});
        EXPECT_LE(r.messages.size(), 3u) << n;
    }
}

// ---- The report ----

TEST(HodReportTest, ReportOnAShipEqualsTheGoldenDocument)
{
    HodBytes hier;
    hier.i32(1)
        .text("Root")
        .text("")
        .vec(0, 0, 0)
        .vec(0, 0, 0)
        .vec(1, 1, 1)
        .vec(0, 0, 0)
        .u8(1)
        .u8(1)
        .u8(1);
    HodBytes info;
    // These characters have a meaning in RTF or lie outside ASCII. The backslash and the braces
    // must come out with a backslash in front, and the byte E9 as the escape \'e9.
    info.tag("WARN").be32(0).text("a\\b{c}\xe9");
    HodBytes b = versAndName();
    // 20 bytes of fixed fields, the name's length included, and one letter of name; no pixel data
    // follows. The report counts it as one texture, and LMIP is missing from its list of absent
    // chunks.
    b.form("HVMD", HodBytes().tag("LMIP").be32(20 + 1).text("t").tag("DXT5").i32(1).i32(1).i32(1));
    b.form("DTRM", HodBytes().plain("HIER", hier)).form("INFO", info);
    const ReadResult r = readBytes(b.bytes);
    // The braces in the base name must be escaped too, or the title would open a group of its own.
    const std::string doc = MakeHODreport(r.state, "hu{ll}");
    const std::string golden =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
        "Arial;}}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs20 \\par\r\n"
        "Report on hu\\{ll\\} HOD file: containing 1 hierarchy objects.\\par\r\n\\par\r\n"
        "HOD contains warning:  'a\\\\b\\{c\\}\\'e9'.\\par\r\n\\par\r\n"
        "Absent chunks: GOBG; ETSH; GLOW; BURN; MRKR; NAVL; DOCK; ANIM; COLD; \\par\r\n"
        "\\par\r\nHOD without STAT headers ( ! )\\par\r\n Number of textures = 1\\par\r\n"
        "\\par\r\n}\\par\r\n";
    EXPECT_EQ(doc, golden);
    expectSaneRtf(doc);
}

TEST(HodReportTest, BackgroundRemarksLengthLineAndStarMaps)
{
    // No read stands behind this state. The report goes by the flags in hodChunkSeen and by the
    // counts in the records, so both have to be set here.
    HodReaderState state;
    // 12 in place of the usual 8 brings the remark on the length. Version 1000 makes it a
    // background HOD and brings no remark on the version.
    state.hodIn.versForm.size = 12;
    state.hodIn.vers.size = 1000;
    state.hodChunkSeen.lite = true;
    state.hodIn.hvmd.lite.lightCount = 2;
    state.hodChunkSeen.bgsg = true;
    // The report prints the stored count and does not measure the vector: 12 positions are told of
    // although none is there.
    state.hodIn.bgsg = {BgsgChunk{{}, "BGSG", 1, "a", 12, {}},
                        BgsgChunk{{}, "BGSG", 1, "b", 0, {}}};
    const std::string doc = MakeHODreport(state, "sky");
    const std::string expected =
        "Report on sky HOD file: \\par\r\nUnusual HOD file length ! (Long, reversed): 12\\par\r\n"
        "this is a BACKGROUND HOD without hierarchy objects.\\par\r\n\\par\r\n"
        "Absent chunks: LMIP; GOBG; ETSH; GLOW; BURN; MRKR; NAVL; DOCK; ANIM; COLD; \\par\r\n"
        "\\par\r\nNumber of background lights ( 2 ) is unequal to three.\\par\r\n"
        "\\par\r\nBGSG reporting:\\par\r\n=-------------------=\\par\r\n"
        "BGSG chunk 1 contains 12 star-map positions ( a ):\\par\r\n"
        "BGSG chunk 2 contains 0 star-map positions ( b ):\\par\r\n"
        "\\par\r\n" // the texture check's empty line: no textures
        "\\par\r\n}\\par\r\n";
    // Guards the next line, where substr would throw if the text were not found.
    ASSERT_NE(doc.find("Report on"), std::string::npos);
    EXPECT_EQ(doc.substr(doc.find("Report on")), expected);
    expectSaneRtf(doc);
}

TEST(HodReportTest, UnusualVersionEndsTheTitleLine)
{
    HodReaderState state;
    state.hodIn.versForm.size = 8;
    // 700 is neither 512 nor 1000, so the version is remarked on and the file is not called a
    // background. No chunk flag is set, so all ten names land in the absent list.
    state.hodIn.vers.size = 700;
    const std::string doc = MakeHODreport(state, "x");
    EXPECT_NE(doc.find("Report on x HOD file: \\par\r\nUnusual HOD version ! (Long): 700\\par\r\n"
                       " without hierarchy objects.\\par\r\n"),
              std::string::npos);
    EXPECT_NE(
        doc.find(
            "Absent chunks: LMIP; GOBG; ETSH; GLOW; BURN; MRKR; NAVL; DOCK; ANIM; COLD; \\par\r\n"),
        std::string::npos);
}

// ---- The command ----

TEST(HodReportCommandTest, BaseNamesFollowTheFirstHodInThePath)
{
    // The path is cut at the first ".hod", wherever it stands, and the name is what follows the
    // last slash or backslash before that. So C:\a.hod\b.txt gives "a", and ".hodx" still counts.
    // The search minds case, so ".HOD" gives no name.
    EXPECT_EQ(HodBaseName("/ships/frigate.hod"), "frigate");
    EXPECT_EQ(HodBaseName("C:\\a.hod\\b.txt"), "a");
    EXPECT_EQ(HodBaseName("/x/ship.hodx"), "ship");
    EXPECT_EQ(HodBaseName("/x/SHIP.HOD"), std::nullopt);
    EXPECT_EQ(HodBaseName(""), std::nullopt);
}

// A file read from disk whole.
std::string fileText(const fs::path &path)
{
    // A missing file gives an empty text and no error, so a report that is not there yet reads as
    // "".
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Notes, for each message shown, what the report file held at that moment.
class ReportWatchingPrompts : public ScriptedPrompts {
public:
    explicit ReportWatchingPrompts(fs::path report)
        : report_(std::move(report))
    {}
    MsgResult MsgBox(const std::string &text, MsgButtons buttons, MsgIcon icon,
                     const std::string &title) override
    {
        // Taken before the call is passed on, so the entry shows the file as it is when the
        // message comes up. The base class then records and answers the message as usual.
        reportAtMessage.push_back(fileText(report_));
        return ScriptedPrompts::MsgBox(text, buttons, icon, title);
    }
    std::vector<std::string> reportAtMessage;

private:
    fs::path report_;
};

TEST(HodReportCommandTest, WritesTheReportAndDumpsBesideTheFileAndReplacesAnOlderReport)
{
    ScratchFolder folder;
    HodBytes hier;
    hier.i32(0);
    HodBytes b = versAndName();
    b.form("DTRM", HodBytes().plain("HIER", hier));
    const std::string path =
        folder.write("frigate.hod", std::string(b.bytes.begin(), b.bytes.end()));
    // Far longer than the new report: if the old file were overwritten but not cut, x's would be
    // left at the end and the comparison would fail. The single message below also shows that an
    // older report is replaced without a question.
    folder.write("frigate.HODreport.rtf", std::string(5000, 'x'));
    ReportWatchingPrompts prompts(folder.path() / "frigate.HODreport.rtf");
    prompts.files = {path};
    HodReaderState state;
    state.hodIn.dtrm.etsh.resize(3); // left from an earlier file
    ReportOnHOD(state, prompts, "/program");
    ASSERT_EQ(prompts.fileChoices.size(), 1u);
    EXPECT_EQ(prompts.fileChoices[0].filter, "Grenmarch2 (ship type) HOD files (*.hod)|*.hod");
    EXPECT_EQ(prompts.fileChoices[0].initialDir, "/program");
    // The state is cleared before the read, or the three old records would find their way into
    // this file's report.
    EXPECT_TRUE(state.hodIn.dtrm.etsh.empty());
    const std::string doc = fileText(folder.path() / "frigate.HODreport.rtf");
    EXPECT_EQ(doc, MakeHODreport(state, "frigate"));
    // The one message tells of the report once it is there.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "HOD report ready");
    EXPECT_EQ(prompts.reportAtMessage[0], doc);
    EXPECT_TRUE(fs::exists(folder.path() / "HIER1.obj"));
    EXPECT_TRUE(fs::exists(folder.path() / "HIER2.txt"));
}

TEST(HodReportCommandTest, ANonAsciiBaseNameStandsInTheTitleAsItsCp1252Letter)
{
    ScratchFolder folder;
    HodBytes b = versAndName();
    // The file system's name is UTF-8: a-umlaut is C3 A4; in CP1252 it is E4.
    const std::string path =
        folder.write("schiff_\xC3\xA4.hod", std::string(b.bytes.begin(), b.bytes.end()));
    ScriptedPrompts prompts;
    prompts.files = {path};
    HodReaderState state;
    ReportOnHOD(state, prompts, "/program");
    // The same letter in two codings: the report's file name keeps the UTF-8 bytes of the HOD's
    // name, while the title has the one CP1252 byte, written as an RTF escape.
    const std::string doc = fileText(folder.path() / "schiff_\xC3\xA4.HODreport.rtf");
    EXPECT_NE(doc.find("Report on schiff_\\'e4 HOD file: "), std::string::npos);
}

TEST(HodReportCommandTest, DumpsThatWouldReplaceFilesAreWrittenOnlyWhenTheUserAgrees)
{
    // A HOD exported in the folder that still holds the export's engine files.
    HodBytes etsh;
    etsh.text("EngineShape1").text("EngineNozzle1").i32(1).vec(1, 2, 3);
    HodBytes burn;
    burn.text("EngineBurn1").text("EngineNozzle1").i32(1).i32(1).vec(4, 5, 6);
    HodBytes dtrm;
    // The HIER dumps meet no file of their name in the folder, while those of ETSH and BURN do, so
    // one run covers both cases.
    dtrm.plain("HIER", HodBytes().i32(0)).plain("ETSH", etsh).plain("BURN", burn);
    HodBytes b = versAndName();
    b.form("DTRM", dtrm);
    const std::string hod(b.bytes.begin(), b.bytes.end());

    struct Case {
        MsgResult answer;
        bool replaced;
    };
    for (const Case &c : {Case{MsgResult::Yes, true}, Case{MsgResult::No, false}}) {
        SCOPED_TRACE(c.replaced ? "Yes" : "No");
        ScratchFolder folder;
        const std::string path = folder.write("kav_osprey.hod", hod);
        folder.write("ETSH1.obj", "source shape");
        folder.write("burn1.obj", "source burn"); // the same file to the export
        ScriptedPrompts prompts;
        prompts.files = {path};
        prompts.answers = {c.answer};
        HodReaderState state;
        ReportOnHOD(state, prompts, "/program");

        // Yes brings the question and the closing message. No brings a third between them, with
        // the names of the dumps left out.
        ASSERT_EQ(prompts.asked.size(), c.replaced ? 2u : 3u);
        EXPECT_EQ(prompts.asked[0].text, "The report's dump files would replace 2 files in "
                                             + TextFromPath(folder.path())
                                             + ": ETSH1.obj, burn1.obj. Replace them?");
        EXPECT_EQ(prompts.asked[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(fileText(folder.path() / "ETSH1.obj") == "source shape", !c.replaced);
        EXPECT_EQ(fileText(folder.path() / "burn1.obj") == "source burn", !c.replaced);
        // The spelling already in the folder wins: after Yes the new text is in burn1.obj, and no
        // second file that differs only in case appears beside it.
        EXPECT_FALSE(fs::exists(folder.path() / "BURN1.obj"));
        if (!c.replaced) {
            EXPECT_EQ(prompts.asked[1].text,
                      "These dump files were not written, to keep the files of the same names in "
                          + TextFromPath(folder.path()) + ": ETSH1.obj, burn1.obj.");
        }
        // The dumps that replace nothing and the report are written either way.
        EXPECT_TRUE(fs::exists(folder.path() / "HIER1.obj"));
        EXPECT_EQ(fileText(folder.path() / "kav_osprey.HODreport.rtf"),
                  MakeHODreport(state, "kav_osprey"));
    }
}

TEST(HodReportCommandTest, AFileThatIsNotAHodFileIsSaidToBeOneOfAnotherKindAndGetsNoReport)
{
    const std::string text = "hello world, not a HOD";
    // The last entry is a complete form: FORM, a size of 8, the type JUNK and four zero bytes. Its
    // length of 16 is given so that the zeros stay in.
    const std::vector<std::string> files = {
        "", text,
        "FORM\0\0",                                    // ends inside the first header
        std::string("FORM\0\0\0\x08JUNK\0\0\0\0", 16), // a form the reader does not know
    };
    for (const std::string &bytes : files) {
        SCOPED_TRACE(bytes.size());
        ScratchFolder folder;
        const std::string path = folder.write("junk.hod", bytes);
        ScriptedPrompts prompts;
        prompts.files = {path};
        HodReaderState state;
        ReportOnHOD(state, prompts, "/program");
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].text, path + " is not a HOD file: no report was written.");
        // The one entry is junk.hod itself; a report or a dump would raise the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
                  1);
    }
}

TEST(HodReportCommandTest, CancelOrAnotherNameShowsTheMessageAndReadsNothing)
{
    // The empty optional stands for a cancelled dialog. The other path has no lower-case ".hod",
    // so HodBaseName finds no name in it.
    for (const std::optional<std::string> &answer :
         {std::optional<std::string>{}, std::optional<std::string>{"/x/SHIP.HOD"}}) {
        ScriptedPrompts prompts;
        prompts.files = {answer};
        HodReaderState state;
        state.hodIn.name.text = "kept";
        ReportOnHOD(state, prompts, "/program");
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].text, "Please select an Grenmarch2 ship HOD file.");
        // The choice is checked before the state is cleared, so an earlier result outlives a
        // cancelled or wrong one.
        EXPECT_EQ(state.hodIn.name.text, "kept");
    }
}

TEST(HodReportCommandTest, AReportThatCannotBeWrittenSaysSo)
{
    ScratchFolder folder;
    HodBytes b = versAndName();
    const std::string path = folder.write("ro.hod", std::string(b.bytes.begin(), b.bytes.end()));
    // A folder cannot be opened as a file, and since this one is not empty, neither a plain remove
    // nor a rename over it can clear the way.
    fs::create_directories(folder.path() / "ro.HODreport.rtf" / "inside"); // a folder in the way
    ScriptedPrompts prompts;
    prompts.files = {path};
    HodReaderState state;
    ReportOnHOD(state, prompts, "/program");
    // The failure message comes in place of "HOD report ready", not in addition to it.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text.rfind("The HOD report could not be written: ", 0), 0u);
}

} // namespace
} // namespace hf::test

namespace hf {
namespace {

TEST(HodReaderTest, ADumpNamedInTheFileIsWrittenBesideItUnderItsLetters)
{
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path()
                            / ("hf-hod-dump-" + std::to_string(::getpid()) + "-"
                               + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(folder);
    // The name is CP1252 as the file holds it; the file system's name is UTF-8.
    hod::DumpsInto(folder)("B\xE2timent.txt", "dump");
    // The single byte E2 of the HOD's text is C3 A2 in UTF-8. The file must be found under the
    // two-byte spelling, or the name was used without being converted.
    std::ifstream in(folder / "B\xC3\xA2timent.txt", std::ios::binary);
    // EXPECT lets the test go on after a mismatch, so the folder is still removed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "dump");
    fs::remove_all(folder);
}

} // namespace
} // namespace hf
