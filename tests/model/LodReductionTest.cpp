#include "model/LodReduction.h"

#include "model/Hierarchy.h"
#include "model/LodReductionOracle.h"
#include "model/RandomMeshes.h"
#include "ship/Ship.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <bit>

namespace hf {
namespace {

const std::string kCrLf = "\r\n";

using test::sameVertices;

PeoVertex at(float x, float y, float z)
{
    return {x, y, z, 0, 0};
}

PeoPolygon tri(std::int32_t a, std::int32_t b, std::int32_t c)
{
    PeoPolygon p;
    p.vertex0 = a;
    p.vertex1 = b;
    p.vertex2 = c;
    return p;
}

PeoObject objectOf(std::vector<PeoVertex> vertices, std::vector<PeoPolygon> polygons = {})
{
    PeoObject o;
    o.name = "obj";
    o.vertices = std::move(vertices);
    o.polygons = std::move(polygons);
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    return o;
}

// Object 0 has an x extent of 322.036 and a y extent of 161.018, so level n merges within 10n
// (5n with XZ symmetry).
Ship shipOf(std::vector<PeoObject> objects)
{
    Ship ship;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i].name = "obj" + std::to_string(i);
        objects[i].motherKey = i == 0 ? 0 : 1;
    }
    objects[0].minCorner = {0, 0, 0};
    objects[0].maxCorner = {322.036f, 161.018f, 1};
    ship.model.objects = std::move(objects);
    ship.model.nObjects = static_cast<std::int32_t>(ship.model.objects.size());
    ship.model.textures = {{"hull", false, nullptr}};
    ship.model.materials.resize(1);
    ship.model.nMaterials = 1;
    BuildObjectTree(ship);
    return ship;
}

class RecordingRebuild : public MeshRebuildView {
public:
    void Add3Dobject(Ship &, Services &, int objIndex) override { built.push_back(objIndex); }
    std::vector<int> built;
};

TEST(LodReduction, FastFormEqualsThePairwiseOnRandomMeshes)
{
    std::mt19937 rng(2112);
    for (int round = 0; round < 600; ++round) {
        test::RandomMeshShape shape;
        shape.vertices = 2 + static_cast<int>(rng() % 90);
        shape.polygons = 1 + static_cast<int>(rng() % 60);
        shape.gridSpan = 1 + static_cast<int>(rng() % 12);
        shape.step = (round % 2) ? 0.1f : 0.05f;
        const PeoObject mesh = test::randomMesh(rng, shape);
        // Distances on the grid (so differences fall right on them), and some odd ones.
        const float distances[] = {0.1f, 0.2f, 0.3f, 0.25f, 1.0f, 0.05f, 0.37f, 0.0f};
        const float d = distances[rng() % 8];
        LodSymmetry s;
        s.xy = rng() % 2;
        s.yz = rng() % 2;
        s.xz = rng() % 2;
        PeoObject fast = mesh, slow = mesh;
        const LodObjectResult r = ReduceObjectLod(fast, d, s);
        ASSERT_EQ(r.removed, test::reduceObjectLodPairwise(slow, d, s)) << round;
        ASSERT_TRUE(sameVertices(fast.vertices, slow.vertices)) << round;
        ASSERT_TRUE(sameVertices(fast.workVertices, slow.workVertices)) << round;
        ASSERT_EQ(fast.polygons, slow.polygons) << round;
        ASSERT_EQ(fast.nVertices, slow.nVertices) << round;
    }
}

TEST(LodReduction, MergeDistanceFollowsTheRootsExtent)
{
    Ship ship = shipOf({objectOf({at(0, 0, 0)})});
    EXPECT_FLOAT_EQ(LodMergeDistance(ship.model, 1, false), 10.0f);
    EXPECT_FLOAT_EQ(LodMergeDistance(ship.model, 4, false), 40.0f);
    EXPECT_FLOAT_EQ(LodMergeDistance(ship.model, 4, true), 20.0f);
    ship.model.objects[0].maxCorner.x = 0;
    EXPECT_THROW(LodMergeDistance(ship.model, 1, false), Error);
    EXPECT_THROW(LodMergeDistance(ShipModel{}, 1, false), Error);
}

