/*
 * Works out the closed-mesh result by plain comparison of pairs and triples, as a reference for
 * the faster AnalyseClosedMesh. Edges are matched first, which gives the open ones and the line
 * count; then reversed duplicate polygons are marked, and last the open edges are searched for
 * triangles that a new face could fill. Besides returning the analysis it overwrites the work
 * field of the object's polygons, so callers comparing two forms need a copy for each.
 */
#pragma once

// The closed-mesh check of one object as its pairwise scans: every unclaimed edge against every
// later one, every unmarked polygon against every later one, and every triple of open edges.

#include "model/ClosedMesh.h"
#include "model/ShipModel.h"

#include <array>
#include <vector>

namespace hf::test {

inline ClosedMeshAnalysis analyseClosedMeshPairwise(PeoObject &o,
                                                    const std::vector<PeoMaterial> &materials)
{
    ClosedMeshAnalysis a;
    struct Edge {
        std::int32_t s, t;
        std::size_t polygon;
    };
    // Three edges per polygon in order, so edge e belongs to polygon e / 3: edge 4 runs from
    // vertex1 to vertex2 of polygon 1.
    std::vector<Edge> edges;
    for (std::size_t p = 0; p < o.polygons.size(); ++p) {
        const PeoPolygon &q = o.polygons[p];
        edges.push_back({q.vertex0, q.vertex1, p});
        edges.push_back({q.vertex1, q.vertex2, p});
        edges.push_back({q.vertex2, q.vertex0, p});
    }
    std::vector<bool> claimed(edges.size(), false);
    std::int64_t matches = 0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (claimed[e])
            continue;
        bool partner = false;
        // The first edge claims every later one with the same two ends, in either direction. An
        // edge shared by three polygons therefore gives two matches and is left as one line.
        for (std::size_t f = e + 1; f < edges.size(); ++f) {
            if (claimed[f])
                continue;
            if ((edges[f].s == edges[e].s && edges[f].t == edges[e].t)
                || (edges[f].s == edges[e].t && edges[f].t == edges[e].s)) {
                ++matches;
                claimed[f] = true;
                partner = true;
            }
        }
        if (!partner) {
            // A material is looked up only for an open edge; an index outside the list makes at()
            // throw, before any work mark is touched.
            if (materials.at(static_cast<std::size_t>(o.polygons[edges[e].polygon].material))
                    .twoSided) {
                ++a.doubleSided;
            } else {
                ++a.singleSided;
                a.openEdges.push_back(static_cast<std::int64_t>(e));
            }
        }
    }
    for (PeoPolygon &p : o.polygons)
        p.work = 0;
    for (std::size_t p = 0; p < o.polygons.size(); ++p) {
        if (o.polygons[p].work != 0)
            continue;
        const std::int32_t p0 = o.polygons[p].vertex0, p1 = o.polygons[p].vertex1,
                           p2 = o.polygons[p].vertex2;
        for (std::size_t q = p + 1; q < o.polygons.size(); ++q) {
            PeoPolygon &r = o.polygons[q];
            if (r.work != 0)
                continue;
            // The three tests cover the reversed winding from each starting corner: (0,1,2) pairs
            // with (0,2,1), (1,0,2) and (2,1,0), but not with (1,2,0). They are not exclusive, so
            // two polygons with one vertex in all corners count 3.
            if (r.vertex0 == p0 && r.vertex1 == p2 && r.vertex2 == p1) {
                r.work = -1;
                ++a.backToBack;
            }
            if (r.vertex0 == p1 && r.vertex1 == p0 && r.vertex2 == p2) {
                r.work = -1;
                ++a.backToBack;
            }
            if (r.vertex0 == p2 && r.vertex1 == p1 && r.vertex2 == p0) {
                r.work = -1;
                ++a.backToBack;
            }
        }
    }
    a.polygons = static_cast<std::int64_t>(o.polygons.size());
    a.vertices = static_cast<std::int64_t>(o.vertices.size());
    // Each match removes one duplicate: a tetrahedron has 12 edges and 6 matches, so 6 lines, and
    // its Euler count is 4 + 4 - 6 = 2.
    a.lines = 3 * a.polygons - matches;
    a.euler = a.polygons + a.vertices - a.lines;
    if (a.singleSided > 2) {
        const auto &open = a.openEdges;
        for (std::size_t i = 0; i < open.size(); ++i)
            for (std::size_t j = i + 1; j < open.size(); ++j)
                for (std::size_t k = j + 1; k < open.size(); ++k) {
                    const Edge &ei = edges[static_cast<std::size_t>(open[i])];
                    const Edge &ej = edges[static_cast<std::size_t>(open[j])];
                    const Edge &ek = edges[static_cast<std::size_t>(open[k])];
                    const auto joins = [&](std::int32_t x, std::int32_t y) {
                        return (ek.s == x && ek.t == y) || (ek.t == x && ek.s == y);
                    };
                    // Four ways for the first two edges to share a corner, with the third joining
                    // their free ends. Each entry holds both ends of ei, then the free end of ej.
                    std::vector<std::array<std::int32_t, 3>> found;
                    if (ei.s == ej.s && joins(ei.t, ej.t))
                        found.push_back({ei.s, ei.t, ej.t});
                    if (ei.s == ej.t && joins(ei.t, ej.s))
                        found.push_back({ei.s, ei.t, ej.s});
                    if (ei.t == ej.t && joins(ei.s, ej.s))
                        found.push_back({ei.s, ei.t, ej.s});
                    if (ei.t == ej.s && joins(ei.s, ej.t))
                        found.push_back({ei.s, ei.t, ej.t});
                    for (const auto &c : found) {
                        // Starts as a copy of the first edge's polygon, so the new face takes over
                        // its material. With open edges (2,0), (0,3) and (3,2) the entry is
                        // {2,0,3} and the face becomes (0,2,3).
                        PeoPolygon hole = o.polygons[ei.polygon];
                        // The first two corners swapped, so the new face runs each
                        // neighbour's edge the other way, as its neighbours do.
                        hole.vertex0 = c[1];
                        hole.vertex1 = c[0];
                        hole.vertex2 = c[2];
                        a.holes.push_back(hole);
                    }
                }
    }
    return a;
}

} // namespace hf::test
