#include "hod/HodReport.h"

#include "base/NumberRules.h"
#include "hod/HodByteBuilder.h"
#include "hod/HodExportFixture.h"
#include "hod/HodReadBack.h"
#include "hod/HodReader.h"
#include "support/TestServices.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>

namespace hf::test {
namespace {

using namespace hod;

const std::string kHead = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss"
                          "\\fcharset0 Arial;}}\r\n"
                          "\\viewkind4\\uc1\\pard\\f0\\fs20 \\par\r\n";
const std::string kEnd = "\\par\r\n}\\par\r\n";

// ---- Byte builders for the fixtures ----

struct PartLayout {
    std::int32_t material;
    std::vector<std::vector<std::int16_t>> lists; // triangle lists
};

// A BMSH body of 40-byte vertices (three per part), as the export writes them.
HodBytes mesh(std::int32_t lod, const std::vector<PartLayout> &parts)
{
    HodBytes b;
    b.tag("BMSH").be32(1400).i32(lod).i32(static_cast<std::int32_t>(parts.size()));
    for (const PartLayout &p : parts) {
        b.i32(p.material).i32(27).i32(3);
        for (int v = 0; v < 3; ++v)
            b.vec(static_cast<float>(v), 0, 0).f32(1).vec(0, 0, 1).f32(1).f32(0).f32(0);
        b.i16(static_cast<std::int16_t>(p.lists.size()));
        for (const std::vector<std::int16_t> &list : p.lists) {
            b.i32(514).i32(static_cast<std::int32_t>(list.size()));
            for (std::int16_t i : list)
                b.i16(i);
        }
    }
    return b;
}

// n indices 0, 1, 2, 0, 1, 2, ...
std::vector<std::int16_t> indices(int n)
{
    std::vector<std::int16_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<std::int16_t>(i % 3));
    return out;
}

HodBytes withHeader(const HodBytes &body)
{
    return HodBytes().tag("NRML").be32(static_cast<std::int32_t>(body.bytes.size())).append(body);
}

HodBytes stat(const std::string &name, const std::vector<std::int32_t> &tags)
{
    HodBytes s;
    s.be32(1001).text(name).text("ship").i32(static_cast<std::int32_t>(tags.size()));
    for (std::int32_t t : tags)
        s.i32(5).i32(4).i32(t).text("$diffuse");
    return s;
}

HodBytes lmip(const std::string &name, const std::string &format)
{
    HodBytes body;
    body.text(name).tag(format).i32(1).i32(4).i32(4).i32(0x01020304);
    return HodBytes().plain("LMIP", body);
}

HodBytes mult(const std::string &name, const std::string &joint, const std::vector<HodBytes> &lods)
{
    HodBytes m;
    m.be32(1400).text(name).text(joint).i32(static_cast<std::int32_t>(lods.size()));
    for (const HodBytes &lod : lods)
        m.append(withHeader(lod));
    return HodBytes().nrml("MULT", m);
}

HodBytes joint(const std::string &name, const std::string &parent)
{
    HodBytes j;
    j.text(name).text(parent).vec(0, 0, 0).vec(0, 0, 0).vec(1, 1, 1).vec(0, 0, 0).u8(1).u8(1).u8(1);
    return j;
}

HodBytes etsh(const std::string &name, const std::vector<int> &shapePoints)
{
    HodBytes e;
    e.text(name).text("EngineNozzle");
    for (int n : shapePoints) {
        e.i32(n);
        for (int p = 0; p < n; ++p)
            e.vec(static_cast<float>(p), 1, 2);
    }
    return HodBytes().plain("ETSH", e);
}

HodBytes glow(std::int32_t lod, int indexCount)
{
    HodBytes g;
    g.tag("NRML").be32(0).tag("GLOW").be32(1);
    g.text("glow").text("Root").i32(lod);
    g.append(withHeader(mesh(0, {{0, {indices(indexCount)}}})));
    return HodBytes().form("GLOW", g);
}

HodBytes navlight(const std::string &name, const std::array<float, 4> &a,
                  const std::array<float, 5> &b)
{
    HodBytes n;
    n.text(name);
    for (float v : a)
        n.f32(v);
    n.text("second");
    for (float v : b)
        n.f32(v);
    return n.u8(7).u8(8);
}

struct DockPathFields {
    std::string name;
    std::int32_t unknown8;
    std::int32_t parameters;
    std::array<std::int32_t, 3> values;
    std::string family;
    std::int32_t value4;
    std::string alternatives;
    int points;
};

HodBytes dockPath(const DockPathFields &d)
{
    HodBytes p;
    p.text(d.name).text("second").i32(d.unknown8).i32(d.parameters);
    for (std::int32_t v : d.values)
        p.i32(v);
    p.text(d.family).i32(d.value4).text(d.alternatives).i32(d.points);
    for (int k = 0; k < d.points; ++k) {
        p.vec(1, 2, 3).vec(4, 5, 6).i32(1).i32(2).i32(3).i32(4);
        for (int q = 0; q < d.parameters - 4; ++q)
            p.i32(q);
    }
    return p;
}

HodBytes keyframe(double time, const std::array<float, 6> &values)
{
    HodBytes k;
    std::uint64_t bits;
    std::memcpy(&bits, &time, 8);
    k.i32(static_cast<std::int32_t>(bits & 0xFFFFFFFF)).i32(static_cast<std::int32_t>(bits >> 32));
    for (float v : values)
        k.f32(v);
    return k;
}

HodBytes marker(const std::string &name, double separator)
{
    HodBytes m;
    m.tag("NRML").be32(0); // the inner header
    m.tag("MRKR").be32(1).text(name).text("Root");
    std::uint64_t bits;
    std::memcpy(&bits, &separator, 8);
    m.i32(static_cast<std::int32_t>(bits & 0xFFFFFFFF)).i32(static_cast<std::int32_t>(bits >> 32));
    for (int i = 0; i < 12; ++i)
        m.i32(i);
    m.tag("NRML").be32(4).tag("KEYF");
    return HodBytes().form("MRKR", m);
}

HodBytes meshList(const std::string &tag, int vectors, int indexCount)
{
    HodBytes l;
    l.tag(tag).be32(1000).i32(vectors);
    for (int v = 0; v < vectors; ++v)
        l.vec(static_cast<float>(v), 0, 1);
    l.i32(indexCount);
    for (std::int16_t i : indices(indexCount))
        l.i16(i);
    return l;
}

struct CollisionFormFields {
    std::string joint;
    std::int32_t descFlag;
    int trisIndices;
    int vnrmIndices;
    std::array<std::int32_t, 3> flags;
    std::vector<std::vector<std::int16_t>> lists; // an empty one is stored as a count of 0
};

HodBytes collisionForm(const CollisionFormFields &s)
{
    HodBytes f;
    f.nrml("DESC", HodBytes().be32(1000).text("mesh").text(s.joint).i32(s.descFlag));
    f.nrml("BBOX", HodBytes().be32(1000).vec(0, 0, 0).vec(1, 1, 1));
    f.nrml("BSPH", HodBytes().be32(1000).vec(0, 0, 0).f32(1));
    f.plain("NRML", meshList("TRIS", 3, s.trisIndices));
    f.plain("NRML", meshList("VNRM", 3, s.vnrmIndices));
    HodBytes ssub;
    ssub.be32(1000).i32(s.flags[0]).i32(s.flags[1]).i32(s.flags[2]);
    for (const std::vector<std::int16_t> &list : s.lists) {
        ssub.i32(static_cast<std::int32_t>(list.size()));
        for (std::int16_t i : list)
            ssub.i16(i);
    }
    f.nrml("SSUB", ssub);
    return HodBytes().form("BSRM", f);
}

// ---- (a) A ship with every kind of DTRM chunk ----

std::vector<std::uint8_t> shipFixture()
{
    HodBytes hvmd;
    hvmd.nrml("STAT", stat("hull", {0, 1}));
    hvmd.nrml("STAT", stat("lambert1", {2, -1}));
    hvmd.nrml("STAT", stat("Lambert", {1}));
    hvmd.append(lmip("hull", "DXT5")).append(lmip("glow", "8888")).append(lmip("gun", "DXT1"));
    // Root: LOD0 of two parts (6 indices, and 7 with a second list that does not count), LOD1
    // and LOD2. Gun{1}: a LOD5 mesh, its LOD0 mesh second, and a LOD level beyond the totals.
    hvmd.append(mult("hull_mesh", "Root",
                     {mesh(0, {{0, {indices(6)}}, {2, {indices(7), indices(3)}}}),
                      mesh(1, {{1, {indices(3)}}}), mesh(2, {{0, {indices(8)}}})}));
    hvmd.append(mult("gun_mesh", "Gun{1}",
                     {mesh(5, {{0, {indices(3)}}}), mesh(0, {{1, {indices(3)}}}),
                      mesh(9, {{0, {indices(30)}}})}));
    HodBytes gobg;
    gobg.be32(1400).text("goblin").text("Root").append(withHeader(mesh(0, {{0, {indices(9)}}})));
    hvmd.nrml("GOBG", gobg);

    HodBytes dtrm;
    dtrm.plain("HIER", HodBytes().i32(2).append(joint("Root", "")).append(joint("Gun{1}", "Root")));
    dtrm.append(etsh("EngineShape1", {2})).append(etsh("EngineShape2", {1, 2, 0}));
    dtrm.append(glow(0, 6)).append(glow(0, 3)).append(glow(2, 6)).append(glow(7, 3));
    dtrm.plain("BURN",
               HodBytes().text("EngineBurn1").text("EngineNozzle1").i32(1).i32(1).vec(0, 0, 1));
    HodBytes navl;
    navl.be32(1).i32(2);
    navl.append(navlight("Nav1", {1, 2.5f, -3, 0}, {0.25f, 1, 1, 1, 1e8f}));
    navl.append(navlight("Nav2", {}, {}));
    dtrm.nrml("NAVL", navl);
    HodBytes dock;
    dock.i32(2);
    dock.append(dockPath({"Dock1", 6, 10, {1, 2, 1}, "Fighter", 4, "", 1}));
    dock.append(dockPath({"Dock2", 5, 8, {-1, 0, 256}, "Corvette", 0, "Dock1", 2}));
    dtrm.plain("DOCK", dock);
    HodBytes anim;
    anim.be32(1).text("Open").i32(2);
    anim.append(keyframe(1.0 / 3.0, {1, 2, 3, 4, 5, 6}));
    anim.append(keyframe(2.5, {0, -1, 0.5f, 0, 0, 0}));
    anim.i32(0).i32(0);
    dtrm.nrml("ANIM", anim);
    dtrm.append(marker("Hatch0", 0)).append(marker("Hatch1", 0.5));
    HodBytes bndv;
    bndv.text("Whole").text("Root").i32(8).vec(0, 0, 0);
    for (int i = 0; i < 15; ++i)
        bndv.i32(0);
    bndv.vec(1, 1, 1).i32(0).i32(0).i32(0).i32(0);
    dtrm.plain("BNDV", bndv);
    HodBytes cold;
    cold.text("ColdMesh");
    cold.tag("BBOX").be32(1000).vec(0, 0, 0).vec(1, 1, 1);
    cold.tag("BSPH").be32(1000).vec(0, 0, 0).f32(1);
    cold.append(meshList("TRIS", 3, 6));
    dtrm.form("COLD", cold);
    // Consistent; an index beyond the faces (and a negative one, and an empty list); a goblin.
    dtrm.append(collisionForm({"Root", 1, 15, 15, {2, 1, 1}, {{0, 1, 2}, {3, 4}}}));
    dtrm.append(collisionForm({"Gun{1}", 7, 9, 6, {1, 1, 1}, {{0, 1, 2, -1}, {}}}));
    dtrm.append(collisionForm({"goblin", 0, 12, 12, {1, 1, 1}, {{3, 0, 1}}}));

    HodBytes info;
    info.tag("OWNR").be32(15).i32(11).chars("tobrelkind").u8(0);
    HodBytes b = versAndName(512, "Ship");
    b.form("HVMD", hvmd).form("DTRM", dtrm).form("INFO", info);
    return b.bytes;
}

TEST(HodReportTest, ShipWithEveryDtrmKindEqualsTheGoldenDocument)
{
    const ReadResult r = readBytes(shipFixture());
    ASSERT_TRUE(r.messages.empty());
    const HodReaderState &state = r.state;
    const std::string doc = MakeHODreport(state, "ship");
    const std::string golden =
        kHead + "Report on ship HOD file: containing 2 hierarchy objects.\\par\r\n\\par\r\n"
        + "Absent chunks: \\par\r\n"
        // Shader summary and texture check share a line.
        + "\\par\r\n3 STATs with a total of  5 shaders (+ a 'lambert' shader). "
        + " Number of textures = 3\\par\r\n"
        // MULT totals: LOD0 2 + 2 + 1, LOD1 1, LOD2 3; the LOD5 face goes to the goblins.
        + "\\par\r\n2 MULTs with:\\par\r\n=-----------------=\\par\r\n" + "LOD0: 5 faces\\par\r\n"
        + "LOD1: 1 faces\\par\r\n" + "LOD2: 3 faces\\par\r\n"
        + "\\par\r\n\\tab Number of LOD0 meshes per object (and their shader index):\\par\r\n"
        + "\\tab \\tab MULT( 1 ), BMSH( 1 ), submesh( 1 ) has STATtag 0\\par\r\n"
        + "\\tab \\tab MULT( 1 ), BMSH( 1 ), submesh( 2 ) has STATtag 2\\par\r\n"
        + "\\tab Total of 2 meshes for object Root\\par\r\n"
        + "\\tab \\tab MULT( 2 ), BMSH( 2 ), submesh( 1 ) has STATtag 1\\par\r\n"
        + "\\tab Total of 1 meshes for object Gun\\{1\\}\\par\r\n"
        + "\\par\r\n\\tab Number of LOD1 meshes per object (and their shader index):\\par\r\n"
        + "\\tab \\tab MULT( 1 ), BMSH( 2 ), submesh( 1 ) has STATtag 1\\par\r\n"
        + "\\tab Total of 1 meshes for object Root\\par\r\n"
        + "\\tab Total of 0 meshes for object Gun\\{1\\}\\par\r\n"
        + "\\par\r\n1 GOBG chunk with 4 faces in total.\\par\r\n"
        + "\\par\r\n2 ETSHs\\par\r\n=---------=\\par\r\n"
        + "\\tab 1... with 2 shape points.\\par\r\n" + "\\tab 2... with 3 trail sets:\\par\r\n"
        + "\\tab \\tab 1... with 1 shape points.\\par\r\n"
        + "\\tab \\tab 2... with 2 shape points.\\par\r\n"
        + "\\tab \\tab 3... with 0 shape points.\\par\r\n"
        // The glow of LOD 7 counts nowhere.
        + "\\par\n\r4 GLOWs with:\\par\r\n=-----------------=\\par\r\n"
        + "Total faces for LOD0: 3\\par\r\n" + "Total faces for LOD2: 2\\par\r\n"
        + "\\par\n\r1 BURN chunk\\par\r\n" + "\\par\r\n2 MRKRs\\par\r\n"
        + "Separator with marker 'Hatch1' ( 2th ) is unequal to zero: 0.5\\par\r\n"
        + "\\par\r\n2 Navlights\\par\r\n=-------------=\\par\r\n"
        + "Nav1\\tab 1\\tab 2.5\\tab -3\\tab 0\\tab 0.25\\tab 1\\tab 1\\tab 1\\tab 1E+08\\par\r\n"
        + "Nav2\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\par\r\n"
        + "\\par\r\n2 DOCK paths\\par\r\n=------------------=\\par\r\n"
        + "Dock1\\tab 1\\tab 2\\tab 16777216\\tab 4\\tab 1 pathpoints for ship family: "
          "Fighter\\par\r\n"
        + "Dock2\\tab -1\\tab 0\\tab 65536\\tab 0\\tab 2 pathpoints ( with 8 parameters INSTEAD "
          "OF TEN ), , with | Dock1 | as alternative paths,  for ship family: Corvette\\par\r\n"
        + "\\tab  the ' unknown8 ' parameter is NOT EQUAL TO SIX ( 5 );\\par\r\n"
        + "\\par\r\n1 ANIM chunk\\par\r\n=--------------=\\par\r\n"
        + "\\par\r\n2 keyframes for Open:\\par\r\n" + "0.3333333\\par\r\n"
        + "\\tab \\tab 1\\tab 2\\tab 3\\par\r\n" + "\\tab \\tab 4\\tab 5\\tab 6\\par\r\n"
        + "2.5\\par\r\n" + "\\tab \\tab 0\\tab -1\\tab 0.5\\par\r\n"
        + "\\tab \\tab 0\\tab 0\\tab 0\\par\r\n"
        + "\\par\r\n1 COLD chunk, with TRIS vertices and faces:\\par\r\n"
        + "=-------------------------------------------------------------=\\par\r\n"
        + "3\\tab 2\\tab ColdMesh\\par\r\n"
        + "\\par\r\n# BSRMs = # MULTs + # GOBGs (OK),\\tab (multiply all three flags to get the "
          "number of face lists).\\par\r\n"
        + "=------------------------------------------------------------------------------------"
          "------------------------------------------------------------------------------=\\par\r\n"
        + "TRIS faces : 5;\\tab TRIS vertices : 3;\\tab VNRM 'faces' : 5;\\tab VNRM normals : "
          "3;\\tab amount of SSUB face lists : \\tab 2 ;\\tab  flags: \\tab 2\\tab 1\\tab 1\\tab  "
          "-> Root;\\par\r\n"
        + "TRIS faces : 3;\\tab TRIS vertices : 3;\\tab VNRM 'faces' : 2;\\tab VNRM normals : "
          "3;\\tab amount of SSUB face lists : 1 ;\\tab  largest tag 2 NOT EQUAL to VNRM or TRIS "
          "faces!!!); flags : \\tab 1\\tab \\tab 1\\tab 1 -> Gun\\{1\\};\\par\r\n"
        + "TRIS faces : 4;\\tab TRIS vertices : 3;\\tab VNRM 'faces' : 4;\\tab VNRM normals : "
          "3;\\tab amount of SSUB face lists : \\tab 1 ;\\tab  flags: \\tab 1\\tab 1\\tab 1\\tab  "
          "-> goblin = goblin mesh ( flag = 0 );\\par\r\n"
        // LOD0 has 5 faces, the ordinary SSUB lists imply 5 + 3; the goblins agree at 4.
        + "\\par\r\n\\par\r\n**** The sum of all of the highest face indices of all non-goblin "
          "SSUB chunks DOES NOT CORRESPOND to the sum of all LOD0 faces in all (MULT) BMSH "
          "chunks ****"
        + kEnd;
    EXPECT_EQ(doc, golden);
    expectSaneRtf(doc);
}

// A read cut short leaves records half filled; the report on them stays a sound document.
// Sets the decimal separator of the regional settings for one test.
class DecimalSeparator {
public:
    explicit DecimalSeparator(char point)
        : saved_(systemNumberLocale())
    {
        systemNumberLocale().decimalPoint = point;
        systemNumberLocale().groupSeparator = point == ',' ? '.' : ',';
    }
    ~DecimalSeparator() { systemNumberLocale() = saved_; }

private:
    NumberLocale saved_;
};

TEST(HodReportTest, TheReportsFloatsTakeTheRegionalDecimalSeparatorAndTheDumpsKeepThePoint)
{
    HodBytes file;
    file.bytes = shipFixture();
    HodBytes gobg;
    gobg.be32(1).text("g").text("p").tag("NRML").be32(0).append(
        wideMesh(0, 0, 2, {{514, {0, 1, 1}}}));
    HodBytes hvmd;
    hvmd.nrml("GOBG", gobg);
    HodBytes meshFile = versAndName();
    meshFile.form("HVMD", hvmd);

    const ReadResult pointRead = readBytes(file);
    const std::string pointDoc = MakeHODreport(pointRead.state, "ship");
    DecimalSeparator comma(',');
    const ReadResult commaRead = readBytes(file);
    const std::string commaDoc = MakeHODreport(commaRead.state, "ship");

    for (const char *line :
         {"Separator with marker 'Hatch1' ( 2th ) is unequal to zero: 0,5\\par\r\n",
          "Nav1\\tab 1\\tab 2,5\\tab -3\\tab 0\\tab 0,25\\tab 1\\tab 1\\tab 1\\tab 1E+08\\par\r\n",
          "0,3333333\\par\r\n", "\\tab \\tab 0\\tab -1\\tab 0,5\\par\r\n"})
        EXPECT_NE(commaDoc.find(line), std::string::npos) << line;
    // Only the separators differ.
    std::string asPoints = commaDoc;
    std::string pointsToo = pointDoc;
    std::replace(asPoints.begin(), asPoints.end(), ',', '.');
    std::replace(pointsToo.begin(), pointsToo.end(), ',', '.');
    EXPECT_EQ(asPoints, pointsToo);
    EXPECT_NE(commaDoc, pointDoc);

    EXPECT_EQ(commaRead.dumps, pointRead.dumps);
    const std::string dump = readBytes(meshFile).dumps.at("BMSH_0_1_0_2.obj");
    EXPECT_NE(dump.find("v 0 0.5 0\r\nv 1 1.5 -1\r\n"), std::string::npos);
}

TEST(HodReportTest, EveryPrefixOfTheShipGivesAWellFormedReport)
{
    const std::vector<std::uint8_t> file = shipFixture();
    for (std::size_t n = 0; n < file.size(); ++n) {
        const HodReaderState state =
            readBytes({file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)}).state;
        SCOPED_TRACE(n);
        expectSaneRtf(MakeHODreport(state, "ship"));
        if (::testing::Test::HasFailure())
            break;
    }
}

