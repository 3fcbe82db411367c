/*
 * Builds HOD files byte by byte, reads them through readBytes and compares the parsed records,
 * messages, dumps and notes with exact values. inHvmd and inDtrm wrap the chunk under test in a
 * form and put a known chunk behind it, so a reader that takes too many or too few bytes shows up
 * as a wrong value there. The fields are written in file order, so a change to a reader's layout
 * needs the same change in the sequences here. The cases cover well-formed chunks, counts too
 * large for their data, and repeated or interleaved chunks.
 */
#include "hod/HodReader.h"

#include "hod/HodByteBuilder.h"
#include "hod/HodReadBack.h"
#include "support/TestServices.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

using namespace hod;

// A file whose HVMD form holds the given children; a GOBD chunk after them proves where the
// reader left the position.
HodBytes inHvmd(const HodBytes &children)
{
    HodBytes hvmd;
    // GOBD is a bare tag, a size of 4 and the value 77. Tests look for that 77 in gobd.value2,
    // which comes out wrong when the child before it was read at the wrong length.
    hvmd.append(children).tag("GOBD").be32(4).i32(77);
    HodBytes b = versAndName();
    b.form("HVMD", hvmd);
    return b;
}

// The same for DTRM, closed by a BNDV chunk whose name is "End".
HodBytes inDtrm(const HodBytes &children)
{
    HodBytes bndv;
    bndv.text("End").text("Root").i32(8).vec(0, 0, 0);
    for (int i = 0; i < 15; ++i)
        bndv.i32(0);
    bndv.vec(1, 1, 1).i32(0).i32(0).i32(0).i32(0);
    HodBytes dtrm;
    dtrm.append(children).plain("BNDV", bndv);
    HodBytes b = versAndName();
    b.form("DTRM", dtrm);
    return b;
}

// Builds a VARY with 7 vertices, 3 records of normal and texture coordinates, and 1 face.
// listCount is written independently of listValues, so a test can announce more lists than the
// values close. With probe set, each record grows from 24 to 28 bytes by a trailing 99.
HodBytes varyChunk(bool probe, const std::vector<std::int16_t> &listValues, int listCount)
{
    HodBytes v;
    v.text("hull").text("second").i32(7).i32(3).i32(1).i32(listCount).i32(0);
    for (int i = 0; i < 7; ++i)
        v.vec(static_cast<float>(i), 0, 0.5f);
    for (int n = 0; n < 3; ++n) {
        // The record starts with vertex index 4 + n, so the three point at vertices 4, 5 and 6,
        // which the one-based dump numbers 5, 6 and 7.
        v.i32(4 + n).vec(0, 1, 0).f32(0.25f * n).f32(1);
        if (probe)
            v.i32(99);
    }
    // The face's corners name records 0, 1 and 2, which the dump turns into 5/1/1, 6/2/2 and
    // 7/3/3.
    v.i32(0).i32(0).i32(1).i32(2).i32(0).i32(0).i32(0);
    for (std::int16_t w : listValues)
        v.i16(w);
    return HodBytes().plain("VARY", v);
}

TEST(HodDetailReaders, VaryListsEndAtTheirMarkersAndTheNoteCarriesBothSections)
{
    // 4096 and 8192 each close a list and are kept as its value, while -1 is an ordinary item.
    // Three lists are announced but the values close two, so the third stays empty with value 0
    // and the GOBD behind the chunk is still found.
    const ReadResult r = readBytes(inHvmd(varyChunk(false, {0, 1, 2, -1, 3, 4096, 5, 6, 8192}, 3)));
    EXPECT_TRUE(r.messages.empty());
    const VaryChunk &v = r.state.hodIn.hvmd.vary;
    ASSERT_EQ(v.list4.size(), 3u);
    EXPECT_EQ(v.list4[0].items, (std::vector<std::int16_t>{0, 1, 2, -1, 3}));
    EXPECT_EQ(v.list4[0].value, 4096);
    EXPECT_EQ(v.list4[1].items, (std::vector<std::int16_t>{5, 6}));
    EXPECT_EQ(v.list4[1].value, 8192);
    EXPECT_TRUE(v.list4[2].items.empty());
    EXPECT_EQ(v.list4[2].value, 0);
    EXPECT_EQ(r.state.hodIn.hvmd.gobd.value2, 77);
    // The -1 in the first list does not lower the VARY4 minimum, which stays 0, and the closing
    // 4096 and 8192 do not raise the maximum of 6.
    EXPECT_EQ(
        r.state.hodReportNote,
        "VARY2: vertex normal indices\\par\r\nmaximum index = 2\r\n\\par\r\nminimum index = 0\r\n"
        "\\par\r\n( # Nuv's = 3 ).\\par\r\n\\par\r\n"
        "VARY4: face lists\\par\r\nmaximum index = 6\\par\r\nminimum index = 0\\par\r\n"
        "( # Nuv's = 3 , # faces = 1 ).\\par\r\n");
    const std::string &obj = r.dumps.at("VARY_hull.obj");
    EXPECT_EQ(obj.substr(0, 21), "\r\ng hull\r\nv 0 0 0.5\r\n");
    EXPECT_NE(obj.find("# 7 vertices\r\n\r\nvn 0 1 0\r\n"), std::string::npos);
    EXPECT_NE(obj.find("vt 0 1\r\nvt 0.25 1\r\nvt 0.5 1\r\n# 3 texture coordinates\r\n\r\n"
                       "f  5/1/1 6/2/2 7/3/3\r\n# 1 faces\r\n"),
              std::string::npos);
    EXPECT_TRUE(r.state.hodChunkSeen.vary);
}

