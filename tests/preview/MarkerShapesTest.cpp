/*
 * Checks the geometry generated for boxes, cones and spheres, mostly by comparing vertex positions
 * and face index lists with values worked out by hand. The cone and sphere tests call ConeFaces
 * and SphereFaces for raw vertices and a flat index list, while others go through CreateBox,
 * CreateCone and CreateSphere, which fill a mesh. The last test loads a whole preview and reads
 * the three axis needles back from it. Each test builds its own fixtures, so the order in which
 * they run does not matter.
 */
#include "preview/MarkerShapes.h"
#include "preview/PreviewFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

// Coordinates here reach 33, where neighbouring floats lie about 4e-6 apart, so this leaves room
// for two rounding steps but no more.
constexpr double kTol = 1e-5;

void ExpectNear(const Vec3 &got, double x, double y, double z, const std::string &what)
{
    EXPECT_NEAR(got.x, x, kTol) << what;
    EXPECT_NEAR(got.y, y, kTol) << what;
    EXPECT_NEAR(got.z, z, kTol) << what;
}

double Distance(const Vec3 &a, const Vec3 &b)
{
    // Widening the first factor makes each product and the sum double, so only the subtractions
    // are done in the precision of the coordinates.
    return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y)
                     + double(a.z - b.z) * (a.z - b.z));
}

MexChunk Cone(Vec3 position, Vec3 direction, float cone, float edge)
{
    MexChunk c;
    c.position = position;
    c.direction = direction;
    c.coneAngle = cone;
    c.edgeAngle = edge;
    return c;
}

