#pragma once

#include "platform/gdi/DibSection.h"

#include <cstdint>
#include <span>
#include <vector>

namespace hf {

// How a 24-bit colour becomes an entry of a bitmap's colour table when it is drawn into a
// paletted bitmap: the first entry equal to it, else the entry nearest by the sum of squared
// channel differences, ties to the lowest index. 0 for an empty table.
int NearestColourIndex(std::span<const RgbQuad> table, int red, int green, int blue);

// NearestColourIndex for one table, fast for the colours a blit meets over and over: the
// table's own colours are found in a hash of them, other colours are remembered once
// matched. Answers exactly as NearestColourIndex does.
class ColourMatcher {
public:
    explicit ColourMatcher(std::span<const RgbQuad> table);

    // colour is 0x00RRGGBB.
    int index(std::uint32_t colour)
    {
        for (std::size_t slot = hash(colour) >> exactShift_;; slot = (slot + 1) & exactMask_) {
            const Slot &s = exact_[slot];
            if (s.key == (colour | kFilled))
                return static_cast<int>(s.index);
            if (s.key == 0)
                break;
        }
        Slot &near = nearest_[hash(colour) >> (32 - kNearestBits)];
        if (near.key != (colour | kFilled))
            near = {colour | kFilled,
                    static_cast<std::uint32_t>(NearestColourIndex(
                        table_, static_cast<int>(colour >> 16),
                        static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour & 0xFF)))};
        return static_cast<int>(near.index);
    }

private:
    static constexpr std::uint32_t kFilled = 1u << 24;
    static constexpr int kNearestBits = 14;
    static std::uint32_t hash(std::uint32_t colour) { return colour * 2654435761u; }
    struct Slot {
        std::uint32_t key = 0;
        std::uint32_t index = 0;
    };
    std::vector<RgbQuad> table_;
    std::vector<Slot> exact_;
    std::size_t exactMask_ = 0;
    int exactShift_ = 30;
    std::vector<Slot> nearest_;
};

} // namespace hf
