/*
 * Coarsens a mesh for a level of detail by merging vertices that lie closer together than a
 * distance scaled to the ship's size. Typed text passes through GoHighLod and ReadHighLodLevel
 * into MakeLOD, which gets the distance from LodMergeDistance and hands each object that is not
 * deleted to ReduceObjectLod. That call merges vertices, brings back those needed for mirror
 * symmetry, then renumbers the polygon corners. Polygons that collapsed stay in place until
 * RemPolyOverhead runs, so the hierarchy and preview are refreshed only after it.
 */
#include "model/LodReduction.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/Services.h"
#include "model/CellGrid.h"
#include "model/DuplicateVertices.h"
#include "model/Hierarchy.h"
#include "model/MaterialReader.h"
#include "model/MeshChecks.h"
#include "ship/Ship.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace hf {

namespace {

// Serves two tests: how close two coordinates must come to cancelling before the keeper snaps to a
// plane, and how close a single vertex must lie to count as on the plane.
constexpr float kPlaneReach = 0.2f;
constexpr float kMirrorReach = 1.0f;
const std::string kCrLf = "\r\n";

// Compares bit patterns, not values, so a coordinate going from -0.0 to 0.0 counts as a move.
bool samePosition(const PeoVertex &a, const PeoVertex &b)
{
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x)
           && std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y)
           && std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