TEST(MarkerShapes, BoxCornersInTheirOrder)
{
    TestServices t;
    rm::DirectX7 dx;
    rm::MeshBuilder mesh;
    // The arguments are a corner, then the sizes along each axis, then the colour: 1 + 10, 2 + 20
    // and 3 + 30 give the opposite corner 11, 22, 33.
    CreateBox(t.services, dx, mesh, 1, 2, 3, 10, 20, 30, 255, 255, 255);
    ASSERT_EQ(mesh.GetFaceCount(), 6);
    const float X = 1, Y = 2, Z = 3, X2 = 11, Y2 = 22, Z2 = 33;
    const Vec3 expected[6][4] = {
        {{X2, Y, Z}, {X2, Y2, Z}, {X2, Y2, Z2}, {X2, Y, Z2}},
        {{X, Y2, Z}, {X, Y, Z}, {X, Y, Z2}, {X, Y2, Z2}},
        {{X, Y, Z}, {X2, Y, Z}, {X2, Y, Z2}, {X, Y, Z2}},
        {{X2, Y, Z2}, {X2, Y2, Z2}, {X, Y2, Z2}, {X, Y, Z2}},
        {{X, Y2, Z2}, {X2, Y2, Z2}, {X2, Y2, Z}, {X, Y2, Z}},
        {{X, Y, Z}, {X, Y2, Z}, {X2, Y2, Z}, {X2, Y, Z}},
    };
    // Midway between the corners: (1 + 11) / 2, (2 + 22) / 2, (3 + 33) / 2.
    const Vec3 centre{6, 12, 18};
    for (int f = 0; f < 6; ++f) {
        const auto &face = *mesh.GetFace(f);
        ASSERT_EQ(face.GetVertexCount(), 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(face.GetVertex(k), expected[f][k]) << f << " " << k;
        // (second - first) x (third - first) points out of the box.
        const Vec3 a = face.GetVertex(0), b = face.GetVertex(1), c = face.GetVertex(2);
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        // For face 0 the edges are (0, 20, 0) and (0, 20, 30), their cross product is (600, 0, 0),
        // and the first corner lies 5 beyond the centre in x: 3000, so the winding faces outwards.
        EXPECT_GT(nx * (a.x - centre.x) + ny * (a.y - centre.y) + nz * (a.z - centre.z), 0) << f;
        EXPECT_EQ(face.GetColor(), rm::PackColor(1, 1, 1));
        ASSERT_NE(face.GetMaterial(), nullptr);
        EXPECT_EQ(face.GetMaterial()->GetPower(), 0);
        EXPECT_EQ(face.GetMaterial()->GetEmissive().g, 1);
    }
}

TEST(MarkerShapes, ConeVerticesAndFaces)
{
    // Half-angle 20 degrees, a direction longer than a tenth of the extent: its own length.
    const MexChunk marker = Cone({1, 2, 3}, {0, 0, 30}, 15, 5);
    const ShapeFaces f = ConeFaces(marker, 100);
    ASSERT_EQ(f.vertices.size(), 9u);
    // Sixteen triangles of four numbers each (a vertex count and three indices) plus the closing
    // zero: 16 * 4 + 1 = 65.
    ASSERT_EQ(f.faceData.size(), 65u);
    const double alpha = float(20 * kPi / 180);
    // The direction's length 30 is measured along the axis, so the open end has radius 30 * tan(20
    // degrees), about 10.92, and lies at z = 3 + 30 = 33.
    const double r = float(30 * std::tan(alpha)), s = float(r * std::sqrt(0.5));
    ExpectNear(f.vertices[0], 1, 2, 3, "apex");
    const double ring[8][2] = {{r, 0},  {s, s},   {0, r},  {-s, s},
                               {-r, 0}, {-s, -s}, {0, -r}, {s, -s}};
    for (int k = 0; k < 8; ++k)
        ExpectNear(f.vertices[k + 1], 1 + ring[k][0], 2 + ring[k][1], 33,
                   "ring " + std::to_string(k));
    std::vector<std::int32_t> data;
    // The ring closes through k % 8 + 1, which takes vertex 8 back to vertex 1.
    for (int k = 1; k <= 8; ++k)
        data.insert(data.end(), {3, 0, k, k % 8 + 1});
    // The same eight sides again with the last two indices swapped, so each side also has a face
    // turned the other way.
    for (int k = 1; k <= 8; ++k)
        data.insert(data.end(), {3, 0, k % 8 + 1, k});
    data.push_back(0);
    EXPECT_EQ(f.faceData, data);
}

TEST(MarkerShapes, ConeLengthsAndAngles)
{
    struct Case {
        const char *what;
        MexChunk marker;
        double extent;
        Vec3 tipCentre; // the centre of the open end
        double edge;    // length of a side edge
    };
    // Angles that add up to zero still give a half-angle of 0.1 degree, which is pi / 1800, so the
    // cone never collapses into a line.
    const double needle = std::cos(float(kPi / 1800));
    // At the default length, extent / 1.5 is the length of a side edge, so the open end's centre
    // lies at only cos(half-angle) times that; extent 30 gives edges of 20. A zero direction
    // points along +Z. The edge of -1 in the last case skips the edge check.
    const Case cases[] = {
        {"angles cancel: a needle of default length",
         Cone({}, {0, 0, 0}, 10, -10),
         100,
         {0, 0, float(needle * 100 / 1.5)},
         100 / 1.5},
        {"a negative sum counts by its size",
         Cone({}, {0, 0, 0}, -20, 0),
         30,
         {0, 0, float(std::cos(float(20 * kPi / 180)) * 20)},
         20},
        {"exactly a tenth of the extent: the default",
         Cone({}, {0, 10, 0}, 0, 0),
         100,
         {0, float(needle * 100 / 1.5), 0},
         100 / 1.5},
        {"longer: its own length along -Z",
         Cone({5, 0, 0}, {0, 0, -30}, 0, 0),
         100,
         {5, 0, -30},
         -1},
    };
    for (const Case &c : cases) {
        const ShapeFaces f = ConeFaces(c.marker, c.extent);
        Vec3 mid{};
        // Opposite ring points cancel out, so the mean of the eight is the centre of the open end.
        for (int k = 1; k <= 8; ++k) {
            mid.x += f.vertices[k].x / 8;
            mid.y += f.vertices[k].y / 8;
            mid.z += f.vertices[k].z / 8;
        }
        EXPECT_NEAR(mid.x, c.tipCentre.x, 1e-3) << c.what;
        EXPECT_NEAR(mid.y, c.tipCentre.y, 1e-3) << c.what;
        EXPECT_NEAR(mid.z, c.tipCentre.z, 1e-3) << c.what;
        if (c.edge > 0) {
            for (int k = 1; k <= 8; ++k)
                EXPECT_NEAR(Distance(f.vertices[0], f.vertices[k]), c.edge, 1e-3) << c.what;
        }
    }
}

TEST(MarkerShapes, ConeGoesIntoTheGivenMesh)
{
    TestServices t;
    Object3D view;
    view.meshBuilder = std::make_shared<rm::MeshBuilder>();
    CreateCone(t.services, Cone({}, {1, 0, 0}, 15, 5), view, 1);
    EXPECT_EQ(view.meshBuilder->GetFaceCount(), 16);
    EXPECT_TRUE(t.errors.reported.empty());
}

// A record without a mesh is a marker of a ship with nothing to draw: no shape, no failure.
TEST(MarkerShapes, ARecordWithoutAMeshGetsNoShape)
{
    TestServices t;
    Object3D none;
    CreateCone(t.services, Cone({}, {1, 0, 0}, 15, 5), none, 1);
    CreateSphere(t.services, Cone({}, {1, 0, 0}, 15, 5), none);
    EXPECT_TRUE(t.errors.reported.empty());
    EXPECT_EQ(none.meshBuilder, nullptr);
    EXPECT_EQ(none.frame, nullptr);
}

TEST(MarkerShapes, SphereVerticesAndFaces)
{
    MexChunk marker;
    marker.position = {1, 2, 3};
    marker.coneAngle = 2;
    const ShapeFaces f = SphereFaces(marker);
    ASSERT_EQ(f.vertices.size(), 18u);
    // Thirty-two triangles of four numbers and the closing zero: 32 * 4 + 1 = 129.
    ASSERT_EQ(f.faceData.size(), 129u);
    // The cone angle serves as the radius here, so a point 45 degrees above or below the equator
    // is offset by 2 * sqrt(0.5), about 1.414, both in height and outwards.
    const double s = float(2 * std::sqrt(0.5));
    ExpectNear(f.vertices[0], 1, 4, 3, "top");
    ExpectNear(f.vertices[2], 1, 2 + s, 3 + s, "upper ring");
    ExpectNear(f.vertices[11], 1, 2, 1, "equator");
    ExpectNear(f.vertices[16], 1, 2 - s, 3 - s, "lower ring");
    ExpectNear(f.vertices[17], 1, 0, 3, "bottom");
    for (const Vec3 &v : f.vertices)
        EXPECT_NEAR(Distance(v, marker.position), 2, 1e-5);
    EXPECT_EQ((std::vector<std::int32_t>(f.faceData.begin(), f.faceData.begin() + 8)),
              (std::vector<std::int32_t>{3, 0, 2, 1, 3, 0, 3, 2}));
    EXPECT_EQ((std::vector<std::int32_t>(f.faceData.end() - 5, f.faceData.end())),
              (std::vector<std::int32_t>{3, 17, 13, 14, 0}));
    // Closed: every directed edge is met once, and once the other way round.
    std::map<std::pair<int, int>, int> edges;
    // Steps from one triangle record to the next; the bound keeps the closing zero at index 128
    // from being read as a record. This relies on every record having three vertices.
    for (std::size_t i = 0; i + 3 < f.faceData.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            ++edges[{f.faceData[i + 1 + k], f.faceData[i + 1 + (k + 1) % 3]}];
    for (const auto &[e, n] : edges) {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(edges.count({e.second, e.first}), 1u);
    }
    // A negative radius mirrors every vertex through the centre.
    marker.coneAngle = -2;
    const ShapeFaces m = SphereFaces(marker);
    ExpectNear(m.vertices[0], 1, 0, 3, "mirrored top");
}

TEST(MarkerShapes, WorldAxesAreNeedlesUnderTheFirstObject)
{
    // The two extents fall on either side of the length rule for a direction of length 1: a tenth
    // of 100 is 10, which selects the default, and a tenth of 5 is 0.5, which keeps the
    // direction's own length.
    for (const double extent : {100.0, 5.0}) {
        PreviewFixture f;
        f.ship.model.objects.push_back(
            boxObject("Hull", {0, 0, 0}, {float(extent), float(extent), float(extent)}));
        // The offset of 3 must not show up in the needle's vertices, which are read in mesh
        // coordinates below; it reaches the axes through their parent frame.
        f.ship.model.objects[0].matrix = translated(3, 0, 0);
        f.load();
        ASSERT_EQ(f.ship.frame.modelExtent, extent);
        // With extent 100 the default length cos(0.1 degree) * 100 / 1.5; with 5 the
        // directions' own length 1.
        const double length = extent == 100 ? std::cos(float(kPi / 1800)) * 100 / 1.5 : 1;
        const rm::Color colours[3] = {rm::PackColor(0, 0, 1), rm::PackColor(0, 1, 0),
                                      rm::PackColor(1, 0, 0)};
        for (int i = 0; i < 3; ++i) {
            const Object3D &axis = f.preview->worldAxes[i];
            EXPECT_EQ(axis.frame->GetParent(), f.rec(0).frame);
            ASSERT_EQ(axis.meshBuilder->GetFaceCount(), 16);
            EXPECT_EQ(axis.meshBuilder->GetQuality(), rm::kQualityWireframe);
            EXPECT_EQ(axis.meshBuilder->GetFace(0)->GetColor(), colours[i]);
            // Vertex 1 of the first face is a ring point, slightly off the axis, so only its
            // coordinate along the axis is compared with the length.
            const Vec3 tip = axis.meshBuilder->GetFace(0)->GetVertex(1);
            const double along = i == 0 ? tip.x : i == 1 ? tip.y : tip.z;
            EXPECT_NEAR(along, length, 1e-3) << extent << " axis " << i;
        }
        EXPECT_GE(f.canvas.refreshes, 1);
    }
}

} // namespace
} // namespace hf::test