// ---- (b) A background file ----

std::vector<std::uint8_t> backgroundFixture()
{
    HodBytes hvmd;
    HodBytes lite;
    lite.i32(2);
    for (const char *name : {"sun", "fill"})
        lite.text(name).i32(1).vec(1, 0, 0).vec(0, 1, 0).vec(0, 0, 1).i32(0).i32(0);
    hvmd.plain("LITE", lite);
    // Two elite shader groups of one shader each, whose tags 0 and 2 fit three textures.
    hvmd.tag("STAT").be32(0).text("sky").text("background").i32(1);
    hvmd.i32(1).i32(2).i32(0);
    for (int i = 0; i < 6; ++i)
        hvmd.i32(0);
    hvmd.tag("STAT").be32(0).text("dust").text("matte").i32(1);
    hvmd.i32(1).i32(2).i32(2);
    hvmd.append(lmip("sky", "8888")).append(lmip("dust", "DXT1")).append(lmip("neb", "DXT5"));

    HodBytes bgms;
    HodBytes bg;
    bg.be32(1400).i32(0).i32(1).i32(0).i32(0x0d).i32(2);
    for (int i = 0; i < 10; ++i)
        bg.i32(i);
    bg.i16(1).i32(514).i32(3).i16(0).i16(1).i16(1);
    bgms.nrml("BMSH", bg);
    HodBytes stars;
    stars.i32(1).i32(5);
    for (int i = 0; i < 5 * 7; ++i)
        stars.i32(i);
    bgms.nrml("STRF", stars);
    bgms.nrml("STRF", HodBytes().i32(1).i32(0));

    HodBytes b = versAndName(1000, "Sky");
    b.form("HVMD", hvmd);
    b.nrml("BGLT", HodBytes().i32(1));
    b.form("BGMS", bgms);
    HodBytes position;
    for (int i = 0; i < 8; ++i)
        position.i32(i);
    b.form("BGSG", HodBytes().text("stars").i32(1).append(position));
    b.form("BGSG", HodBytes().text("dust{").i32(0));
    return b.bytes;
}

