/*
 * Checks how the triangles of an object's level-0 mesh become its collision lists. Triangles go in
 * as unshared corners, the build welds equal positions into one vector each, and the tests read
 * back the vectors, the faces and the normals that run parallel to them. Welding spans the parts
 * of one object but not different objects. The header sizes are checked along with the lists, and
 * the face normal calculation is tested apart, on forms filled by hand.
 */
#include "hod/HodCollisionMeshes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace hf::test {
namespace {

using namespace hod;

using Triangle = std::array<Vec3, 3>;

// A level-0 mesh part as the mesh export lays it out: three vertices per triangle, in order;
// each vertex's normal tells which corner brought it.
BmshPart partOf(const std::vector<Triangle> &triangles, float normalTag = 0)
{
    BmshPart part;
    part.vertexMask = kVertexMask40;
    part.listCount = 1;
    part.listTypes = {kTriangleList};
    part.lists.resize(1);
    for (const Triangle &t : triangles)
        for (const Vec3 &p : t) {
            BmshVertex v;
            v.position = p;
            v.normal = {normalTag, static_cast<float>(part.vertices.size()), 0};
            // The index is taken before the vertex is added, so it equals the vertex's own
            // position, as does normal.y below. Indices are 16-bit, which limits a part to 32768
            // vertices.
            part.lists[0].items.push_back(static_cast<std::int16_t>(part.vertices.size()));
            part.vertices.push_back(v);
        }
    part.vertexCount = static_cast<std::int32_t>(part.vertices.size());
    part.lists[0].count = part.vertexCount;
    return part;
}

// An export of objects whose level-0 meshes are the given parts; the model objects give
// the bounding volumes.
struct Collision {
    HodExport hod;
    ShipModel model;
    explicit Collision(const std::vector<std::vector<BmshPart>> &objects)
    {
        // The first object takes the root's names and later ones are numbered from obj1. Each gets
        // one mesh with a single level and one blank model object, so the mesh and model lists
        // stay equally long.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            MultChunk mult;
            mult.name = i == 0 ? "Root_mesh" : "obj" + std::to_string(i) + "_mesh";
            mult.nameLength = static_cast<std::int32_t>(mult.name.size());
            mult.parent = i == 0 ? "Root" : "obj" + std::to_string(i);
            mult.parentLength = static_cast<std::int32_t>(mult.parent.size());
            BmshChunk lod;
            lod.body.parts = objects[i];
            lod.body.partCount = static_cast<std::int32_t>(objects[i].size());
            mult.lods = {lod};
            mult.lodCount = 1;
            hod.hodOut.hvmd.mult.push_back(mult);
            model.objects.emplace_back();
        }
        // The object count must be in place before the build is called.
        hod.hodObjectCount = static_cast<std::int16_t>(objects.size());
        BuildCollisionMeshes(hod, model);
    }
    const BsrmForm &form(std::size_t i = 0) const { return hod.hodOut.dtrm.bsrm.at(i); }
};

// Shifts the stored zero-based corners up by one, so in the expected lists 1 means the first
// welded vector.
std::vector<std::array<int, 3>> facesOf(const MeshListBody &list)
{
    std::vector<std::array<int, 3>> out;
    for (const TriangleIndices &t : list.faces)
        out.push_back({t.corner[0] + 1, t.corner[1] + 1, t.corner[2] + 1});
    return out;
}

// The twelve triangles of a closed unit box, corners numbered as in a cube's 8 vertices.
std::vector<Triangle> closedBox()
{
    const Vec3 c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each pair of triangles covers one side, wound so that its normal points outward. That makes
    // 36 corners over 8 positions.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<Triangle> out;
    for (const auto &f : faces)
        out.push_back({c[f[0]], c[f[1]], c[f[2]]});
    return out;
}

TEST(HodCollisionMeshes, OneTriangleIsTheSeedAndItsOwnFace)
{
    Collision c({{partOf({{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}}})}});
    const BsrmForm &f = c.form();
    EXPECT_EQ(f.tris.vectorCount, 3);
    EXPECT_EQ(facesOf(f.tris), (std::vector<std::array<int, 3>>{{1, 2, 3}}));
    EXPECT_EQ(facesOf(f.vnrm), facesOf(f.tris));
    // Three vectors of 12 bytes make 36, three 16-bit indices make 6, and 16 bytes remain even
    // when the list is empty.
    EXPECT_EQ(f.trisHeader.size, 16 + 36 + 6);
    EXPECT_EQ(f.vnrmHeader.size, 16 + 36 + 6);
}

