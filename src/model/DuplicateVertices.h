#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hf {

struct Ship;
struct Services;
struct PeoObject;
struct PeoVertex;
struct PeoPolygon;
class ObjectDeletionView;

// The vertex clean-up's closeness: every axis strictly within 0.2 (the float nearest 0.2),
// the differences taken as floats.
bool DuplicateVertexPair(const PeoVertex &a, const PeoVertex &b);

// Duplicate marks of a vertex list, in index order: a vertex is a keeper (mark 0) when no
// earlier keeper is close to it; otherwise its mark is 1 + the highest-numbered earlier keeper
// close to it. Marked vertices never mark others, so there are no chains. Near-linear: each
// distinct position is searched once in a grid of the keepers, and a position met again takes
// its answer from a table of the positions seen.
std::vector<std::int32_t> MarkDuplicateVertices(const std::vector<PeoVertex> &vertices);

// Merges the object's duplicates into their keepers: the keepers, in order and with their own
// positions, become the vertex list (also left in workVertices), every polygon corner names
// the new index of its vertex's keeper, and nVertices follows. Returns the number of vertices
// removed. A polygon corner outside the vertex list throws hf::Error before anything changes.
std::int32_t MergeDuplicateVertices(PeoObject &object);

// The polygon clean-up of one object's list. Pass 1 drops the polygons that name one vertex
// twice; pass 2 drops, in index order, each polygon that repeats an earlier kept one (the same
// corners turned round) and, when removeBackToBack, each that is an earlier kept one reversed
// (a back-to-back pair: the kept polygon's material loses one). Kept polygons have work 0.
struct PolygonCleanup {
    std::int32_t invalid = 0; // dropped by pass 1
    std::vector<PeoPolygon> kept;
    // Back-to-back pairs per material of the kept polygon, by ascending material.
    std::vector<std::pair<std::int32_t, std::int32_t>> backToBack;
};
PolygonCleanup CleanPolygons(const std::vector<PeoPolygon> &polygons, bool removeBackToBack);

// The "Remove" (doRemove) and "Check" commands of "Duplicate vertices": counts, and in removal
// mode merges, the duplicates of every object that is not deleted, then (removal only) runs
// RemPolyOverhead. Returns the report; "" when a failure was shown in the error window (a bad
// polygon corner is found before any object changes).
std::string RemoveDuplicateVertices(Ship &ship, Services &services, bool doRemove,
                                    ObjectDeletionView *view = nullptr);

// Removes the redundant polygons of every object that is not deleted (see CleanPolygons; the
// options switch chkBTBpolys keeps back-to-back pairs), sets "2 Sided" on the materials that
// kept a back-to-back pair, and deletes, through remLowPolObject, each object left without a
// valid polygon (never object 0; objects that had no polygons are left alone). Returns the
// report, "" when nothing was removed or a failure was shown. Without materials it says so and
// changes nothing. Every failure it can meet is found before anything changes.
std::string RemPolyOverhead(Ship &ship, Services &services, ObjectDeletionView *view = nullptr);

} // namespace hf