TEST(HodDetailReaders, TheEchoProbeAssetReadsWiderNuvRecordsByItsExactName)
{
    const ReadResult probe = readBytes(inHvmd(varyChunk(true, {4096}, 1)), "nul_echoprobe");
    EXPECT_TRUE(probe.messages.empty());
    EXPECT_EQ(probe.state.hodIn.hvmd.gobd.value2, 77);
    std::int32_t extra;
    // The extra integer lies behind the 24 bytes of a plain record: 4 for the index, 12 for the
    // normal and 8 for the texture pair.
    std::memcpy(&extra, probe.state.hodIn.hvmd.vary.list2[2].data() + 24, 4);
    EXPECT_EQ(extra, 99);
    // Differs from the probe's name in the case of one letter, which is enough to get the ordinary
    // record size.
    const ReadResult other = readBytes(inHvmd(varyChunk(true, {4096}, 1)), "Nul_echoprobe");
    EXPECT_NE(other.state.hodIn.hvmd.gobd.value2, 77); // read with 24-byte records, misaligned
}

TEST(HodDetailReaders, VaryStatisticsStandEvenWhenTheDumpNameIsNotPlain)
{
    HodBytes v;
    // The slash keeps the name from being used for a dump. The counts 1, 1, 1 and 0 are vertices,
    // records, faces and lists; the face uses index 0 throughout, hence the maximum of 0 in the
    // note.
    v.text("a/b").text("").i32(1).i32(1).i32(1).i32(0).i32(0).vec(0, 0, 0);
    v.i32(0).vec(0, 0, 1).f32(0).f32(0);
    v.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    const ReadResult r = readBytes(inHvmd(HodBytes().plain("VARY", v)));
    EXPECT_TRUE(r.dumps.empty());
    EXPECT_EQ(r.state.hodReportNote.rfind(
                  "VARY2: vertex normal indices\\par\r\nmaximum index = 0\r\n", 0),
              0u);
}

TEST(HodDetailReaders, LiteWritesFiveLinesPerLight)
{
    HodBytes lite;
    lite.i32(2);
    lite.text("sun").i32(1).vec(1, 0, 0).vec(0, 1, 0).vec(0, 0, 1).i32(2).i32(3);
    // An empty name still gets its group line, so this light also takes five lines: a blank one,
    // the bare "g " and three vertices.
    lite.text("").i32(1).vec(0.5f, 0, 0).vec(0, 0, 0).vec(0, 0, 0).i32(2).i32(3);
    const ReadResult r = readBytes(inHvmd(HodBytes().plain("LITE", lite)));
    ASSERT_EQ(r.state.hodIn.hvmd.lite.lights.size(), 2u);
    EXPECT_EQ(r.state.hodIn.hvmd.lite.lights[0].valueB, 3);
    EXPECT_EQ(r.state.hodIn.hvmd.gobd.value2, 77);
    EXPECT_EQ(r.dumps.at("LITEs.OBJ"), "\r\ng sun\r\nv 1 0 0\r\nv 0 1 0\r\nv 0 0 1\r\n"
                                       "\r\ng \r\nv 0.5 0 0\r\nv 0 0 0\r\nv 0 0 0\r\n");
}