TEST(HodReportTest, BackgroundFileEqualsTheGoldenDocument)
{
    const ReadResult r = readBytes(backgroundFixture());
    ASSERT_TRUE(r.messages.empty());
    const HodReaderState &state = r.state;
    const std::string doc = MakeHODreport(state, "sky");
    const std::string golden =
        kHead
        + "Report on sky HOD file: this is a BACKGROUND HOD without hierarchy "
          "objects.\\par\r\n\\par\r\n"
        + "Absent chunks: GOBG; ETSH; GLOW; BURN; MRKR; NAVL; DOCK; ANIM; COLD; \\par\r\n"
        + "\\par\r\nNumber of background lights ( 2 ) is unequal to three.\\par\r\n"
        + "\\par\r\nBGSG reporting:\\par\r\n=-------------------=\\par\r\n"
        + "BGSG chunk 1 contains 1 star-map positions ( stars ):\\par\r\n"
        + "BGSG chunk 2 contains 0 star-map positions ( dust\\{ ):\\par\r\n"
        + "\\par\r\nSTRF reporting:\\par\r\n=-----------------=\\par\r\n"
        + "STRF chunk 1 contains 5 star positions;\\par\r\n"
        + "STRF chunk 2 contains 0 star positions;\\par\r\n"
        // Two shaders for three textures: the shader tags decide, and they fit.
        + "\\par\r\nThis is an ' elite ' - type HOD with 2 texture groups, and 2 shaders."
        + " Number of textures = 3\\par\r\n"
        + "\\par\r\nThe LMIP chunks contains a ' A8R8G8B8 '-type texture.\\par\r\n" + kEnd;
    EXPECT_EQ(doc, golden);
    expectSaneRtf(doc);
}

