/*
 * Tests the tools that rotate, flip, scale, bake, re-pivot and align the objects of a ship model.
 * A typical test builds a small ship or a single object, keeps a copy, runs one tool and compares
 * the result with the copy. RotateObject, ScaleObject and MovePivot are called directly and must
 * throw Error without touching the vertices when they refuse. The ship-level commands report
 * failures through the test services instead, and a Recorder collects their calls to the preview,
 * marker and animation ports in one trace, so the order across ports is checked too. The
 * percentage tests change the process-wide number locale and put it back at their end.
 */
#include "model/ObjectTransforms.h"

#include "base/NumberRules.h"
#include "base/Paths.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <limits>

namespace hf {
namespace {

using test::TestServices;

// Three objects: Root (two triangles, its own texture coordinates), Hull under it and Gun
// under Hull, each placed away from its mother.
Ship threeObjectShip()
{
    Ship ship;
    for (const char *name : {"Root", "Hull", "Gun"}) {
        PeoObject o = test::makeObject(name, 2, 0.5f);
        RecomputeBoundingBox(o);
        ship.model.objects.push_back(o);
    }
    // Mother keys count from 1 while the vector counts from 0: key 1 is objects[0] (Root) and key
    // 2 is objects[1] (Hull).
    ship.model.objects[1].motherKey = 1;
    ship.model.objects[2].motherKey = 2;
    // Matrix entries 3, 7 and 11 hold the x, y and z position relative to the mother, so Hull sits
    // at x = 4 from Root and Gun at z = -2 from Hull.
    ship.model.objects[1].matrix[3] = 4;
    ship.model.objects[2].matrix[11] = -2;
    ship.model.materials = {test::makeMaterial(0)};
    ship.model.textures = {{"hull", false, nullptr}};
    test::finishTables(ship);
    return ship;
}

// The preview, markers and keyframes as the object tools call them.
struct Recorder {
    // Declared first because the preview, markers and animation below are constructed with a
    // reference to it; members are initialised in declaration order.
    test::Trace trace;
    test::FakePreview preview{trace};
    // Overrides just the scaling call and inherits the rest from the null port. The factor is
    // written as text so that a test can compare whole lines such as "ScaleMexChunks 0.5".
    struct Markers : NullMarkerPort {
        test::Trace &trace;
        explicit Markers(test::Trace &t)
            : trace(t)
        {}
        void ScaleMexChunks(Ship &, Services &, float factor) override
        {
            trace.push_back("ScaleMexChunks " + FloatText(factor));
        }
    } markers{trace};
    struct Animation : NullAnimationPort {
        test::Trace &trace;
        explicit Animation(test::Trace &t)
            : trace(t)
        {}
        void ScaleMADkeyfPos(Ship &, Services &, int entry, float factor) override
        {
            trace.push_back("ScaleMADkeyfPos " + std::to_string(entry) + " " + FloatText(factor));
        }
    } animation{trace};
    // Has to stay the last member, since it is built from the three ports above.
    ObjectPorts ports{preview, markers, animation};
};

// A polygon corner with its vertex index and texture coordinates together, so a test can see that
// they move as one unit.
struct Corner {
    std::int32_t vertex;
    float s, t;
};
std::array<Corner, 3> corners(const PeoPolygon &p)
{
    return {Corner{p.vertex0, p.s0, p.t0}, Corner{p.vertex1, p.s1, p.t1},
            Corner{p.vertex2, p.s2, p.t2}};
}

// Each of the six axis and mode pairs either swaps two coordinates or negates one, which mirrors
// the object. A mirror turns the faces inside out unless the corner order is reversed as well,
// hence the winding checks. Every such map is its own inverse, so a second call must restore
// vertices and polygons exactly.
TEST(RotateObject, EachAxisAndAmountMapsTheVerticesAndReversesTheWinding)
{
    struct Case {
        int axis, mode;
        Vec3 expected; // the image of (1, 2, 3)
    };
    // Mode 0 swaps the two coordinates other than the axis: axis 0 turns (1, 2, 3) into (1, 3, 2).
    // Mode 1 negates one coordinate: z for axis 0, x for axis 1 and y for axis 2.
    const Case cases[] = {
        {0, 0, {1, 3, 2}},  {0, 1, {1, 2, -3}}, {1, 0, {3, 2, 1}},
        {1, 1, {-1, 2, 3}}, {2, 0, {2, 1, 3}},  {2, 1, {1, -2, 3}},
    };
    for (const Case &c : cases) {
        PeoObject o = test::makeObject("A", 2);
        // Three different non-zero coordinates make every swap and sign change visible. The 7 is
        // the vertex's normal index, which has to survive the mapping.
        o.vertices[1] = {1, 2, 3, 7, 0};
        const PeoObject before = o;
        RotateObject(o, c.axis, c.mode);
        const PeoVertex &v = o.vertices[1];
        EXPECT_EQ((Vec3{v.x, v.y, v.z}), c.expected) << c.axis << "/" << c.mode;
        EXPECT_EQ(v.normal, 7);
        for (std::size_t k = 0; k < o.polygons.size(); ++k) {
            const auto was = corners(before.polygons[k]);
            const auto now = corners(o.polygons[k]);
            // Corner 0 stays; corners 1 and 2 trade places, each with its own coordinates.
            EXPECT_EQ(now[0].vertex, was[0].vertex);
            EXPECT_EQ(now[1].vertex, was[2].vertex);
            EXPECT_EQ(now[2].vertex, was[1].vertex);
            EXPECT_EQ(now[1].s, was[2].s);
            EXPECT_EQ(now[1].t, was[2].t);
            EXPECT_EQ(now[2].s, was[1].s);
            EXPECT_EQ(now[2].t, was[1].t);
        }
        // The same rotation again gives the object back.
        RotateObject(o, c.axis, c.mode);
        EXPECT_EQ(o.vertices, before.vertices);
        EXPECT_EQ(o.polygons, before.polygons);
    }
}

// Axis 1 with mode 1 negates x, so the range 0..3 becomes -3..0. Negating the old corners in place
// would leave the minimum at 0 and the maximum at -3; the box must come out ordered, with a
// positive extent.
TEST(RotateObject, TheBoxFollowsTheRotatedVertices)
{
    PeoObject o = test::makeObject("A", 2, 0.5f); // x 0..3, y 0..2, z 0..1
    RecomputeBoundingBox(o);
    RotateObject(o, 1, 1);
    EXPECT_EQ(o.minCorner, (Vec3{-3, 0, 0}));
    EXPECT_EQ(o.maxCorner, (Vec3{0, 2, 1}));
    EXPECT_EQ(o.extent, (Vec3{3, 2, 1}));
}

// Valid axes are 0 to 2 and valid modes 0 and 1. The first call breaks the axis range and the
// second the mode range, and both must throw before any vertex or polygon is changed.
TEST(RotateObject, AnUnknownAxisOrAmountChangesNothing)
{
    PeoObject o = test::makeObject("A", 2);
    const PeoObject before = o;
    EXPECT_THROW(RotateObject(o, 3, 0), Error);
    EXPECT_THROW(RotateObject(o, 0, 2), Error);
    EXPECT_EQ(o.vertices, before.vertices);
    EXPECT_EQ(o.polygons, before.polygons);
}

TEST(ObjectTools, RotateY180ActsOnObject0OnlyAndRebuildsItsPreview)
{
    TestServices ts;
    Recorder r;
    Ship ship = threeObjectShip();
    const Ship before = ship;
    ship.frame.selectedObject = 2; // the selection does not matter
    cmdRotate(ship, ts.services, r.preview, 1, 1);
    const auto &root = ship.model.objects[0];
    for (std::size_t i = 0; i < root.vertices.size(); ++i) {
        const PeoVertex &was = before.model.objects[0].vertices[i];
        EXPECT_EQ(root.vertices[i].x, -was.x);
        EXPECT_EQ(root.vertices[i].y, was.y);
        EXPECT_EQ(root.vertices[i].z, was.z);
    }
    EXPECT_EQ(root.polygons[0].vertex1, before.model.objects[0].polygons[0].vertex2);
    // Hull and Gun hang below Root, yet their vertices and matrices stay as they were: the command
    // does not carry the change down the tree.
    for (std::size_t k : {1u, 2u}) {
        EXPECT_EQ(ship.model.objects[k].vertices, before.model.objects[k].vertices);
        EXPECT_EQ(ship.model.objects[k].matrix, before.model.objects[k].matrix);
    }
    // Root spanned x from 0 upwards, so after negation its largest x is 0 and its smallest lies
    // below 0.
    EXPECT_EQ(root.maxCorner.x, 0.0f);
    EXPECT_LT(root.minCorner.x, 0.0f);
    EXPECT_EQ(ts.log.boxLines, std::vector<std::string>{"Rotating object : Root"});
    EXPECT_EQ(r.trace, test::Trace{"Add3Dobject 0"});
    EXPECT_TRUE(ts.errors.reported.empty());
}

TEST(ObjectTools, FlipTwiceRestoresAndEachFlipRebuildsThePreview)
{
    TestServices ts;
    Recorder r;
    Ship ship = threeObjectShip();
    // The box is cleared on purpose. Flipping turns the polygons and leaves the box's true size
    // alone, so the expected (3, 2, 1) can only come from a fresh measurement.
    ship.model.objects[0].minCorner = ship.model.objects[0].maxCorner = Vec3{};
    const auto polygons = ship.model.objects[0].polygons;
    cmdFlip(ship, ts.services, r.preview);
    EXPECT_NE(ship.model.objects[0].polygons, polygons);
    EXPECT_EQ(ship.model.objects[0].maxCorner, (Vec3{3, 2, 1})); // measured again
    cmdFlip(ship, ts.services, r.preview);
    EXPECT_EQ(ship.model.objects[0].polygons, polygons);
    EXPECT_EQ(r.trace, (test::Trace{"Add3Dobject 0", "Add3Dobject 0"}));
}

// An empty ship must not make the commands throw. Each one reports an error under its own
// procedure name and leaves the preview alone.
TEST(ObjectTools, RotateAndFlipWithoutObjectsReportUnderTheirCommand)
{
    TestServices ts;
    Recorder r;
    Ship ship;
    cmdRotate(ship, ts.services, r.preview, 0, 0);
    cmdFlip(ship, ts.services, r.preview);
    // ASSERT stops the test here if the count is wrong, because the next lines index into the
    // list.
    ASSERT_EQ(ts.errors.reported.size(), 2u);
    EXPECT_EQ(ts.errors.reported[0].context.errProcedure, "cmdRotate_Click");
    EXPECT_EQ(ts.errors.reported[1].context.errProcedure, "cmdFlip_Click");
    EXPECT_TRUE(r.trace.empty());
}

TEST(ScaleObject, MultipliesVerticesBoxAndPositionOnly)
{
    PeoObject o = test::makeObject("A", 2, 0.5f);
    o.matrix[3] = 2;
    o.matrix[7] = -4;
    o.matrix[11] = 8;
    // Entries 1 and 12 lie outside the position. They get non-zero values because a zero would
    // look the same whether or not it was multiplied.
    o.matrix[1] = 0.25f;
    o.matrix[12] = 3;
    o.vertexNormals = {{0, 0, 1}};
    o.faceNormals = {{1, 0, 0}};
    RecomputeBoundingBox(o);
    const PeoObject before = o;
    ScaleObject(o, 1.5f);
    for (std::size_t i = 0; i < o.vertices.size(); ++i) {
        EXPECT_EQ(o.vertices[i].x, before.vertices[i].x * 1.5f);
        EXPECT_EQ(o.vertices[i].z, before.vertices[i].z * 1.5f);
    }
    EXPECT_EQ(o.maxCorner, (Vec3{4.5f, 3, 1.5f}));
    // The position scales with the vertices so that the distance to the mother keeps its
    // proportion. The other entries describe orientation and must not change, and neither must the
    // normals, which are directions.
    for (int k = 0; k < 16; ++k) {
        const float expected =
            (k == 3 || k == 7 || k == 11) ? before.matrix[k] * 1.5f : before.matrix[k];
        EXPECT_EQ(o.matrix[k], expected) << k;
    }
    EXPECT_EQ(o.vertexNormals, before.vertexNormals);
    EXPECT_EQ(o.faceNormals, before.faceNormals);
    EXPECT_EQ(o.polygons, before.polygons);
}

// Multiplying the corner (3, 2, 1) by -2 gives (-6, -4, -2), which is now the minimum, while the
// old minimum (0, 0, 0) becomes the maximum. The two corners have to change roles.
TEST(ScaleObject, ANegativeFactorMirrorsAndKeepsTheBoxTheRightWayRound)
{
    PeoObject o = test::makeObject("A", 2, 0.5f);
    RecomputeBoundingBox(o);
    const auto polygons = o.polygons;
    ScaleObject(o, -2);
    EXPECT_EQ(o.minCorner, (Vec3{-6, -4, -2}));
    EXPECT_EQ(o.maxCorner, (Vec3{0, 0, 0}));
    EXPECT_EQ(o.polygons, polygons);
}

TEST(ScaleObject, AProductBeyondTheFloatRangeChangesNothing)
{
    PeoObject o = test::makeObject("A", 2);
    // 1e38 times 10 is 1e39, above the float maximum of about 3.4e38. The value sits in the last
    // vertex, so a scale that wrote vertices before checking them all would already have changed
    // the earlier ones.
    o.vertices.back().y = 1e38f;
    const PeoObject before = o;
    EXPECT_THROW(ScaleObject(o, 10), Error);
    EXPECT_EQ(o.vertices, before.vertices);
    EXPECT_EQ(o.matrix, before.matrix);
}

// The choice's flags select, in order, the model, the markers and the keyframes. With all three
// set, the keyframes of an entry are scaled while the loop passes the first object bound to it,
// here Hull, and the markers follow after the last object. One log line is written per object, and
// none when the model is not scaled.
TEST(ObjectTools, ScaleCallsEachPartAsItsBoxesSay)
{
    struct Case {
        ScaleChoice choice;
        test::Trace expected;
        std::size_t logLines;
    };
    const Case cases[] = {
        {{true, true, true},
         {"Add3Dobject 0", "Add3Dobject 1", "ScaleMADkeyfPos 0 0.5", "Add3Dobject 2",
          "ScaleMexChunks 0.5"},
         3},
        {{false, true, false}, {"ScaleMexChunks 0.5"}, 0},
        {{false, false, true}, {"ScaleMADkeyfPos 0 0.5"}, 0},
        {{false, false, false}, {}, 0},
    };
    for (const Case &c : cases) {
        TestServices ts;
        Recorder r;
        Ship ship = threeObjectShip();
        // Hull and Gun carry one name's keyframes: the entry is scaled once.
        ship.model.objects[1].animIndex = 0;
        ship.model.objects[2].animIndex = 0;
        // Deliberately different from the 5 the fake preview reports, so the check at the end
        // shows whether the extent was measured again.
        ship.frame.modelExtent = 3;
        const Ship before = ship;
        // The amount is a percentage: 50 reaches the ports as the factor 0.5.
        ScaleShip(ship, ts.services, r.ports, 50, c.choice);
        EXPECT_EQ(r.trace, c.expected);
        EXPECT_EQ(ts.log.boxLines.size(), c.logLines);
        EXPECT_TRUE(ts.errors.reported.empty());
        const float x = ship.model.objects[1].vertices[2].x;
        EXPECT_EQ(x, before.model.objects[1].vertices[2].x * (c.choice.peo ? 0.5f : 1.0f));
        // The fake preview measures every rebuilt object as 5 long.
        EXPECT_EQ(ship.frame.modelExtent, c.choice.peo ? 5.0 : 3.0);
    }
    TestServices ts;
    Recorder r;
    Ship ship = threeObjectShip();
    ScaleShip(ship, ts.services, r.ports, 12.5, {true, false, false});
    EXPECT_EQ(ts.log.boxLines[1], "Rescaling object 1: Hull by 12.5%");
}

// 3e38 times 2 exceeds the float range. The bad vertex is in the last object, so Root and Hull
// stay unscaled only if every object is checked before the first is written. The failure is
// reported as "Overflow", and no port is called.
TEST(ObjectTools, AScaleThatOverflowsAnyObjectScalesNone)
{
    TestServices ts;
    Recorder r;
    Ship ship = threeObjectShip();
    ship.model.objects[2].vertices[1].x = 3e38f;
    const Ship before = ship;
    ScaleShip(ship, ts.services, r.ports, 200, {});
    ASSERT_EQ(ts.errors.reported.size(), 1u);
    EXPECT_EQ(ts.errors.reported[0].description, "Overflow");
    EXPECT_EQ(ts.errors.reported[0].context.errProcedure, "cmdScalePeo_Click");
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(ship.model.objects[k].vertices, before.model.objects[k].vertices);
    EXPECT_TRUE(r.trace.empty());
}

TEST(ObjectTools, AScaledShipSavesAndReadsBackScaled)
{
    TestServices ts;
    Recorder r;
    Ship ship = threeObjectShip();
    // The tree comes first because the hierarchy keys are recalculated from it.
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    ScaleShip(ship, ts.services, r.ports, 250, {true, false, false});
    test::ScratchFolder folder;
    const fs::path file = folder.path() / "scaled.peo";
    SavePEO(ship, ts.services, file, false);
    Ship read;
    NullTexturePort textures;
    ASSERT_TRUE(importPEO(read, ts.services, textures, file));
    ASSERT_EQ(read.model.objects.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(read.model.objects[k].vertices.size(), ship.model.objects[k].vertices.size());
        for (std::size_t i = 0; i < ship.model.objects[k].vertices.size(); ++i) {
            const PeoVertex &a = read.model.objects[k].vertices[i];
            const PeoVertex &b = ship.model.objects[k].vertices[i];
            EXPECT_EQ((Vec3{a.x, a.y, a.z}), (Vec3{b.x, b.y, b.z})) << k << "/" << i;
        }
        EXPECT_EQ(read.model.objects[k].matrix, ship.model.objects[k].matrix);
        EXPECT_EQ(read.model.objects[k].maxCorner, ship.model.objects[k].maxCorner);
    }
    // Fixed numbers guard against both sides being wrong in the same way: at 250 percent Hull's x
    // position goes from 4 to 10, and its vertex at x = 3 goes to 7.5.
    EXPECT_EQ(read.model.objects[1].matrix[3], 10.0f);
    EXPECT_EQ(read.model.objects[1].vertices[3].x, 7.5f);
}

// The percentage is the preset size divided by the present extent, times 100, shown with at most
// three decimals: preset 1 is 120 long, so an extent of 300 gives 40. An extent of zero or a
// preset outside 0 to 5 gives no text.
TEST(ObjectTools, SizePresetsShowTheirPercentageInTheLocalForm)
{
    struct Case {
        int preset;
        double extent;
        char decimalPoint;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {0, 1.0, '.', "6000"},
        {1, 300.0, '.', "40"},
        {2, 3.0, '.', "13333.333"},
        {2, 3.0, ',', "13333,333"},
        {5, 7000.0, ',', "100"},
        {0, 0.0, '.', std::nullopt},
        {6, 10.0, '.', std::nullopt},
        {-1, 10.0, '.', std::nullopt},
        // 60 / 0.00032 * 100 = 18750000 shows in its general form.
        {0, 0.00032, '.', "18750000"},
    };
    // A copy of the shared locale, restored at the end so that later tests do not inherit this
    // one's separators. The checks in between are EXPECT, which lets a failing test still reach
    // the restore.
    const NumberLocale saved = systemNumberLocale();
    for (const Case &c : cases) {
        systemNumberLocale().decimalPoint = c.decimalPoint;
        systemNumberLocale().groupSeparator = c.decimalPoint == ',' ? '.' : ',';
        EXPECT_EQ(PresetPercentText(c.preset, c.extent), c.expected) << c.preset << " " << c.extent;
        if (c.expected) {
            // What the box shows reads back as the rounded percentage.
            const double percent = kObjectSizePresets[c.preset] / c.extent * 100.0;
            EXPECT_EQ(ScalePercent(*c.expected), RoundHalfEven(percent * 1000.0) / 1000.0);
        }
    }
    systemNumberLocale() = saved;
}

// The same text means different numbers in different locales: "1.250" is 1250 where the point
// groups digits, and "12,5" is 125 where the comma does. Surrounding spaces are accepted; empty
// text, trailing characters and values beyond the double range give no result.
TEST(ObjectTools, ThePercentageIsReadInTheLocaleItIsShownIn)
{
    const NumberLocale saved = systemNumberLocale();
    systemNumberLocale() = NumberLocale{',', '.'};
    EXPECT_EQ(ScalePercent("12,5"), 12.5);
    EXPECT_EQ(ScalePercent("1.250"), 1250.0);
    systemNumberLocale() = NumberLocale{'.', ','};
    EXPECT_EQ(ScalePercent("12.5"), 12.5);
    // The comma groups digits here: the whole text is read, not its leading 12.
    EXPECT_EQ(ScalePercent("12,5"), 125.0);
    EXPECT_EQ(ScalePercent(" 150 "), 150.0);
    for (const char *bad : {"", "abc", "12%", "1e999"})
        EXPECT_EQ(ScalePercent(bad), std::nullopt) << bad;
    systemNumberLocale() = saved;
}

// The frame's z is the object's z position less the recoil length of the first gun record that
// names it: 5 - 1.5 = 3.5. The record for Hull is passed over, and the second one for Gun, which
// would give 1, is not reached.
TEST(ObjectTools, RecoilMovesTheFrameBackByTheFirstBoundGunsRecoil)
{
    Ship ship = threeObjectShip();
    ship.model.objects[2].matrix[11] = 5;
    EXPECT_EQ(RecoilFrameZ(ship, 2, true), 5.0f); // no gun records
    ShpGun other, first, second;
    other.recoilObject = "Hull";
    other.recoilLength = 9;
    first.recoilObject = "Gun";
    first.recoilLength = 1.5f;
    second.recoilObject = "Gun";
    second.recoilLength = 4;
    ship.shipData.shpGuns = {other, first, second};
    EXPECT_EQ(RecoilFrameZ(ship, 2, true), 3.5f);
    // With the flag off the plain position comes back, and the stored matrix is not altered by
    // either call.
    EXPECT_EQ(RecoilFrameZ(ship, 2, false), 5.0f);
    EXPECT_EQ(ship.model.objects[2].matrix[11], 5.0f);
    ship.model.objects[2].name = "gun"; // exact names only
    EXPECT_EQ(RecoilFrameZ(ship, 2, true), 5.0f);
    EXPECT_THROW(RecoilFrameZ(ship, -1, true), Error);
}

// Baking adds the position to every vertex and then zeroes it, so an unturned object stays where
// it was in its mother's space. The child's own matrix is not adjusted.
TEST(ObjectTools, BakeMovesThePositionIntoTheVerticesAndLogsEachTwice)
{
    TestServices ts;
    Ship ship = threeObjectShip();
    PeoObject &hull = ship.model.objects[1];
    hull.matrix[3] = 10;
    hull.matrix[11] = -5;
    const PeoObject before = hull;
    const Matrix child = ship.model.objects[2].matrix;
    BakeVertices(ship, ts.services, 1);
    for (std::size_t i = 0; i < hull.vertices.size(); ++i) {
        EXPECT_EQ(hull.vertices[i].x, before.vertices[i].x + 10);
        EXPECT_EQ(hull.vertices[i].y, before.vertices[i].y);
        EXPECT_EQ(hull.vertices[i].z, before.vertices[i].z - 5);
    }
    EXPECT_EQ(hull.matrix[3], 0.0f);
    EXPECT_EQ(hull.matrix[7], 0.0f);
    EXPECT_EQ(hull.matrix[11], 0.0f);
    EXPECT_EQ(ship.model.objects[2].matrix, child);
    EXPECT_EQ(hull.minCorner, (Vec3{10, 0, -5}));
    const auto &lines = ts.log.mainLines;
    ASSERT_EQ(lines.size(), 5 + 2 * hull.vertices.size());
    EXPECT_EQ(lines[0], "Baking....");
    EXPECT_EQ(lines[2], "X: 10");
    EXPECT_EQ(lines[4], "Z: -5");
    EXPECT_EQ(lines[7], "1: 1 0 0");
    EXPECT_EQ(lines[8], "1: 11 0 -5");
}

// The vertices are in the object's own axes: baking the position of a turned object turns the
// position with it, so the object lands elsewhere in its mother's space.
TEST(ObjectTools, BakeOfATurnedObjectTurnsItsPositionToo)
{
    TestServices ts;
    Ship ship = threeObjectShip();
    PeoObject &hull = ship.model.objects[1];
    // A quarter turn about z (column vectors): x goes to y.
    hull.matrix = test::identityMatrix();
    hull.matrix[0] = 0;
    hull.matrix[1] = -1;
    hull.matrix[4] = 1;
    hull.matrix[5] = 0;
    hull.matrix[3] = 10;
    // Applies the matrix to a vertex to get its place in the mother's space: rows of four, with
    // the position in the last column.
    auto placed = [](const PeoObject &o, std::size_t i) {
        const Matrix &m = o.matrix;
        const PeoVertex &v = o.vertices[i];
        return Vec3{m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3],
                    m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
                    m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
    };
    const Vec3 was = placed(hull, 1);
    BakeVertices(ship, ts.services, 1);
    const Vec3 now = placed(hull, 1);
    // Vertex 1 is (1, 0, 0) and is first placed at (10, 1, 0). Baking makes it (11, 0, 0) with no
    // position left, and the quarter turn then puts it at (0, 11, 0).
    EXPECT_EQ(now.x - was.x, -10.0f); // R t - t with t = (10, 0, 0)
    EXPECT_EQ(now.y - was.y, 10.0f);
}

// The offset is added to the vertices and the box follows, while the matrix keeps its 7. The
// object therefore shifts against its own origin, unlike baking, which clears the position in
// exchange.
TEST(ObjectTools, PivotMovesTheVerticesButNotTheMatrix)
{
    PeoObject o = test::makeObject("A", 2);
    o.matrix[3] = 7;
    const PeoObject before = o;
    MovePivot(o, {1, -2, 0.5f});
    EXPECT_EQ(o.vertices[1].x, before.vertices[1].x + 1);
    EXPECT_EQ(o.vertices[1].y, before.vertices[1].y - 2);
    EXPECT_EQ(o.vertices[1].z, before.vertices[1].z + 0.5f);
    EXPECT_EQ(o.matrix, before.matrix);
    EXPECT_EQ(o.minCorner, (Vec3{1, -2, 0.5f}));
    // A sum beyond the float range moves no vertex.
    o.vertices[0].x = 3e38f;
    const PeoObject big = o;
    // 3e38 + 3e38 is beyond the float range, so the call throws and the vertices stay as they
    // were.
    EXPECT_THROW(MovePivot(o, {3e38f, 0, 0}), Error);
    EXPECT_EQ(o.vertices, big.vertices);
}

TEST(ObjectTools, CopyRotationTakesTheFirstObjectOfTheNameAndKeepsThePosition)
{
    Ship ship = threeObjectShip();
    for (int k = 0; k < 16; ++k) {
        // Every entry gets its own value, 100 + k or 200 + k, so each copied number shows which
        // object and which slot it came from.
        ship.model.objects[0].matrix[k] = 100.0f + k;
        ship.model.objects[2].matrix[k] = 200.0f + k;
    }
    ship.model.objects[2].name = "Root"; // a second object of the name
    const Matrix hull = ship.model.objects[1].matrix;
    CopyRotation(ship, 1, "Root");
    for (int k = 0; k < 16; ++k) {
        // True for entries 0-2, 4-6 and 8-10, the 3 by 3 rotation part. The position at 3, 7 and
        // 11 and the bottom row 12-15 must keep Hull's own values.
        const bool rotation = k != 3 && k != 7 && k < 11 && k != 11;
        EXPECT_EQ(ship.model.objects[1].matrix[k], rotation ? 100.0f + k : hull[k]) << k;
    }
    EXPECT_THROW(CopyRotation(ship, 1, "Nobody"), Error);
    // A deleted object no longer counts as a match, so the search goes on to objects[2], whose
    // entry 0 is 200.
    ship.model.objects[0].isDeleted = true;
    CopyRotation(ship, 1, "Root");
    EXPECT_EQ(ship.model.objects[1].matrix[0], 200.0f);
}

} // namespace
} // namespace hf