TEST(HodCollisionMeshes, ABoxWeldsToEightVerticesKeepingTheFirstCornersNormal)
{
    Collision c({{partOf(closedBox())}});
    const BsrmForm &f = c.form();
    // Stops the test on a wrong count, since the loop below indexes all eight vectors.
    ASSERT_EQ(f.tris.vectorCount, 8);
    EXPECT_EQ(f.vnrm.vectorCount, 8);
    EXPECT_EQ(f.tris.faceCount, 12);
    const auto faces = facesOf(f.tris);
    // Each welded vertex keeps the normal of the BMSH vertex that met its position first.
    for (std::size_t v = 0; v < 8; ++v) {
        // Stays -1 if no corner has the welded position, which fails the check because the tags
        // start at 0. The box's corner 3, for example, is first met as vertex 4, in the second
        // triangle, so its normal.y must be 4.
        int firstCorner = -1;
        const BmshPart &part = c.hod.hodOut.hvmd.mult[0].lods[0].body.parts[0];
        for (std::size_t k = 0; k < part.vertices.size() && firstCorner < 0; ++k)
            if (part.vertices[k].position == f.tris.vectors[v])
                firstCorner = static_cast<int>(k);
        EXPECT_EQ(f.vnrm.vectors[v].y, static_cast<float>(firstCorner)) << v;
    }
    // Going back through the indices must give the original triangles, in the same order and with
    // the same corner order.
    for (std::size_t t = 0; t < faces.size(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(f.tris.vectors[static_cast<std::size_t>(faces[t][k] - 1)],
                      closedBox()[t][static_cast<std::size_t>(k)]);
}

TEST(HodCollisionMeshes, WeldingComparesExactBitsAndTheSeedMayRepeatItself)
{
    const float one = 1.0f, nearOne = std::nextafter(1.0f, 2.0f);
    // Two triangles meant to share an edge whose common corners differ in the last bit.
    Collision apart({{partOf({{Vec3{0, 0, 0}, Vec3{one, 0, 0}, Vec3{0, one, 0}},
                              {Vec3{nearOne, 0, 0}, Vec3{1, 1, 0}, Vec3{0, nearOne, 0}}})}});
    // A weld with a tolerance would merge the two close pairs and leave 4.
    EXPECT_EQ(apart.form().tris.vectorCount, 6);
    // A first triangle whose first two corners coincide: vector 2 is kept but never used.
    Collision repeated({{partOf({{Vec3{0, 0, 0}, Vec3{0, 0, 0}, Vec3{0, 1, 0}},
                                 {Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}})}});
    // The first triangle's three corners are stored without a search, so (0, 0, 0) is there twice.
    // Lookups stop at the first match, which gives face 1, 1, 3, and only (1, 1, 0) is added after
    // that.
    EXPECT_EQ(repeated.form().tris.vectorCount, 4);
    EXPECT_EQ(facesOf(repeated.form().tris),
              (std::vector<std::array<int, 3>>{{1, 1, 3}, {1, 3, 4}}));
    // -0 and 0 are one position, as exact comparison of floats has it.
    Collision signedZero({{partOf({{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}},
                                   {Vec3{-0.0f, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 0, 0}}})}});
    EXPECT_EQ(signedZero.form().tris.vectorCount, 3);
}

TEST(HodCollisionMeshes, PartsFollowEachOtherAndObjectsWeldOnTheirOwn)
{
    const Triangle first{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}};
    Collision c({{partOf({first}), partOf({{Vec3{1, 1, 0}, Vec3{1, 0, 0}, Vec3{2, 0, 0}},
                                           {Vec3{2, 0, 0}, Vec3{1, 1, 0}, Vec3{0, 0, 0}}})},
                 {partOf({first, first})}});
    // The second part starts with corners already known from the first, vectors 3 and 2, and adds
    // just (2, 0, 0) as vector 4. Its last triangle adds nothing.
    EXPECT_EQ(facesOf(c.form(0).tris),
              (std::vector<std::array<int, 3>>{{1, 2, 3}, {3, 2, 4}, {4, 3, 1}}));
    EXPECT_EQ(c.form(1).tris.vectorCount, 3);
    // A repeated triangle adds no vectors but keeps its own face; duplicates are not removed.
    EXPECT_EQ(facesOf(c.form(1).tris), (std::vector<std::array<int, 3>>{{1, 2, 3}, {1, 2, 3}}));
    // DESC names the object's mesh and joint; 9 + 4 + 20.
    EXPECT_EQ(c.form(0).desc.name, "Root_mesh");
    EXPECT_EQ(c.form(0).desc.parent, "Root");
    EXPECT_EQ(c.form(0).descHeader.size, 33);
    EXPECT_EQ(c.form(0).desc.descFlag, 1);
}

