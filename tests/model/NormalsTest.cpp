#include "model/Normals.h"

#include "base/Error.h"
#include "ship/Ship.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace hf {
namespace {

// The straightforward forms: every new normal against every stored one (the highest match
// wins), and every vertex against every corner of every polygon.
void redoFaceNormalsPairwise(PeoObject &o)
{
    o.redoneFaceNormals.clear();
    for (std::size_t j = 0; j < o.polygons.size(); ++j) {
        const Vec3 t = CalcFaceNormal(o, static_cast<std::int32_t>(j));
        bool matched = false;
        for (std::size_t m = 0; m < o.redoneFaceNormals.size(); ++m) {
            const Vec3 &s = o.redoneFaceNormals[m];
            if (std::fabs(t.x - s.x) < 0.01f && std::fabs(t.y - s.y) < 0.01f
                && std::fabs(t.z - s.z) < 0.01f) {
                o.polygons[j].faceNormal = static_cast<std::int32_t>(m);
                matched = true;
            }
        }
        if (!matched) {
            o.polygons[j].faceNormal = static_cast<std::int32_t>(o.redoneFaceNormals.size());
            o.redoneFaceNormals.push_back(t);
        }
    }
    o.nFaceNormals = static_cast<std::int32_t>(o.redoneFaceNormals.size());
}

void calculateVertexNormalsPairwise(PeoObject &o)
{
    o.vertexNormals.assign(o.vertices.size(), Vec3{});
    for (std::size_t v = 0; v < o.vertices.size(); ++v) {
        Vec3 sum{0, 0, 0};
        int corners = 0;
        for (const PeoPolygon &p : o.polygons)
            for (std::int32_t c : {p.vertex0, p.vertex1, p.vertex2})
                if (c == static_cast<std::int32_t>(v)) {
                    const Vec3 &n = o.redoneFaceNormals.at(static_cast<std::size_t>(p.faceNormal));
                    sum.x += n.x;
                    sum.y += n.y;
                    sum.z += n.z;
                    ++corners;
                }
        if (corners > 1) {
            const double len =
                std::sqrt(double(sum.x) * sum.x + double(sum.y) * sum.y + double(sum.z) * sum.z);
            if (len != 0) {
                sum.x = static_cast<float>(sum.x / len);
                sum.y = static_cast<float>(sum.y / len);
                sum.z = static_cast<float>(sum.z / len);
            }
        }
        o.vertexNormals[v] = sum;
        o.vertices[v].normal = o.nFaceNormals + static_cast<std::int32_t>(v);
    }
    o.nVertexNormals = static_cast<std::int32_t>(o.vertices.size());
}

bool sameBits(const std::vector<Vec3> &a, const std::vector<Vec3> &b)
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

// Random meshes with coincident and mirrored vertices, coarse grids (many equal normals and
// differences right at 0.01), degenerate polygons, and a few NaN and signed-zero coordinates.
PeoObject randomMesh(std::mt19937 &rng, int vertices, int polygons)
{
    PeoObject o;
    std::uniform_int_distribution<int> pick(0, vertices - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> grid(-3, 3);
    std::uniform_real_distribution<float> any(-2.0f, 2.0f);
    for (int v = 0; v < vertices; ++v) {
        PeoVertex x;
        switch (kind(rng)) {
        case 0:
            if (v > 0) {
                const PeoVertex &m = o.vertices[static_cast<std::size_t>(pick(rng) % v)];
                x = {-m.x, m.y, m.z, 0, 0}; // mirrored
                break;
            }
            [[fallthrough]];
        case 1:
            x = {any(rng), any(rng), any(rng), 0, 0};
            break;
        case 2:
            x = {0.01f * static_cast<float>(grid(rng)), -0.0f, 1.0f, 0, 0};
            break;
        case 3:
            if (rng() % 16 == 0) {
                x = {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0};
                break;
            }
            [[fallthrough]];
        default:
            x = {static_cast<float>(grid(rng)), static_cast<float>(grid(rng)),
                 static_cast<float>(grid(rng)) * 0.5f, 0, 0};
        }
        o.vertices.push_back(x);
    }
    for (int p = 0; p < polygons; ++p) {
        PeoPolygon q;
        q.vertex0 = pick(rng);
        q.vertex1 = kind(rng) == 0 ? q.vertex0 : pick(rng);
        q.vertex2 = pick(rng);
        o.polygons.push_back(q);
    }
    return o;
}

// The grouping as the plain loop over every stored normal: the highest one within 0.01 on
// every axis, as float differences, or a new one.
std::vector<std::int32_t> groupPairwise(const std::vector<Vec3> &normals, std::vector<Vec3> &stored)
{
    std::vector<std::int32_t> indices;
    for (const Vec3 &t : normals) {
        std::int32_t match = -1;
        for (std::size_t m = 0; m < stored.size(); ++m)
            if (std::fabs(t.x - stored[m].x) < 0.01f && std::fabs(t.y - stored[m].y) < 0.01f
                && std::fabs(t.z - stored[m].z) < 0.01f)
                match = static_cast<std::int32_t>(m);
        if (match < 0) {
            match = static_cast<std::int32_t>(stored.size());
            stored.push_back(t);
        }
        indices.push_back(match);
    }
    return indices;
}

// Groups the list four ways and expects the given indices each time: as it is; behind many
// non-finite normals, which take no block but raise the grid's budget so that the finest
// blocks lie in its flat array; followed by a normal at a corner of the unit cube, which
// widens the box so that the blocks coarsen; and followed by one far-off normal, which sends
// every block to the hash map. Neither added normal may match one of the list.
void expectGrouping(const std::vector<Vec3> &normals, const std::vector<std::int32_t> &indices)
{
    std::vector<Vec3> stored;
    EXPECT_EQ(GroupNormals(normals, stored), indices) << "as it is";

    constexpr std::int32_t kPadding = 40000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec3> padded(kPadding, Vec3{nan, nan, nan});
    padded.insert(padded.end(), normals.begin(), normals.end());
    std::vector<std::int32_t> expected(kPadding);
    for (std::int32_t i = 0; i < kPadding; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    for (const std::int32_t i : indices)
        expected.push_back(kPadding + i);
    EXPECT_EQ(GroupNormals(padded, stored), expected) << "behind non-finite normals";

    for (const Vec3 &added : {Vec3{-1, -1, -1}, Vec3{-3000, 3000, -3000}}) {
        std::vector<Vec3> longer = normals;
        longer.push_back(added);
        std::vector<std::int32_t> longerIndices = indices;
        longerIndices.push_back(*std::max_element(indices.begin(), indices.end()) + 1);
        EXPECT_EQ(GroupNormals(longer, stored), longerIndices) << "followed by " << added.x;
    }
}

TEST(Normals, FastFormsEqualThePairwiseOnRandomMeshes)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        const int vertices = 3 + static_cast<int>(rng() % 60);
        const int polygons = 1 + static_cast<int>(rng() % 120);
        PeoObject fast = randomMesh(rng, vertices, polygons);
        PeoObject slow = fast;
        RedoFaceNormals(fast);
        CalculateVertexNormals(fast);
        redoFaceNormalsPairwise(slow);
        calculateVertexNormalsPairwise(slow);
        ASSERT_TRUE(sameBits(fast.redoneFaceNormals, slow.redoneFaceNormals)) << round;
        ASSERT_EQ(fast.polygons, slow.polygons) << round;
        ASSERT_TRUE(sameBits(fast.vertexNormals, slow.vertexNormals)) << round;
        for (std::size_t v = 0; v < fast.vertices.size(); ++v)
            ASSERT_EQ(fast.vertices[v].normal, slow.vertices[v].normal) << round;
        ASSERT_EQ(fast.nFaceNormals, slow.nFaceNormals);
        ASSERT_EQ(fast.nVertexNormals, slow.nVertexNormals);
    }
}

TEST(Normals, GroupingEqualsThePairwiseNearTheThreshold)
{
    std::mt19937 rng(777);
    // Values on a 0.005 lattice with tiny jitter: many differences land on 0.01 exactly.
    std::uniform_int_distribution<int> step(-6, 6);
    std::uniform_int_distribution<int> jitter(-2, 2);
    for (int round = 0; round < 300; ++round) {
        std::vector<Vec3> normals;
        const int n = 1 + static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i) {
            auto value = [&] {
                return std::nextafter(0.005f * static_cast<float>(step(rng)) + 0.5f, 2.0f)
                       + static_cast<float>(jitter(rng)) * 1e-9f;
            };
            normals.push_back({value(), value(), rng() % 50 == 0 ? -0.0f : value()});
        }
        std::vector<Vec3> stored;
        const auto fast = GroupNormals(normals, stored);
        std::vector<Vec3> slowStored;
        const std::vector<std::int32_t> slow = groupPairwise(normals, slowStored);
        ASSERT_EQ(fast, slow) << round;
        ASSERT_TRUE(sameBits(stored, slowStored)) << round;
    }
}