// The later vertices in the cells around the vertex's cell, ascending.
void laterNear(const meshgrid::CellGrid &grid, const meshgrid::Cell &cell, std::int32_t after,
               std::vector<std::int32_t> &out)
{
    out.clear();
    grid.ForEachNear(cell, [&](std::int32_t k) {
        if (k > after)
            out.push_back(k);
        return true;
    });
    // Cells are not visited in index order, but the outcome of a merge depends on it, because the
    // keeper may snap between candidates. Sorting makes the result independent of how the grid
    // stores its vertices.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace

// Works out to 10 x level x reference / 322.036. With a reference of 322.036 the divisor is 1 and
// level 2 gives about 20; a ship twice as large gives about 40.
float LodMergeDistance(const ShipModel &model, std::int32_t level, bool xzSymmetry)
{
    if (model.objects.empty())
        throw Error("Subscript out of range");
    const PeoObject &root = model.objects[0];
    const float reference = xzSymmetry ? std::fabs(root.maxCorner.y - root.minCorner.y)
                                       : std::fabs(root.maxCorner.x - root.minCorner.x);
    if (reference == 0)
        throw Error("Division by zero");
    const double divisor = 322.036 / static_cast<double>(reference);
    // Only an infinite reference brings the quotient to 0. A reference that is not a number passes
    // both tests and yields a distance that merges nothing.
    if (divisor == 0)
        throw Error("Division by zero");
    return static_cast<float>(static_cast<double>(10 * level) / divisor);
}

LodObjectResult ReduceObjectLod(PeoObject &object, float distance, const LodSymmetry &symmetry)
{
    // Has to come first: the renumbering at the end uses the corners as indices without testing
    // them.
    CheckPolygonCorners(object);
    LodObjectResult result;
    std::vector<PeoVertex> &v = object.vertices;
    const auto n = static_cast<std::int32_t>(v.size());
    // work[k] = j + 1: k merged into j.
    std::vector<std::int32_t> work(v.size(), 0);

    // A float difference below the distance is a real one below it, so the partners of a
    // vertex lie in the 27 cells around it. A distance that is not positive takes nothing; a
    // vertex with a coordinate that is not finite is close to nothing.
    if (distance > 0 && std::isfinite(distance)) {
        meshgrid::CellGrid grid(meshgrid::SideAtLeast(distance), v.size());
        for (std::int32_t k = 0; k < n; ++k)
            if (meshgrid::Finite(v[k].x, v[k].y, v[k].z))
                grid.Insert(grid.CellOf(v[k].x, v[k].y, v[k].z), k);
        std::vector<std::int32_t> near;
        for (std::int32_t j = 0; j + 1 < n; ++j) {
            PeoVertex &a = v[static_cast<std::size_t>(j)];
            // A vertex already merged takes no others. As a keeper only marks later vertices, its
            // own entry stays 0 from here on, so a target is never itself merged and no chains
            // arise.
            if (work[static_cast<std::size_t>(j)] != 0 || !meshgrid::Finite(a.x, a.y, a.z))
                continue;
            meshgrid::Cell cell = grid.CellOf(a.x, a.y, a.z);
            laterNear(grid, cell, j, near);
            for (std::size_t c = 0; c < near.size(); ++c) {
                const std::int32_t k = near[c];
                const PeoVertex &b = v[static_cast<std::size_t>(k)];
                // A box test, not a sphere, and strict: a difference of exactly the distance on
                // one axis is enough to keep the pair apart.
                if (!(std::fabs(b.x - a.x) < distance && std::fabs(b.y - a.y) < distance
                      && std::fabs(b.z - a.z) < distance))
                    continue;
                // Snapping moves only the keeper, and it happens even when the guard below
                // then refuses the merge.
                const PeoVertex before = a;
                // A sum near 0 means the two lie on opposite sides at about the same height, or
                // both near the plane. With a.y = 3 and b.y = -2.9 the sum is 0.1, so the keeper
                // drops to y = 0.
                if (symmetry.xz && std::fabs(a.y + b.y) < kPlaneReach)
                    a.y = 0;
                if (symmetry.yz && std::fabs(a.x + b.x) < kPlaneReach)
                    a.x = 0;
                if (symmetry.xy && std::fabs(a.z + b.z) < kPlaneReach)
                    a.z = 0;
                if (!samePosition(before, a)) {
                    result.moved = true;
                    // The candidates came from the cells around the old position. Once the keeper
                    // changes cell, that list may lack vertices now in reach, so it is gathered
                    // again, starting after k because earlier candidates have been decided.
                    const meshgrid::Cell moved = grid.CellOf(a.x, a.y, a.z);
                    if (!(moved == cell)) {
                        cell = moved;
                        laterNear(grid, cell, k, near);
                        // Wraps round to 0 on the loop's increment, so the new list is read from
                        // its start. k is a copy and b refers to the vertex list, so both outlive
                        // the replaced candidates.
                        c = static_cast<std::size_t>(-1);
                        // The pair at hand is decided with the snapped keeper.
                    }
                }
                // Keeps the centre line in place: b.y = 0.1 is not drawn to a keeper at a.y = 0.5.
                // This holds whatever the symmetry flags say.
                if (std::fabs(b.y) < kPlaneReach && std::fabs(a.y) >= kPlaneReach)
                    continue;
                if (std::fabs(b.x) < kPlaneReach && std::fabs(a.x) >= kPlaneReach)
                    continue;
                // A later keeper may take over a vertex that was merged before. With x = 0, 15, 8
                // and distance 10, vertex 0 takes vertex 2, then vertex 1 takes it again, and the
                // last one counts.
                work[static_cast<std::size_t>(k)] = j + 1;
            }
        }
    }

    if (symmetry.xz) {
        // A merged vertex comes back when a kept vertex, counting those that came back before
        // it, lies within 1.0 of its mirror image across y = 0.
        meshgrid::CellGrid kept(1.0, v.size());
        for (std::int32_t k = 0; k < n; ++k)
            if (work[static_cast<std::size_t>(k)] == 0 && meshgrid::Finite(v[k].x, v[k].y, v[k].z))
                kept.Insert(kept.CellOf(v[k].x, v[k].y, v[k].z), k);
        for (std::int32_t j = 0; j < n; ++j) {
            if (work[static_cast<std::size_t>(j)] == 0)
                continue;
            const PeoVertex &a = v[static_cast<std::size_t>(j)];
            // The callback returns false on a match, which ends the search. A merged vertex at
            // (10, 5, 0) comes back if one is kept at (10.5, -5.5, 0).
            const bool mirrored =
                !kept.ForEachNear(kept.CellOf(a.x, -a.y, a.z), [&](std::int32_t k) {
                    const PeoVertex &b = v[static_cast<std::size_t>(k)];
                    return !(std::fabs(a.x - b.x) < kMirrorReach
                             && std::fabs(a.y + b.y) < kMirrorReach
                             && std::fabs(a.z - b.z) < kMirrorReach);
                });
            if (mirrored) {
                work[static_cast<std::size_t>(j)] = 0;
                kept.Insert(kept.CellOf(a.x, a.y, a.z), j);
            }
        }
    }

    // Targets come before what merged into them and are always kept.
    std::vector<std::int32_t> newIndex(v.size());
    object.workVertices.clear();
    for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t w = work[static_cast<std::size_t>(j)];
        if (w != 0) {
            // The target has a lower index, so its new number is already known. For work = {0, 1,
            // 0} the new indices are {0, 0, 1}.
            newIndex[static_cast<std::size_t>(j)] = newIndex[static_cast<std::size_t>(w - 1)];
            continue;
        }
        newIndex[static_cast<std::size_t>(j)] =
            static_cast<std::int32_t>(object.workVertices.size());
        PeoVertex copy = v[static_cast<std::size_t>(j)];
        copy.work = 0;
        object.workVertices.push_back(copy);
    }
    // Corners that merged into one vertex now carry the same index. Such polygons remain in the
    // list here.
    for (PeoPolygon &p : object.polygons) {
        p.vertex0 = newIndex[static_cast<std::size_t>(p.vertex0)];
        p.vertex1 = newIndex[static_cast<std::size_t>(p.vertex1)];
        p.vertex2 = newIndex[static_cast<std::size_t>(p.vertex2)];
    }
    // Counted after the mirror pass, so vertices that came back are not reported as removed.
    result.removed = n - static_cast<std::int32_t>(object.workVertices.size());
    object.vertices = object.workVertices;
    object.nVertices = static_cast<std::int32_t>(object.vertices.size());
    return result;
}

