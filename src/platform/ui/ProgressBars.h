#pragma once

#include <QProgressBar>

#include <algorithm>

namespace hf {

// Shows value of maximum on a progress bar. A maximum of 0 (an empty list, a ship without
// textures) has nothing left to do and shows a full bar: a bar whose range is empty is Qt's
// busy indicator, which animates without end, and a modal window over a load would then
// repaint the main window for as long as it is open.
//
// The bar is painted at the window's next catch-up with its events, never at once: the
// toolkit's bar paints itself on the spot (and the window flushes) whenever its value moves a
// visible step or leaves its range, which a load of thousands of objects would otherwise do
// thousands of times between two catch-ups.
inline void ShowProgress(QProgressBar &bar, int value, int maximum)
{
    const int shownMaximum = maximum <= 0 ? 1 : maximum;
    const int shownValue = maximum <= 0 ? 1 : std::clamp(value, 0, maximum);
    if (bar.minimum() == 0 && bar.maximum() == shownMaximum && bar.value() == shownValue)
        return;
    // A bar whose updates someone else turned off keeps them off.
    const bool heldOff = bar.testAttribute(Qt::WA_ForceUpdatesDisabled);
    if (!heldOff)
        bar.setUpdatesEnabled(false);
    bar.setRange(0, shownMaximum);
    bar.setValue(shownValue);
    // Enabling the updates again asks for one paint at the next catch-up.
    if (!heldOff)
        bar.setUpdatesEnabled(true);
}

} // namespace hf
