#pragma once

class QTabWidget;
class QWidget;

namespace hf {

// The keyboard on a window's tab sets. A clicked tab takes the focus, so the arrow keys then
// move between the tabs of its set. Ctrl+Tab and Ctrl+PageDown go to the next enabled tab,
// Ctrl+Shift+Tab and Ctrl+PageUp to the one before, wherever the focus is in the window: in the
// innermost tab set holding the focus, or in `main` when none does (the focus on the 3D view,
// the log box, or no widget at all).
void InstallTabKeys(QWidget &window, QTabWidget &main);

} // namespace hf