TEST(HodDetailReaders, NavlAndDockFillTheirRecords)
{
    HodBytes navl;
    navl.be32(1).i32(2);
    for (int i = 0; i < 2; ++i) {
        // The values rise through the record so that a slipped field is noticed. The checks take
        // the last float and last byte of the second light, which come out right when the first
        // light was consumed at its full length.
        navl.text("").f32(1).f32(2).f32(3).f32(4).text("");
        navl.f32(5).f32(6).f32(7).f32(8).f32(9).u8(1).u8(2);
    }
    HodBytes dock;
    dock.i32(1);
    dock.text("path")
        .text("x")
        .i32(6)
        .i32(10)
        .i32(1)
        .i32(2)
        .i32(3)
        .text("family")
        .i32(4)
        .text("alt")
        .i32(3);
    for (int p = 0; p < 3; ++p) {
        dock.vec(1, 2, 3).vec(4, 5, 6).i32(1).i32(2).i32(3).i32(4);
        // 100 x p + k differs for each point and slot, so point 2 must hold 200 to 205; a reader
        // off by one integer would return other numbers.
        for (int k = 0; k < 6; ++k)
            dock.i32(100 * p + k);
    }
    HodBytes children;
    children.nrml("NAVL", navl).plain("DOCK", dock);
    const ReadResult r = readBytes(inDtrm(children));
    EXPECT_TRUE(r.messages.empty());
    const DtrmBody &d = r.state.hodIn.dtrm;
    ASSERT_EQ(d.navl.lights.size(), 2u);
    EXPECT_EQ(d.navl.lights[1].valuesB[4], 9.0f);
    EXPECT_EQ(d.navl.lights[1].byteValues[1], 2);
    ASSERT_EQ(d.dock.paths.size(), 1u);
    const DockPath &path = d.dock.paths[0];
    EXPECT_EQ(path.family, "family");
    EXPECT_EQ(path.alternatives, "alt");
    ASSERT_EQ(path.points.size(), 3u);
    EXPECT_EQ(path.points[2].parameters, (std::vector<std::int32_t>{200, 201, 202, 203, 204, 205}));
    EXPECT_EQ(d.bndv.name, "End");
    EXPECT_TRUE(r.state.hodChunkSeen.navl);
    EXPECT_TRUE(r.state.hodChunkSeen.dock);
}

TEST(HodDetailReaders, HugeDockAndNavlCountsFailWithoutAllocating)
{
    // The 5000000 stands where the good DOCK above has 10. One point is announced, but no point
    // data follows.
    HodBytes dock;
    dock.i32(1)
        .text("p")
        .text("")
        .i32(6)
        .i32(5000000)
        .i32(0)
        .i32(0)
        .i32(0)
        .text("")
        .i32(0)
        .text("")
        .i32(1);
    // The other three announce 0x7FFFFFFF paths, 30000 lights and 0x7FFFFFFF keyframes with no
    // records behind the count. Each must end in one message, not in an exception that leaves
    // readBytes.
    for (const HodBytes &children :
         {HodBytes().plain("DOCK", dock), HodBytes().plain("DOCK", HodBytes().i32(0x7FFFFFFF)),
          HodBytes().nrml("NAVL", HodBytes().be32(1).i32(30000)),
          HodBytes().nrml("ANIM", HodBytes().be32(1).text("a").i32(0x7FFFFFFF))}) {
        const ReadResult r = readBytes(inDtrm(children));
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].rfind("The HOD file could not be read on: ", 0), 0u);
        // The name stands before the broken form in the file, and what was read up to the failure
        // stays in the state.
        EXPECT_EQ(r.state.hodIn.name.text, "Test");
    }
}

HodBytes marker(const std::string &name, double separator)
{
    HodBytes m;
    m.tag("MRKD").be32(1).text(name).text("two");
    std::uint64_t bits;
    // Copies the double's bit pattern, which is then written low half first. For 0.5 the pattern
    // is 0x3FE0000000000000, so the two integers are 0 and 0x3FE00000.
    std::memcpy(&bits, &separator, 8);
    m.i32(static_cast<std::int32_t>(bits & 0xFFFFFFFF)).i32(static_cast<std::int32_t>(bits >> 32));
    for (int i = 0; i < 12; ++i)
        m.i32(i);
    m.tag("KEYS").be32(0).tag("TAIL");
    // NRML carries size 0 although the marker data follows it. The test below expects the whole
    // marker back, so the reader cannot take the marker's extent from that size.
    return HodBytes().form("MRKR", HodBytes().tag("NRML").be32(0).append(m));
}

TEST(HodDetailReaders, MarkerRunsAroundAGlowKeepAllMarkersAndTheLastSeparatorWarning)
{
    HodBytes glow;
    glow.tag("NRML").be32(0).tag("GLOW").be32(1).text("g").text("p").i32(7);
    glow.tag("NRML").be32(0).tag("BMSH").be32(1400).i32(0).i32(0);
    HodBytes children;
    // Three markers precede the glow and two follow it, so the second run has to extend the marker
    // list, not restart it.
    children.append(marker("m1", 0)).append(marker("Hatch1", 0.5)).append(marker("m3", -0.0));
    children.form("GLOW", glow);
    children.append(marker("m4", 2.5)).append(marker("m5", std::nan("")));
    const ReadResult r = readBytes(inDtrm(children));
    EXPECT_TRUE(r.messages.empty());
    const DtrmBody &d = r.state.hodIn.dtrm;
    ASSERT_EQ(d.mrkr.size(), 5u);
    EXPECT_EQ(d.mrkr[4].marker.name, "m5");
    EXPECT_EQ(d.mrkr[1].marker.trailerTag, "TAIL");
    EXPECT_EQ(d.mrkr[1].innerHeader.tag, "NRML");
    ASSERT_EQ(d.glow.size(), 1u);
    EXPECT_EQ(d.glow[0].value, 7);
    // One warning remains, and it is m4's: Hatch1's earlier 0.5 does not stand in it, and m5's NaN
    // does not replace it. The position counts across both runs, which makes m4 the 4th.
    EXPECT_EQ(r.state.mrkrWarning, "Separator with marker 'm4' ( 4th ) is unequal to zero: 2.5");
    EXPECT_EQ(d.bndv.name, "End");
}

