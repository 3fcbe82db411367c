#pragma once

// The LOD reduction of one object as its pairwise scans: every kept vertex against every later
// one, then every merged vertex against every kept one, then the compaction through the marks.

#include "model/LodReduction.h"
#include "model/ShipModel.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace hf::test {

inline std::int32_t reduceObjectLodPairwise(PeoObject &o, float d, const LodSymmetry &s)
{
    std::vector<PeoVertex> &v = o.vertices;
    const std::size_t count = v.size();
    for (PeoVertex &x : v)
        x.work = 0;
    for (std::size_t j = 0; j + 1 < count; ++j) {
        if (v[j].work != 0)
            continue;
        for (std::size_t k = j + 1; k < count; ++k) {
            if (!(std::fabs(v[k].x - v[j].x) < d && std::fabs(v[k].y - v[j].y) < d
                  && std::fabs(v[k].z - v[j].z) < d))
                continue;
            if (s.xz && std::fabs(v[j].y + v[k].y) < 0.2f)
                v[j].y = 0;
            if (s.yz && std::fabs(v[j].x + v[k].x) < 0.2f)
                v[j].x = 0;
            if (s.xy && std::fabs(v[j].z + v[k].z) < 0.2f)
                v[j].z = 0;
            if (std::fabs(v[k].y) < 0.2f && std::fabs(v[j].y) >= 0.2f)
                continue;
            if (std::fabs(v[k].x) < 0.2f && std::fabs(v[j].x) >= 0.2f)
                continue;
            v[k].work = static_cast<std::int16_t>(j + 1);
        }
    }
    if (s.xz)
        for (std::size_t j = 0; j < count; ++j) {
            if (v[j].work == 0)
                continue;
            for (std::size_t k = 0; k < count; ++k)
                if (v[k].work == 0 && std::fabs(v[j].x - v[k].x) < 1.0f
                    && std::fabs(v[j].y + v[k].y) < 1.0f && std::fabs(v[j].z - v[k].z) < 1.0f)
                    v[j].work = 0;
        }
    o.workVertices.clear();
    std::int32_t c = 0;
    for (std::size_t j = 0; j < count; ++j) {
        if (v[j].work != 0)
            continue;
        PeoVertex copy = v[j];
        copy.work = 0;
        o.workVertices.push_back(copy);
        for (std::size_t k = j + 1; k < count; ++k)
            if (v[k].work == static_cast<std::int32_t>(j) + 1)
                v[k].work = static_cast<std::int16_t>(c + 1);
        v[j].work = static_cast<std::int16_t>(c + 1);
        ++c;
    }
    for (PeoPolygon &p : o.polygons) {
        p.vertex0 = v.at(static_cast<std::size_t>(p.vertex0)).work - 1;
        p.vertex1 = v.at(static_cast<std::size_t>(p.vertex1)).work - 1;
        p.vertex2 = v.at(static_cast<std::size_t>(p.vertex2)).work - 1;
    }
    const auto removed = static_cast<std::int32_t>(count) - c;
    o.vertices = o.workVertices;
    o.nVertices = c;
    return removed;
}

} // namespace hf::test
