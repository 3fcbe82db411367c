#include "model/Normals.h"

#include "base/Error.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace hf {

namespace {

inline const PeoVertex &cornerAt(const PeoObject &object, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= object.vertices.size())
        throw Error("Subscript out of range");
    return object.vertices[static_cast<std::size_t>(index)];
}

// std::nearbyint without the library call: adding and taking away 2^52 leaves the integer
// the current rounding mode picks (half to even by default) for any magnitude below 2^52,
// and copysign restores the sign, of a result of zero too. Rounding the magnitude spares a
// jump on the sign, which the face-normal loop would mispredict half the time. The guard
// stays although a unit normal never needs it: without it the compiler arranged the
// arithmetic around it differently, and NaN normals came out with other signs.
double nearbyInteger(double x)
{
    constexpr double kTwo52 = 4503599627370496.0;
    if (!(std::fabs(x) < kTwo52))
        return x;
    return std::copysign((std::fabs(x) + kTwo52) - kTwo52, x);
}

float roundTo6(double value)
{
    // Half to even in the default rounding mode.
    return static_cast<float>(nearbyInteger(value * 1e6) / 1e6);
}

// The unit normal of the triangle c0 c1 c2, inline for the loop of RedoFaceNormals (a call
// per polygon costs as much as a good part of its arithmetic).
[[gnu::always_inline]] inline Vec3 unitNormalOf(const PeoVertex &c0, const PeoVertex &c1,
                                                const PeoVertex &c2)
{
    const Vec3 a{c0.x - c1.x, c0.y - c1.y, c0.z - c1.z};
    const Vec3 b{c1.x - c2.x, c1.y - c2.y, c1.z - c2.z};
    const double x = double(a.y) * b.z - double(a.z) * b.y;
    const double y = double(a.z) * b.x - double(a.x) * b.z;
    const double z = double(a.x) * b.y - double(a.y) * b.x;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return {0, 0, 0};
    return {roundTo6(x / length), roundTo6(y / length), roundTo6(z / length)};
}

// Throws the error of a bad corner when any polygon names a vertex outside the list, so the
// loop of RedoFaceNormals can read the corners unchecked.
void checkCorners(const PeoObject &object)
{
    const std::size_t n = object.vertices.size();
    const auto outside = [n](std::int32_t v) {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(v)) >= n;
    };
    bool bad = false;
    for (const PeoPolygon &p : object.polygons)
        bad |= outside(p.vertex0) | outside(p.vertex1) | outside(p.vertex2);
    if (bad)
        throw Error("Subscript out of range");
}

// The normals' grouping predicate: every axis strictly within 0.01, as float differences.
// The three tests are combined without short-circuits: which axis fails first is random, and
// a jump per axis costs more in mispredictions than the two extra compares.
bool closeNormals(const Vec3 &a, const Vec3 &b)
{
    return (std::fabs(a.x - b.x) < 0.01f) & (std::fabs(a.y - b.y) < 0.01f)
           & (std::fabs(a.z - b.z) < 0.01f);
}

// Cells of side 1/64 (a power of two above 0.01, so scaling is exact): two normals that
// match lie in the same or neighbouring cells on every axis. Cells beyond the clamp merge
// into the outermost one.
constexpr double kCellScale = 64.0;
constexpr std::int64_t kCellClamp = std::int64_t{1} << 20;

// The cells of one component that can hold a value strictly within 0.01 of it (as a float
// difference), numbered from 1 (the clamped range starts one above 0, so a neighbour below
// it is still a number): the component's own cell, and a neighbour only when its nearest
// edge lies less than 0.01 away (float subtraction rounds monotonically and 0.01f is exact).
// A component in a clamped cell keeps both neighbours.
struct AxisCells {
    std::uint64_t own;
    std::uint64_t first;
    std::uint64_t last;
};

