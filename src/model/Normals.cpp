#include "model/Normals.h"

#include "base/Error.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool finiteNormal(const Vec3 &n)
{
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z);
}

// The stored normals in cubic blocks of side 1/scale, each block's normals in lines of four
// (the x, y, z and entry of four normals fill one 64-byte line), tested four at a time.
//
// A probe reaches 0.01 either way, less than half a block at any scale up to 32, so the blocks
// that can hold a match are the blocks of its two bounds on each axis: two per axis, or the
// same one twice. Every probe tests the first line of all eight, whether they differ or not
// and whether they hold anything or not (an empty block reads a line that matches nothing):
// the same work for every probe, without a jump that depends on where the normals lie. Only
// a match and a block of more than four normals take a branch, and both are rare. A match is
// never missed: the blocks of the bounds are floors of scaled doubles, and the stored value
// lies strictly between the bounds (it is within 0.01f of the probe as a float difference,
// and the float subtraction rounds monotonically), so rounding and floor keep it between them.
//
// The blocks of the normals' bounding box, and one more on each side so that every probe of
// these normals stays inside, lie in a flat array indexed by position. The scale is the
// finest, up to 32, for which that array stays within a budget of entries per normal: a small
// object gets coarse blocks and a small array. When the normals spread too wide for even
// blocks of side 1 (face normals never do), the blocks go to a hash map.
class BlockGrid {
public:
    explicit BlockGrid(const std::vector<Vec3> &normals)
    {
        lines_.push_back(emptyLine()); // line 0, of every empty block
        counts_.push_back(0);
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
            return; // nothing finite: nothing is pushed or probed
        const std::uint64_t budget = kEntriesPerNormal * normals.size() + kEntriesAtLeast;
        for (int scale = kFinestScale; scale >= 1; --scale) {
            scale_ = scale;
            std::uint64_t volume = 1;
            for (int a = 0; a < 3; ++a) {
                origin_[a] = blockOf(low[a]) - 1;
                size_[a] = static_cast<std::uint64_t>(blockOf(high[a]) + 1 - origin_[a] + 1);
                volume *= size_[a];
            }
            if (volume <= budget) {
                dense_ = std::make_unique<std::uint32_t[]>(volume);
                lines_.reserve(normals.size() / 2 + 64);
                counts_.reserve(lines_.capacity());
                return;
            }
        }
        scale_ = kFinestScale;
    }

    // The highest entry whose normal lies strictly within 0.01 of t on every axis, or -1.
    std::int32_t highestMatch(const Vec3 &t) const
    {
        const Span sx = spanOf(t.x), sy = spanOf(t.y), sz = spanOf(t.z);
        if (!dense_) [[unlikely]]
            return highestMatchIn(t, [&](int i, int j, int k) {
                const auto found = far_.find(farKey(sx.block[i], sy.block[j], sz.block[k]));
                return found == far_.end() ? 0 : found->second;
            });
        // Each axis's part of the blocks' places in the array.
        const std::uint64_t strideX = size_[1] * size_[2], strideY = size_[2];
        const std::uint64_t x[2] = {offset(sx.block[0], 0) * strideX,
                                    offset(sx.block[1], 0) * strideX};
        const std::uint64_t y[2] = {offset(sy.block[0], 1) * strideY,
                                    offset(sy.block[1], 1) * strideY};
        const std::uint64_t z[2] = {offset(sz.block[0], 2), offset(sz.block[1], 2)};
        return highestMatchIn(t, [&](int i, int j, int k) { return dense_[x[i] + y[j] + z[k]]; });
    }

    void push(const Vec3 &n, std::int32_t entry)
    {
        std::uint32_t &block = blockAt(blockOf(n.x), blockOf(n.y), blockOf(n.z));
        if (!block) {
            block = static_cast<std::uint32_t>(lines_.size());
            lines_.push_back(emptyLine());
            counts_.push_back(0);
        }
        std::uint32_t first = block & kFirstLine;
        const std::uint32_t count = counts_[first];
        if (count == kLanes * roomOf(count))
            first = grow(first, count);
        Line &line = lines_[first + count / kLanes];
        const std::uint32_t lane = count % kLanes;
        line.x[lane] = n.x, line.y[lane] = n.y, line.z[lane] = n.z, line.entry[lane] = entry;
        counts_[first] = count + 1;
        block = first | (count + 1 > kLanes ? kMoreLines : 0);
    }

private:
    static constexpr int kFinestScale = 32;
    // The flat array's budget: 16 entries (64 bytes, a polygon record's size) per normal, and
    // for any list enough for blocks of side 1/6 over [-1, 1] on each axis, where face normals
    // lie.
    static constexpr std::uint64_t kEntriesPerNormal = 16;
    static constexpr std::uint64_t kEntriesAtLeast = 4096;
    static constexpr std::uint32_t kLanes = 4;
    // Blocks beyond +-2^19 merge into the outermost one.
    static constexpr std::int64_t kBlockClamp = std::int64_t{1} << 19;
    // A block is its first line in lines_ (0 for an empty block), with the top bit set when
    // it has normals in later lines too.
    static constexpr std::uint32_t kMoreLines = 0x80000000u;
    static constexpr std::uint32_t kFirstLine = ~kMoreLines;

    // Four normals in the order they were stored; lanes not yet filled are NaN.
    struct alignas(64) Line {
        float x[kLanes], y[kLanes], z[kLanes];
        std::int32_t entry[kLanes];
    };
    struct Span {
        std::int64_t block[2];
    };

    static Line emptyLine()
    {
        Line line;
        for (std::uint32_t k = 0; k < kLanes; ++k)
            line.x[k] = line.y[k] = line.z[k] = NAN, line.entry[k] = -1;
        return line;
    }