// ---- (c) A file of the export ----

// The three-object ship through the four export phases: hull (Root) of 3 triangles in two
// parts, turret of 1 and barrel of 2 in two parts, every level alike; an engine of one shape
// of 3 points and its burn; a gun of four joints.
TEST(HodReportTest, ExportedFileEqualsTheGoldenDocument)
{
    ThreeObjectExport exported;
    ASSERT_TRUE(exported.runAllPhases()) << exported.messages().back();
    const ReadResult r = readBytes(exported.hodFile(), "kav_osprey");
    ASSERT_TRUE(r.messages.empty());
    const std::string doc = MakeHODreport(r.state, "kav_osprey");
    std::string golden =
        kHead + "Report on kav_osprey HOD file: containing 8 hierarchy objects.\\par\r\n\\par\r\n"
        + "Absent chunks: GOBG; GLOW; MRKR; NAVL; DOCK; ANIM; COLD; \\par\r\n"
        // hull: "ship" with its diffuse and glow images (tags 0, 1); gun: "matte" (tag 2). The
        // export's DXT5 images give no format line.
        + "\\par\r\n2 STATs with a total of  3 shaders (no 'lambert' shader present). "
        + " Number of textures = 3\\par\r\n"
        + "\\par\r\n3 MULTs with:\\par\r\n=-----------------=\\par\r\n";
    for (int level = 0; level <= 3; ++level)
        golden += "LOD" + std::to_string(level) + ": 6 faces\\par\r\n";
    // Each object's level n is its BMSH n + 1; a part's STAT tag is its texture's STAT.
    const std::vector<std::pair<std::string, std::vector<int>>> objects = {
        {"Root", {0, 1}}, {"turret", {1}}, {"barrel", {0, 1}}};
    for (int level = 0; level <= 1; ++level) {
        golden += "\\par\r\n\\tab Number of LOD" + std::to_string(level)
                  + " meshes per object (and their shader index):\\par\r\n";
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const std::vector<int> &tags = objects[i].second;
            for (std::size_t k = 0; k < tags.size(); ++k)
                golden += "\\tab \\tab MULT( " + std::to_string(i + 1) + " ), BMSH( "
                          + std::to_string(level + 1) + " ), submesh( " + std::to_string(k + 1)
                          + " ) has STATtag " + std::to_string(tags[k]) + "\\par\r\n";
            golden += "\\tab Total of " + std::to_string(tags.size()) + " meshes for object "
                      + objects[i].first + "\\par\r\n";
        }
    }
    golden += "\\par\r\n1 ETSH chunk\\par\r\n=--------------=\\par\r\n"
              "\\tab 1... with 3 shape points.\\par\r\n"
              "\\par\n\r1 BURN chunk\\par\r\n";
    // One collision form per object, each consistent: the welded fan of 3 triangles has 5
    // vertices, and every object's triangles gather in its first face list, so the largest
    // index is one below the face count. Flat meshes leave every axis count at 0 or 1.
    golden += "\\par\r\n# BSRMs = # MULTs + # GOBGs (OK),\\tab (multiply all three flags to get "
              "the number of face lists).\\par\r\n="
              + std::string(162, '-') + "=\\par\r\n";
    for (const auto &[faces, vertices, joint] : std::vector<std::tuple<int, int, std::string>>{
             {3, 5, "Root"}, {1, 3, "turret"}, {2, 4, "barrel"}})
        golden += "TRIS faces : " + std::to_string(faces) + ";\\tab TRIS vertices : "
                  + std::to_string(vertices) + ";\\tab VNRM 'faces' : " + std::to_string(faces)
                  + ";\\tab VNRM normals : " + std::to_string(vertices)
                  + ";\\tab amount of SSUB face lists : \\tab 1 ;\\tab  flags: \\tab 1\\tab "
                    "1\\tab 1\\tab  -> "
                  + joint + ";\\par\r\n";
    // The SSUB lists imply 3 + 1 + 2 faces, as many as level 0 has: no face-sum warning.
    golden += kEnd;
    EXPECT_EQ(doc, golden);
    expectSaneRtf(doc);
}

