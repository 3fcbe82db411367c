#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Buckets of points by cubic cells, for the mesh tools' "within a distance on every axis"
// searches. The cell side is a power of two, so scaling a float coordinate by it is exact and
// two points whose coordinates differ by less than the side on an axis lie in the same or in
// neighbouring cells on that axis. Cells far out are clamped (monotonically, so neighbours stay
// neighbours); that only costs speed for coordinates beyond a billion cells.
namespace hf::meshgrid {

struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    friend bool operator==(const Cell &, const Cell &) = default;
};

struct CellHash {
    std::size_t operator()(const Cell &c) const noexcept
    {
        std::uint64_t h = static_cast<std::uint32_t>(c.x);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c.y);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c.z);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// The smallest power of two not below reach (reach must be positive and finite).
inline double SideAtLeast(double reach)
{
    int exponent = 0;
    const double mantissa = std::frexp(reach, &exponent); // reach = mantissa * 2^exponent
    double side = std::ldexp(1.0, mantissa == 0.5 ? exponent - 1 : exponent);
    if (side < reach)
        side *= 2;
    return side;
}

inline bool Finite(float x, float y, float z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Points (by index) filed under their cells; each cell's chain runs from the latest insert to
// the first.
class CellGrid {
public:
    explicit CellGrid(double side, std::size_t expected = 0)
        : scale_(1.0 / side)
    {
        head_.reserve(expected);
        next_.reserve(expected);
    }

    Cell CellOf(float x, float y, float z) const { return {axis(x), axis(y), axis(z)}; }

    // index must be the next unused one or any larger number: chains are kept in next_.
    void Insert(const Cell &cell, std::int32_t index)
    {
        if (static_cast<std::size_t>(index) >= next_.size())
            next_.resize(static_cast<std::size_t>(index) + 1, -1);
        auto [slot, fresh] = head_.try_emplace(cell, index);
        next_[static_cast<std::size_t>(index)] = fresh ? -1 : slot->second;
        if (!fresh)
            slot->second = index;
    }

    // Calls visit(index) for every point in the 27 cells around cell; visit returns false to
    // stop early. Returns false when stopped.
    template <class Visit> bool ForEachNear(const Cell &cell, Visit &&visit) const
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto found =
                        head_.find({step(cell.x, dx), step(cell.y, dy), step(cell.z, dz)});
                    if (found == head_.end())
                        continue;
                    // Cells clamped at the edge can repeat; visiting twice is harmless for the
                    // callers (they test a predicate or collect and sort).
                    for (std::int32_t i = found->second; i >= 0;
                         i = next_[static_cast<std::size_t>(i)])
                        if (!visit(i))
                            return false;
                }
        return true;
    }

private:
    static constexpr std::int32_t kClamp = 1 << 30;

    std::int32_t axis(float v) const
    {
        const double c = std::floor(static_cast<double>(v) * scale_);
        if (c < -kClamp)
            return -kClamp;
        if (c > kClamp)
            return kClamp;
        return static_cast<std::int32_t>(c);
    }
    static std::int32_t step(std::int32_t c, int d)
    {
        const std::int64_t s = static_cast<std::int64_t>(c) + d;
        return static_cast<std::int32_t>(s < -kClamp ? -kClamp : (s > kClamp ? kClamp : s));
    }

    double scale_;
    std::unordered_map<Cell, std::int32_t, CellHash> head_;
    std::vector<std::int32_t> next_;
};

} // namespace hf::meshgrid
