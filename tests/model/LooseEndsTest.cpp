#include "model/LooseEnds.h"

#include "model/Hierarchy.h"
#include "model/LooseEndsOracle.h"
#include "model/RandomMeshes.h"
#include "ship/Ship.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <bit>

namespace hf {
namespace {

const std::string kCrLf = "\r\n";

bool sameVertices(const std::vector<PeoVertex> &a, const std::vector<PeoVertex> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i].x) != std::bit_cast<std::uint32_t>(b[i].x)
            || std::bit_cast<std::uint32_t>(a[i].y) != std::bit_cast<std::uint32_t>(b[i].y)
            || std::bit_cast<std::uint32_t>(a[i].z) != std::bit_cast<std::uint32_t>(b[i].z))
            return false;
    return true;
}

PeoVertex at(float x, float y, float z)
{
    return {x, y, z, 0, 0};
}

PeoPolygon tri(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t material = 0)
{
    PeoPolygon p;
    p.vertex0 = a;
    p.vertex1 = b;
    p.vertex2 = c;
    p.material = material;
    return p;
}

PeoObject objectOf(std::vector<PeoVertex> vertices, std::vector<PeoPolygon> polygons)
{
    PeoObject o;
    o.vertices = std::move(vertices);
    o.polygons = std::move(polygons);
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    return o;
}

// A closed tetrahedron: no loose ends, no orphans; its last face uses lastMaterial.
PeoObject tetrahedron(std::int32_t lastMaterial = 1)
{
    return objectOf({at(0, 0, 0), at(1, 0, 0), at(0, 1, 0), at(0, 0, 1)},
                    {tri(0, 1, 2), tri(0, 3, 1), tri(1, 3, 2), tri(0, 2, 3, lastMaterial)});
}

// Objects 1.. are children of object 0; material 0 single-sided, 1 double-sided.
Ship shipOf(std::vector<PeoObject> objects)
{
    Ship ship;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i].name = "obj" + std::to_string(i);
        objects[i].motherKey = i == 0 ? 0 : 1;
    }
    ship.model.objects = std::move(objects);
    ship.model.nObjects = static_cast<std::int32_t>(ship.model.objects.size());
    ship.model.textures = {{"hull", false, nullptr}};
    ship.model.materials.resize(2);
    ship.model.materials[1].twoSided = true;
    ship.model.nMaterials = 2;
    BuildObjectTree(ship);
    return ship;
}

TEST(LooseEnds, FastFormEqualsThePairwiseOnRandomMeshes)
{
    std::mt19937 rng(2111);
    std::vector<PeoMaterial> m(3);
    std::int64_t welded = 0;
    for (int round = 0; round < 500; ++round) {
        m[1].twoSided = rng() % 2;
        test::RandomMeshShape shape;
        shape.vertices = 1 + static_cast<int>(rng() % 70);
        shape.polygons = static_cast<int>(rng() % 40);
        shape.gridSpan = 1 + static_cast<int>(rng() % 10);
        shape.step = (round % 4 == 0) ? 3000.0f : ((round % 4 == 1) ? 0.05f : 0.5f);
        PeoObject fast = test::randomMesh(rng, shape);
        PeoObject slow = fast;
        const LooseEndCounts a = FixLooseEnds(fast, m);
        const LooseEndCounts b = test::fixLooseEndsPairwise(slow, m);
        ASSERT_TRUE(sameVertices(fast.vertices, slow.vertices)) << round;
        ASSERT_EQ(a.looseEnds, b.looseEnds) << round;
        ASSERT_EQ(a.welded, b.welded) << round;
        ASSERT_EQ(a.leftAlone, b.leftAlone) << round;
        ASSERT_EQ(a.orphans, b.orphans) << round;
        welded += a.welded;
    }
    EXPECT_GT(welded, 500);
}

TEST(LooseEnds, ALoneTriangleCollapsesAndItsObjectGoes)
{
    Ship ship = shipOf(
        {tetrahedron(), objectOf({at(0, 10, 0), at(5, 10, 0), at(0, 10, 8)}, {tri(0, 1, 2)})});
    test::TestServices t;
    EXPECT_EQ(FixMesh(ship, t.services), "Hullforge fixed 3 open faces, on 3 polygons.");
    EXPECT_TRUE(ship.model.objects[1].deleted());
    EXPECT_FALSE(ship.model.objects[0].deleted());
    EXPECT_EQ(ship.model.objects[1].vertices, (std::vector<PeoVertex>{at(5, 10, 0)}));
    EXPECT_TRUE(t.errors.reported.empty());
}

TEST(LooseEnds, MirroredNeighboursMeetOnThePlane)
{
    const std::vector<PeoPolygon> polygons{tri(0, 1, 2), tri(3, 4, 5), tri(3, 5, 4)};
    std::vector<PeoMaterial> m(1);
    PeoObject o = objectOf({at(0.3f, 0.4f, 2), at(10, 0, 0), at(10, 5, 0), at(0.3f, -0.4f, 2),
                            at(50, 0, 0), at(50, 5, 0)},
                           polygons);
    FixLooseEnds(o, m);
    EXPECT_EQ(o.vertices[0], at(0.3f, 0, 2));
    EXPECT_EQ(o.vertices[3], at(0.3f, 0, 2));

    PeoObject p = objectOf({at(0.3f, 0.4f, 2), at(10, 0, 0), at(10, 5, 0), at(0.3f, 0.4f, 3.5f),
                            at(50, 0, 0), at(50, 5, 0)},
                           polygons);
    FixLooseEnds(p, m);
    EXPECT_EQ(p.vertices[0], at(0.3f, 0.4f, 3.5f));
    EXPECT_EQ(p.vertices[3], at(0.3f, 0.4f, 3.5f));
}