inline AxisCells axisCells(float v)
{
    const double value = static_cast<double>(v);
    const double scaled = value * kCellScale;
    constexpr auto kOffset = static_cast<std::uint64_t>(kCellClamp + 1);
    if (!(scaled > double(-kCellClamp) && scaled < double(kCellClamp))) {
        const std::uint64_t own = scaled > 0 ? kOffset + kCellClamp : kOffset - kCellClamp;
        return {own, own - 1, own + 1};
    }
    // floor without a library call: the value is well inside the range of int64.
    auto cell = static_cast<std::int64_t>(scaled);
    if (static_cast<double>(cell) > scaled)
        --cell;
    const double c = static_cast<double>(cell);
    // The slack covers the rounding of the two differences below.
    constexpr double kReach = double(0.01f) + 1e-9;
    const auto own = static_cast<std::uint64_t>(cell + kCellClamp + 1);
    return {own, value - c / kCellScale >= kReach ? own : own - 1,
            (c + 1) / kCellScale - value >= kReach ? own : own + 1};
}

// For each 4-bit set of cells on one axis, the bits of a block's cells (x << 4 | y << 2 | z)
// whose coordinate on that axis lies in the set.
constexpr std::array<std::uint64_t, 16> spread(int shift)
{
    std::array<std::uint64_t, 16> table{};
    for (unsigned set = 0; set < 16; ++set)
        for (unsigned cell = 0; cell < 64; ++cell)
            if (set & (1u << ((cell >> shift) & 3)))
                table[set] |= std::uint64_t{1} << cell;
    return table;
}
constexpr std::array<std::uint64_t, 16> kSpreadX = spread(4);
constexpr std::array<std::uint64_t, 16> kSpreadY = spread(2);
constexpr std::array<std::uint64_t, 16> kSpreadZ = spread(0);

// The stored normals by cell: each cell holds the newest stored normal that falls in it (older
// ones follow through next, in GroupNormals). The cells sit in blocks of 4 x 4 x 4, found
// through a flat open-addressing table whose slots carry a bit per occupied cell, so a probe
// of the neighbourhood reads one or two slots and touches a cell only when it holds a normal.
class CellGrid {
public:
    // Sized for about expected stored normals (a few to a block), so the table rarely grows.
    explicit CellGrid(std::size_t expected)
    {
        const std::size_t blocks = std::max<std::size_t>(expected / 8, 64);
        slots_.resize(std::bit_ceil(std::max(kMinSlots, 2 * blocks)));
        shift_ = 64 - std::countr_zero(slots_.size());
        heads_ = std::make_unique_for_overwrite<std::int32_t[]>(blocks * kBlockCells);
        headBlocks_ = blocks;
    }

    // Calls visit(newest entry) for every occupied cell in the box of cells given per axis.
    template <class Visit>
    void visitBox(const AxisCells &x, const AxisCells &y, const AxisCells &z, Visit &&visit) const
    {
        const BlockSpan sx(x), sy(y), sz(z);
        for (int i = 0; i < sx.count; ++i)
            for (int j = 0; j < sy.count; ++j)
                for (int k = 0; k < sz.count; ++k) {
                    const Slot *slot = findSlot(blockKey(sx.block[i], sy.block[j], sz.block[k]));
                    if (!slot)
                        continue;
                    std::uint64_t bits = slot->occupied & kSpreadX[sx.cells[i]]
                                         & kSpreadY[sy.cells[j]] & kSpreadZ[sz.cells[k]];
                    const std::int32_t *heads =
                        heads_.get() + static_cast<std::size_t>(slot->block) * kBlockCells;
                    while (bits) {
                        const int cell = std::countr_zero(bits);
                        bits &= bits - 1;
                        visit(heads[cell]);
                    }
                }
    }

    // Makes entry the newest of its cell; returns the entry it displaced, or -1.
    std::int32_t push(std::uint64_t x, std::uint64_t y, std::uint64_t z, std::int32_t entry)
    {
        const std::uint64_t key = blockKey(x >> 2, y >> 2, z >> 2);
        Slot *slot = const_cast<Slot *>(findSlot(key));
        if (!slot)
            slot = addBlock(key);
        const int cell = static_cast<int>(((x & 3) << 4) | ((y & 3) << 2) | (z & 3));
        std::int32_t &head = heads_[static_cast<std::size_t>(slot->block) * kBlockCells
                                    + static_cast<std::size_t>(cell)];
        const std::uint64_t bit = std::uint64_t{1} << cell;
        const std::int32_t displaced = (slot->occupied & bit) ? head : -1;
        slot->occupied |= bit;
        head = entry;
        return displaced;
    }

private:
    struct Slot {
        std::uint64_t key = kFree;
        std::uint64_t occupied = 0; // bit (x << 4 | y << 2 | z) of the block's cells
        std::int32_t block = -1;
    };
    static constexpr std::uint64_t kFree = ~std::uint64_t{0};
    static constexpr std::size_t kMinSlots = std::size_t{1} << 8;
    static constexpr std::size_t kBlockCells = 64;