TEST(HodDetailReaders, ColdAndAnimRunsFillTheirLists)
{
    HodBytes cold;
    cold.text("c")
        .tag("BBOX")
        .be32(1)
        .vec(0, 0, 0)
        .vec(1, 1, 1)
        .tag("BSPH")
        .be32(1)
        .vec(0, 0, 0)
        .f32(3);
    // 36 indices make 36 / 3 = 12 faces. They alternate between 0 and 1 and so stay within the two
    // vectors.
    cold.tag("TRIS").be32(1000).i32(2).vec(0, 0, 0).vec(1, 1, 1).i32(36);
    for (int i = 0; i < 36; ++i)
        cold.i16(static_cast<std::int16_t>(i % 2));
    HodBytes anim;
    anim.be32(1).text("idle").i32(3);
    // Three keyframes of eight integers each, followed by the two integers of the trailer.
    for (int i = 0; i < 3 * 8; ++i)
        anim.i32(i);
    anim.i32(5).i32(6);
    HodBytes children;
    children.form("COLD", cold).form("COLD", cold).nrml("ANIM", anim);
    const ReadResult r = readBytes(inDtrm(children));
    EXPECT_TRUE(r.messages.empty());
    const DtrmBody &d = r.state.hodIn.dtrm;
    ASSERT_EQ(d.cold.size(), 2u);
    EXPECT_EQ(d.cold[1].tris.faceCount, 12);
    EXPECT_EQ(d.cold[1].bsph.radius, 3.0f);
    ASSERT_EQ(d.anim.size(), 1u);
    EXPECT_EQ(d.anim[0].keyframes.size(), 3u);
    EXPECT_EQ(d.anim[0].trailer[4], 6);
    EXPECT_EQ(d.bndv.name, "End");
    EXPECT_TRUE(r.state.hodChunkSeen.cold);
    EXPECT_TRUE(r.state.hodChunkSeen.anim);
}

TEST(HodDetailReaders, BackgroundMeshFormReadsMeshesAndStarRunsUntilAnotherTag)
{
    HodBytes mesh;
    // The first 3 is the part count, yet one part is written. The reader keeps 3 in partCount
    // while parts holds a single entry, so the two must not be taken for the same number.
    mesh.be32(1400).i32(0).i32(3).i32(2).i32(0).i32(3);
    for (int v = 0; v < 3; ++v)
        mesh.vec(1, 2, 3).i32(0).u8(1).u8(2).u8(3).u8(4);
    mesh.i16(1).i32(514).i32(3).i16(0).i16(1).i16(2);
    HodBytes bgms;
    // This star chunk of version 1 precedes the meshes and is missing from the result: the run of
    // versions 2 and 3 after them takes its place, so strf[0].version is 2.
    bgms.nrml("STRF", HodBytes().i32(1).i32(0));
    bgms.nrml("BMSH", mesh).nrml("BMSH", mesh);
    bgms.nrml("STRF", HodBytes().i32(2).i32(0)).nrml("STRF", HodBytes().i32(3).i32(0));
    HodBytes b = versAndName(1000);
    b.form("BGMS", bgms).nrml("BGLT", HodBytes().i32(9));
    const ReadResult r = readBytes(b);
    EXPECT_TRUE(r.messages.empty());
    const HodFile &f = r.state.hodIn;
    ASSERT_EQ(f.bgms.meshes.size(), 2u);
    EXPECT_EQ(f.bgms.meshes[1].body.partCount, 3);
    ASSERT_EQ(f.bgms.meshes[1].body.parts.size(), 1u);
    EXPECT_EQ(f.bgms.meshes[1].body.parts[0].backgroundVertices.size(), 3u);
    EXPECT_EQ(f.bgms.meshes[1].body.parts[0].lists[0].items[2], 2);
    ASSERT_EQ(f.strf.size(), 2u);
    EXPECT_EQ(f.strf[0].version, 2);
    EXPECT_EQ(f.bglt.size, 9); // the walk goes on after the form
    EXPECT_TRUE(r.dumps.empty());
    EXPECT_TRUE(r.state.hodChunkSeen.strf);
}

} // namespace
} // namespace hf::test
