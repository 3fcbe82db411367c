#include "model/Normals.h"

#include "base/Error.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <unordered_map>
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

// The normals' grouping predicate: every axis strictly within 0.01, as float differences.
// The three tests are combined without short-circuits: which axis fails first is random, and
// a jump per axis costs more in mispredictions than the two extra compares.
bool closeNormals(const Vec3 &a, const Vec3 &b)
{
    return (std::fabs(a.x - b.x) < 0.01f) & (std::fabs(a.y - b.y) < 0.01f)
           & (std::fabs(a.z - b.z) < 0.01f);
}

// Cells of side 1/64 (a power of two, so scaling is exact), numbered by the floor of the scaled
// value and clamped at +-2^20: beyond the clamp cells merge into the outermost one.
constexpr double kCellScale = 64.0;
constexpr std::int64_t kCellClamp = std::int64_t{1} << 20;

inline std::int64_t cellOf(double value)
{
    const double scaled = value * kCellScale;
    if (!(scaled > double(-kCellClamp)))
        return -kCellClamp;
    if (!(scaled < double(kCellClamp)))
        return kCellClamp;
    // floor without a library call: the value is well inside the range of int64.
    const auto cell = static_cast<std::int64_t>(scaled);
    return cell - (static_cast<double>(cell) > scaled);
}

// The cells of one component that can hold a value strictly within 0.01 of it as a float
// difference. A match has |t - s| < 0.01f exactly (the float subtraction rounds
// monotonically and 0.01f is a float), so s lies strictly between t - 0.01f and t + 0.01f;
// the two bounds, rounded in double, stay on their side of s (a double itself), and the
// clamped floor keeps the order, so the cell of s lies between the cells of the bounds.
struct CellRange {
    std::int64_t first;
    std::int64_t last;
};

inline CellRange cellRange(float v)
{
    constexpr double kReach = double(0.01f);
    return {cellOf(double(v) - kReach), cellOf(double(v) + kReach)};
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

bool finiteNormal(const Vec3 &n)
{
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z);
}

// The stored normals by cell: each cell holds the newest stored normal that falls in it (older
// ones follow through next, in GroupNormals). The cells sit in blocks of 4 x 4 x 4 with a bit
// per occupied cell, so a probe of the neighbourhood reads one to eight blocks and touches a
// cell only when it holds a normal. The blocks of the normals' bounding box lie in a flat
// array indexed by position (no hashing, no key compare: this is where the time went); the
// box takes at most about two blocks per normal, and when the normals spread wider (they
// never do for face normals, which lie within the unit cube) every block goes to a hash map.
class CellGrid {
public:
    // Sized for the normals that will be pushed: cells of non-finite ones are never asked.
    explicit CellGrid(const std::vector<Vec3> &normals)
    {
        // The smallest and largest components first: the cell of a value only grows with it.
        float low[3] = {INFINITY, INFINITY, INFINITY};
        float high[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const Vec3 &n : normals) {
            if (!finiteNormal(n))
                continue;
            low[0] = std::min(low[0], n.x), high[0] = std::max(high[0], n.x);
            low[1] = std::min(low[1], n.y), high[1] = std::max(high[1], n.y);
            low[2] = std::min(low[2], n.z), high[2] = std::max(high[2], n.z);
        }
        if (low[0] > high[0])
            return; // nothing finite: nothing is pushed
        // A probe reaches less than a cell past its own, so one cell more on each side
        // keeps every probe of these normals inside the array.
        std::uint64_t volume = 1;
        for (int a = 0; a < 3; ++a) {
            origin_[a] = blockOf(cellOf(low[a]) - 1);
            size_[a] = static_cast<std::uint64_t>(blockOf(cellOf(high[a]) + 1) - origin_[a] + 1);
            volume *= size_[a];
        }
        if (volume > 2 * normals.size() + 64) {
            size_[0] = size_[1] = size_[2] = 0; // all to the hash map
            return;
        }
        dense_ = std::make_unique<Block[]>(volume);
        heads_.reserve(kBlockCells * std::min<std::size_t>(volume, normals.size() / 4 + 16));
    }

    // Calls visit(newest entry) for every occupied cell in the box of cells given per axis.
    template <class Visit>
    void visitBox(const CellRange &x, const CellRange &y, const CellRange &z, Visit &&visit) const
    {
        const BlockSpan sx(x), sy(y), sz(z);
        for (int i = 0; i < sx.count; ++i)
            for (int j = 0; j < sy.count; ++j)
                for (int k = 0; k < sz.count; ++k) {
                    const Block *block = find(sx.block[i], sy.block[j], sz.block[k]);
                    if (!block)
                        continue;
                    std::uint64_t bits = block->occupied & kSpreadX[sx.cells[i]]
                                         & kSpreadY[sy.cells[j]] & kSpreadZ[sz.cells[k]];
                    if (!bits)
                        continue;
                    const std::int32_t *heads = heads_.data() + block->heads;
                    while (bits) {
                        const int cell = std::countr_zero(bits);
                        bits &= bits - 1;
                        visit(heads[cell]);
                    }
                }
    }

