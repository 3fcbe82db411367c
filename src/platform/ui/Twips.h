#pragma once

#include <cmath>

namespace hf {

// The designed sizes are in twips; 15 twips make one pixel at 96 dpi (Qt scales for HiDPI).
inline int twips(int value) {
    return static_cast<int>(std::lround(value / 15.0));
}
inline int pixelsToTwips(int pixels) {
    return pixels * 15;
}

} // namespace hf
