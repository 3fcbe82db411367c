/*
 * Checks the closed-mesh analysis, the message made from it and the dialogue that offers to mend
 * holes. The analysis is compared with the pairwise reference on random meshes and with
 * hand-counted results on small ones; the message is also tested from invented counts.
 * CheckClosedMesh runs on a whole ship with scripted answers, and the recorded prompts and errors
 * show what the user would have seen.
 */
#include "model/ClosedMesh.h"

#include "model/ClosedMeshOracle.h"
#include "model/Hierarchy.h"
#include "model/RandomMeshes.h"
#include "ship/Ship.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

const std::string kCrLf = "\r\n";

PeoPolygon tri(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t material = 0)
{
    PeoPolygon p;
    p.vertex0 = a;
    p.vertex1 = b;
    p.vertex2 = c;
    p.material = material;
    return p;
}

// Spreads the vertices along the X axis and keeps the two count fields equal to the vector sizes.
// The tests choose faces by vertex number, so the shape itself is flat.
PeoObject objectOf(int vertices, std::vector<PeoPolygon> polygons, const std::string &name = "box")
{
    PeoObject o;
    o.name = name;
    for (int v = 0; v < vertices; ++v)
        o.vertices.push_back({static_cast<float>(v), 0, 0, 0, 0});
    o.polygons = std::move(polygons);
    o.nVertices = vertices;
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    return o;
}

// Material 0 single-sided, material 1 double-sided.
std::vector<PeoMaterial> materials()
{
    std::vector<PeoMaterial> m(2);
    m[1].twoSided = true;
    return m;
}

// The tree is built last, as it needs the objects in place. Only materials 0 and 1 exist, so any
// higher index is out of range.
Ship shipOf(std::vector<PeoObject> objects)
{
    Ship ship;
    ship.model.objects = std::move(objects);
    ship.model.nObjects = static_cast<std::int32_t>(ship.model.objects.size());
    ship.model.materials = materials();
    ship.model.nMaterials = 2;
    BuildObjectTree(ship);
    return ship;
}

// Each edge occurs in two faces, once in each direction: 0 to 1 in the first face and 1 to 0 in
// the second.
const std::vector<PeoPolygon> kTetrahedron{tri(0, 1, 2), tri(0, 3, 1), tri(1, 3, 2), tri(0, 2, 3)};

TEST(ClosedMesh, FastFormEqualsThePairwiseOnRandomMeshes)
{
    // A fixed seed repeats the same meshes on each run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(2110);
    std::vector<PeoMaterial> m(3);
    std::size_t holes = 0, pairs = 0;
    for (int round = 0; round < 400; ++round) {
        m[1].twoSided = rng() % 2;
        m[2].twoSided = rng() % 4 == 0;
        test::RandomMeshShape shape;
        // 3 to 11 vertices for 1 to 40 polygons: so few corners make shared edges, reversed
        // duplicates and triangular holes likely.
        shape.vertices = 3 + static_cast<int>(rng() % 9);
        shape.polygons = 1 + static_cast<int>(rng() % 40);
        PeoObject fast = test::randomMesh(rng, shape);
        // Copied before either analysis runs, because both write work marks into their object.
        PeoObject slow = fast;
        const ClosedMeshAnalysis a = AnalyseClosedMesh(fast, m);
        const ClosedMeshAnalysis b = test::analyseClosedMeshPairwise(slow, m);
        ASSERT_EQ(a.lines, b.lines) << round;
        ASSERT_EQ(a.singleSided, b.singleSided) << round;
        ASSERT_EQ(a.doubleSided, b.doubleSided) << round;
        ASSERT_EQ(a.backToBack, b.backToBack) << round;
        ASSERT_EQ(a.euler, b.euler) << round;
        ASSERT_EQ(a.openEdges, b.openEdges) << round;
        ASSERT_EQ(a.holes, b.holes) << round;
        ASSERT_EQ(fast.polygons, slow.polygons) << round; // the work marks
        ASSERT_EQ(ClosedMeshMessage("o", a), ClosedMeshMessage("o", b)) << round;
        holes += a.holes.size();
        pairs += static_cast<std::size_t>(a.backToBack);
    }
    // Without these totals the comparison could pass on meshes that hardly ever have a hole or a
    // pair.
    EXPECT_GT(holes, 100u);
    EXPECT_GT(pairs, 100u);
}

TEST(ClosedMesh, TheTetrahedronIsWaterproof)
{
    PeoObject o = objectOf(4, kTetrahedron);
    const ClosedMeshAnalysis a = AnalyseClosedMesh(o, materials());
    EXPECT_EQ(a.lines, 6);
    EXPECT_EQ(a.euler, 2);
    EXPECT_EQ(a.singleSided + a.doubleSided + a.backToBack, 0);
    EXPECT_EQ(ClosedMeshMessage("box", a), "Object 'box' is waterproof.");
}

