#pragma once

#include <QProgressBar>

#include <algorithm>

namespace hf {

// Shows value of maximum on a progress bar. A maximum of 0 (an empty list, a ship without
// textures) has nothing left to do and shows a full bar: a bar whose range is empty is Qt's
// busy indicator, which animates without end, and a modal window over a load would then
// repaint the main window for as long as it is open.
//
// Qt's bar repaints itself at once when its value moves it; in a window that holds an OpenGL
// canvas each such repaint composites the whole window. The new value is painted with the
// window's next pass of the event loop instead, together with whatever else changed.
inline void ShowProgress(QProgressBar &bar, int value, int maximum)
{
    const bool updates = bar.updatesEnabled();
    bar.setUpdatesEnabled(false);
    if (maximum <= 0) {
        bar.setRange(0, 1);
        bar.setValue(1);
    } else {
        bar.setRange(0, maximum);
        bar.setValue(std::clamp(value, 0, maximum));
    }
    bar.setUpdatesEnabled(updates);
    bar.update();
}

} // namespace hf