// An object without triangles gets an empty collision form; its lists imply no face, which
// is what its TRIS and VNRM counts and its mesh say.
TEST(HodReportTest, AnExportedObjectWithoutTrianglesHasAConsistentEmptyCollisionForm)
{
    ThreeObjectExport exported;
    PeoObject empty = makeObject("hatch", 0);
    empty.motherKey = 1;
    exported.ship.model.objects.push_back(empty);
    exported.ship.model.nObjects = 4;
    ASSERT_TRUE(exported.runAllPhases()) << exported.messages().back();
    const ReadResult r = readBytes(exported.hodFile(), "kav_osprey");
    ASSERT_TRUE(r.messages.empty());
    const std::string doc = MakeHODreport(r.state, "kav_osprey");
    const std::string emptyForm = "TRIS faces : 0;\\tab TRIS vertices : 0;\\tab VNRM 'faces' : "
                                  "0;\\tab VNRM normals : 0;\\tab amount of SSUB face lists : "
                                  "\\tab 1 ;\\tab  flags: \\tab 1\\tab 1\\tab 1\\tab  -> "
                                  "hatch;\\par\r\n";
    EXPECT_NE(doc.find("(OK)"), std::string::npos);
    EXPECT_EQ(doc.substr(doc.size() - emptyForm.size() - kEnd.size()), emptyForm + kEnd);
    EXPECT_EQ(doc.find("NOT EQUAL"), std::string::npos);
    EXPECT_EQ(doc.find("****"), std::string::npos);
    expectSaneRtf(doc);
}

// ---- The sections one by one ----

// The part of the document after the absent-chunk line, before the closing lines.
std::string bodyOf(const HodReaderState &state)
{
    const std::string doc = MakeHODreport(state, "x");
    const std::size_t at = doc.find("Absent chunks: ");
    const std::size_t start = doc.find("\\par\r\n", at) + 6;
    EXPECT_EQ(doc.substr(doc.size() - kEnd.size()), kEnd);
    return doc.substr(start, doc.size() - kEnd.size() - start);
}

StatChunk statRecord(const std::string &name, const std::vector<std::int32_t> &tags)
{
    StatChunk s;
    s.name = name;
    s.paramCount = static_cast<std::int32_t>(tags.size());
    for (std::int32_t t : tags)
        s.params.push_back(StatParam{5, 4, t, 8, "$diffuse"});
    return s;
}

ShaderGroup group(std::int32_t paramCount, const std::vector<std::int32_t> &tags)
{
    ShaderGroup g;
    g.paramCount = paramCount;
    for (std::int32_t t : tags) {
        Bytes12 entry{};
        for (int i = 0; i < 4; ++i)
            entry[8 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(t) >> (8 * i));
        g.shortParams.push_back(entry);
    }
    return g;
}