    // The lines a block of count normals has room in: one at first, twice as many each time
    // they fill.
    static std::uint32_t roomOf(std::uint32_t count)
    {
        return std::bit_ceil(std::max<std::uint32_t>(1, (count + kLanes - 1) / kLanes));
    }

    // The clamped floor of the scaled value, without a library call.
    std::int64_t blockOf(double value) const
    {
        const double scaled = value * scale_;
        if (!(scaled > double(-kBlockClamp)))
            return -kBlockClamp;
        if (!(scaled < double(kBlockClamp)))
            return kBlockClamp;
        const auto block = static_cast<std::int64_t>(scaled);
        return block - (static_cast<double>(block) > scaled);
    }

    Span spanOf(float v) const
    {
        constexpr double kReach = double(0.01f);
        return {{blockOf(double(v) - kReach), blockOf(double(v) + kReach)}};
    }

    std::uint64_t offset(std::int64_t block, int axis) const
    {
        return static_cast<std::uint64_t>(block - origin_[axis]);
    }

    template <class BlockAt> std::int32_t highestMatchIn(const Vec3 &t, BlockAt &&blockAt) const
    {
        std::int32_t match = -1;
#pragma GCC unroll 2
        for (int i = 0; i < 2; ++i)
#pragma GCC unroll 2
            for (int j = 0; j < 2; ++j)
#pragma GCC unroll 2
                for (int k = 0; k < 2; ++k) {
                    const std::uint32_t block = blockAt(i, j, k);
                    match = std::max(match, lineMatch(lines_[block & kFirstLine], t));
                    if (block & kMoreLines) [[unlikely]]
                        match = std::max(match, laterLinesMatch(block & kFirstLine, t));
                }
        return match;
    }

    // The highest entry of the line within 0.01 of t, or -1: the lanes hold rising entries.
    static std::int32_t lineMatch(const Line &line, const Vec3 &t)
    {
        const int lanes = closeLanes(line, t);
        if (!lanes) [[likely]]
            return -1;
        return line.entry[std::bit_width(static_cast<unsigned>(lanes)) - 1];
    }

    std::int32_t laterLinesMatch(std::uint32_t first, const Vec3 &t) const
    {
        std::int32_t match = -1;
        const std::uint32_t last = first + (counts_[first] - 1) / kLanes;
        for (std::uint32_t l = first + 1; l <= last; ++l)
            match = std::max(match, lineMatch(lines_[l], t));
        return match;
    }

    // Bit k set when lane k lies strictly within 0.01 of t on every axis, as closeNormals
    // decides it (|s - t| is |t - s| exactly, and a NaN lane compares false).
    static int closeLanes(const Line &line, const Vec3 &t)
    {
#if defined(__SSE2__)
        const __m128 sign = _mm_set1_ps(-0.0f), reach = _mm_set1_ps(0.01f);
        const auto near = [&](const float *lane, float v) {
            const __m128 d = _mm_andnot_ps(sign, _mm_sub_ps(_mm_load_ps(lane), _mm_set1_ps(v)));
            return _mm_cmplt_ps(d, reach);
        };
        return _mm_movemask_ps(
            _mm_and_ps(_mm_and_ps(near(line.x, t.x), near(line.y, t.y)), near(line.z, t.z)));
#else
        int lanes = 0;
        for (std::uint32_t k = 0; k < kLanes; ++k)
            lanes |= int(closeNormals(t, {line.x[k], line.y[k], line.z[k]})) << k;
        return lanes;
#endif
    }

    // Moves a full block to twice its room at the end of lines_ (its old lines stay unused);
    // returns its new first line.
    std::uint32_t grow(std::uint32_t first, std::uint32_t count)
    {
        const std::uint32_t room = roomOf(count);
        const auto moved = static_cast<std::uint32_t>(lines_.size());
        lines_.resize(lines_.size() + 2 * room, emptyLine());
        counts_.resize(lines_.size(), 0);
        std::copy_n(lines_.begin() + first, room, lines_.begin() + moved);
        return moved;
    }

    static std::uint64_t farKey(std::int64_t bx, std::int64_t by, std::int64_t bz)
    {
        // Clamped blocks lie within +-2^19: 21 bits each after the offset.
        constexpr std::int64_t kOffset = std::int64_t{1} << 20;
        return (static_cast<std::uint64_t>(bx + kOffset) << 42)
               | (static_cast<std::uint64_t>(by + kOffset) << 21)
               | static_cast<std::uint64_t>(bz + kOffset);
    }

    std::uint32_t &blockAt(std::int64_t bx, std::int64_t by, std::int64_t bz)
    {
        if (!dense_) [[unlikely]]
            return far_[farKey(bx, by, bz)];
        return dense_[(offset(bx, 0) * size_[1] + offset(by, 1)) * size_[2] + offset(bz, 2)];
    }

    double scale_ = kFinestScale;
    std::int64_t origin_[3] = {0, 0, 0}; // the first block of the array on each axis
    std::uint64_t size_[3] = {0, 0, 0};  // its blocks on each axis
    std::unique_ptr<std::uint32_t[]> dense_;
    std::unordered_map<std::uint64_t, std::uint32_t> far_;
    std::vector<Line> lines_;
    std::vector<std::uint32_t> counts_; // at a block's first line, its normals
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
    BlockGrid blocks(normals);
    stored.reserve(normals.size());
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
            match = blocks.highestMatch(t);
        }
        if (match < 0) {
            match = static_cast<std::int32_t>(stored.size());
            stored.push_back(t);
            if (finite)
                blocks.push(t, match);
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
