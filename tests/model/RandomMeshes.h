#pragma once

// Random meshes for comparing the mesh tools with their pairwise forms: vertices on coarse
// grids (so differences fall exactly on the tools' thresholds), coincident and mirrored
// vertices, signed zeros, a few coordinates that are not finite, and polygons that name a
// vertex twice or three times, repeat or reverse each other.

#include "model/ShipModel.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace hf::test {

struct RandomMeshShape {
    int vertices = 40;
    int polygons = 80;
    float step = 0.1f;     // grid step of most coordinates
    int gridSpan = 6;      // coordinates run over -gridSpan..gridSpan steps
    int materials = 3;     // polygon materials 0 .. materials - 1
    bool nonFinite = true; // a NaN or an infinity now and then
};

inline PeoObject randomMesh(std::mt19937 &rng, const RandomMeshShape &shape)
{
    PeoObject o;
    o.name = "random";
    std::uniform_int_distribution<int> kind(0, 11);
    std::uniform_int_distribution<int> grid(-shape.gridSpan, shape.gridSpan);
    std::uniform_real_distribution<float> any(-shape.step * shape.gridSpan,
                                              shape.step * shape.gridSpan);
    const auto gridValue = [&] { return shape.step * static_cast<float>(grid(rng)); };
    for (int v = 0; v < shape.vertices; ++v) {
        PeoVertex x{gridValue(), gridValue(), gridValue(), v, 0};
        const int k = kind(rng);
        if (k == 0 && v > 0) {
            x = o.vertices[rng() % o.vertices.size()]; // coincident
            x.normal = v;
        } else if (k == 1 && v > 0) {
            const PeoVertex &m = o.vertices[rng() % o.vertices.size()];
            x = {m.x, -m.y, m.z, v, 0}; // mirrored across y = 0
        } else if (k == 2 && v > 0) {
            const PeoVertex &m = o.vertices[rng() % o.vertices.size()];
            x = {-m.x, m.y, -m.z, v, 0};
        } else if (k == 3) {
            x.y = (rng() % 2) ? -0.0f : 0.0f;
            x.x = (rng() % 2) ? -0.0f : x.x;
        } else if (k == 4) {
            x = {any(rng), any(rng), any(rng), v, 0};
        } else if (k == 5 && shape.nonFinite && rng() % 8 == 0) {
            x.x = (rng() % 2) ? std::numeric_limits<float>::quiet_NaN()
                              : std::numeric_limits<float>::infinity();
        }
        o.vertices.push_back(x);
    }
    std::uniform_int_distribution<int> pick(0, shape.vertices - 1);
    std::uniform_int_distribution<int> material(0, shape.materials - 1);
    for (int p = 0; p < shape.polygons; ++p) {
        PeoPolygon q;
        const int k = kind(rng);
        if (k <= 2 && p > 0) {
            // Another polygon's corners: repeated, turned, or reversed.
            const PeoPolygon &m = o.polygons[rng() % o.polygons.size()];
            q = m;
            if (k == 1)
                q = {m.vertex1, m.vertex2, m.vertex0};
            if (k == 2)
                q = {m.vertex0, m.vertex2, m.vertex1};
            if (rng() % 3 == 0)
                q = {q.vertex2, q.vertex1, q.vertex0};
        } else {
            q.vertex0 = pick(rng);
            q.vertex1 = (k == 3 || k == 6) ? q.vertex0 : pick(rng);
            q.vertex2 = (k == 4 || k == 6) ? q.vertex0 : (k == 5 ? q.vertex1 : pick(rng));
        }
        q.material = material(rng);
        q.faceNormal = p;
        q.flags = static_cast<std::int16_t>(p);
        q.s0 = static_cast<float>(p);
        q.work = static_cast<std::int16_t>(-(p % 2));
        o.polygons.push_back(q);
    }
    o.nVertices = shape.vertices;
    o.nPolygons = shape.polygons;
    return o;
}

// Bit for bit the same vertices, normal numbers and merge marks: what a fast tool and its
// pairwise oracle must both leave.
inline bool sameVertices(const std::vector<PeoVertex> &a, const std::vector<PeoVertex> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i].x) != std::bit_cast<std::uint32_t>(b[i].x)
            || std::bit_cast<std::uint32_t>(a[i].y) != std::bit_cast<std::uint32_t>(b[i].y)
            || std::bit_cast<std::uint32_t>(a[i].z) != std::bit_cast<std::uint32_t>(b[i].z)
            || a[i].normal != b[i].normal || a[i].work != b[i].work)
            return false;
    return true;
}

} // namespace hf::test
