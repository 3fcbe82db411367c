/*
 * Derives each position and size by taking fixed margins off the outer window size. A height of
 * 9000, for example, gives an SSTab1Height of 7900.
 */
#include "frame/MainLayout.h"

namespace hf {

std::optional<MainLayout> ComputeMainLayout(int outerWidth, int outerHeight, int dxLabelLeft)
{
    const int h = outerHeight;
    const int w = outerWidth;
    if (h <= 1500)
        return std::nullopt;
    MainLayout l{};
    l.SSTab1Height = h - 1100;
    l.Dx_Label1Top = h - 1200;
    l.Dx_Label1Width = w - dxLabelLeft - 350;
    l.RMCanvas1Width = w - 4700;
    l.RMCanvas1Height = h - 1600;
    l.SSTab2Height = h - 1400;
    l.SSTab3Height = h - 1400;
    l.Frame4Top = h - 1500 - 1275;
    l.Frame3Top = h - 1500 - 1700;
    l.prgStatus2Top = h - 1500;
    l.prgLoadTexturesTop = h - 1800;
    l.lblStatusTop = h - 2350;
    l.lblStatus2Top = h - 2350;
    l.Text1Height = h - 2600;
    l.Label11Top = h - 1500 - 1275 - 500;
    l.treeHierarchyHeight = h - 4000;
    l.treeMexHeight = h - 3400;
    // Builds on SSTab1Height, so it must come after that assignment; a height of 9000 gives 7625.
    l.Label27Top = l.SSTab1Height - 275;
    return l;
}

} // namespace hf