    static std::uint64_t blockKey(std::uint64_t bx, std::uint64_t by, std::uint64_t bz)
    {
        return (bx << 42) | (by << 21) | bz;
    }

    // The one or two blocks a box covers on one axis, each with the 4-bit set of its cells
    // that lie in the box.
    struct BlockSpan {
        explicit BlockSpan(const AxisCells &a)
        {
            const std::uint64_t b0 = a.first >> 2, b1 = a.last >> 2;
            const auto from = static_cast<unsigned>(a.first & 3);
            const auto to = static_cast<unsigned>(a.last & 3);
            block[0] = b0;
            if (b0 == b1) {
                cells[0] = ((2u << to) - 1) & ~((1u << from) - 1);
                count = 1;
            } else {
                cells[0] = 0xFu & ~((1u << from) - 1);
                block[1] = b1;
                cells[1] = (2u << to) - 1;
                count = 2;
            }
        }
        std::uint64_t block[2] = {0, 0};
        unsigned cells[2] = {0, 0};
        int count = 0;
    };

    std::size_t slotOf(std::uint64_t key) const
    {
        // Fibonacci hashing: the high bits of the product.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    const Slot *findSlot(std::uint64_t key) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = slotOf(key);; at = (at + 1) & mask) {
            const Slot &s = slots_[at];
            if (s.key == key)
                return &s;
            if (s.key == kFree)
                return nullptr;
        }
    }

    Slot *addBlock(std::uint64_t key)
    {
        if (2 * (blocks_ + 1) > slots_.size())
            grow();
        Slot slot;
        slot.key = key;
        slot.block = static_cast<std::int32_t>(blocks_++);
        if (blocks_ > headBlocks_) {
            // A cell's head is read only once its bit is set, so the buffer needs no filling.
            const std::size_t more = std::max<std::size_t>(64, 2 * headBlocks_);
            auto heads = std::make_unique_for_overwrite<std::int32_t[]>(more * kBlockCells);
            if (headBlocks_ != 0)
                std::copy_n(heads_.get(), headBlocks_ * kBlockCells, heads.get());
            heads_ = std::move(heads);
            headBlocks_ = more;
        }
        return place(slot);
    }

    Slot *place(const Slot &slot)
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = slotOf(slot.key);; at = (at + 1) & mask)
            if (slots_[at].key == kFree) {
                slots_[at] = slot;
                return &slots_[at];
            }
    }

    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        --shift_;
        for (const Slot &s : old)
            if (s.key != kFree)
                place(s);
    }

    std::vector<Slot> slots_;
    std::unique_ptr<std::int32_t[]> heads_; // kBlockCells per block
    std::size_t headBlocks_ = 0;            // blocks the buffer has room for
    std::size_t blocks_ = 0;
    int shift_ = 0; // 64 - log2 of the slot count
};

bool finiteNormal(const Vec3 &n)
{
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z);
}

} // namespace

Vec3 CalcFaceNormal(const PeoObject &object, std::int32_t polyIndex)
{
    if (polyIndex < 0 || static_cast<std::size_t>(polyIndex) >= object.polygons.size())
        throw Error("Subscript out of range");
    const PeoPolygon &p = object.polygons[static_cast<std::size_t>(polyIndex)];
    return unitNormalOf(cornerAt(object, p.vertex0), cornerAt(object, p.vertex1),
                        cornerAt(object, p.vertex2));
}