// Values at multiples of 1/64 (among them every block edge of the finest blocks) and 0.01
// either side of them, a few float steps apart, far out where blocks merge, and at the clamp:
// the grid must find every match the pairwise form finds.
TEST(Normals, GroupingEqualsThePairwiseAtBlockEdges)
{
    std::mt19937 rng(31337);
    std::uniform_int_distribution<int> edgeAt(-8, 8); // few edges: many close pairs
    std::uniform_int_distribution<int> side(0, 6);
    std::uniform_real_distribution<float> near(0.0098f, 0.0102f);
    std::uniform_int_distribution<int> steps(-3, 3);
    const auto value = [&] {
        const float edge = static_cast<float>(edgeAt(rng)) / 64.0f;
        float v = edge;
        switch (side(rng)) {
        case 0:
            v = edge + 0.01f;
            break;
        case 1:
            v = edge - 0.01f;
            break;
        case 2:
            v = edge + 0.005f;
            break;
        case 3:
            v = static_cast<float>(edgeAt(rng)) * 300.0f; // beyond the clamp
            break;
        case 4:
            v = edge + near(rng);
            break;
        case 5:
            v = edge - near(rng);
            break;
        default:
            break;
        }
        for (int s = steps(rng); s != 0; s += s > 0 ? -1 : 1)
            v = std::nextafter(v, s > 0 ? 1e30f : -1e30f);
        return v;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<Vec3> normals;
        const int n = 1 + static_cast<int>(rng() % 150);
        for (int i = 0; i < n; ++i)
            normals.push_back({value(), value(), value()});
        std::vector<Vec3> stored;
        const auto fast = GroupNormals(normals, stored);
        std::vector<Vec3> slowStored;
        const std::vector<std::int32_t> slow = groupPairwise(normals, slowStored);
        ASSERT_EQ(fast, slow) << round;
        ASSERT_TRUE(sameBits(stored, slowStored)) << round;
    }
}

