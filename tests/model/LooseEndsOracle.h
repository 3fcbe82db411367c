#pragma once

// The loose-end pass of one object as its pairwise scans: every polygon for the uses of each
// vertex, every vertex for the nearest one.

#include "model/LooseEnds.h"
#include "model/ShipModel.h"

#include <cmath>
#include <vector>

namespace hf::test {

inline LooseEndCounts fixLooseEndsPairwise(PeoObject &o, const std::vector<PeoMaterial> &materials)
{
    LooseEndCounts c;
    std::vector<PeoVertex> &v = o.vertices;
    for (std::size_t i = 0; i < v.size(); ++i) {
        int uses = 0;
        std::size_t last = 0;
        for (std::size_t p = 0; p < o.polygons.size(); ++p) {
            const PeoPolygon &q = o.polygons[p];
            const auto vi = static_cast<std::int32_t>(i);
            if (q.vertex0 == vi || q.vertex1 == vi || q.vertex2 == vi) {
                ++uses;
                last = p;
            }
        }
        if (uses == 0) {
            v[i].x = v[0].x;
            v[i].y = v[0].y;
            v[i].z = v[0].z;
            ++c.orphans;
        }
        if (uses != 1)
            continue;
        ++c.looseEnds;
        if (materials.at(static_cast<std::size_t>(o.polygons[last].material)).twoSided) {
            ++c.leftAlone;
            continue;
        }
        float least = 9999.0f;
        bool found = false;
        std::size_t nearest = 0;
        for (std::size_t w = 0; w < v.size(); ++w) {
            const double d = std::sqrt((double(v[i].y) - v[w].y) * (double(v[i].y) - v[w].y)
                                       + (double(v[i].x) - v[w].x) * (double(v[i].x) - v[w].x)
                                       + (double(v[i].z) - v[w].z) * (double(v[i].z) - v[w].z));
            if (w != i && d < least) {
                least = static_cast<float>(d);
                nearest = w;
                found = true;
            }
        }
        if (!found)
            continue;
        ++c.welded;
        PeoVertex &n = v[nearest];
        if (std::fabs(v[i].x - n.x) < 1.0f && std::fabs(v[i].y + n.y) < 1.0f
            && std::fabs(v[i].z - n.z) < 1.0f) {
            v[i].y = 0;
            n.y = 0;
        } else {
            v[i].x = n.x;
            v[i].y = n.y;
            v[i].z = n.z;
        }
    }
    return c;
}

} // namespace hf::test