TEST(LodReduction, ThePartsCasesAtDistanceOne)
{
    const auto reduce = [](std::vector<PeoVertex> v, LodSymmetry s = {}) {
        PeoObject o = objectOf(std::move(v), {tri(0, 1, 1)});
        const LodObjectResult r = ReduceObjectLod(o, 1.0f, s);
        return std::pair{r.removed, o};
    };
    {
        auto [removed, o] = reduce({at(1, 5, 0), at(1.5f, 5.2f, 0)});
        EXPECT_EQ(removed, 1);
        EXPECT_EQ(o.vertices, (std::vector<PeoVertex>{at(1, 5, 0)}));
        EXPECT_EQ(o.polygons[0], tri(0, 0, 0));
    }
    {
        auto [removed, o] = reduce({at(0.1f, 3, 0), at(0.5f, 3, 0)});
        EXPECT_EQ(removed, 1);
    }
    {
        // A vertex near the plane x = 0 is not merged into one that is not.
        auto [removed, o] = reduce({at(0.5f, 3, 0), at(0.1f, 3, 0)});
        EXPECT_EQ(removed, 0);
    }
    {
        // Exactly the distance apart is not close.
        auto [removed, o] = reduce({at(2, 3, 0), at(3, 3, 0)});
        EXPECT_EQ(removed, 0);
    }
    {
        // XZ symmetry: the first snaps to y = 0, takes the second, and the mirror pass gives
        // it back; nothing is removed and the first stays on the plane.
        LodSymmetry s;
        s.xz = true;
        auto [removed, o] = reduce({at(2, 0.05f, 1), at(2, -0.05f, 1)}, s);
        EXPECT_EQ(removed, 0);
        EXPECT_EQ(o.vertices, (std::vector<PeoVertex>{at(2, 0, 1), at(2, -0.05f, 1)}));
        EXPECT_FALSE(std::signbit(o.vertices[0].y));
    }
}

TEST(LodReduction, TheMirrorPassCountsWhatCameBackBeforeIt)
{
    // d = 1, XZ: 1 merges into 0 and 3 into 2 (so 2 is kept, 3 merged). 1 mirrors nothing kept;
    // 3 mirrors 1 only: as 1 did not come back, 3 stays merged. With the order so that the
    // vertex that comes back is seen first, the later one comes back through it.
    LodSymmetry s;
    s.xz = true;
    PeoObject o = objectOf(
        {at(0, 5, 0), at(0.5f, 5.5f, 0), at(20, -3, 0), at(20.5f, -2.5f, 0), at(20.6f, 2.6f, 0)});
    PeoObject slow = o;
    const LodObjectResult r = ReduceObjectLod(o, 1.0f, s);
    EXPECT_EQ(r.removed, test::reduceObjectLodPairwise(slow, 1.0f, s));
    EXPECT_TRUE(sameVertices(o.vertices, slow.vertices));
}

TEST(LodReduction, MakeLodReportsRebuildsAndRecalculates)
{
    Ship ship =
        shipOf({objectOf({at(0, 0, 0), at(5, 0, 0), at(100, 50, 0), at(0, 60, 0), at(3, 61, 0)},
                         {tri(0, 2, 3), tri(1, 2, 3), tri(0, 2, 4)}),
                objectOf({at(0, 0, 0), at(40, 0, 0), at(0, 40, 0)}, {tri(0, 1, 2)})});
    test::TestServices t;
    RecordingRebuild rebuild;
    MakeLOD(ship, t.services, 1, {}, &rebuild);
    // 1 merges into 0 and 4 into 3: polygons 1 (now 0, 2, 3) repeats 0 and 2 is 0 again.
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text, "Besides removal of 2 vertices," + kCrLf
                                           + "Hullforge removed 2 redundant polygons in total.");
    EXPECT_EQ(t.prompts.asked[0].title, "");
    EXPECT_EQ(ship.model.objects[0].vertices.size(), 3u);
    EXPECT_EQ(ship.model.objects[0].polygons, (std::vector<PeoPolygon>{tri(0, 1, 2)}));
    EXPECT_EQ(rebuild.built, (std::vector<int>{0, 1}));
    EXPECT_EQ(t.progress.statuses.front(), "Reducing to LOD1");
    EXPECT_EQ(ship.model.objects[1].motherKey, 1);
}