std::vector<std::int32_t> GroupNormals(const std::vector<Vec3> &normals, std::vector<Vec3> &stored)
{
    stored.clear();
    std::vector<std::int32_t> indices(normals.size());
    CellGrid cells(std::min<std::size_t>(normals.size(), 65536));
    // The older stored normals of each cell, newest first.
    std::vector<std::int32_t> next;
    stored.reserve(normals.size());
    next.reserve(normals.size());
    for (std::size_t j = 0; j < normals.size(); ++j) {
        const Vec3 &t = normals[j];
        std::int32_t match = -1;
        // A component that is not finite never lies within 0.01 of anything.
        const bool finite = finiteNormal(t);
        AxisCells ax{}, ay{}, az{};
        if (finite) {
            // Neighbouring polygons mostly share their normal: when the newest stored normal
            // matches, no other can be higher.
            if (!stored.empty() && closeNormals(t, stored.back())) {
                indices[j] = static_cast<std::int32_t>(stored.size() - 1);
                continue;
            }
            ax = axisCells(t.x), ay = axisCells(t.y), az = axisCells(t.z);
            cells.visitBox(ax, ay, az, [&](std::int32_t newest) {
                // The first match down a cell's chain is its highest, and nothing below the
                // best so far can win.
                for (std::int32_t m = newest; m > match; m = next[static_cast<std::size_t>(m)])
                    if (closeNormals(t, stored[static_cast<std::size_t>(m)])) {
                        match = m;
                        break;
                    }
            });
        }
        if (match < 0) {
            match = static_cast<std::int32_t>(stored.size());
            stored.push_back(t);
            next.push_back(finite ? cells.push(ax.own, ay.own, az.own, match) : -1);
        }
        indices[j] = match;
    }
    return indices;
}

void RedoFaceNormals(PeoObject &object)
{
    checkCorners(object);
    std::vector<Vec3> normals(object.polygons.size());
    const PeoVertex *vertices = object.vertices.data();
    for (std::size_t j = 0; j < normals.size(); ++j) {
        const PeoPolygon &p = object.polygons[j];
        normals[j] = unitNormalOf(vertices[p.vertex0], vertices[p.vertex1], vertices[p.vertex2]);
    }
    std::vector<Vec3> stored;
    const std::vector<std::int32_t> indices = GroupNormals(normals, stored);
    for (std::size_t j = 0; j < indices.size(); ++j)
        object.polygons[j].faceNormal = indices[j];
    object.redoneFaceNormals = std::move(stored);
    object.nFaceNormals = static_cast<std::int32_t>(object.redoneFaceNormals.size());
}

// The vertex normals with each vertex's corners gathered first (a counting sort) and summed
// in a register: a NaN in a sum keeps the sign and payload this order of operands gives it.
void vertexNormalsByCorners(PeoObject &object)
{
    const std::size_t nVertices = object.vertices.size();
    // The corners of every vertex in polygon order, then corner order (a counting sort), so
    // each sum adds its face normals in the same order as a scan of all polygons would.
    std::vector<std::uint32_t> start(nVertices + 1, 0);
    const auto inRange = [&](std::int32_t v) {
        return v >= 0 && static_cast<std::size_t>(v) < nVertices;
    };
    for (const PeoPolygon &p : object.polygons)
        for (const std::int32_t v : {p.vertex0, p.vertex1, p.vertex2})
            if (inRange(v))
                ++start[static_cast<std::size_t>(v) + 1];
    for (std::size_t v = 0; v < nVertices; ++v)
        start[v + 1] += start[v];
    std::vector<std::int32_t> cornerNormal(start[nVertices]);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const PeoPolygon &p : object.polygons)
        for (const std::int32_t v : {p.vertex0, p.vertex1, p.vertex2})
            if (inRange(v))
                cornerNormal[fill[static_cast<std::size_t>(v)]++] = p.faceNormal;

    std::vector<Vec3> normals(nVertices);
    for (std::size_t v = 0; v < nVertices; ++v) {
        Vec3 sum{0, 0, 0};
        for (std::uint32_t k = start[v]; k < start[v + 1]; ++k) {
            const std::int32_t f = cornerNormal[k];
            if (f < 0 || static_cast<std::size_t>(f) >= object.redoneFaceNormals.size())
                throw Error("Subscript out of range");
            const Vec3 &n = object.redoneFaceNormals[static_cast<std::size_t>(f)];
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
        }
        if (start[v + 1] - start[v] > 1) {
            const double length =
                std::sqrt(double(sum.x) * sum.x + double(sum.y) * sum.y + double(sum.z) * sum.z);
            if (length != 0) {
                sum.x = static_cast<float>(sum.x / length);
                sum.y = static_cast<float>(sum.y / length);
                sum.z = static_cast<float>(sum.z / length);
            }
        }
        normals[v] = sum;
        object.vertices[v].normal = object.nFaceNormals + static_cast<std::int32_t>(v);
    }
    object.vertexNormals = std::move(normals);
    object.nVertexNormals = static_cast<std::int32_t>(nVertices);
}