TEST(Normals, GroupingCases)
{
    struct Case {
        std::vector<Vec3> normals;
        std::vector<std::int32_t> indices;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{{0, 0, 1}, {0.005f, 0, 1}}, {0, 0}},                    // within 0.01: shared
        {{{0, 0, 1}, {0.01f, 0, 1}}, {0, 1}},                     // exactly 0.01: apart
        {{{0, 0, 0}, {0.015f, 0, 0}, {0.008f, 0, 0}}, {0, 1, 1}}, // highest match wins
        {{{0, 0, 0}, {0, 0, 0}}, {0, 0}},                         // zero shared like others
        {{{nan, 0, 0}, {nan, 0, 0}}, {0, 1}},                     // NaN never matches
        {{{0, 0, 0}, {0.009f, 0, 0}, {0.018f, 0, 0}}, {0, 0, 1}}, // no transitivity
    };
    for (const Case &c : cases) {
        std::vector<Vec3> stored;
        EXPECT_EQ(GroupNormals(c.normals, stored), c.indices);
    }
}

// Cases where the grid's blocks and bounds could lose a match or find a wrong one, each grouped
// the four ways of expectGrouping. The first, 0.25 and 0.5 are block edges at every scale that
// divides 32; 2^-7 is below 0.01 and 2^-6 above it, both exact.
TEST(Normals, GroupingEdgeCases)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    const float step = 0.0078125f; // 2^-7
    const float inside = std::nextafter(0.01f, 0.0f);
    const Vec3 up{0, 1, 0}, down{0, -1, 0}, side{0, 0, 1}; // fillers that match nothing here
    struct Case {
        const char *what;
        std::vector<Vec3> normals;
        std::vector<std::int32_t> indices;
    };
    const std::vector<Case> cases = {
        {"across the block edge at 0, also with signed zeros",
         {{-0.0f, -0.0f, -0.0f}, up, {0, 0, 0}, {-step, 0, 0}, {0, -step, -0.0f}},
         {0, 1, 0, 0, 0}},
        {"exactly 0.01 apart and just inside, on both sides of 0",
         {{0, 0, 0}, up, {0.01f, 0, 0}, down, {inside, 0, 0}, {-0.01f, 0, 0}, up, {-inside, 0, 0}},
         {0, 1, 2, 3, 2, 4, 1, 4}},
        {"a match less than a float step inside 0.01, across the edge at 0 either way",
         {{-1e-10f, 0, 0}, up, {inside, 0, 0}, {0, 0.5f, 1e-10f}, down, {0, 0.5f, -inside}},
         {0, 1, 0, 2, 3, 2}},
        {"across the block edges at 0.25 on one, two and three axes",
         {{0.25f, 0.25f, 0.25f},
          up,
          {0.25f - step, 0.25f, 0.25f},
          side,
          {0.25f - step, 0.25f - step, 0.25f},
          down,
          {0.25f - step, 0.25f - step, 0.25f - step}},
         {0, 1, 0, 2, 0, 3, 0}},
        {"the newest match in the neighbouring block, an older one behind a miss in its own",
         {{0.25f, 0, 0}, {0.25f - step, 2 * step, 0}, {0.26171875f, 0, 0}, up, {0.25f, step, 0}},
         {0, 1, 2, 3, 1}},
        {"the newest match behind a miss in its own block, an older one in the neighbouring one",
         {{0.25f - step, 2 * step, 0}, {0.25f, 0, 0}, {0.26171875f, 0, 0}, up, {0.25f, step, 0}},
         {0, 1, 2, 3, 1}},
        {"a probe reaching past the lowest and highest of the list",
         {{0.5f, 0.5f, 0.5f},
          {0.5f + 2 * step, 0.5f, 0.5f},
          {0.5f - step, 0.5f, 0.5f},
          {0.5f + 3 * step, 0.5f, 0.5f}},
         {0, 1, 0, 1}},
        {"beyond the clamp, where blocks merge, and across its edge",
         {{20000, 0, 0},
          {20000.001953125f, 0, 0},
          {30000, 0, 0},
          {20000.0078125f, 0, 0},
          {16383.9921875f, 0, 0},
          side,
          {16384, 0, 0},
          {-20000, 0, 0},
          up,
          {-20000.0078125f, 0, 0},
          {-16384, 0, 0}},
         {0, 0, 1, 0, 2, 3, 2, 4, 5, 4, 6}},
        {"the largest floats: equal ones match, opposite ones are infinitely apart",
         {{big, 0, 0}, {-big, 0, 0}, {big, 0, 0}, {0, big, -big}, up, {0, big, -big}},
         {0, 1, 0, 2, 3, 2}},
        {"non-finite normals never match, not even themselves",
         {{nan, 0, 0},
          {nan, 0, 0},
          {0, inf, 0},
          {0, 0, -inf},
          {0, 0, 0},
          {inf, inf, inf},
          {0, 0, 0},
          {0, inf, 0}},
         {0, 1, 2, 3, 4, 5, 4, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vec3> pairwiseStored;
        ASSERT_EQ(groupPairwise(c.normals, pairwiseStored), c.indices);
        expectGrouping(c.normals, c.indices);
    }
}

// Blocks that hold many stored normals, whose lists fill line after line of four and move as
// they grow: a lattice just over 0.01 apart around a block corner, in random order, with
// normals near the lattice points that must find the highest of the several they are close to.
TEST(Normals, GroupingEqualsThePairwiseInCrowdedBlocks)
{
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> point(-4, 4);
    std::uniform_real_distribution<float> offset(-0.007f, 0.007f);
    for (int round = 0; round < 40; ++round) {
        std::vector<Vec3> normals;
        const int n = 50 + static_cast<int>(rng() % 400);
        for (int i = 0; i < n; ++i) {
            const bool onLattice = rng() % 2 == 0;
            const auto value = [&] {
                const float v = 0.25f + 0.0105f * static_cast<float>(point(rng));
                return onLattice ? v : v + offset(rng);
            };
            normals.push_back({value(), value(), value()});
        }
        std::vector<Vec3> stored;
        const std::vector<std::int32_t> indices = groupPairwise(normals, stored);
        SCOPED_TRACE(round);
        expectGrouping(normals, indices);
    }
}

TEST(Normals, FaceNormalOfATriangle)
{
    PeoObject o;
    o.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {2, 0, 0, 0, 0}};
    o.polygons = {{0, 1, 2}, {0, 1, 3}};
    EXPECT_EQ(CalcFaceNormal(o, 0), (Vec3{0, 0, 1}));
    EXPECT_EQ(CalcFaceNormal(o, 1), (Vec3{0, 0, 0})); // collinear
    o.vertices[2] = {0, 1, 1, 0, 0};
    const Vec3 n = CalcFaceNormal(o, 0);
    EXPECT_EQ(n.y, -0.707107f); // rounded to 6 places
    EXPECT_EQ(n.z, 0.707107f);
    EXPECT_THROW(CalcFaceNormal(o, 2), Error);
    o.polygons[0].vertex2 = 9;
    EXPECT_THROW(CalcFaceNormal(o, 0), Error);
}