TEST(HodCollisionMeshes, AnObjectWithoutTrianglesGetsEmptyLists)
{
    // The second object has a mesh level with no parts at all.
    Collision c({{partOf({{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}}})}, {}});
    const BsrmForm &f = c.form(1);
    EXPECT_EQ(f.tris.vectorCount, 0);
    EXPECT_EQ(f.tris.faceCount, 0);
    EXPECT_TRUE(f.ssub.lists.empty());
    EXPECT_EQ(f.ssubHeader.size, 20);
    EXPECT_EQ(f.header.size, CalcBSRMsize(f));
    // The form's size counts its chunks: the description, 32 for the box, 24 for the sphere, 16
    // for each of the two empty lists and 20 for the empty ssub, on top of a fixed 52.
    EXPECT_EQ(f.header.size, 52 + f.descHeader.size + 32 + 24 + 16 + 16 + 20);
}

TEST(HodCollisionMeshes, FaceNormalsFollowTheCornerOrder)
{
    struct Case {
        Triangle corners;
        Vec3 normal;
    };
    // The expected normal is the unit cross product of the edges from corner 0 to corners 1 and 2,
    // so swapping those two corners flips its sign. Triangles without area have a zero cross
    // product and must give a zero vector, not a division by zero length.
    const Case cases[] = {
        {{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}}, {0, 0, 1}},
        {{Vec3{0, 0, 0}, Vec3{1, 1, 0}, Vec3{1, 0, 0}}, {0, 0, -1}},
        {{Vec3{0, 0, 0}, Vec3{1, 1, 1}, Vec3{2, 2, 2}}, {0, 0, 0}}, // on one line
        {{Vec3{3, 4, 5}, Vec3{3, 4, 5}, Vec3{3, 4, 5}}, {0, 0, 0}}, // one point
        {{Vec3{0, 0, 0}, Vec3{1000, 0, 0}, Vec3{1000, 0, 1000}}, {0, -1, 0}},
    };
    for (const Case &c : cases) {
        BsrmForm form;
        form.tris.vectors = {c.corners[0], c.corners[1], c.corners[2]};
        form.tris.faces = {TriangleIndices{{0, 1, 2}}};
        form.tris.faceCount = 1;
        EXPECT_EQ(CalcCollisionFaceNormals(form, 0), c.normal);
    }
    BsrmForm tilted;
    tilted.tris.vectors = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    tilted.tris.faces = {TriangleIndices{{0, 1, 2}}};
    const Vec3 n = CalcCollisionFaceNormals(tilted, 0);
    // The edges (1, 0, 0) and (0, 1, 1) have the cross product (0, -1, 1), whose length is
    // sqrt(2).
    EXPECT_EQ(n, (Vec3{0, static_cast<float>(-1 / std::sqrt(2.0)),
                       static_cast<float>(1 / std::sqrt(2.0))}));
    tilted.tris.vectors = {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 1000}};
    const Vec3 big = CalcCollisionFaceNormals(tilted, 0);
    // The same triangle a thousand times larger must give the same direction; the comparison
    // allows for rounding in the last bits.
    EXPECT_FLOAT_EQ(big.y, n.y);
    EXPECT_FLOAT_EQ(big.z, n.z);
}

} // namespace
} // namespace hf::test
