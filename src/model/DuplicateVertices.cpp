#include "model/DuplicateVertices.h"

#include "base/Error.h"
#include "base/OptionSwitches.h"
#include "base/Services.h"
#include "model/CellGrid.h"
#include "model/Hierarchy.h"
#include "model/MeshChecks.h"
#include "ship/Ship.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <tuple>

namespace hf {

namespace {

constexpr float kDuplicateReach = 0.2f;
const std::string kCrLf = "\r\n";

struct Corners {
    std::int32_t a, b, c;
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

// The positions met so far, by their exact bits (a signed zero and its twin are two
// positions that reach the same keepers), each with the highest keeper close to it among the
// vertices seen so far, filed under cubic cells of side 1 in an open-addressed table. A float
// difference below 0.2 is a real difference below 0.2 (rounding is monotonic and 0.2f is a
// float), so a position's partners lie in its own cell or, on each axis, in the neighbour on
// the side it is within 0.2 of: at most 8 cells, under 3 on average. A position is searched
// once, when it first comes; a new keeper updates the positions close to it, so a position
// seen again has its answer at hand.
class WeldGrid {
public:
    explicit WeldGrid(const std::vector<PeoVertex> &vertices)
        : vertices_(vertices)
    {
        positions_.reserve(vertices.size());
        std::size_t size = 1024;
        while (size < vertices.size() / 2)
            size *= 2;
        growPositions(size);
        growCells(size);
        next_.assign(vertices.size(), -1);
    }

    // Asks for the table slot of vertex b's position ahead of its turn: the look-up of a
    // position met before is mostly the wait for that memory.
    void Prefetch(std::int32_t b) const
    {
        const Bits bits = bitsOf(vertices_[static_cast<std::size_t>(b)]);
        __builtin_prefetch(
            &positionTable_[mix(bits.x, bits.y, bits.z) & (positionTable_.size() - 1)]);
    }

    // The highest-numbered keeper close to vertex b (b itself when it becomes one). Vertices
    // come in index order, each with finite coordinates.
    std::int32_t KeeperOf(std::int32_t b)
    {
        const PeoVertex &v = vertices_[static_cast<std::size_t>(b)];
        const Bits bits = bitsOf(v);
        const std::size_t mask = positionTable_.size() - 1;
        std::size_t s = mix(bits.x, bits.y, bits.z) & mask;
        for (;; s = (s + 1) & mask) {
            const PositionSlot &slot = positionTable_[s];
            if (slot.keeper == kEmpty)
                break;
            if (slot.bits == bits)
                return slot.keeper;
        }
        const auto id = static_cast<std::int32_t>(positions_.size());
        positionTable_[s] = {bits, -1};
        positions_.push_back({b, static_cast<std::int32_t>(s), -1});
        if (2 * positions_.size() > positionTable_.size())
            growPositions(2 * positionTable_.size());

        const Reach r = reachOf(v);
        CellSlot *const own = findOrAddCell(r.cell[0], r.cell[1], r.cell[2]);
        // The cells within reach, found once (nothing is added to the table below).
        CellSlot *near[8];
        int nearCount = 0;
        forEachCell(r, [&](std::int32_t x, std::int32_t y, std::int32_t z) {
            if (CellSlot *c = findCell(x, y, z))
                near[nearCount++] = c;
        });
        std::int32_t keeper = -1;
        for (int k = 0; k < nearCount; ++k)
            // Chains run from the latest keeper down: the first close one is the cell's best.
            for (std::int32_t a = near[k]->keepers; a > keeper;
                 a = next_[static_cast<std::size_t>(a)])
                if (DuplicateVertexPair(vertices_[static_cast<std::size_t>(a)], v)) {
                    keeper = a;
                    break;
                }
        positions_.back().next = own->positions;
        own->positions = id;
        if (keeper >= 0) {
            positionTable_[static_cast<std::size_t>(positions_.back().slot)].keeper = keeper;
            return keeper;
        }

        // A new keeper: the latest of all, so the answer of every position close to it (its
        // own among them).
        next_[static_cast<std::size_t>(b)] = own->keepers;
        own->keepers = b;
        for (int k = 0; k < nearCount; ++k)
            for (std::int32_t q = near[k]->positions; q >= 0;) {
                const Position &p = positions_[static_cast<std::size_t>(q)];
                if (DuplicateVertexPair(vertices_[static_cast<std::size_t>(p.vertex)], v))
                    positionTable_[static_cast<std::size_t>(p.slot)].keeper = b;
                q = p.next;
            }
        return b;
    }

private:
    static constexpr double kScale = 1.0; // cells of side 1
    static constexpr double kReachInCells = static_cast<double>(kDuplicateReach) * kScale;
    static constexpr std::int32_t kClamp = 1 << 30;
    static constexpr std::int32_t kEmpty = INT32_MIN;

