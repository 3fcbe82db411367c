#include "hod/HodFaceLists.h"

#include "hod/HodCollisionMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace hf::test {
namespace {

using namespace hod;

using Faces = std::vector<std::array<std::int32_t, 3>>;
using Lists = std::vector<std::vector<std::int32_t>>;

// The grouping as its description walks it: every triangle against every other, and for each
// that shares the first corner, every triangle again. Quadratic, and the reference the
// indexed grouping is held to.
Lists pairwiseLists(const Faces &faces, const std::vector<Vec3> &normals)
{
    const int F = static_cast<int>(faces.size());
    Lists lists(static_cast<std::size_t>(F));
    auto corner = [&](int t, int c) {
        return faces[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(c - 1)];
    };
    auto normal = [&](int t) { return normals[static_cast<std::size_t>(t - 1)]; };
    const int next[4] = {0, 2, 3, 1};
    for (int f = 1; f <= F; ++f) {
        bool standing = false;
        for (int l = 1; l < f && !standing; ++l)
            for (std::int32_t item : lists[static_cast<std::size_t>(l - 1)])
                if (item == f)
                    standing = true;
        if (standing)
            continue;
        std::vector<std::int32_t> &list = lists[static_cast<std::size_t>(f - 1)];
        int p = 2;
        const int V = corner(f, 1);
        auto place = [&](int newcomer, int than) {
            list.resize(static_cast<std::size_t>(p));
            if (newcomer < than) {
                list[static_cast<std::size_t>(p - 1)] = list[static_cast<std::size_t>(p - 2)];
                list[static_cast<std::size_t>(p - 2)] = newcomer;
            } else {
                list[static_cast<std::size_t>(p - 1)] = newcomer;
            }
            ++p;
        };
        for (int m = 1; m <= F; ++m) {
            if (m == f) {
                if (F == 1)
                    list = {1};
                continue;
            }
            int c = 0;
            for (int k = 1; k <= 3 && c == 0; ++k)
                if (corner(m, k) == V)
                    c = k;
            if (c == 0)
                continue;
            const int a = corner(m, next[c]);
            const int b = corner(m, next[next[c]]);
            if (p == 2)
                list = {f};
            place(m, list[static_cast<std::size_t>(p - 2)]);
            for (int g = 1; g <= F; ++g) {
                const Vec3 ng = normal(g), nm = normal(m);
                const bool close = std::fabs(ng.x - nm.x) < std::fabs(ng.x) / 10.0f
                                   && std::fabs(ng.y - nm.y) < std::fabs(ng.y) / 10.0f
                                   && std::fabs(ng.z - nm.z) < std::fabs(ng.z) / 10.0f;
                if (!close || g == m)
                    continue;
                bool touches = false;
                for (int k = 1; k <= 3 && !touches; ++k)
                    touches = corner(g, k) == a || corner(g, k) == b;
                if (touches)
                    place(g, m);
            }
        }
    }
    return lists;
}

BsrmForm formOf(const std::vector<Vec3> &vertices, const Faces &oneBased)
{
    BsrmForm form;
    form.tris.vectors = vertices;
    form.tris.vectorCount = static_cast<std::int32_t>(vertices.size());
    for (const auto &f : oneBased)
        form.tris.faces.push_back(TriangleIndices{{static_cast<std::int16_t>(f[0] - 1),
                                                   static_cast<std::int16_t>(f[1] - 1),
                                                   static_cast<std::int16_t>(f[2] - 1)}});
    form.tris.faceCount = static_cast<std::int32_t>(oneBased.size());
    form.descHeader.size = 33;
    form.bboxHeader.size = 32;
    form.bsphHeader.size = 24;
    form.trisHeader.size = CalcTRISsize(form);
    form.vnrmHeader.size = form.trisHeader.size;
    return form;
}

Lists listsOf(const BsrmForm &form)
{
    Lists out;
    for (const IndexList &l : form.ssub.lists) {
        EXPECT_EQ(l.count, static_cast<std::int32_t>(l.items.size()));
        std::vector<std::int32_t> items;
        for (std::int16_t i : l.items)
            items.push_back(i + 1);
        out.push_back(items);
    }
    return out;
}

TEST(HodFaceLists, TheDescribedCasesGiveTheirLists)
{
    // A = 1, B = 2, C = 3, D = 4: triangle 2 (B, A, D) lies across the edge AB from C.
    const Faces pair = {{1, 2, 3}, {2, 1, 4}};
    struct Case {
        const char *what;
        std::vector<Vec3> vertices;
        Faces faces;
        Lists lists;
    };
    const Case cases[] = {
        {"one triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, {{1}}},
        // A slanted plane, no zero component: triangle 1 joins again as a neighbour of 2.
        {"slanted pair", {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, -1, -1}}, pair, {{1, 1, 2}, {}}},
        // Normal (0, 0, 1): a zero component never lets a triangle join as a neighbour.
        {"flat pair", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, -1, 0}}, pair, {{1, 2}, {}}},
        // Triangle 2's first corner is used by no one and no list holds it.
        {"lonely",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}},
         {{1, 2, 3}, {4, 5, 6}},
         {{}, {}}},
    };
    for (const Case &c : cases) {
        BsrmForm form = formOf(c.vertices, c.faces);
        BuildSSUB(form);
        EXPECT_EQ(listsOf(form), c.lists) << c.what;
        EXPECT_EQ(form.ssubHeader.size, CalcSSUBsize(form)) << c.what;
        EXPECT_EQ(form.header.tag, "FORM");
        EXPECT_EQ(form.tag, "BSRM");
        EXPECT_EQ(form.header.size, CalcBSRMsize(form)) << c.what;
    }
    // F = 2 with lists of 3 and 0 items: 20 + 2 x (4 + 3).
    BsrmForm slanted = formOf(cases[1].vertices, pair);
    BuildSSUB(slanted);
    EXPECT_EQ(slanted.ssubHeader.size, 34);
    // One triangle: its own list, flags (1, 1, 1).
    BsrmForm one = formOf(cases[0].vertices, cases[0].faces);
    BuildSSUB(one);
    EXPECT_EQ(one.ssub.flags, (std::array<std::int32_t, 3>{1, 1, 1}));
}

