#pragma once

#include <QRect>
#include <QWidget>

namespace hf {

// Window sizes in twips, the unit the layout is drawn up in, as pixels: 15 twips per pixel at
// 96 dpi (Qt scales for higher densities). Rounded to the nearest pixel.
constexpr int twips(int value)
{
    return value >= 0 ? (value + 7) / 15 : -((-value + 7) / 15);
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * 15;
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// Places a control within its parent as the layout gives it, in twips.
inline void placeTwips(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

} // namespace hf
