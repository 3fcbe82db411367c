#include "platform/ui/MeshVertices.h"

#include "platform/rm/Color.h"
#include "platform/rm/Transform.h"

#include <algorithm>
#include <limits>

namespace hf {

using namespace hf::rm;

namespace {

FaceShade ShadeOf(const Vec3 *corners, int n)
{
    const Vec3d first = ToVec3d(corners[0]);
    Vec3d sum = first, area{};
    for (int k = 1; k < n; ++k) {
        sum = sum + ToVec3d(corners[k]);
        if (k + 1 < n)
            area = area + Cross(ToVec3d(corners[k]) - first, ToVec3d(corners[k + 1]) - first);
    }
    const Vec3d c = sum * (1.0 / n);
    const double l = Length(area);
    const Vec3d nrm = l > 0 ? area * (1 / l) : Vec3d{0, 0, 0};
    return {{float(nrm.x), float(nrm.y), float(nrm.z)}, {float(c.x), float(c.y), float(c.z)}};
}

// Whether face f + 1 is face f's mirror, as a two-sided face is made: f's corners the
// other way round from corner 0, with their texture coordinates, f's colour, texture and
// material, and a shading of the exact reverse normal and the same centre. Drawn without
// culling and lit by the reverse normal from behind, f alone shows what the two showed.
bool MirroredNext(const MeshFaces &faces, std::size_t f, const FaceShade &shade)
{
    const std::size_t m = f + 1;
    const int n = faces.GetVertexCount(f);
    if (m >= std::size_t(faces.size()) || faces.GetVertexCount(m) != n
        || faces.GetColor(m) != faces.GetColor(f)
        || (!faces.texture.empty() && faces.texture[m] != faces.texture[f])
        || (!faces.material.empty() && faces.material[m] != faces.material[f]))
        return false;
    const Vec3 *a = faces.Corners(f), *b = faces.Corners(m);
    for (int k = 0; k < n; ++k) {
        const int mirrored = (n - k) % n;
        float ua, va, ub, vb;
        faces.GetTextureCoordinates(f, mirrored, ua, va);
        faces.GetTextureCoordinates(m, k, ub, vb);
        if (!(b[k] == a[mirrored]) || ub != ua || vb != va)
            return false;
    }
    const FaceShade back = ShadeOf(b, n);
    for (int k = 0; k < 3; ++k)
        if (back.normal[k] != -shade.normal[k] || back.centre[k] != shade.centre[k])
            return false;
    return true;
}

} // namespace

void LayOutVertices(const MeshBuilder &mesh, MeshVertices &out)
{
    const MeshGeometry &g = mesh.GetGeometry();
    const MeshFaces &faces = mesh.GetFaceArrays();
    const auto textureSlot = [&](std::size_t f) {
        return faces.texture.empty() ? 0u : faces.texture[f];
    };
    const auto materialSlot = [&](std::size_t f) {
        return faces.material.empty() ? 0u : faces.material[f];
    };
    // The group of each triangle's face (-1: a mirror's, not drawn), and each drawn
    // face's shading. A face's triangles follow one another, and meshes hold few
    // materials: the group of the face before is the likeliest.
    std::vector<BatchKey> &keys = out.keys;
    std::vector<int> &perKey = out.perKey;
    std::vector<int> &keyOf = out.keyOf;
    std::vector<FaceShade> &shades = out.shades;
    keys.clear();
    perKey.clear();
    keyOf.resize(g.triangles.size());
    if (!g.triangles.empty())
        shades.resize(std::size_t(faces.size()));
    std::size_t lastFace = std::numeric_limits<std::size_t>::max();
    std::size_t mirror = lastFace;
    int idx = -1;
    for (std::size_t i = 0; i < g.triangles.size(); ++i) {
        const std::size_t f = std::size_t(g.triangles[i].face);
        if (f != lastFace && f != mirror) {
            lastFace = f;
            const int n = faces.GetVertexCount(f);
            shades[f] = ShadeOf(faces.Corners(f), n);
            // A face with area has all its fan triangles in a row.
            const std::size_t next = i + std::size_t(n - 2);
            const bool bothSides = next < g.triangles.size()
                                   && g.triangles[next].face == f + 1
                                   && MirroredNext(faces, f, shades[f]);
            mirror = bothSides ? f + 1 : std::numeric_limits<std::size_t>::max();
            const BatchKey k{textureSlot(f), materialSlot(f), bothSides};
            if (idx < 0 || !(keys[std::size_t(idx)] == k)) {
                idx = -1;
                for (int j = int(keys.size()) - 1; j >= 0; --j)
                    if (keys[std::size_t(j)] == k) {
                        idx = j;
                        break;
                    }
                if (idx < 0) {
                    idx = int(keys.size());
                    keys.push_back(k);
                    perKey.push_back(0);
                }
            }
        }
        if (f == mirror) {
            keyOf[i] = -1;
            continue;
        }
        keyOf[i] = idx;
        ++perKey[std::size_t(idx)];
    }
    int triangles = 0;
    for (const int count : perKey)
        triangles += count;
    out.triangles = triangles;
    out.lines = int(g.lines.size());
    const int vertices = out.Count();
    std::vector<int> &cursor = out.cursor;
    cursor.resize(keys.size());
    int first = 0;
    for (std::size_t j = 0; j < keys.size(); ++j) {
        cursor[j] = first;
        first += perKey[j];
    }
    std::vector<GpuVertex> &data = out.vertices;
    if (data.size() < std::size_t(vertices))
        data.resize(std::size_t(vertices));
    const FaceShade *shade = nullptr;
    std::uint8_t colour[3] = {};
    int n = 0;
    lastFace = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < g.triangles.size(); ++i) {
        if (keyOf[i] < 0)
            continue;
        const auto &t = g.triangles[i];
        const std::size_t f = std::size_t(t.face);
        const Vec3 *corners = faces.Corners(f);
        if (f != lastFace) {
            lastFace = f;
            n = faces.GetVertexCount(f);
            shade = &shades[f];
            const Color col = faces.GetColor(f);
            colour[0] = std::uint8_t(GetRed(col));
            colour[1] = std::uint8_t(GetGreen(col));
            colour[2] = std::uint8_t(GetBlue(col));
        }
        GpuVertex *out = &data[std::size_t(cursor[std::size_t(keyOf[i])]++) * 3];
        for (int k = 0; k < 3; ++k) {
            GpuVertex &v = out[k];
            const int corner = t.corner(k);
            const Vec3 &p = corners[corner];
            v.pos[0] = p.x;
            v.pos[1] = p.y;
            v.pos[2] = p.z;
            std::copy(shade->centre, shade->centre + 3, v.centre);
            std::copy(shade->normal, shade->normal + 3, v.normal);
            faces.GetTextureCoordinates(f, corner, v.uv[0], v.uv[1]);
            std::copy(colour, colour + 3, v.color);
        }
        // Fan triangle (0, k, k+1): its middle edge is always a polygon edge, the first
        // only for k = 1, the last only for the polygon's last corner.
        out[0].edge = t.corner(1) == 1;
        out[1].edge = 1;
        out[2].edge = t.corner(2) == n - 1;
    }
    for (std::size_t i = 0; i < g.lines.size(); ++i) {
        const auto &l = g.lines[i];
        const Color col = faces.GetColor(std::size_t(l.face));
        for (int k = 0; k < 2; ++k) {
            GpuVertex &v = data[std::size_t(triangles) * 3 + i * 2 + std::size_t(k)];
            v = {};
            const Vec3 &p = k ? l.b : l.a;
            v.pos[0] = p.x;
            v.pos[1] = p.y;
            v.pos[2] = p.z;
            v.color[0] = std::uint8_t(GetRed(col));
            v.color[1] = std::uint8_t(GetGreen(col));
            v.color[2] = std::uint8_t(GetBlue(col));
            v.edge = 1;
        }
    }
}

} // namespace hf