void CalculateVertexNormals(PeoObject &object)
{
    const std::size_t nVertices = object.vertices.size();
    const std::size_t nNormals = object.redoneFaceNormals.size();
    // Which operand a NaN sum takes its sign from is the compiler's choice: with a NaN among
    // the face normals the sums go the way of the straightforward form.
    for (const Vec3 &n : object.redoneFaceNormals)
        if (std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z))
            return vertexNormalsByCorners(object);
    // One pass over the corners in polygon order, then corner order: each vertex adds its face
    // normals in the order a scan of all polygons meets them.
    std::vector<Vec3> normals(nVertices, Vec3{0, 0, 0});
    std::vector<std::uint32_t> corners(nVertices, 0);
    std::size_t firstBad = nVertices; // the lowest vertex with a corner naming no face normal
    for (const PeoPolygon &p : object.polygons) {
        const bool known = p.faceNormal >= 0 && static_cast<std::size_t>(p.faceNormal) < nNormals;
        const Vec3 n = known ? object.redoneFaceNormals[static_cast<std::size_t>(p.faceNormal)]
                             : Vec3{0, 0, 0};
        const auto corner = [&](std::int32_t v) {
            if (v < 0 || static_cast<std::size_t>(v) >= nVertices)
                return;
            const auto at = static_cast<std::size_t>(v);
            if (!known) {
                firstBad = std::min(firstBad, at);
                return;
            }
            Vec3 &sum = normals[at];
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
            ++corners[at];
        };
        corner(p.vertex0);
        corner(p.vertex1);
        corner(p.vertex2);
    }
    // A bad corner fails at its vertex, as a walk over the vertices would: the vertices
    // before it have their normal numbers already.
    for (std::size_t v = 0; v < std::min(firstBad, nVertices); ++v)
        object.vertices[v].normal = object.nFaceNormals + static_cast<std::int32_t>(v);
    if (firstBad < nVertices)
        throw Error("Subscript out of range");
    for (std::size_t v = 0; v < nVertices; ++v) {
        Vec3 &sum = normals[v];
        if (corners[v] > 1) {
            const double length =
                std::sqrt(double(sum.x) * sum.x + double(sum.y) * sum.y + double(sum.z) * sum.z);
            if (length != 0) {
                sum.x = static_cast<float>(sum.x / length);
                sum.y = static_cast<float>(sum.y / length);
                sum.z = static_cast<float>(sum.z / length);
            }
        }
    }
    object.vertexNormals = std::move(normals);
    object.nVertexNormals = static_cast<std::int32_t>(nVertices);
}

void RedoFaceNormals(ShipModel &model)
{
    for (PeoObject &object : model.objects)
        RedoFaceNormals(object);
}

void CalculateVertexNormals(ShipModel &model)
{
    for (PeoObject &object : model.objects)
        CalculateVertexNormals(object);
}

bool RedoFaceNormals(Ship &ship, Services &services)
{
    services.progress.SetStatus("Recalculating face normals...");
    return Guarded(services, "modPeo", "RedoFaceNormals", "", [&] { RedoFaceNormals(ship.model); });
}

bool CalculateVertexNormals(Ship &ship, Services &services)
{
    services.progress.SetStatus("Calculating vertex normals...");
    services.progress.SetBusy(true);
    const bool ok = Guarded(services, "modPeo", "CalculateVertexNormals", "",
                            [&] { CalculateVertexNormals(ship.model); });
    services.progress.SetBusy(false);
    if (ok)
        services.progress.SetStatus("Done calculating vertex normals.");
    return ok;
}

} // namespace hf
