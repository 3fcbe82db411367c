#include "platform/gdi/ColourMatch.h"

namespace hf {

int NearestColourIndex(std::span<const RgbQuad> table, int red, int green, int blue)
{
    int best = 0;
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
    , slots_(std::size_t{1} << kSlotBits)
{}

} // namespace hf
