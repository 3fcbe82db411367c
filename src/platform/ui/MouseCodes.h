#pragma once

#include <Qt>

namespace hf {

// The button and shift codes the mouse handlers of the canvas and the object tree take: left 1,
// right 2, middle 4; Shift 1, Ctrl 2, Alt 4.
inline int ButtonCode(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0)
           | (b & Qt::MiddleButton ? 4 : 0);
}

inline int ShiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
           | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace hf