TEST(HodReportSectionsTest, ShaderSummaryAndTextureCheck)
{
    struct Case {
        const char *what;
        HodReaderState state;
        std::string body;
    };
    std::vector<Case> cases;
    auto textures = [](HodReaderState &s, int n, const char *firstFormat = "DXT5") {
        s.hodChunkSeen.lmip = true;
        s.hodIn.hvmd.lmip.assign(static_cast<std::size_t>(n), LmipChunk{});
        for (LmipChunk &l : s.hodIn.hvmd.lmip)
            l.format = "DXT1";
        s.hodIn.hvmd.lmip[0].format = firstFormat;
    };
    {
        Case c{"highest tag beyond the textures", {}, ""};
        c.state.hodIn.vers.size = 512;
        c.state.hodChunkSeen.statPresent = true;
        c.state.hodIn.hvmd.stat = {statRecord("Lambert", {0, 4}), statRecord("a_lambert_b", {})};
        textures(c.state, 4);
        c.body = "\\par\r\n2 STATs with a total of  2 shaders (+ a 'lambert' shader).  The highest "
                 "shader tag (4, first tag = 0) DOES NOT CORRESPOND ( ! ) to the number of "
                 "textures ( 4 ).\\par\r\n";
        cases.push_back(std::move(c));
    }
    {
        Case c{"negative tags leave the highest at 0", {}, ""};
        c.state.hodChunkSeen.statPresent = true;
        c.state.hodIn.hvmd.stat = {statRecord("Lambert", {-3, -1})};
        textures(c.state, 1, "DXT1");
        c.body = "\\par\r\n1 STATs with a total of  2 shaders (no 'lambert' shader present).  "
                 "Number of textures = 1\\par\r\n"
                 "\\par\r\nThe LMIP chunks contains a ' DXT1 '-type texture.\\par\r\n";
        cases.push_back(std::move(c));
    }
    {
        Case c{"one elite shader, as many as the textures", {}, ""};
        c.state.hodChunkSeen.shaderGroupCount = 2;
        c.state.hodChunkSeen.eliteShaderCount = 1;
        c.state.hodIn.hvmd.shaders = {group(1, {5}), group(1, {7})};
        textures(c.state, 1);
        c.body = "\\par\r\nThis is an ' elite ' - type HOD with 2 texture groups, and 1 shader. "
                 "Number of textures = 1\\par\r\n";
        cases.push_back(std::move(c));
    }
    {
        // Tags 0 to 3 fit four textures, but only in groups with parameters; a refused group
        // has no entries; the groups an earlier file left beyond the count play no part.
        Case c{"elite tags decide", {}, ""};
        c.state.hodChunkSeen.shaderGroupCount = 3;
        c.state.hodChunkSeen.eliteShaderCount = 6;
        c.state.hodIn.hvmd.shaders = {group(1, {0, 3}), group(0, {9}), group(5, {}),
                                      group(1, {20})};
        textures(c.state, 4);
        c.body = "\\par\r\nThis is an ' elite ' - type HOD with 3 texture groups, and 6 shaders. "
                 "Number of textures = 4\\par\r\n";
        cases.push_back(std::move(c));
    }
    {
        Case c{"textures without shaders", {}, ""};
        c.state.hodIn.vers.size = 512;
        c.state.hodChunkSeen.lite = true;
        c.state.hodIn.hvmd.lite.lightCount = 3;
        c.state.hodIn.hvmd.shaders = {group(1, {1})}; // left from an earlier file
        textures(c.state, 2, "8888");
        c.body = " The number of ' elite ' shaders ( 0 ) DOES NOT CORRESPOND ( ! ) to the number "
                 "of textures ( 2 ).\\par\r\n"
                 "\\par\r\nThe LMIP chunks contains a ' A8R8G8B8 '-type texture.\\par\r\n";
        cases.push_back(std::move(c));
    }
    {
        Case c{"a ship file without materials or textures", {}, ""};
        c.state.hodIn.vers.size = 512;
        c.body = "\\par\r\nHOD without STAT headers ( ! )\\par\r\n\\par\r\n";
        cases.push_back(std::move(c));
    }
    {
        Case c{"a background file without materials or textures", {}, ""};
        c.state.hodIn.vers.size = 1000;
        c.body = "\\par\r\n";
        cases.push_back(std::move(c));
    }
    for (const Case &c : cases)
        EXPECT_EQ(bodyOf(c.state), c.body) << c.what;
}

TEST(HodReportSectionsTest, VaryNoteStandsUnderItsHeadingAsTheReaderWroteIt)
{
    HodReaderState state;
    state.hodChunkSeen.vary = true;
    const std::string heading = "\\par\r\n\\par\r\nParameters of VARY chunks 2 and 4:\\par\r\n"
                                "=-------------------------------------------------=\\par\r\n";
    EXPECT_EQ(bodyOf(state), heading + "\\par\r\n");
    state.hodReportNote = "VARY4: face lists\\par\r\nmaximum index = 3\\par\r\n";
    EXPECT_EQ(bodyOf(state), heading + state.hodReportNote + "\\par\r\n");
}

BmshChunk meshRecord(std::int32_t lod, const std::vector<std::vector<std::int32_t>> &partLists)
{
    BmshChunk m;
    m.body.lod = lod;
    m.body.partCount = static_cast<std::int32_t>(partLists.size());
    for (const std::vector<std::int32_t> &lists : partLists) {
        BmshPart part;
        part.material = 3;
        for (std::int32_t count : lists)
            part.lists.push_back(IndexList{count, {}});
        m.body.parts.push_back(part);
    }
    return m;
}