TEST(HodFaceLists, TheNearestAxisAndTheFlags)
{
    struct AxisCase {
        Vec3 sum;
        int axis;
    };
    const AxisCase axes[] = {
        {{0.6f, 0.8f, 0}, 2},    // 36.87, 53.13 and 0 degrees
        {{0, 0, 1}, 1},          // x and y tie at 0: y
        {{0, 0, 0}, 2},          // normals that cancel: all angles 0, z
        {{3, 4, 0}, 2},          // summed, not yet unit
        {{0, 0.2f, 0.9f}, 0},    // x lies in the plane
        {{0.9f, 0.1f, 0.2f}, 1}, // y is the most nearly across
        {{1, 1e-7f, 0}, 2},      // a tiny second component: x at 90 degrees, y near 0
    };
    for (const AxisCase &c : axes)
        EXPECT_EQ(NearestAxis(c.sum), c.axis) << c.sum.x << " " << c.sum.y << " " << c.sum.z;
    const std::pair<std::int32_t, std::int32_t> flags[] = {
        {0, 1},  {1, 1},   {3, 1},    {4, 2},     {15, 2},    {16, 4},    {17, 4},     {63, 4},
        {64, 8}, {255, 8}, {256, 16}, {1023, 16}, {1024, 32}, {1100, 33}, {32767, 181}};
    for (const auto &[count, flag] : flags)
        EXPECT_EQ(AxisFlag(count), flag) << count;
}

// Random meshes: a grid of shared vertices with jittered heights (neighbours of like normal)
// and a few flat stretches (normals with zero components), triangles in shuffled order and
// corner rotation.
struct RandomMesh {
    std::vector<Vec3> vertices;
    Faces faces;
};

RandomMesh randomMesh(std::mt19937 &rng, int side)
{
    RandomMesh mesh;
    std::uniform_real_distribution<float> height(0, 1);
    std::bernoulli_distribution flat(0.3);
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            mesh.vertices.push_back({static_cast<float>(x), static_cast<float>(y),
                                     flat(rng) ? 0.0f : 0.05f * height(rng)});
    auto at = [&](int x, int y) { return y * (side + 1) + x + 1; };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            mesh.faces.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            mesh.faces.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    std::shuffle(mesh.faces.begin(), mesh.faces.end(), rng);
    std::uniform_int_distribution<int> turn(0, 2);
    for (auto &f : mesh.faces)
        std::rotate(f.begin(), f.begin() + turn(rng), f.end());
    // A few degenerate triangles and repeated corners.
    mesh.faces.push_back({1, 1, 2});
    mesh.faces.push_back(mesh.faces.front());
    return mesh;
}

TEST(HodFaceLists, IndexedGroupingMatchesThePairwiseDescriptionOnRandomMeshes)
{
    std::mt19937 rng(2903);
    for (int round = 0; round < 40; ++round) {
        const RandomMesh mesh = randomMesh(rng, 2 + round % 9);
        BsrmForm form = formOf(mesh.vertices, mesh.faces);
        std::vector<Vec3> normals;
        for (std::size_t f = 0; f < mesh.faces.size(); ++f)
            normals.push_back(CalcCollisionFaceNormals(form, f));
        const Lists expected = pairwiseLists(mesh.faces, normals);
        ASSERT_EQ(GroupFaceLists(mesh.faces, normals), expected) << "round " << round;
        BuildSSUB(form);
        EXPECT_EQ(listsOf(form), expected) << "round " << round;
    }
}

} // namespace
} // namespace hf::test
