/*
 * Checks that the fast duplicate-vertex merge and polygon clean-up give the same results as the
 * pairwise scans, first on random meshes and then on layouts chosen around the 0.2 threshold. The
 * later tests build a small Ship through shipOf and run RemoveDuplicateVertices or RemPolyOverhead
 * on it; these return the report text and send statuses, prompts and errors to TestServices.
 * Removal merges the vertices first and cleans the polygons afterwards, since merging can make two
 * corners of a polygon coincide. Reports are compared to the letter, including the space before
 * the full stop.
 */
#include "model/DuplicateVertices.h"

#include "model/DuplicateVerticesOracle.h"
#include "model/Hierarchy.h"
#include "model/RandomMeshes.h"
#include "ship/Ship.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <bit>

namespace hf {
namespace {

const std::string kCrLf = "\r\n";

using test::sameVertices;

// The last two members stay 0, so vertices built here differ by position only; leaving out y and z
// puts them on the x axis.
PeoVertex at(float x, float y = 0, float z = 0)
{
    return {x, y, z, 0, 0};
}

// The corner order counts: (1, 2, 0) is (0, 1, 2) turned round, while (0, 2, 1) is its back side.
PeoPolygon tri(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t material = 0)
{
    PeoPolygon p;
    p.vertex0 = a;
    p.vertex1 = b;
    p.vertex2 = c;
    p.material = material;
    return p;
}

// One object per entry, each a child of object 0 unless mothers says otherwise; two materials
// with the textures "hull" and "deck".
Ship shipOf(std::vector<PeoObject> objects, const std::vector<std::int32_t> &mothers = {})
{
    Ship ship;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i].name = "obj" + std::to_string(i);
        // Mother keys are one-based record numbers: 0 means no mother and 1 names object 0. Object
        // 0 gets 0 whatever mothers holds, and a list that is too short falls back to 1 for the
        // rest.
        objects[i].motherKey = i == 0 ? 0 : (i < mothers.size() ? mothers[i] : 1);
        objects[i].nVertices = static_cast<std::int32_t>(objects[i].vertices.size());
        objects[i].nPolygons = static_cast<std::int32_t>(objects[i].polygons.size());
    }
    ship.model.objects = std::move(objects);
    ship.model.nObjects = static_cast<std::int32_t>(ship.model.objects.size());
    ship.model.textures = {{"hull", false, nullptr}, {"deck", false, nullptr}};
    ship.model.materials.resize(2);
    ship.model.materials[0].textureIndex = 0;
    ship.model.materials[1].textureIndex = 1;
    ship.model.nMaterials = 2;
    BuildObjectTree(ship);
    return ship;
}

PeoObject objectOf(std::vector<PeoVertex> vertices, std::vector<PeoPolygon> polygons)
{
    PeoObject o;
    o.vertices = std::move(vertices);
    o.polygons = std::move(polygons);
    return o;
}

TEST(DuplicateVertices, FastFormsEqualThePairwiseOnRandomMeshes)
{
    std::mt19937 rng(2109);
    for (int round = 0; round < 300; ++round) {
        test::RandomMeshShape shape;
        shape.vertices = 2 + static_cast<int>(rng() % 80);
        shape.polygons = 1 + static_cast<int>(rng() % 120);
        shape.gridSpan = 1 + static_cast<int>(rng() % 8);
        // The steps are a quarter and a half of the 0.2 threshold; the smaller one is used in
        // every third round, starting with round 0.
        shape.step = (round % 3 == 0) ? 0.05f : 0.1f;
        const PeoObject mesh = test::randomMesh(rng, shape);
        ASSERT_EQ(MarkDuplicateVertices(mesh.vertices), test::markDuplicatesPairwise(mesh.vertices))
            << round;

        // Both merges change their object in place, so each gets its own copy and mesh stays as it
        // was for the clean-up below.
        PeoObject fast = mesh, slow = mesh;
        ASSERT_EQ(MergeDuplicateVertices(fast), test::mergeDuplicatesPairwise(slow)) << round;
        ASSERT_TRUE(sameVertices(fast.vertices, slow.vertices)) << round;
        ASSERT_TRUE(sameVertices(fast.workVertices, slow.workVertices)) << round;
        ASSERT_EQ(fast.polygons, slow.polygons) << round;
        ASSERT_EQ(fast.nVertices, slow.nVertices) << round;

        // The clean-up sees the mesh both before and after the merge; the merged one can hold
        // polygons whose corners have become equal.
        for (const PeoObject *o : std::vector<const PeoObject *>{&mesh, &fast})
            for (bool btb : {true, false}) {
                const PolygonCleanup c = CleanPolygons(o->polygons, btb);
                const test::PairwiseCleanup p = test::cleanPolygonsPairwise(o->polygons, btb);
                ASSERT_EQ(c.invalid, p.invalid) << round;
                ASSERT_EQ(c.kept, p.kept) << round;
                // The map lists its materials in ascending order, so the fast form has to return
                // its pairs sorted by material as well.
                ASSERT_EQ(c.backToBack, (std::vector<std::pair<std::int32_t, std::int32_t>>(
                                            p.backToBack.begin(), p.backToBack.end())))
                    << round;
            }
    }
}

