#include "model/DuplicateVertices.h"

#include "base/Error.h"
#include "base/OptionSwitches.h"
#include "base/Services.h"
#include "model/CellGrid.h"
#include "model/Hierarchy.h"
#include "model/MeshChecks.h"
#include "ship/Ship.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace hf {

namespace {

constexpr float kDuplicateReach = 0.2f;
const std::string kCrLf = "\r\n";

struct Corners {
    std::int32_t a, b, c;
    friend bool operator==(const Corners &, const Corners &) = default;
};

// The turn of three distinct corners that starts at the smallest: the same for all three
// turns of one winding.
Corners turnedToSmallest(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (a < b && a < c)
        return {a, b, c};
    if (b < c)
        return {b, c, a};
    return {c, a, b};
}

const PeoMaterial &materialAt(const ShipModel &model, std::int32_t m)
{
    if (m < 0 || static_cast<std::size_t>(m) >= model.materials.size())
        throw Error("Material " + std::to_string(m) + " is out of range");
    return model.materials[static_cast<std::size_t>(m)];
}

const std::string &textureNameOf(const ShipModel &model, std::int32_t m)
{
    const std::int32_t t = materialAt(model, m).textureIndex;
    if (t < 0 || static_cast<std::size_t>(t) >= model.textures.size())
        throw Error("Texture " + std::to_string(t) + " of material " + std::to_string(m)
                    + " is out of range");
    return model.textures[static_cast<std::size_t>(t)].name;
}

} // namespace

bool DuplicateVertexPair(const PeoVertex &a, const PeoVertex &b)
{
    return std::fabs(b.x - a.x) < kDuplicateReach && std::fabs(b.y - a.y) < kDuplicateReach
           && std::fabs(b.z - a.z) < kDuplicateReach;
}

std::vector<std::int32_t> MarkDuplicateVertices(const std::vector<PeoVertex> &vertices)
{
    std::vector<std::int32_t> marks(vertices.size(), 0);
    // A float difference below 0.2 is a real difference below 0.2 (rounding is monotonic and
    // 0.2f is a float), so cells of side 0.25 hold every partner in the 27 around a vertex. A
    // vertex with a coordinate that is not finite is close to nothing.
    meshgrid::CellGrid keepers(0.25, vertices.size());
    for (std::size_t b = 0; b < vertices.size(); ++b) {
        const PeoVertex &v = vertices[b];
        if (!meshgrid::Finite(v.x, v.y, v.z))
            continue;
        const meshgrid::Cell cell = keepers.CellOf(v.x, v.y, v.z);
        std::int32_t keeper = -1;
        keepers.ForEachNear(cell, [&](std::int32_t a) {
            if (a > keeper && DuplicateVertexPair(vertices[static_cast<std::size_t>(a)], v))
                keeper = a;
            return true;
        });
        if (keeper >= 0)
            marks[b] = keeper + 1;
        else
            keepers.Insert(cell, static_cast<std::int32_t>(b));
    }
    return marks;
}

std::int32_t MergeDuplicateVertices(PeoObject &object)
{
    CheckPolygonCorners(object);
    const std::vector<std::int32_t> marks = MarkDuplicateVertices(object.vertices);
    std::vector<std::int32_t> newIndex(object.vertices.size());
    object.workVertices.clear();
    for (std::size_t a = 0; a < object.vertices.size(); ++a) {
        if (marks[a] != 0) {
            // Keepers come before their duplicates, so the keeper's new index is known.
            newIndex[a] = newIndex[static_cast<std::size_t>(marks[a] - 1)];
            continue;
        }
        newIndex[a] = static_cast<std::int32_t>(object.workVertices.size());
        PeoVertex copy = object.vertices[a];
        copy.work = 0;
        object.workVertices.push_back(copy);
    }
    for (PeoPolygon &p : object.polygons) {
        p.vertex0 = newIndex[static_cast<std::size_t>(p.vertex0)];
        p.vertex1 = newIndex[static_cast<std::size_t>(p.vertex1)];
        p.vertex2 = newIndex[static_cast<std::size_t>(p.vertex2)];
    }
    const auto removed =
        static_cast<std::int32_t>(object.vertices.size() - object.workVertices.size());
    object.vertices = object.workVertices;
    object.nVertices = static_cast<std::int32_t>(object.vertices.size());
    return removed;
}

PolygonCleanup CleanPolygons(const std::vector<PeoPolygon> &polygons, bool removeBackToBack)
{
    PolygonCleanup result;
    // Sorted by corner set, then index: in each set the first polygon survives and drops
    // every later turn of itself and, with back-to-back removal, every later polygon of the
    // other winding too; without it the first of the other winding survives likewise.
    struct Entry {
        std::int32_t a, b, c; // the corner set, ascending
        bool reversed;        // winding against the ascending turn
        std::int32_t index;
        bool operator<(const Entry &o) const
        {
            return std::tie(a, b, c, index) < std::tie(o.a, o.b, o.c, o.index);
        }
    };
    std::vector<Entry> entries;
    entries.reserve(polygons.size());
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        const PeoPolygon &q = polygons[p];
        if (q.vertex0 == q.vertex1 || q.vertex1 == q.vertex2 || q.vertex0 == q.vertex2) {
            ++result.invalid;
            continue;
        }
        const Corners t = turnedToSmallest(q.vertex0, q.vertex1, q.vertex2);
        entries.push_back(
            {t.a, std::min(t.b, t.c), std::max(t.b, t.c), t.b > t.c, static_cast<std::int32_t>(p)});
    }
    std::sort(entries.begin(), entries.end());
    std::vector<bool> keep(polygons.size(), false);
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (std::size_t g = 0; g < entries.size();) {
        std::size_t end = g + 1;
        while (end < entries.size() && entries[end].a == entries[g].a
               && entries[end].b == entries[g].b && entries[end].c == entries[g].c)
            ++end;
        const Entry &first = entries[g];
        keep[static_cast<std::size_t>(first.index)] = true;
        bool otherKept = false;
        for (std::size_t e = g + 1; e < end; ++e) {
            if (entries[e].reversed == first.reversed)
                continue; // a repeat
            if (removeBackToBack)
                pairs.push_back({polygons[static_cast<std::size_t>(first.index)].material, 1});
            else if (!otherKept)
                keep[static_cast<std::size_t>(entries[e].index)] = otherKept = true;
        }
        g = end;
    }
    result.kept.reserve(polygons.size() - static_cast<std::size_t>(result.invalid));
    for (std::size_t p = 0; p < polygons.size(); ++p)
        if (keep[p]) {
            result.kept.push_back(polygons[p]);
            result.kept.back().work = 0;
        }
    std::sort(pairs.begin(), pairs.end());
    for (const auto &[material, one] : pairs) {
        if (result.backToBack.empty() || result.backToBack.back().first != material)
            result.backToBack.push_back({material, 0});
        result.backToBack.back().second += one;
    }
    return result;
}