TEST(LooseEnds, DoubleSidedAndOutOfReachLooseEndsStay)
{
    Ship sided = shipOf(
        {tetrahedron(), objectOf({at(0, 10, 0), at(5, 10, 0), at(0, 10, 8)}, {tri(0, 1, 2, 1)})});
    test::TestServices t;
    EXPECT_EQ(FixMesh(sided, t.services), "Fixed nothing.");
    EXPECT_EQ(sided.model.objects[1].vertices[0], at(0, 10, 0));

    // No other vertex closer than 9999: each loose end stays where it is.
    Ship far = shipOf(
        {tetrahedron(), objectOf({at(0, 0, 0), at(20000, 0, 0), at(0, 20000, 0)}, {tri(0, 1, 2)})});
    EXPECT_EQ(FixMesh(far, t.services), "Fixed nothing.");
    EXPECT_EQ(far.model.objects[1].vertices,
              (std::vector<PeoVertex>{at(0, 0, 0), at(20000, 0, 0), at(0, 20000, 0)}));

    // Welded ones report the double-sided ones beside them.
    Ship mixed = shipOf({tetrahedron(),
                         objectOf({at(0, 10, 0), at(5, 10, 0), at(0, 10, 8)}, {tri(0, 1, 2, 1)}),
                         objectOf({at(0, 10, 0), at(5, 10, 0), at(0, 10, 8)}, {tri(0, 1, 2)})});
    EXPECT_EQ(FixMesh(mixed, t.services),
              "Hullforge fixed 3 open faces, on 6 polygons." + kCrLf
                  + "( 3 polygons left alone because of double-sidedness ).");
}

TEST(LooseEnds, AnOrphanGoesOntoVertexZeroAndIsMerged)
{
    PeoObject o = tetrahedron();
    o.vertices.push_back(at(7, 7, 7));
    Ship ship = shipOf({o});
    test::TestServices t;
    EXPECT_EQ(FixMesh(ship, t.services), kCrLf + "One vertex marked as orphaned." + kCrLf
                                             + "One redundant vertex removed ." + kCrLf);
    EXPECT_EQ(ship.model.objects[0].vertices.size(), 4u);
}

TEST(LooseEnds, UnusedMaterialsTakeOverTheTemplate)
{
    Ship ship = shipOf({tetrahedron()});
    ship.model.materials.resize(4);
    ship.model.nMaterials = 4;
    for (PeoPolygon &p : ship.model.objects[0].polygons)
        p.material = 2;
    ship.model.objects[0].polygons[0].material = 3;
    PeoMaterial &last = ship.model.materials[3];
    last.textureIndex = 5;
    last.smoothing = last.selfIlluminated = true;
    last.kAlpha = 0.25f;
    ship.model.materials[1].twoSided = true;
    ship.model.materials[1].kAlpha = 0.75f;
    test::TestServices t;
    EXPECT_EQ(FixMesh(ship, t.services), kCrLf + "2 materials have been marked as unused.");
    for (int m : {0, 1}) {
        const PeoMaterial &x = ship.model.materials[static_cast<std::size_t>(m)];
        EXPECT_EQ(x.textureIndex, 5) << m;
        EXPECT_TRUE(x.smoothing && x.selfIlluminated) << m;
        EXPECT_FALSE(x.twoSided || x.flatShaded || x.baseColor || x.stripeColor) << m;
    }
    EXPECT_EQ(ship.model.materials[1].kAlpha, 0.75f); // colours and kAlpha stay
    EXPECT_EQ(ship.model.materials[2].textureIndex, 0);
}

TEST(LooseEnds, DeletedObjectsAndBadMaterials)
{
    Ship ship = shipOf(
        {tetrahedron(0), objectOf({at(0, 10, 0), at(5, 10, 0), at(0, 10, 8)}, {tri(0, 1, 2, 1)})});
    test::TestServices t;
    ASSERT_TRUE(RecursiveNodeDelete(ship, t.services, 1));
    // The deleted object keeps its vertices and does not use material 1.
    EXPECT_EQ(FixMesh(ship, t.services), kCrLf + "One material was marked as unused.");
    EXPECT_EQ(ship.model.objects[1].vertices[0], at(0, 10, 0));

    Ship bad = shipOf({objectOf({at(0, 10, 0), at(5, 10, 0), at(0, 10, 8)}, {tri(0, 1, 2)}),
                       objectOf({at(0, 10, 0), at(5, 10, 0), at(0, 10, 8)}, {tri(0, 1, 2, 9)})});
    EXPECT_EQ(FixMesh(bad, t.services), "");
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "FixMesh");
    EXPECT_EQ(bad.model.objects[0].vertices[0], at(0, 10, 0));
}

} // namespace
} // namespace hf