TEST(ClosedMesh, AMissingFaceIsOneHoleMendedFacingOutwards)
{
    Ship ship = shipOf({objectOf(4, {tri(0, 1, 2), tri(0, 3, 1), tri(1, 3, 2)})});
    test::TestServices t;
    // The first answer closes the report on the object, the second agrees to the mending.
    t.prompts.answers = {MsgResult::OK, MsgResult::Yes};
    CheckClosedMesh(ship, t.services);
    ASSERT_EQ(t.prompts.asked.size(), 2u);
    // 9 edges with 3 matches leave 6 lines, so the Euler count is 3 + 4 - 6 = 1, one short of the
    // 2 of a closed body: one hole.
    EXPECT_EQ(t.prompts.asked[0].text, "Object 'box' has 1 holes.");
    EXPECT_EQ(t.prompts.asked[0].buttons, MsgButtons::OK);
    EXPECT_EQ(t.prompts.asked[1].text,
              "Hullforge found 1 mendable holes in your mesh, do wish to continue fixing?");
    EXPECT_EQ(t.prompts.asked[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(t.prompts.asked[1].icon, MsgIcon::Question);
    EXPECT_EQ(t.prompts.asked[1].title, "Hullforge face-fix");
    // The face that was missing, winding and all: a copy of polygon 0 on corners (0, 2, 3).
    const PeoObject &o = ship.model.objects[0];
    EXPECT_EQ(o.nPolygons, 4);
    ASSERT_EQ(o.polygons.size(), 4u);
    EXPECT_EQ(o.polygons[3], tri(0, 2, 3));
    // The analysis needs an object it can write to, and o is a const reference.
    PeoObject again = o;
    EXPECT_EQ(ClosedMeshMessage("box", AnalyseClosedMesh(again, materials())),
              "Object 'box' is waterproof.");

    // On No nothing changes.
    Ship kept = shipOf({objectOf(4, {tri(0, 1, 2), tri(0, 3, 1), tri(1, 3, 2)})});
    test::TestServices n;
    CheckClosedMesh(kept, n.services);
    EXPECT_EQ(n.prompts.asked.size(), 2u);
    EXPECT_EQ(kept.model.objects[0].polygons.size(), 3u);
}

TEST(ClosedMesh, BackToBackPairsSeamsSquaresAndDoubleSidedEdges)
{
    {
        PeoObject o = objectOf(3, {tri(0, 1, 2), tri(0, 2, 1)});
        const ClosedMeshAnalysis a = AnalyseClosedMesh(o, materials());
        // 6 edges and 3 matches give 3 lines and an Euler count of 2 + 3 - 3 = 2, so even this
        // flat pair passes as closed. Only the later polygon of the pair is marked.
        EXPECT_EQ(a.lines, 3);
        EXPECT_EQ(a.backToBack, 1);
        EXPECT_EQ(ClosedMeshMessage("pair", a),
                  "Object 'pair' is waterproof." + kCrLf
                      + "( 1 Pairs of 'back-to-back' polygons found ).");
        EXPECT_EQ(o.polygons[1].work, -1);
        EXPECT_EQ(o.polygons[0].work, 0);
    }
    {
        // Two triangles meeting on a seam of coinciding but separately numbered vertices: all
        // six edges are open.
        PeoObject o = objectOf(6, {tri(0, 1, 2), tri(3, 5, 4)});
        // Edges are matched by vertex number and not by position, so equal coordinates do not
        // close the seam.
        o.vertices[3] = o.vertices[0];
        o.vertices[5] = o.vertices[2];
        const ClosedMeshAnalysis a = AnalyseClosedMesh(o, materials());
        EXPECT_EQ(a.singleSided, 6);
        EXPECT_EQ(a.holes.size(), 2u); // each triangle's own rim closes a triangle
    }
    {
        // A square hole: four open edges, no three closing a triangle, so no question.
        // Square 0-1-2-3 and apex 4: the four side faces alone.
        Ship ship = shipOf({objectOf(5, {tri(0, 1, 4), tri(1, 2, 4), tri(2, 3, 4), tri(3, 0, 4)})});
        test::TestServices t;
        CheckClosedMesh(ship, t.services);
        // 12 edges with 4 matches give 8 lines and 4 + 5 - 8 = 1, hence one hole in the report;
        // with no triangle to fill, the mending question is not asked.
        ASSERT_EQ(t.prompts.asked.size(), 1u);
        EXPECT_EQ(t.prompts.asked[0].text, "Object 'box' has 1 holes.");
    }
    {
        // The missing face's neighbours double-sided: their open edges count in D and close
        // no hole.
        PeoObject o = objectOf(4, {tri(0, 1, 2, 1), tri(0, 3, 1, 1), tri(1, 3, 2, 1)});
        const ClosedMeshAnalysis a = AnalyseClosedMesh(o, materials());
        EXPECT_EQ(a.doubleSided, 3);
        EXPECT_EQ(a.singleSided, 0);
        EXPECT_TRUE(a.holes.empty());
        EXPECT_EQ(ClosedMeshMessage("box", a),
                  "Object 'box' is considered waterproof, because the only 'open' edges are "
                  "double-sided.");
    }
}

TEST(ClosedMesh, EveryRowOfTheMessageTable)
{
    // Sets the counts directly: single-sided, double-sided, Euler and pairs. Polygons, vertices
    // and lines stay at 7, 5 and 10 whatever Euler count is given, so the message must use the
    // stored one and not work it out again.
    const auto with = [](std::int64_t s, std::int64_t d, std::int64_t x, std::int64_t b = 0) {
        ClosedMeshAnalysis a;
        a.singleSided = s;
        a.doubleSided = d;
        a.euler = x;
        a.backToBack = b;
        a.polygons = 7;
        a.vertices = 5;
        a.lines = 10;
        return ClosedMeshMessage("n", a);
    };
    const std::string btb = kCrLf + "( 2 Pairs of 'back-to-back' polygons found ).";
    EXPECT_EQ(with(0, 0, 2, 2), "Object 'n' is waterproof." + btb);
    // With an Euler count above 2 and no open edges the pairs are the message itself, so the usual
    // suffix is not added.
    EXPECT_EQ(with(0, 0, 3, 2), "Object 'n' has 2 pairs of 'back-to-back' polygons.");
    EXPECT_EQ(with(0, 1, 1, 2), "Object 'n' is considered waterproof, because the only 'open' "
                                "edges are double-sided."
                                    + btb);
    EXPECT_EQ(with(0, 1, 3), "Object 'n' is considered waterproof, because the only 'open' edges "
                             "are double-sided,"
                                 + kCrLf + "which may account for some polygon overhead.");
    // Below 2 the number of holes is 2 minus the Euler count: 2 - (-1) = 3 here, and 2 - 0 = 2 in
    // the next row.
    EXPECT_EQ(with(2, 0, -1, 2), "Object 'n' has 3 holes." + btb);
    EXPECT_EQ(with(2, 4, 0),
              "Although object 'n' has some double-sided 'open' edges, there still are about 2 "
              "holes.");
    EXPECT_EQ(with(2, 4, 5, 2),
              "Object 'n' still has holes, and also some poly/vertex overhead." + btb);
    EXPECT_EQ(with(2, 0, 3), "Object 'n' still has holes, and also some poly/vertex overhead.");
    // Open single-sided edges with an Euler count of exactly 2: a rim is reported if no
    // double-sided edges are open, otherwise the bare counts are listed.
    EXPECT_EQ(with(6, 0, 2, 2), "Object 'n' is closed, but it seems to have a rim of 6 'open' "
                                "edges, which are not double-sided.");
    EXPECT_EQ(with(6, 3, 2, 2), "Poly's: 7" + kCrLf + "Vertices: 5" + kCrLf + "Lines: 10" + kCrLf
                                    + "Double-sided open edges: 3" + kCrLf
                                    + "Single-sided open edges: 6" + kCrLf
                                    + " 'back-to-back' pairs: 2" + kCrLf + "Euler count: 2");
}

TEST(ClosedMesh, DeletedAndEmptyObjectsGetNoMessageAndBadMaterialsStopTheCheck)
{
    // "gone" is deleted below, "joint" has no geometry and "bad" uses material 7 of 2. "after" is
    // sound, and stands last to show that the check ends at the error and does not go on to the
    // next object.
    Ship ship = shipOf({objectOf(4, kTetrahedron, "root"), objectOf(4, kTetrahedron, "gone"),
                        objectOf(0, {}, "joint"), objectOf(3, {tri(0, 1, 2, 7)}, "bad"),
                        objectOf(4, kTetrahedron, "after")});
    test::TestServices t;
    ASSERT_TRUE(RecursiveNodeDelete(ship, t.services, 1));
    CheckClosedMesh(ship, t.services);
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text, "Object 'root' is waterproof.");
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errModule, "frmHullforge");
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "CheckClosedMesh");
}

} // namespace
} // namespace hf