TEST(HodReportSectionsTest, MultTotalsCountListOneOfPartsWhoseLevelHasASlot)
{
    HodReaderState state;
    state.hodIn.vers.size = 1000;
    state.hodChunkSeen.mult = true;
    MultChunk m;
    m.parent = "Root";
    // Counted: 7 indices add 2, 8 add 3; a part without lists adds nothing; levels -1 and 8
    // have no slot; level 4 is the last one shown.
    m.lods = {meshRecord(0, {{7, 300}, {8}, {}}), meshRecord(-1, {{30}}), meshRecord(8, {{30}}),
              meshRecord(4, {{3}})};
    state.hodIn.hvmd.mult = {m};
    EXPECT_EQ(bodyOf(state), "\\par\r\n" // no textures
                             "\\par\r\n1 MULT chunk with:\\par\r\n"
                             "=-------------------------=\\par\r\n"
                             "LOD0: 5 faces\\par\r\n"
                             "LOD4: 1 faces\\par\r\n"
                             "\\par\r\n\\tab Number of LOD0 meshes per object (and their shader "
                             "index):\\par\r\n"
                             "\\tab \\tab MULT( 1 ), BMSH( 1 ), submesh( 1 ) has STATtag 3\\par\r\n"
                             "\\tab \\tab MULT( 1 ), BMSH( 1 ), submesh( 2 ) has STATtag 3\\par\r\n"
                             "\\tab \\tab MULT( 1 ), BMSH( 1 ), submesh( 3 ) has STATtag 3\\par\r\n"
                             "\\tab Total of 3 meshes for object Root\\par\r\n"
                             "\\par\r\n\\par\r\n**** The sum of all of the highest face indices of "
                             "all non-goblin SSUB chunks DOES NOT CORRESPOND to the sum of all "
                             "LOD0 faces in all (MULT) BMSH chunks ****");
    // Strip meshes replace the per-level lines and the face checks.
    state.hodChunkSeen.stripFaceCount = 12;
    const std::string body = bodyOf(state);
    EXPECT_NE(body.find("=-------------------------=\\par\r\nFace count for ' 518 ' type mesh "
                        "(overall) = 12\\par\r\n\\par\r\n\\tab Number of LOD0"),
              std::string::npos);
    EXPECT_EQ(body.find("LOD0: "), std::string::npos);
    EXPECT_EQ(body.find("****"), std::string::npos);
}