// A mark is 0 for a keeper, otherwise the keeper's index plus one. In the first case vertex 1 gets
// mark 1 for keeper 0; being no keeper itself, it can't claim vertex 2, which is 0.3 from the only
// keeper before it.
TEST(DuplicateVertices, ThresholdIsStrictAndTheLaterKeeperWins)
{
    // 0.15 is within 0.2 of 0; 0.3 is not, though 0.15 lies between: no chains.
    EXPECT_EQ(MarkDuplicateVertices({at(0), at(0.15f), at(0.3f)}),
              (std::vector<std::int32_t>{0, 1, 0}));
    // Exactly 0.2 apart is not a duplicate, on any axis.
    EXPECT_EQ(MarkDuplicateVertices({at(0), at(0.2f)}), (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(MarkDuplicateVertices({at(0, 0, 0), at(0.1f, 0.1f, 0.2f)}),
              (std::vector<std::int32_t>{0, 0}));
    // Within 0.2 of two keepers: merged into the later one.
    EXPECT_EQ(MarkDuplicateVertices({at(0), at(0.3f), at(0.15f)}),
              (std::vector<std::int32_t>{0, 0, 2}));
    // Signed zeros coincide; a NaN is close to nothing, not even itself.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(MarkDuplicateVertices({at(0.0f, -0.0f), at(-0.0f, 0.0f), at(nan), at(nan)}),
              (std::vector<std::int32_t>{0, 1, 0, 0}));
}

// A position met again takes the latest keeper close to it, also one that came after its
// first visit, whichever axis and side of a cell border they lie on.
TEST(DuplicateVertices, ARepeatedPositionTakesTheKeepersThatCameSince)
{
    struct Case {
        float base; // where the pattern starts
        int axis;   // 0 x, 1 y, 2 z
        float sign; // the direction it runs
    };
    // From 0.95 the pattern runs up to 1.23, and from -0.95 down to -1.23, so each crosses a whole
    // number. At 1e6 a float moves in steps of 0.0625: the offsets 0.1 and 0.28 become 0.125 and
    // 0.25, which still gives one close and one distant neighbour of the first vertex.
    const Case cases[] = {{0.0f, 0, 1},  {0.95f, 0, 1},  {-0.95f, 0, -1}, {0.95f, 1, 1},
                          {-2.9f, 2, 1}, {3.97f, 2, -1}, {1e6f, 1, 1}};
    for (const Case &c : cases) {
        // 0.1 is close to the keeper at 0; 0.28 is not, so it keeps, and is close to 0.1.
        std::vector<PeoVertex> v;
        // The marks come out as 0, 1, 0, 3, 1: the second 0.1 is close to the keepers at 0 and
        // 0.28 and takes the later, while the last 0.0 is close to the first alone.
        for (float offset : {0.0f, 0.1f, 0.28f, 0.1f, 0.0f}) {
            float p[3] = {0.5f, -0.5f, 0.25f};
            p[c.axis] = c.base + c.sign * offset;
            v.push_back(at(p[0], p[1], p[2]));
        }
        EXPECT_EQ(MarkDuplicateVertices(v), test::markDuplicatesPairwise(v))
            << c.base << " axis " << c.axis;
        // Checked by number too: vertex 3 repeats the position of vertex 1 but not its mark of 1,
        // so an answer remembered from the first visit would be out of date.
        EXPECT_EQ(MarkDuplicateVertices(v)[3], 3) << c.base << " axis " << c.axis;
    }
    // Far out, where the cells are clamped, only equal coordinates coincide.
    EXPECT_EQ(MarkDuplicateVertices(
                  {at(1e12f), at(-1e12f), at(1e12f), at(3e38f, -3e38f), at(3e38f, -3e38f)}),
              (std::vector<std::int32_t>{0, 0, 1, 0, 4}));
}

// Many vertices drawn from a few positions near cell borders, so most are met again after
// other keepers have come close to them.
TEST(DuplicateVertices, FewPositionsOftenRepeatedEqualThePairwise)
{
    std::mt19937 rng(46);
    for (int round = 0; round < 40; ++round) {
        std::vector<PeoVertex> pool;
        const float step = round % 2 ? 0.07f : 0.13f;
        const float base = static_cast<float>(round % 5) - 0.1f;
        // The bound is drawn again before each pass, so the pool ends up with 12 to 51 positions.
        for (int p = 0; p < 12 + static_cast<int>(rng() % 40); ++p)
            pool.push_back(at(base + step * static_cast<float>(rng() % 6),
                              base + step * static_cast<float>(rng() % 6),
                              -base + step * static_cast<float>(rng() % 3)));
        std::vector<PeoVertex> v;
        for (int i = 0; i < 1500; ++i)
            v.push_back(pool[rng() % pool.size()]);
        ASSERT_EQ(MarkDuplicateVertices(v), test::markDuplicatesPairwise(v)) << round;
    }
}

// With false as the last argument the duplicates are counted and reported, but nothing is merged
// and the polygons are left alone.
TEST(DuplicateVertices, CheckReportsWithoutChanging)
{
    // Vertex 1 is the one duplicate. Merged, it would turn the polygon into (0, 0, 1), so the
    // untouched polygon list below shows that no renumbering happened.
    Ship ship = shipOf({objectOf({at(0), at(0.15f), at(0.3f)}, {tri(0, 1, 2)})});
    const Ship before = ship;
    test::TestServices t;
    EXPECT_EQ(RemoveDuplicateVertices(ship, t.services, false),
              "One redundant vertex found ." + kCrLf);
    EXPECT_EQ(ship.model.objects[0].vertices, before.model.objects[0].vertices);
    EXPECT_EQ(ship.model.objects[0].polygons, before.model.objects[0].polygons);
    EXPECT_EQ(t.progress.statuses, (std::vector<std::string>{"Removing duplicate vertices...",
                                                             "Duplicate vertices checked..."}));

    Ship none = shipOf({objectOf({at(0), at(1), at(2)}, {tri(0, 1, 2)})});
    EXPECT_EQ(RemoveDuplicateVertices(none, t.services, false),
              "No redundant vertices found ." + kCrLf);
    Ship two = shipOf({objectOf({at(0), at(0.1f), at(2), at(2.1f)}, {tri(0, 1, 2)})});
    EXPECT_EQ(RemoveDuplicateVertices(two, t.services, false),
              "2 redundant vertices found ." + kCrLf);
}

TEST(DuplicateVertices, RemovalRenumbersAndTheCleanUpDropsWhatCollapsed)
{
    // Vertex 1 merges into 0: polygon (0, 1, 2) collapses and is dropped and counted; polygon
    // (1, 3, 2) now names (0, 2, 1) in the new numbering.
    Ship ship =
        shipOf({objectOf({at(0), at(0.15f), at(1), at(0, 1)}, {tri(0, 1, 2), tri(1, 3, 2)})});
    test::TestServices t;
    // The vertex line comes first, then the clean-up's summary, in which the collapsed polygon
    // counts as redundant.
    EXPECT_EQ(RemoveDuplicateVertices(ship, t.services, true),
              "One redundant vertex removed ." + kCrLf
                  + "Hullforge removed 1 redundant polygons in total.");
    const PeoObject &o = ship.model.objects[0];
    EXPECT_EQ(o.vertices, (std::vector<PeoVertex>{at(0), at(1), at(0, 1)}));
    EXPECT_EQ(o.nVertices, 3);
    ASSERT_EQ(o.polygons.size(), 1u);
    EXPECT_EQ(o.polygons[0], tri(0, 2, 1));
    EXPECT_EQ(o.nPolygons, 1);
    EXPECT_EQ(t.progress.statuses.back(), "Mesh clean-up complete.");
}

// (1, 2, 0) has the same corners in the same sense as (0, 1, 2), so it is a repeat and not a
// back-to-back pair; chkBTBpolys, which keeps such pairs when on, makes no difference to it.
TEST(DuplicateVertices, RepeatsGoWhateverTheSwitchSays)
{
    for (bool keepPairs : {false, true}) {
        Ship ship = shipOf({objectOf({at(0), at(1), at(0, 1)}, {tri(0, 1, 2), tri(1, 2, 0)})});
        test::TestServices t;
        t.switches.chkBTBpolys = keepPairs;
        EXPECT_EQ(RemPolyOverhead(ship, t.services),
                  "Hullforge removed 1 redundant polygons in total.");
        EXPECT_EQ(ship.model.objects[0].polygons, (std::vector<PeoPolygon>{tri(0, 1, 2)}));
        EXPECT_FALSE(ship.model.materials[0].twoSided);
    }
}

TEST(DuplicateVertices, BackToBackPairsMakeTheKeptMaterialDoubleSided)
{
    // Built twice, since the first clean-up changes the ship and the second run needs the same
    // start.
    const auto build = [] {
        return shipOf({objectOf({at(0), at(1), at(0, 1)}, {tri(0, 1, 2), tri(0, 2, 1, 1)}),
                       objectOf({at(0), at(1), at(0, 1), at(1, 1)},
                                {tri(0, 1, 2, 1), tri(2, 1, 0), tri(1, 3, 2, 1), tri(2, 3, 1),
                                 tri(3, 1, 2)})});
    };
    Ship ship = build();
    test::TestServices t;
    // Object 1 gives three pairs: (2, 1, 0) is the back of (0, 1, 2), and (2, 3, 1) and (3, 1, 2)
    // are both the back of (1, 3, 2). With the one from object 0 that makes four.
    EXPECT_EQ(RemPolyOverhead(ship, t.services),
              "Hullforge removed 4 redundant polygons in total," + kCrLf
                  + " specifically these 'back-to-back' polygons:" + kCrLf
                  + "- one from object 'obj0'," + kCrLf
                  + "   (materials hull, set to double-sided)." + kCrLf + "- 3 from object 'obj1',"
                  + kCrLf + "   (materials deck, set to double-sided).");
    // Only the kept polygon's material changes; the dropped one takes its own along.
    EXPECT_TRUE(ship.model.materials[0].twoSided);
    EXPECT_TRUE(ship.model.materials[1].twoSided);
    EXPECT_EQ(ship.model.objects[0].polygons, (std::vector<PeoPolygon>{tri(0, 1, 2)}));
    EXPECT_EQ(ship.model.objects[1].polygons,
              (std::vector<PeoPolygon>{tri(0, 1, 2, 1), tri(1, 3, 2, 1)}));
    EXPECT_EQ(ship.model.objects[1].workPolygons, ship.model.objects[1].polygons);

    Ship kept = build();
    test::TestServices k;
    k.switches.chkBTBpolys = true;
    // (3, 1, 2) still goes: it is (2, 3, 1) turned round.
    EXPECT_EQ(RemPolyOverhead(kept, k.services),
              "Hullforge removed 1 redundant polygons in total.");
    EXPECT_EQ(kept.model.objects[0].polygons.size(), 2u);
    EXPECT_FALSE(kept.model.materials[0].twoSided);
}

TEST(DuplicateVertices, AnEmptiedObjectGoesAloneAndItsChildrenMoveUp)
{
    // 0 root; 1 under 0; 2 and 3 under 1; 4 under 2. Object 1's polygons all name a vertex
    // twice; object 3 has none at all; object 0's are invalid too.
    const std::vector<PeoVertex> v{at(0), at(1), at(0, 1)};
    Ship ship = shipOf({objectOf(v, {tri(0, 0, 1)}), objectOf(v, {tri(0, 1, 1), tri(2, 2, 2)}),
                        objectOf(v, {tri(0, 1, 2)}), objectOf(v, {}), objectOf(v, {tri(0, 1, 2)})},
                       {0, 1, 2, 2, 3});
    test::TestServices t;
    // The report counts nothing here, although three polygons are invalid: object 1 goes as a
    // whole and the root isn't touched.
    EXPECT_EQ(RemPolyOverhead(ship, t.services), "");
    EXPECT_FALSE(ship.model.objects[0].deleted());
    EXPECT_EQ(ship.model.objects[0].polygons.size(), 1u); // the root keeps its list
    EXPECT_TRUE(ship.model.objects[1].deleted());
    EXPECT_EQ(ship.model.objects[1].polygons.size(), 2u);
    for (int o : {2, 3, 4})
        EXPECT_FALSE(ship.model.objects[static_cast<std::size_t>(o)].deleted()) << o;
    EXPECT_EQ(ship.objectTree.Children(0), (std::vector<int>{2, 3}));
    EXPECT_EQ(ship.objectTree.Children(2), (std::vector<int>{4}));
    // Keys recalculated: records 1 (obj0), 2 (obj2), 3 (obj3), 4 (obj4).
    EXPECT_EQ(ship.model.objects[2].motherKey, 1);
    EXPECT_EQ(ship.model.objects[2].sisterKey, 3);
    EXPECT_EQ(ship.model.objects[4].motherKey, 2);
    EXPECT_TRUE(t.errors.reported.empty());
}

TEST(DuplicateVertices, RemoveReportsTheVertexLineAloneWithoutMaterials)
{
    Ship ship = shipOf({objectOf({at(0), at(0.1f), at(1), at(0, 1)}, {tri(0, 2, 3)})});
    // The merge needs no materials and is carried out; the clean-up refuses with a prompt, so its
    // summary is missing from the report.
    ship.model.materials.clear();
    ship.model.nMaterials = 0;
    test::TestServices t;
    EXPECT_EQ(RemoveDuplicateVertices(ship, t.services, true),
              "One redundant vertex removed ." + kCrLf);
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text, "Can't remove poly-overhead for ship without materials");
    EXPECT_EQ(t.prompts.asked[0].icon, MsgIcon::None);
    EXPECT_EQ(ship.model.objects[0].polygons, (std::vector<PeoPolygon>{tri(0, 1, 2)}));
}

