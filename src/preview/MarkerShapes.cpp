/*
 * Turns marker data into geometry for a retained-mode mesh. The box goes face by face straight
 * into the mesh it is given, while the cone and the sphere are first computed as plain vertex and
 * index lists by functions that touch no mesh. CreateCone computes its lists and adds them at
 * once; CreateSphere only leaves the mesh a function that computes them later. The drawing
 * functions run their bodies inside Guarded under their own names, and the two marker shapes need
 * a mesh builder in the view.
 */
#include "preview/MarkerShapes.h"

#include <cmath>

namespace hf {

namespace {

constexpr const char *kModule = "modD3D";

} // namespace

void CreateBox(Services &services, rm::DirectX7 &directX, rm::MeshBuilder &target, float x, float y,
               float z, float sizeX, float sizeY, float sizeZ, float red, float green, float blue)
{
    Guarded(services, kModule, "CreateBox", "", [&] {
        auto root = directX.Direct3DRMCreate();
        auto material = root->CreateMaterial(0);
        material->SetEmissive(red, green, blue);
        const float X = x, Y = y, Z = z;
        const float X2 = x + sizeX, Y2 = y + sizeY, Z2 = z + sizeZ;
        // One row per side: high x, low x, low y, high z, high y, low z. With positive sizes the
        // cross product of a row's first two edges points out of the box; swapping corners, or
        // making one size negative, turns faces over.
        const Vec3 faces[6][4] = {
            {{X2, Y, Z}, {X2, Y2, Z}, {X2, Y2, Z2}, {X2, Y, Z2}},
            {{X, Y2, Z}, {X, Y, Z}, {X, Y, Z2}, {X, Y2, Z2}},
            {{X, Y, Z}, {X2, Y, Z}, {X2, Y, Z2}, {X, Y, Z2}},
            {{X2, Y, Z2}, {X2, Y2, Z2}, {X, Y2, Z2}, {X, Y, Z2}},
            {{X, Y2, Z2}, {X2, Y2, Z2}, {X2, Y2, Z}, {X, Y2, Z}},
            {{X, Y, Z}, {X, Y2, Z}, {X2, Y2, Z}, {X2, Y, Z}},
        };
        // Face by face, so a failure leaves the faces added before it.
        for (const auto &corners : faces) {
            auto face = root->CreateFace();
            for (const Vec3 &c : corners)
                face->AddVertex(c.x, c.y, c.z);
            face->SetColorRGB(red, green, blue);
            face->SetMaterial(material);
            target.AddFace(face);
        }
    });
}

ShapeFaces ConeFaces(const MexChunk &marker, double modelExtent)
{
    float alpha =
        static_cast<float>(std::fabs(double{marker.coneAngle} + marker.edgeAngle) * kPi / 180);
    // At angle zero the tangent would be 0 and the whole ring would collapse onto the axis,
    // leaving triangles without area.
    if (alpha == 0)
        alpha = static_cast<float>(kPi / 1800);
    const double dx = marker.direction.x, dy = marker.direction.y, dz = marker.direction.z;
    float length = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    // A direction no longer than a tenth of the largest extent gets the default length, at
    // which every side edge is modelExtent / 1.5 long.
    if (static_cast<float>(modelExtent * 0.1) >= length)
        length = static_cast<float>(std::cos(double{alpha}) * modelExtent / 1.5);
    // With modelExtent 30 and a direction of length 2 (the limit is 3), a half-angle of 60 degrees
    // gives length 10, r about 17.3 and side edges of 20.
    const float r = static_cast<float>(double{length} * std::tan(double{alpha}));
    const float s = static_cast<float>(double{r} * std::sqrt(0.5));
    // The ring is laid out around the +z axis in steps of 45 degrees, s being both coordinates of
    // the diagonal points. It follows the apex, so its points are vertices 1 to 8.
    const Vec3 ring[8] = {{r, 0, length},  {s, s, length},   {0, r, length},  {-s, s, length},
                          {-r, 0, length}, {-s, -s, length}, {0, -r, length}, {s, -s, length}};
    ShapeFaces out;
    out.vertices.push_back(marker.position);
    for (const Vec3 &p : ring) {
        // The rotation carries +z onto the direction and ignores its length. It works about the
        // origin, so the position is added afterwards. A zero direction leaves the ring unturned
        // and the cone points along +z.
        const Vec3 q = Rotation_XYZ(p, marker.direction);
        out.vertices.push_back({static_cast<float>(double{marker.position.x} + q.x),
                                static_cast<float>(double{marker.position.y} + q.y),
                                static_cast<float>(double{marker.position.z} + q.z)});
    }
    auto &d = out.faceData;
    // The last triangle wraps from vertex 8 back to 1. The second loop swaps the two ring corners,
    // so the wall has a face towards the inside too.
    for (int k = 1; k <= 8; ++k)
        d.insert(d.end(), {3, 0, k, k == 8 ? 1 : k + 1});
    for (int k = 1; k <= 8; ++k)
        d.insert(d.end(), {3, 0, k == 8 ? 1 : k + 1, k});
    d.push_back(0);
    return out;
}

ShapeFaces SphereFaces(const MexChunk &marker)
{
    return SphereFaces(marker.position, marker.coneAngle);
}

ShapeFaces SphereFaces(const Vec3 &centre, float radius)
{
    const float R = radius;
    const float s = static_cast<float>(double{R} * std::sqrt(0.5));
    const float x = centre.x, y = centre.y, z = centre.z;
    ShapeFaces out;
    // Ordered from top to bottom along y: pole 0, upper ring 1 to 4, equator 5 to 12, lower ring
    // 13 to 16, pole 17. The triangle table depends on this order. Each point lies at distance R
    // from the centre, as s and s combine to R.
    out.vertices = {{x, y + R, z},     {x - s, y + s, z}, {x, y + s, z + s}, {x + s, y + s, z},
                    {x, y + s, z - s}, {x - R, y, z},     {x - s, y, z + s}, {x, y, z + R},
                    {x + s, y, z + s}, {x + R, y, z},     {x + s, y, z - s}, {x, y, z - R},
                    {x - s, y, z - s}, {x - s, y - s, z}, {x, y - s, z + s}, {x + s, y - s, z},
                    {x, y - s, z - s}, {x, y - R, z}};
    // Four triangles close each pole, and twelve join each ring of four to the equator's eight
    // points.
    static constexpr int kTriangles[32][3] = {
        {0, 2, 1},    {0, 3, 2},    {0, 4, 3},    {0, 1, 4},   {1, 6, 5},    {1, 2, 6},
        {2, 7, 6},    {2, 8, 7},    {2, 3, 8},    {3, 9, 8},   {3, 10, 9},   {3, 4, 10},
        {4, 11, 10},  {4, 12, 11},  {4, 1, 12},   {1, 5, 12},  {13, 5, 6},   {13, 6, 14},
        {14, 6, 7},   {14, 7, 8},   {14, 8, 15},  {15, 8, 9},  {15, 9, 10},  {15, 10, 16},
        {16, 10, 11}, {16, 11, 12}, {16, 12, 13}, {13, 12, 5}, {17, 14, 15}, {17, 15, 16},
        {17, 16, 13}, {17, 13, 14}};
    for (const auto &t : kTriangles)
        out.faceData.insert(out.faceData.end(), {3, t[0], t[1], t[2]});
    out.faceData.push_back(0);
    return out;
}

void CreateCone(Services &services, const MexChunk &marker, Object3D &view, double modelExtent)
{
    Guarded(services, kModule, "CreateCone", "", [&] {
        if (!view.meshBuilder)
            return;
        const ShapeFaces f = ConeFaces(marker, modelExtent);
        // ConeFaces leaves the error context naming Rotation_XYZ, so it is set again before the
        // mesh call.
        SetErrorContext(kModule, "CreateCone", "");
        view.meshBuilder->AddFaces(f.vertices, {}, f.faceData);
    });
}

void CreateSphere(Services &services, const MexChunk &marker, Object3D &view)
{
    Guarded(services, kModule, "CreateSphere", "", [&] {
        if (!view.meshBuilder)
            return;
        // The centre and radius only: small enough for the function to hold without a block
        // of its own.
        view.meshBuilder->AddFacesWhenNeeded([centre = marker.position, radius = marker.coneAngle] {
            // This runs after CreateSphere has returned, so it works from copies and needs no
            // marker; later changes to the marker do not reach the sphere.
            return SphereFaces(centre, radius);
        });
    });
}

} // namespace hf
