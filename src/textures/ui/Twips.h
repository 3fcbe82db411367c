#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

namespace hf {

// Window sizes are given in twips: 15 twips per pixel at 96 dpi (Qt scales for HiDPI).
constexpr int kTwipsPerPixel = 15;

inline int twips(int value) {
    return static_cast<int>(std::lround(static_cast<double>(value) / kTwipsPerPixel));
}
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
inline int pixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

} // namespace hf