TEST(Normals, RedoFaceNormalsThrowsForABadCornerOfAnyPolygonAndKeepsTheOldLists)
{
    PeoObject o;
    o.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
    o.polygons = {{0, 1, 2}, {0, 2, 1}};
    RedoFaceNormals(o);
    const PeoObject before = o;
    for (const std::int32_t bad : {-1, 3}) {
        for (std::int32_t PeoPolygon::*corner :
             {&PeoPolygon::vertex0, &PeoPolygon::vertex1, &PeoPolygon::vertex2}) {
            PeoObject changed = before;
            changed.polygons[1].*corner = bad;
            EXPECT_THROW(RedoFaceNormals(changed), Error);
            EXPECT_TRUE(sameBits(changed.redoneFaceNormals, before.redoneFaceNormals));
            EXPECT_EQ(changed.nFaceNormals, before.nFaceNormals);
            EXPECT_EQ(changed.polygons[0].faceNormal, before.polygons[0].faceNormal);
        }
    }
}

TEST(Normals, VertexNormalCases)
{
    // Two triangles in one plane share one face normal; vertex 3 is used by one corner and
    // vertex 4 by none.
    PeoObject o;
    o.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {1, 1, 0, 0, 0}};
    o.polygons = {{0, 1, 2}, {1, 3, 2}};
    RedoFaceNormals(o);
    CalculateVertexNormals(o);
    EXPECT_EQ(o.nFaceNormals, 1);
    EXPECT_EQ(o.nVertexNormals, 4);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(o.vertices[static_cast<std::size_t>(v)].normal, 1 + v);
    EXPECT_EQ(o.vertexNormals[3], (Vec3{0, 0, 1}));

    // Opposite normals cancel and keep the zero sum.
    PeoObject flip;
    flip.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {5, 5, 5, 0, 0}};
    flip.polygons = {{0, 1, 2}, {0, 2, 1}};
    RedoFaceNormals(flip);
    CalculateVertexNormals(flip);
    EXPECT_EQ(flip.vertexNormals[0], (Vec3{0, 0, 0}));
    EXPECT_EQ(flip.vertexNormals[3], (Vec3{0, 0, 0}));
}

