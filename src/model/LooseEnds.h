#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hf {

struct Ship;
struct Services;
struct PeoObject;
struct PeoMaterial;
class ObjectDeletionView;

// What the loose-end pass did to one object.
struct LooseEndCounts {
    std::int64_t looseEnds = 0; // vertices exactly one polygon uses
    std::int64_t welded = 0;    // loose ends moved (their polygon single-sided)
    std::int64_t leftAlone = 0; // loose ends of double-sided polygons, not moved
    std::int64_t orphans = 0;   // vertices no polygon uses, moved onto vertex 0
};

// The loose-end pass over one object, vertex by vertex in index order (later vertices see the
// positions earlier steps set): a loose end of a single-sided polygon goes onto its nearest
// vertex (the first in index order at the smallest distance, as the running minimum held in a
// float decides), or, when that vertex lies within 1.0 of its mirror image across y = 0, both
// go onto the plane; with no vertex closer than 9999 it stays where it is. An orphan goes onto
// vertex 0. Near-linear: a grid of the vertices that follows every move, searched ring by ring.
// A loose end whose polygon's material is not in the list throws before anything changes.
LooseEndCounts FixLooseEnds(PeoObject &object, const std::vector<PeoMaterial> &materials);

// The "Mesh fix-up" button: the loose-end pass over every object that is not deleted, the
// duplicate-vertex removal with its polygon clean-up, and the unused materials taking over the
// texture and flags of material 0 (of the last material when material 0 is unused itself).
// Returns the report; "" when a failure was shown in the error window.
std::string FixMesh(Ship &ship, Services &services, ObjectDeletionView *view = nullptr);

} // namespace hf