    struct Bits {
        std::uint32_t x, y, z;
        friend bool operator==(const Bits &, const Bits &) = default;
    };

    // A position's cell and, per axis, whether the lower and the upper neighbour can hold a
    // partner.
    struct Reach {
        std::int32_t cell[3];
        bool lower[3];
        bool upper[3];
    };

    struct PositionSlot {
        Bits bits;
        std::int32_t keeper; // the highest keeper close to it so far; kEmpty for a free slot
    };

    struct Position {
        std::int32_t vertex; // the first vertex there
        std::int32_t slot;   // its slot in positionTable_
        std::int32_t next;   // the position filed before it in its cell, -1 none
    };

    struct CellSlot {
        std::int32_t x, y, z;
        std::int32_t keepers;   // the latest keeper filed here, -1 none
        std::int32_t positions; // the latest position filed here; kEmpty for a free slot
    };

    static Bits bitsOf(const PeoVertex &v)
    {
        return {std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                std::bit_cast<std::uint32_t>(v.z)};
    }

    static std::size_t mix(std::uint32_t x, std::uint32_t y, std::uint32_t z)
    {
        std::uint64_t h = x * 0x9E3779B97F4A7C15ull;
        h = (h ^ y) * 0xC2B2AE3D27D4EB4Full;
        h = (h ^ z) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32);
    }

    static Reach reachOf(const PeoVertex &v)
    {
        Reach r{};
        const float c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            // Exact in double: the scale is a power of two, and the remainder within the cell
            // keeps the float's own bits.
            const double scaled = static_cast<double>(c[k]) * kScale;
            const double cell = std::floor(scaled);
            if (cell < -kClamp || cell > kClamp) {
                // Far out the cells are clamped, so both neighbours are searched.
                r.cell[k] = cell < 0 ? -kClamp : kClamp;
                r.lower[k] = r.upper[k] = true;
                continue;
            }
            const double within = scaled - cell;
            r.cell[k] = static_cast<std::int32_t>(cell);
            r.lower[k] = within <= kReachInCells;
            r.upper[k] = within >= 1.0 - kReachInCells;
        }
        return r;
    }

    static std::int32_t step(std::int32_t c, int d)
    {
        const std::int64_t s = static_cast<std::int64_t>(c) + d;
        return static_cast<std::int32_t>(s < -kClamp ? -kClamp : (s > kClamp ? kClamp : s));
    }

    // At most 8 cells. Far out, clamped cells can repeat: the searches skip a cell already
    // taken, so none is visited twice.
    template <class Visit> static void forEachCell(const Reach &r, Visit &&visit)
    {
        std::int32_t seen[8][3];
        int count = 0;
        for (int dx = r.lower[0] ? -1 : 0; dx <= (r.upper[0] ? 1 : 0); ++dx)
            for (int dy = r.lower[1] ? -1 : 0; dy <= (r.upper[1] ? 1 : 0); ++dy)
                for (int dz = r.lower[2] ? -1 : 0; dz <= (r.upper[2] ? 1 : 0); ++dz) {
                    const std::int32_t c[3] = {step(r.cell[0], dx), step(r.cell[1], dy),
                                               step(r.cell[2], dz)};
                    bool repeat = false;
                    for (int k = 0; k < count && !repeat; ++k)
                        repeat = seen[k][0] == c[0] && seen[k][1] == c[1] && seen[k][2] == c[2];
                    if (repeat || count == 8)
                        continue;
                    std::copy(c, c + 3, seen[count++]);
                    visit(c[0], c[1], c[2]);
                }
    }