std::string RemoveDuplicateVertices(Ship &ship, Services &services, bool doRemove,
                                    ObjectDeletionView *view)
{
    std::int32_t removed = 0;
    services.progress.SetBusy(true);
    services.progress.SetStatus("Removing duplicate vertices...");
    const bool ok = Guarded(services, "modPeo", "RemoveDuplicateVertices", "", [&] {
        std::vector<PeoObject> &objects = ship.model.objects;
        // Deleted objects are neither shown nor written; their lists stay as they were.
        if (doRemove)
            for (const PeoObject &object : objects)
                if (!object.deleted())
                    CheckPolygonCorners(object);
        for (PeoObject &object : objects) {
            if (object.deleted())
                continue;
            if (doRemove) {
                removed += MergeDuplicateVertices(object);
            } else {
                for (const std::int32_t mark : MarkDuplicateVertices(object.vertices))
                    removed += mark != 0;
            }
        }
    });
    services.progress.SetBusy(false);
    services.progress.SetStatus("Duplicate vertices checked...");
    if (!ok)
        return {};

    std::string verb = "found ";
    std::string rpo;
    if (doRemove) {
        rpo = RemPolyOverhead(ship, services, view);
        verb = "removed ";
    }
    std::string line;
    if (removed == 1)
        line = "One redundant vertex " + verb + ".";
    else if (removed > 1)
        line = std::to_string(removed) + " redundant vertices " + verb + ".";
    else
        line = "No redundant vertices " + verb + ".";
    return line + kCrLf + rpo;
}

std::string RemPolyOverhead(Ship &ship, Services &services, ObjectDeletionView *view)
{
    ShipModel &model = ship.model;
    if (model.nMaterials < 1 || model.materials.empty()) {
        services.prompts.MsgBox("Can't remove poly-overhead for ship without materials",
                                MsgButtons::OK, MsgIcon::None, "");
        return {};
    }
    std::string result;
    const bool ok = Guarded(services, "modPeo", "RemPolyOverhead", "", [&] {
        const bool removeBackToBack = !services.switches.chkBTBpolys;
        // Everything is worked out and checked first, so a bad material or texture index
        // stops the clean-up before any object or material changes.
        std::vector<PolygonCleanup> cleanups(model.objects.size());
        for (std::size_t o = 0; o < model.objects.size(); ++o) {
            const PeoObject &object = model.objects[o];
            if (object.deleted() || object.polygons.empty())
                continue;
            cleanups[o] = CleanPolygons(object.polygons, removeBackToBack);
            for (const auto &[material, count] : cleanups[o].backToBack)
                textureNameOf(model, material);
        }

        std::int64_t total = 0;
        std::string report;
        for (std::size_t o = 0; o < model.objects.size(); ++o) {
            PeoObject &object = model.objects[o];
            if (object.deleted() || object.polygons.empty())
                continue;
            PolygonCleanup &cleanup = cleanups[o];
            if (cleanup.kept.empty()) {
                // Nothing valid is left: the object goes alone (its children move up), except
                // the root, which keeps its list as it was.
                if (o != 0)
                    remLowPolObject(ship, services, static_cast<std::int32_t>(o), view);
                continue;
            }
            total += static_cast<std::int64_t>(object.polygons.size()) - cleanup.kept.size();
            object.workPolygons = cleanup.kept;
            object.polygons = std::move(cleanup.kept);
            object.nPolygons = static_cast<std::int32_t>(object.polygons.size());

            std::int64_t pairs = 0;
            std::string names;
            for (const auto &[material, count] : cleanup.backToBack) {
                model.materials[static_cast<std::size_t>(material)].twoSided = true;
                pairs += count;
                names += textureNameOf(model, material) + ", ";
            }
            if (pairs > 0)
                report += kCrLf
                          + (pairs == 1 ? std::string("- one from object '")
                                        : "- " + std::to_string(pairs) + " from object '")
                          + object.name + "'," + kCrLf + "   (materials " + names
                          + "set to double-sided).";
        }
        if (!report.empty())
            result = "Hullforge removed " + std::to_string(total) + " redundant polygons in total,"
                     + kCrLf + " specifically these 'back-to-back' polygons:" + report;
        else if (total > 0)
            result = "Hullforge removed " + std::to_string(total) + " redundant polygons in total.";
    });
    if (ok)
        services.progress.SetStatus("Mesh clean-up complete.");
    return result;
}

} // namespace hf