TEST(DuplicateVertices, BadIndicesStopBeforeAnythingChanges)
{
    // Object 1 names vertex 7 of three, while object 0 is in order and has a duplicate. Object 0
    // staying unmerged shows that the indices of the whole ship are checked before the first
    // merge.
    Ship ship = shipOf({objectOf({at(0), at(0.1f), at(1)}, {tri(0, 1, 2)}),
                        objectOf({at(0), at(0.1f), at(1)}, {tri(0, 1, 7)})});
    const Ship before = ship;
    test::TestServices t;
    EXPECT_EQ(RemoveDuplicateVertices(ship, t.services, true), "");
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "RemoveDuplicateVertices");
    EXPECT_EQ(ship.model.objects[0].vertices, before.model.objects[0].vertices);

    // A back-to-back pair whose kept material is no material: nothing changes at all.
    Ship bad = shipOf({objectOf({at(0), at(1), at(0, 1)}, {tri(0, 1, 2), tri(1, 2, 0)}),
                       objectOf({at(0), at(1), at(0, 1)}, {tri(0, 1, 2, 9), tri(0, 2, 1)})});
    EXPECT_EQ(RemPolyOverhead(bad, t.services), "");
    ASSERT_EQ(t.errors.reported.size(), 2u);
    EXPECT_EQ(t.errors.reported[1].context.errProcedure, "RemPolyOverhead");
    // Object 0 holds a repeat that could have gone by itself; both polygons being left shows that
    // material 9 stopped the clean-up of the whole ship, not just of object 1.
    EXPECT_EQ(bad.model.objects[0].polygons.size(), 2u);
}

TEST(DuplicateVertices, DeletedObjectsAreLeftAsTheyAre)
{
    // Object 1 has both a duplicate vertex and a back-to-back pair, so touching it would show in
    // the report and in its lists; object 0 has neither.
    Ship ship = shipOf({objectOf({at(0), at(1), at(0, 1)}, {tri(0, 1, 2)}),
                        objectOf({at(0), at(0.1f), at(1)}, {tri(0, 1, 2), tri(0, 2, 1)})});
    test::TestServices t;
    ASSERT_TRUE(RecursiveNodeDelete(ship, t.services, 1));
    EXPECT_EQ(RemoveDuplicateVertices(ship, t.services, true),
              "No redundant vertices removed ." + kCrLf);
    EXPECT_EQ(ship.model.objects[1].vertices.size(), 3u);
    EXPECT_EQ(ship.model.objects[1].polygons.size(), 2u);
    EXPECT_FALSE(ship.model.materials[0].twoSided);
}

} // namespace
} // namespace hf
