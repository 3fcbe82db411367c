/*
 * Matches 24-bit colours to palette entries, by a linear search and by the hash of the palette's
 * own colours that spares most searches.
 */
#include "platform/gdi/ColourMatch.h"

namespace hf {

int NearestColourIndex(std::span<const RgbQuad> table, int red, int green, int blue)
{
    int best = 0;
    // Negative means no candidate yet; the strict comparison below then leaves ties with the
    // earlier entry.
    std::int64_t bestDistance = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const RgbQuad &e = table[i];
        const std::int64_t dr = e.red - red;
        const std::int64_t dg = e.green - green;
        const std::int64_t db = e.blue - blue;
        if (dr == 0 && dg == 0 && db == 0)
            return static_cast<int>(i);
        const std::int64_t distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

ColourMatcher::ColourMatcher(std::span<const RgbQuad> table)
    : table_(table.begin(), table.end())
    , nearest_(std::size_t{1} << kNearestBits)
{
    // Size and shift move together so that the hash's top bits span the slots: 256 entries give
    // 4096 slots and shift 20. The spare slots also guarantee that probing ends.
    std::size_t size = 4;
    exactShift_ = 30;
    // Sparse enough that a colour is nearly always found at its first slot.
    while (size < 16 * table_.size()) {
        size *= 2;
        --exactShift_;
    }
    exact_.resize(size);
    exactMask_ = size - 1;
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const RgbQuad &e = table_[i];
        // The marker bit keeps black, colour 0, distinct from an empty slot's key of 0.
        const std::uint32_t key =
            (std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | e.blue) | kFilled;
        std::size_t slot = hash(key & 0xFFFFFFu) >> exactShift_;
        while (exact_[slot].key != 0 && exact_[slot].key != key)
            slot = (slot + 1) & exactMask_;
        // A colour listed twice keeps its first entry.
        if (exact_[slot].key == 0)
            exact_[slot] = {key, static_cast<std::uint32_t>(i)};
    }
}

} // namespace hf
