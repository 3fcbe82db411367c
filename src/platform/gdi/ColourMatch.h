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

// NearestColourIndex for one table, remembered by colour: a blit meets the same few colours
// over and over. Answers exactly as NearestColourIndex does.
class ColourMatcher {
public:
    explicit ColourMatcher(std::span<const RgbQuad> table);
    int index(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        const std::uint32_t colour =
            (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
        Slot &slot = slots_[hashSlot(colour)];
        if (slot.key != (colour | kFilled))
            slot = {colour | kFilled,
                    static_cast<std::uint32_t>(NearestColourIndex(table_, red, green, blue))};
        return static_cast<int>(slot.index);
    }

private:
    static constexpr std::uint32_t kFilled = 1u << 24;
    static constexpr int kSlotBits = 14;
    static std::size_t hashSlot(std::uint32_t colour)
    {
        return (colour * 2654435761u) >> (32 - kSlotBits);
    }
    struct Slot {
        std::uint32_t key = 0;
        std::uint32_t index = 0;
    };
    std::vector<RgbQuad> table_;
    std::vector<Slot> slots_;
};

} // namespace hf