void MakeLOD(Ship &ship, Services &services, std::int32_t level, const LodSymmetry &symmetry,
             MeshRebuildView *preview, ObjectDeletionView *view)
{
    std::int64_t removed = 0;
    bool moved = false;
    const bool ok = Guarded(services, "modPeo", "MakeLOD", std::to_string(level), [&] {
        const float distance = LodMergeDistance(ship.model, level, symmetry.xz);
        services.progress.SetBusy(true);
        services.progress.SetStatus("Reducing to LOD" + std::to_string(level));
        // Deleted objects are neither shown nor written; their lists stay as they were.
        for (const PeoObject &object : ship.model.objects)
            if (!object.deleted())
                CheckPolygonCorners(object);
        // Starts only when the corners of all objects to be reduced have passed the check, so a
        // bad corner in a later object cannot leave earlier ones already reduced.
        for (PeoObject &object : ship.model.objects) {
            if (object.deleted())
                continue;
            const LodObjectResult r = ReduceObjectLod(object, distance, symmetry);
            removed += r.removed;
            moved = moved || r.moved;
        }
    });
    // Stands outside the guarded block so that the busy state also ends after a failure.
    services.progress.SetBusy(false);
    if (!ok)
        return;

    const auto deletedCount = [&] {
        return std::count_if(ship.model.objects.begin(), ship.model.objects.end(),
                             [](const PeoObject &o) { return o.deleted(); });
    };
    // Taken before RemPolyOverhead so that an object deleted by it counts as a change even if its
    // report is empty.
    const auto deletedBefore = deletedCount();
    const std::string report = RemPolyOverhead(ship, services, view);
    // Snapping alone is a change too: the message may say that nothing was achieved while the
    // preview still has to be rebuilt.
    const bool changed = removed > 0 || moved || !report.empty() || deletedCount() != deletedBefore;

    std::string message;
    if (removed > 1)
        message = "Besides removal of " + std::to_string(removed) + " vertices," + kCrLf + report;
    else if (removed == 1)
        message = "Besides removal of only one vertex," + kCrLf + report;
    else
        message =
            "No LODing achieved at this level, revert to making a higher LOD." + kCrLf + report;
    services.prompts.MsgBox(message, MsgButtons::OK, MsgIcon::None, "");
    if (!changed)
        return;

    HierarchyRecalc(ship, services);
    // Read after the clean-up, and includes deleted objects, because the preview is addressed by
    // position in the object list.
    const int count = static_cast<int>(ship.model.objects.size());
    services.progress.SetProgress(kPrgLoadTextures, 0, count);
    const RecordScope records(ship.model);
    for (int i = 0; i < count; ++i) {
        if (preview)
            preview->Add3Dobject(ship, services, i);
        services.progress.SetProgress(kPrgLoadTextures, i + 1, count);
        if (preview)
            preview->Repaint();
    }
}

HighLodLevel ReadHighLodLevel(std::string_view text)
{
    HighLodLevel result;
    const std::optional<double> value = StrictNumber(text);
    if (!value) {
        result.notANumber = true;
        return result;
    }
    // The range is checked on the typed value, and only then is it rounded: "4.5" passes and
    // becomes level 4, "20.6" becomes level 21.
    if (*value > 4 && *value < 21)
        result.level = static_cast<std::int32_t>(RoundHalfEven(*value));
    return result;
}

void GoHighLod(Ship &ship, Services &services, std::string_view text, const LodSymmetry &symmetry,
               MeshRebuildView *preview, ObjectDeletionView *view)
{
    const HighLodLevel typed = ReadHighLodLevel(text);
    // A number outside the range has neither the flag nor a level, so it passes both branches
    // without effect.
    if (typed.notANumber)
        services.prompts.MsgBox("Please enter a number between 5 and 20", MsgButtons::OK,
                                MsgIcon::None, "");
    else if (typed.level)
        MakeLOD(ship, services, *typed.level, symmetry, preview, view);
}

} // namespace hf