TEST(LodReduction, OneVertexOrOnlyASnapStillRebuildsThePreview)
{
    Ship one = shipOf({objectOf({at(0, 0, 0), at(5, 0, 0), at(100, 50, 0)}, {tri(0, 1, 2)})});
    test::TestServices t;
    RecordingRebuild rebuild;
    MakeLOD(one, t.services, 1, {}, &rebuild);
    // The root keeps its collapsed polygon, so the clean-up reports nothing.
    EXPECT_EQ(t.prompts.asked.at(0).text, "Besides removal of only one vertex," + kCrLf);
    EXPECT_EQ(rebuild.built, (std::vector<int>{0}));

    LodSymmetry s;
    s.xz = true;
    Ship snap =
        shipOf({objectOf({at(2, 0.05f, 1), at(2, -0.05f, 1), at(300, 100, 1)}, {tri(0, 1, 2)})});
    RecordingRebuild rebuilt;
    MakeLOD(snap, t.services, 1, s, &rebuilt);
    EXPECT_EQ(t.prompts.asked.at(1).text,
              "No LODing achieved at this level, revert to making a higher LOD." + kCrLf);
    EXPECT_EQ(rebuilt.built, (std::vector<int>{0}));

    Ship none = shipOf({objectOf({at(0, 0, 0), at(100, 0, 0), at(0, 100, 0)}, {tri(0, 1, 2)})});
    RecordingRebuild untouched;
    MakeLOD(none, t.services, 1, {}, &untouched);
    EXPECT_TRUE(untouched.built.empty());
}

TEST(LodReduction, AFlatRootOrABadCornerChangesNothing)
{
    Ship flat = shipOf({objectOf({at(0, 0, 0), at(0.1f, 0, 0)})});
    flat.model.objects[0].maxCorner.x = 0;
    test::TestServices t;
    MakeLOD(flat, t.services, 1, {});
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "MakeLOD");
    EXPECT_EQ(t.errors.reported[0].context.errStep, "1");
    EXPECT_EQ(flat.model.objects[0].vertices.size(), 2u);
    EXPECT_TRUE(t.prompts.asked.empty());

    Ship bad = shipOf({objectOf({at(0, 0, 0), at(1, 0, 0)}, {tri(0, 1, 1)}),
                       objectOf({at(0, 0, 0)}, {tri(0, 0, 4)})});
    MakeLOD(bad, t.services, 1, {});
    EXPECT_EQ(t.errors.reported.size(), 2u);
    EXPECT_EQ(bad.model.objects[0].vertices.size(), 2u);

    // Objects without vertices (a joint, say) are passed over.
    Ship joint =
        shipOf({objectOf({at(0, 0, 0), at(1, 0, 0), at(0, 50, 0)}, {tri(0, 1, 2)}), objectOf({})});
    MakeLOD(joint, t.services, 1, {});
    EXPECT_EQ(t.errors.reported.size(), 2u);
}

TEST(LodReduction, TheTypedLevelIsCheckedThenRounded)
{
    struct Case {
        const char *text;
        bool notANumber;
        std::optional<std::int32_t> level;
    };
    for (const Case &c :
         {Case{"5", false, 5}, Case{"20", false, 20}, Case{"4", false, {}}, Case{"21", false, {}},
          Case{"4.5", false, 4}, Case{"4.6", false, 5}, Case{"4.01", false, 4},
          Case{"20.4", false, 20}, Case{"20.5", false, 20}, Case{"20.6", false, 21},
          Case{"20.99", false, 21}, Case{"12.5", false, 12}, Case{"25", false, {}},
          Case{"-7", false, {}}, Case{"abc", true, {}}, Case{"", true, {}}}) {
        const HighLodLevel r = ReadHighLodLevel(c.text);
        EXPECT_EQ(r.notANumber, c.notANumber) << c.text;
        EXPECT_EQ(r.level, c.level) << c.text;
    }
    Ship ship = shipOf({objectOf({at(0, 0, 0)})});
    test::TestServices t;
    GoHighLod(ship, t.services, "x", {});
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text, "Please enter a number between 5 and 20");
    GoHighLod(ship, t.services, "25", {});
    EXPECT_EQ(t.prompts.asked.size(), 1u);
    GoHighLod(ship, t.services, "20.6", {});
    EXPECT_EQ(t.prompts.asked.size(), 2u);
    ASSERT_FALSE(t.progress.statuses.empty());
    EXPECT_EQ(t.progress.statuses.front(), "Reducing to LOD21");
}

} // namespace
} // namespace hf