TEST(Normals, EmptyObjectsGetNoNormals)
{
    Ship ship;
    PeoObject empty;
    empty.vertexNormals = {{1, 2, 3}};
    empty.nVertexNormals = 1;
    empty.redoneFaceNormals = {{1, 2, 3}};
    ship.model.objects = {empty};
    PeoObject loose;
    loose.vertices = {{1, 1, 1, 0, 0}};
    ship.model.objects.push_back(loose);
    test::TestServices ts;
    EXPECT_TRUE(RedoFaceNormals(ship, ts.services));
    EXPECT_TRUE(CalculateVertexNormals(ship, ts.services));
    EXPECT_TRUE(ship.model.objects[0].redoneFaceNormals.empty());
    EXPECT_TRUE(ship.model.objects[0].vertexNormals.empty());
    EXPECT_EQ(ship.model.objects[0].nVertexNormals, 0);
    EXPECT_EQ(ship.model.objects[1].nFaceNormals, 0);
    EXPECT_EQ(ship.model.objects[1].vertexNormals, (std::vector<Vec3>{{0, 0, 0}}));
}

TEST(Normals, AFailureIsReported)
{
    Ship ship;
    PeoObject o;
    o.vertices = {{0, 0, 0, 0, 0}};
    o.polygons = {{0, 0, 4}};
    ship.model.objects = {o};
    test::TestServices ts;
    EXPECT_FALSE(RedoFaceNormals(ship, ts.services));
    ASSERT_EQ(ts.errors.reported.size(), 1u);
    EXPECT_EQ(ts.errors.reported[0].context.errProcedure, "RedoFaceNormals");
}

} // namespace
} // namespace hf