    CellSlot *findCell(std::int32_t x, std::int32_t y, std::int32_t z)
    {
        const std::size_t mask = cellTable_.size() - 1;
        for (std::size_t s = mix(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                 static_cast<std::uint32_t>(z))
                             & mask;
             ; s = (s + 1) & mask) {
            CellSlot &c = cellTable_[s];
            if (c.positions == kEmpty)
                return nullptr;
            if (c.x == x && c.y == y && c.z == z)
                return &c;
        }
    }

    CellSlot *findOrAddCell(std::int32_t x, std::int32_t y, std::int32_t z)
    {
        if (CellSlot *c = findCell(x, y, z))
            return c;
        if (2 * (cellCount_ + 1) > cellTable_.size())
            growCells(2 * cellTable_.size());
        ++cellCount_;
        CellSlot *c = place(cellTable_, {x, y, z, -1, -1});
        return c;
    }

    static CellSlot *place(std::vector<CellSlot> &table, const CellSlot &cell)
    {
        const std::size_t mask = table.size() - 1;
        std::size_t s = mix(static_cast<std::uint32_t>(cell.x), static_cast<std::uint32_t>(cell.y),
                            static_cast<std::uint32_t>(cell.z))
                        & mask;
        while (table[s].positions != kEmpty)
            s = (s + 1) & mask;
        table[s] = cell;
        return &table[s];
    }

    void growCells(std::size_t size)
    {
        std::vector<CellSlot> old(size, CellSlot{0, 0, 0, -1, kEmpty});
        old.swap(cellTable_);
        for (const CellSlot &c : old)
            if (c.positions != kEmpty)
                place(cellTable_, c);
    }

    void growPositions(std::size_t size)
    {
        std::vector<PositionSlot> old(size, PositionSlot{{0, 0, 0}, kEmpty});
        old.swap(positionTable_);
        const std::size_t mask = size - 1;
        for (Position &p : positions_) {
            const PositionSlot &from = old[static_cast<std::size_t>(p.slot)];
            std::size_t s = mix(from.bits.x, from.bits.y, from.bits.z) & mask;
            while (positionTable_[s].keeper != kEmpty)
                s = (s + 1) & mask;
            positionTable_[s] = from;
            p.slot = static_cast<std::int32_t>(s);
        }
    }

    const std::vector<PeoVertex> &vertices_;
    std::vector<PositionSlot> positionTable_;
    std::vector<Position> positions_;
    std::vector<CellSlot> cellTable_;
    std::size_t cellCount_ = 0;
    std::vector<std::int32_t> next_; // per keeper, the keeper filed before it in its cell
};

} // namespace

bool DuplicateVertexPair(const PeoVertex &a, const PeoVertex &b)
{
    return std::fabs(b.x - a.x) < kDuplicateReach && std::fabs(b.y - a.y) < kDuplicateReach
           && std::fabs(b.z - a.z) < kDuplicateReach;
}

std::vector<std::int32_t> MarkDuplicateVertices(const std::vector<PeoVertex> &vertices)
{
    std::vector<std::int32_t> marks(vertices.size(), 0);
    WeldGrid grid(vertices);
    constexpr std::size_t kAhead = 4;
    for (std::size_t b = 0; b < vertices.size(); ++b) {
        if (b + kAhead < vertices.size())
            grid.Prefetch(static_cast<std::int32_t>(b + kAhead));
        const PeoVertex &v = vertices[b];
        // A vertex with a coordinate that is not finite is close to nothing.
        if (!meshgrid::Finite(v.x, v.y, v.z))
            continue;
        const std::int32_t keeper = grid.KeeperOf(static_cast<std::int32_t>(b));
        if (keeper != static_cast<std::int32_t>(b))
            marks[b] = keeper + 1;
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
