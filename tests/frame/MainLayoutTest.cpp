/*
 * Checks the arithmetic that places the main window's controls from three sizes, and the window
 * height at which a layout starts to exist.
 */
#include "frame/MainLayout.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(MainLayout, FollowsTheWindowAbove1500Twips)
{
    // 1501 is the smallest height that gives a layout, so many results are negative and must stay
    // unclamped. The label width is 12000 - 4560 - 350 = 7090.
    const auto layout = ComputeMainLayout(12000, 1501, 4560);
    ASSERT_TRUE(layout.has_value());
    const MainLayout &l = *layout;
    EXPECT_EQ(l.SSTab1Height, 401);
    EXPECT_EQ(l.Dx_Label1Top, 301);
    EXPECT_EQ(l.Dx_Label1Width, 12000 - 4560 - 350);
    EXPECT_EQ(l.RMCanvas1Width, 7300);
    EXPECT_EQ(l.RMCanvas1Height, -99);
    EXPECT_EQ(l.SSTab2Height, 101);
    EXPECT_EQ(l.SSTab3Height, 101);
    EXPECT_EQ(l.Frame4Top, -1274);
    EXPECT_EQ(l.Frame3Top, -1699);
    EXPECT_EQ(l.prgStatus2Top, 1);
    EXPECT_EQ(l.prgLoadTexturesTop, -299);
    EXPECT_EQ(l.lblStatusTop, -849);
    EXPECT_EQ(l.lblStatus2Top, -849);
    EXPECT_EQ(l.Text1Height, -1099);
    EXPECT_EQ(l.Label11Top, -1774);
    EXPECT_EQ(l.treeHierarchyHeight, -2499);
    EXPECT_EQ(l.treeMexHeight, -1899);
    EXPECT_EQ(l.Label27Top, 126);
}

TEST(MainLayout, LeavesEverythingAtOrBelow1500Twips)
{
    // The limit itself still gives no layout.
    EXPECT_FALSE(ComputeMainLayout(12000, 1500, 4560).has_value());
    EXPECT_FALSE(ComputeMainLayout(12000, 0, 4560).has_value());
}

} // namespace
} // namespace hf