    // Makes entry the newest of its cell; returns the entry it displaced, or -1.
    std::int32_t push(std::int64_t x, std::int64_t y, std::int64_t z, std::int32_t entry)
    {
        Block &block = at(blockOf(x), blockOf(y), blockOf(z));
        if (!block.occupied) {
            // A cell's head is read only once its bit is set.
            block.heads = heads_.size();
            heads_.resize(heads_.size() + kBlockCells);
        }
        const int cell = static_cast<int>(((x & 3) << 4) | ((y & 3) << 2) | (z & 3));
        std::int32_t &head = heads_[block.heads + static_cast<std::size_t>(cell)];
        const std::uint64_t bit = std::uint64_t{1} << cell;
        const std::int32_t displaced = (block.occupied & bit) ? head : -1;
        block.occupied |= bit;
        head = entry;
        return displaced;
    }

private:
    struct Block {
        std::uint64_t occupied = 0; // bit (x << 4 | y << 2 | z) of the block's cells
        std::size_t heads = 0;      // where its kBlockCells heads start in heads_
    };
    static constexpr std::size_t kBlockCells = 64;

    // The block of a cell (the floor of a quarter) and the cell's place in it (cell & 3).
    static std::int64_t blockOf(std::int64_t cell) { return cell >> 2; }

    // The one or two blocks a box covers on one axis, each with the 4-bit set of its cells
    // that lie in the box.
    struct BlockSpan {
        explicit BlockSpan(const CellRange &a)
        {
            const std::int64_t b0 = blockOf(a.first), b1 = blockOf(a.last);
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
        std::int64_t block[2] = {0, 0};
        unsigned cells[2] = {0, 0};
        int count = 0;
    };

    // The place of a block in dense_, or -1 when it lies outside the array.
    std::int64_t denseIndex(std::int64_t bx, std::int64_t by, std::int64_t bz) const
    {
        const auto x = static_cast<std::uint64_t>(bx - origin_[0]);
        const auto y = static_cast<std::uint64_t>(by - origin_[1]);
        const auto z = static_cast<std::uint64_t>(bz - origin_[2]);
        if (x >= size_[0] || y >= size_[1] || z >= size_[2])
            return -1;
        return static_cast<std::int64_t>((x * size_[1] + y) * size_[2] + z);
    }

    static std::uint64_t farKey(std::int64_t bx, std::int64_t by, std::int64_t bz)
    {
        // Blocks of clamped cells lie within +-2^18: 21 bits each after the offset.
        constexpr std::int64_t kOffset = std::int64_t{1} << 19;
        return (static_cast<std::uint64_t>(bx + kOffset) << 42)
               | (static_cast<std::uint64_t>(by + kOffset) << 21)
               | static_cast<std::uint64_t>(bz + kOffset);
    }

    const Block *find(std::int64_t bx, std::int64_t by, std::int64_t bz) const
    {
        const std::int64_t at = denseIndex(bx, by, bz);
        if (at >= 0) [[likely]]
            return &dense_[static_cast<std::size_t>(at)];
        const auto found = far_.find(farKey(bx, by, bz));
        return found == far_.end() ? nullptr : &found->second;
    }

    Block &at(std::int64_t bx, std::int64_t by, std::int64_t bz)
    {
        const std::int64_t at = denseIndex(bx, by, bz);
        if (at >= 0) [[likely]]
            return dense_[static_cast<std::size_t>(at)];
        return far_[farKey(bx, by, bz)];
    }

    std::int64_t origin_[3] = {0, 0, 0}; // the first block of the array on each axis
    std::uint64_t size_[3] = {0, 0, 0};  // its blocks on each axis
    std::unique_ptr<Block[]> dense_;
    std::unordered_map<std::uint64_t, Block> far_;
    std::vector<std::int32_t> heads_;
};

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
    CellGrid cells(normals);
    // The older stored normals of each cell, newest first.
    std::vector<std::int32_t> next;
    stored.reserve(normals.size());
    next.reserve(normals.size());
    for (std::size_t j = 0; j < normals.size(); ++j) {
        const Vec3 &t = normals[j];
        std::int32_t match = -1;
        // A component that is not finite never lies within 0.01 of anything.
        const bool finite = finiteNormal(t);
        if (finite) {
            // Neighbouring polygons mostly share their normal: when the newest stored normal
            // matches, no other can be higher.
            if (!stored.empty() && closeNormals(t, stored.back())) {
                indices[j] = static_cast<std::int32_t>(stored.size() - 1);
                continue;
            }
            cells.visitBox(
                cellRange(t.x), cellRange(t.y), cellRange(t.z), [&](std::int32_t newest) {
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
            next.push_back(finite ? cells.push(cellOf(t.x), cellOf(t.y), cellOf(t.z), match) : -1);
        }
        indices[j] = match;
    }
    return indices;
}

void RedoFaceNormals(PeoObject &object)
{
    const std::size_t nVertices = object.vertices.size();
    std::vector<Vec3> normals(object.polygons.size());
    if (!normals.empty() && nVertices == 0)
        throw Error("Subscript out of range");
    // A corner outside the list reads the last vertex and fails the whole object after the
    // loop, before anything has changed: one pass over the polygons checks and computes.
    const PeoVertex *vertices = object.vertices.data();
    const std::size_t last = nVertices - 1;
    const auto corner = [&](std::int32_t v) {
        return std::min<std::size_t>(static_cast<std::uint32_t>(v), last);
    };
    bool bad = false;
    for (std::size_t j = 0; j < normals.size(); ++j) {
        const PeoPolygon &p = object.polygons[j];
        const std::size_t v0 = corner(p.vertex0), v1 = corner(p.vertex1), v2 = corner(p.vertex2);
        bad |= (static_cast<std::uint32_t>(p.vertex0) > last)
               | (static_cast<std::uint32_t>(p.vertex1) > last)
               | (static_cast<std::uint32_t>(p.vertex2) > last);
        normals[j] = unitNormalOf(vertices[v0], vertices[v1], vertices[v2]);
    }
    if (bad)
        throw Error("Subscript out of range");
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
