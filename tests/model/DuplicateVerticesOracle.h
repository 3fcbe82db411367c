#pragma once

// The duplicate-vertex merge and the polygon clean-up as their straightforward pairwise scans:
// the fast forms must give the same results in the same order.

#include "model/ShipModel.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace hf::test {

// Every keeper against every later vertex; a later keeper marks again.
inline std::vector<std::int32_t> markDuplicatesPairwise(const std::vector<PeoVertex> &v)
{
    std::vector<std::int32_t> mark(v.size(), 0);
    for (std::size_t a = 0; a + 1 < v.size(); ++a) {
        if (mark[a] != 0)
            continue;
        for (std::size_t b = a + 1; b < v.size(); ++b)
            if (std::fabs(v[a].x - v[b].x) < 0.2f && std::fabs(v[a].y - v[b].y) < 0.2f
                && std::fabs(v[a].z - v[b].z) < 0.2f)
                mark[b] = static_cast<std::int32_t>(a) + 1;
    }
    return mark;
}

// Marks, then the renumbering through the marks themselves.
inline std::int32_t mergeDuplicatesPairwise(PeoObject &o)
{
    std::vector<std::int32_t> mark = markDuplicatesPairwise(o.vertices);
    std::int32_t removed = 0;
    for (std::int32_t m : mark)
        removed += m != 0;
    o.workVertices.clear();
    std::int32_t k = 0;
    for (std::size_t a = 0; a < o.vertices.size(); ++a) {
        if (mark[a] != 0)
            continue;
        PeoVertex copy = o.vertices[a];
        copy.work = 0;
        o.workVertices.push_back(copy);
        for (std::size_t b = a + 1; b < o.vertices.size(); ++b)
            if (mark[b] == static_cast<std::int32_t>(a) + 1)
                mark[b] = k + 1;
        mark[a] = k + 1;
        ++k;
    }
    for (PeoPolygon &p : o.polygons) {
        p.vertex0 = mark.at(static_cast<std::size_t>(p.vertex0)) - 1;
        p.vertex1 = mark.at(static_cast<std::size_t>(p.vertex1)) - 1;
        p.vertex2 = mark.at(static_cast<std::size_t>(p.vertex2)) - 1;
    }
    o.vertices = o.workVertices;
    o.nVertices = k;
    return removed;
}

struct PairwiseCleanup {
    std::int32_t invalid = 0;
    std::vector<PeoPolygon> kept;
    std::map<std::int32_t, std::int32_t> backToBack; // material -> pairs
};

// Pass 1 keeps the polygons with three different corners; pass 2 compares every unmarked
// polygon with every later unmarked one.
inline PairwiseCleanup cleanPolygonsPairwise(const std::vector<PeoPolygon> &polygons,
                                             bool removeBackToBack)
{
    PairwiseCleanup r;
    std::vector<PeoPolygon> l;
    for (const PeoPolygon &p : polygons) {
        if (p.vertex0 != p.vertex1 && p.vertex1 != p.vertex2 && p.vertex0 != p.vertex2)
            l.push_back(p);
        else
            ++r.invalid;
    }
    for (PeoPolygon &p : l)
        p.work = 0;
    for (std::size_t p = 0; p < l.size(); ++p) {
        if (l[p].work != 0)
            continue;
        const std::int32_t p0 = l[p].vertex0, p1 = l[p].vertex1, p2 = l[p].vertex2;
        for (std::size_t q = p + 1; q < l.size(); ++q) {
            if (l[q].work != 0)
                continue;
            const std::int32_t q0 = l[q].vertex0, q1 = l[q].vertex1, q2 = l[q].vertex2;
            if ((q0 == p0 && q1 == p1 && q2 == p2) || (q0 == p1 && q1 == p2 && q2 == p0)
                || (q0 == p2 && q1 == p0 && q2 == p1))
                l[q].work = -1;
            if (removeBackToBack && l[q].work == 0
                && ((q0 == p0 && q1 == p2 && q2 == p1) || (q0 == p1 && q1 == p0 && q2 == p2)
                    || (q0 == p2 && q1 == p1 && q2 == p0))) {
                l[q].work = -1;
                ++r.backToBack[l[p].material];
            }
        }
        r.kept.push_back(l[p]);
    }
    return r;
}

} // namespace hf::test
