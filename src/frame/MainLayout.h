#pragma once

#include <optional>

namespace hf {

// Where the main window's controls go for a given outer window size, all in twips. Only the
// heights and tops that follow the window's height, and the canvas and selection line that
// follow its width, are listed; everything else keeps its designed place.
struct MainLayout {
    int SSTab1Height;
    int Dx_Label1Top;
    int Dx_Label1Width;
    int RMCanvas1Width;
    int RMCanvas1Height;
    int SSTab2Height;
    int SSTab3Height;
    int Frame4Top;
    int Frame3Top;
    int prgStatus2Top;
    int prgLoadTexturesTop;
    int lblStatusTop;
    int lblStatus2Top;
    int Text1Height;
    int Label11Top;
    int treeHierarchyHeight;
    int treeMexHeight;
    int Label27Top;
};

// The layout for the window's outer width and height; dxLabelLeft is the selection line's own
// left edge. Nothing for a height of 1500 twips or less: the controls then stay where they are.
// Values may come out negative for small windows; the widgets clamp them.
std::optional<MainLayout> ComputeMainLayout(int outerWidth, int outerHeight, int dxLabelLeft);

} // namespace hf
