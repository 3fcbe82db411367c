#pragma once

#include <QProgressBar>

#include <algorithm>

namespace hf {

// Shows value of maximum on a progress bar. A maximum of 0 (an empty list, a ship without
// textures) has nothing left to do and shows a full bar: a bar whose range is empty is Qt's
// busy indicator, which animates without end, and a modal window over a load would then
// repaint the main window for as long as it is open.
inline void ShowProgress(QProgressBar &bar, int value, int maximum)
{
    if (maximum <= 0) {
        bar.setRange(0, 1);
        bar.setValue(1);
        return;
    }
    bar.setRange(0, maximum);
    bar.setValue(std::clamp(value, 0, maximum));
}

} // namespace hf