TEST(HodReaderStripTally, StripFacesAreCountedAfreshInEveryMeshChunk)
{
    const HodBytes strip3 = wideMesh(0, 0, 5, {{518, {0, 1, 2, 3, 4}}}); // 3 faces
    const HodBytes mixed5 =
        wideMesh(1, 0, 6, {{514, {0, 1, 2}}, {518, {0, 1, 2, 3, 4, 5}}}); // 1 + 4
    const HodBytes plain1 = wideMesh(2, 0, 3, {{514, {0, 1, 2}}});        // no strips
    struct Case {
        const char *what;
        std::vector<HodBytes> meshes; // the MULT's chunks, in file order
        std::int16_t expected;
    };
    const Case cases[] = {
        {"one strip chunk", {strip3}, 3},
        {"a later strip chunk counts alone", {strip3, mixed5}, 5},
        {"a chunk without strips ends on 0", {strip3, plain1}, 0},
        {"no strips at all", {plain1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HodBytes m;
        m.be32(1400).text("hull_mesh").text("Root").i32(static_cast<std::int32_t>(c.meshes.size()));
        for (const HodBytes &mesh : c.meshes)
            m.append(withHeader(mesh));
        HodBytes hvmd;
        hvmd.nrml("MULT", m);
        HodBytes b = versAndName();
        b.form("HVMD", hvmd);
        HodReaderState state = readBytes(b.bytes).state;
        EXPECT_EQ(state.hodChunkSeen.stripFaceCount, c.expected);
        // The same file read again into the same state gives the same count.
        ScriptedPrompts prompts;
        ReadHOD(
            state, b.bytes, [](const std::string &, const std::string &) {}, prompts, "test");
        EXPECT_EQ(state.hodChunkSeen.stripFaceCount, c.expected);
    }
}

TEST(HodReportSectionsTest, SingleRecordsTakeTheSingularHeadings)
{
    HodReaderState state;
    state.hodIn.vers.size = 1000;
    HodChunkSeen &seen = state.hodChunkSeen;
    seen.gobg = seen.etsh = seen.glow = seen.burn = seen.mrkr = true;
    seen.navl = seen.dock = seen.anim = seen.cold = true;
    HodFile &f = state.hodIn;
    GobgChunk g;
    g.mesh = meshRecord(0, {{7}, {8}}).body;
    f.hvmd.gobg = {g};
    f.dtrm.etsh.resize(1);
    f.dtrm.etsh[0].shapes = {EtshShape{4, {}}};
    GlowChunk glow;
    glow.value = 4;
    glow.mesh = meshRecord(0, {{3}}).body;
    f.dtrm.glow = {glow};
    f.dtrm.burn.resize(1);
    f.dtrm.mrkr.resize(1);
    f.dtrm.navl.lights.resize(1);
    f.dtrm.navl.lights[0].name = "n";
    f.dtrm.dock.pathCount = 1;
    DockPath path;
    path.name = "d";
    path.pathValues = {6, 10, 0, 0, 0};
    path.family = "f";
    f.dtrm.dock.paths = {path};
    AnimChunk anim;
    anim.name = "a";
    f.dtrm.anim = {anim};
    f.dtrm.cold.resize(1);
    f.dtrm.cold[0].name = "c";
    EXPECT_EQ(bodyOf(state),
              "\\par\r\n"
              "\\par\r\n1 GOBG chunk with 5 faces in total.\\par\r\n"
              "\\par\r\n1 ETSH chunk\\par\r\n=--------------=\\par\r\n"
              "\\tab 1... with 4 shape points.\\par\r\n"
              "\\par\n\r1 GLOW chunk with:\\par\r\n=-----------------=\\par\r\n"
              "Total faces for LOD4: 1\\par\r\n"
              "\\par\n\r1 BURN chunk\\par\r\n"
              "\\par\r\n1 MRKR chunk\\par\r\n"
              "\\par\r\n1 Navlight\\par\r\n=-------------=\\par\r\n"
              "n\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0\\par\r\n"
              "\\par\r\n1 DOCK path\\par\r\n=------------------=\\par\r\n"
              "d\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0 pathpoints for ship family: f\\par\r\n"
              "\\par\r\n1 ANIM chunk\\par\r\n=--------------=\\par\r\n"
              "\\par\r\n0 keyframes for a:\\par\r\n"
              "\\par\r\n1 COLD chunk, with TRIS vertices and faces:\\par\r\n"
              "=-------------------------------------------------------------=\\par\r\n"
              "0\\tab 0\\tab c\\par\r\n");
    // Plural forms, and the COLD rule that goes with them.
    f.dtrm.cold.resize(2);
    EXPECT_NE(
        bodyOf(state).find("\\par\r\n2 COLDs, with TRIS vertices and faces:\\par\r\n"
                           "=--------------------------------------------------------=\\par\r\n"),
        std::string::npos);
}

TEST(HodReportSectionsTest, DockCountListsOnlyThePathsThatWereRead)
{
    HodReaderState state;
    state.hodIn.vers.size = 1000;
    state.hodChunkSeen.dock = true;
    DockPath path;
    path.name = "d";
    path.pathValues = {6, 10, 0, 0, 0};
    state.hodIn.dtrm.dock.paths = {path};
    const std::string oneLine =
        "d\\tab 0\\tab 0\\tab 0\\tab 0\\tab 0 pathpoints for ship family: \\par\r\n";
    for (std::int32_t count : {5, -2, 0}) {
        state.hodIn.dtrm.dock.pathCount = count;
        const std::string heading =
            "\\par\r\n\\par\r\n" + std::to_string(count) + " DOCK paths\\par\r\n";
        const std::string body = bodyOf(state);
        EXPECT_EQ(body.rfind(heading, 0), 0u) << count;
        EXPECT_EQ(body.find(oneLine) != std::string::npos, count > 0) << count;
    }
}

TEST(HodReportSectionsTest, CollisionFormsOnHandBuiltChunks)
{
    std::vector<std::int16_t> hundred;
    for (std::int16_t i = 0; i < 100; ++i)
        hundred.push_back(i);
    auto report = [&](bool withGoblin, int vnrmIndices) {
        HodBytes hvmd;
        hvmd.append(mult("m", "Root", {mesh(0, {{0, {indices(300)}}})}));
        if (withGoblin) {
            HodBytes gobg;
            gobg.be32(1).text("g").text("Root").append(withHeader(mesh(0, {{0, {indices(6)}}})));
            hvmd.nrml("GOBG", gobg);
        }
        HodBytes dtrm;
        dtrm.append(collisionForm({"Root", 1, 300, vnrmIndices, {4, 5, 6}, {hundred}}));
        HodBytes b = versAndName();
        b.form("HVMD", hvmd).form("DTRM", dtrm);
        return bodyOf(readBytes(b.bytes).state);
    };
    const std::string line = "TRIS faces : 100;\\tab TRIS vertices : 3;\\tab VNRM 'faces' : "
                             "100;\\tab VNRM normals : 3;\\tab amount of SSUB face lists : \\tab "
                             "1 ;\\tab  flags: \\tab 4\\tab 5\\tab 6\\tab  -> Root;\\par\r\n";
    // One collision form for one MULT: OK, consistent, and the sums agree.
    std::string body = report(false, 300);
    EXPECT_NE(body.find("\\par\r\n# BSRMs = # MULTs + # GOBGs (OK),\\tab (multiply all three "
                        "flags to get the number of face lists).\\par\r\n="
                        + std::string(162, '-') + "=\\par\r\n" + line),
              std::string::npos);
    EXPECT_EQ(body.substr(body.size() - line.size()), line);
    // 99 normals' faces: the largest index no longer fits, although TRIS still does.
    body = report(false, 297);
    EXPECT_NE(body.find("VNRM 'faces' : 99;\\tab VNRM normals : 3;\\tab amount of SSUB face lists "
                        ": 1 ;\\tab  largest tag 99 NOT EQUAL to VNRM or TRIS faces!!!); flags : "
                        "\\tab 4\\tab \\tab 5\\tab 6 -> Root;\\par\r\n"),
              std::string::npos);
    // With a goblin the form count falls short; the goblin sum differs alone.
    body = report(true, 300);
    EXPECT_NE(body.find("\\par\r\n1 BSRMs DOES NOT CORRESPOND TO # MULTs + # GOBGs !!!\\par\r\n"
                        "TRIS faces : 100;"),
              std::string::npos);
    const std::string goblinWarning =
        "\\par\r\n******** The sum of all of the highest face indices of all GOBLIN SSUB chunks "
        "DOES NOT CORRESPOND to the sum of all faces in all (GOBG) BMSH chunks ********";
    EXPECT_EQ(body.substr(body.size() - line.size() - goblinWarning.size()), line + goblinWarning);
}

// Lists without any index imply no face; an index of 0 or less implies one.
TEST(HodReportSectionsTest, CollisionFormsWithoutFaceIndicesImplyNoFace)
{
    struct Case {
        std::int32_t faces;
        std::vector<std::int16_t> items; // of the one list the reader keeps
        bool consistent; // and so without a face-sum warning: level 0 has `faces` faces
    };
    const std::vector<Case> cases = {
        {0, {}, true},
        {1, {}, false},
        {1, {-1}, true},
        {0, {-1}, false},
    };
    for (const Case &c : cases) {
        HodReaderState state;
        state.hodIn.vers.size = 1000;
        state.hodChunkSeen.mult = state.hodChunkSeen.bsrm = true;
        MultChunk m;
        m.lods = {meshRecord(0, {{3 * c.faces}})};
        state.hodIn.hvmd.mult = {m};
        BsrmForm form;
        form.desc.descFlag = 1;
        form.desc.parent = "Root";
        form.tris.faceCount = form.vnrm.faceCount = c.faces;
        form.ssub.lists = {IndexList{static_cast<std::int32_t>(c.items.size()), c.items}};
        state.hodIn.dtrm.bsrm = {form};
        const std::string body = bodyOf(state);
        SCOPED_TRACE(c.faces);
        SCOPED_TRACE(c.items.size());
        EXPECT_EQ(body.find("amount of SSUB face lists : \\tab 1 ;") != std::string::npos,
                  c.consistent);
        EXPECT_EQ(body.find("largest tag 0 NOT EQUAL") != std::string::npos, !c.consistent);
        EXPECT_EQ(body.find("****") != std::string::npos, !c.consistent);
    }
}

TEST(HodReportSectionsTest, FaceSumChecksNeedMultMeshesWithoutStrips)
{
    HodReaderState state;
    state.hodIn.vers.size = 1000;
    MultChunk m;
    m.lods = {meshRecord(0, {{3}})};
    state.hodIn.hvmd.mult = {m};
    GobgChunk g;
    g.mesh = meshRecord(0, {{3}}).body;
    state.hodIn.hvmd.gobg = {g};
    state.hodChunkSeen.gobg = true;
    // Without the MULT flag the meshes are not counted and nothing is compared.
    EXPECT_EQ(bodyOf(state).find("****"), std::string::npos);
    state.hodChunkSeen.mult = true;
    // No collision forms: both sums stay 0 against 1 LOD0 face and 1 goblin face.
    const std::string warnings =
        "\\par\r\n\\par\r\n**** The sum of all of the highest face indices of all non-goblin "
        "SSUB chunks DOES NOT CORRESPOND to the sum of all LOD0 faces in all (MULT) BMSH chunks "
        "****"
        "\\par\r\n******** The sum of all of the highest face indices of all GOBLIN SSUB chunks "
        "DOES NOT CORRESPOND to the sum of all faces in all (GOBG) BMSH chunks ********";
    const std::string body = bodyOf(state);
    ASSERT_GE(body.size(), warnings.size());
    EXPECT_EQ(body.substr(body.size() - warnings.size()), warnings);
}

} // namespace
} // namespace hf::test
