/*
 * Checks the colour helpers and list-item lookup of the options dialog at the edges of their
 * ranges.
 */
#include "frame/OptionsDialog.h"
#include "base/Error.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(OptionsDialog, ColoursAndBackgrounds)
{
    // Halves go to the even neighbour, 12.5 to 12 and 13.5 to 14; -4 is raised to 0.
    EXPECT_EQ(PackedFromRgb({12.5f, 13.5f, -4}), 12u + 14 * 256);
    EXPECT_EQ(PackedFromRgb({300, 0, 0}), 255u);
    const RgbColour c = RgbFromPacked(0x0A0B0Cu);
    EXPECT_EQ(c.red, 12);
    EXPECT_EQ(c.green, 11);
    EXPECT_EQ(c.blue, 10);
    EXPECT_EQ(BackgroundFor(2)->red, 127);
    EXPECT_EQ(BackgroundFor(3)->blue, 196);
    EXPECT_FALSE(BackgroundFor(0));
    EXPECT_FALSE(BackgroundFor(4));
    EXPECT_EQ(ListItemFor(0, 1, 3, "x"), -1);
    EXPECT_THROW(ListItemFor(-1, 1, 3, "x"), Error);
    EXPECT_THROW(ListItemFor(4, 1, 3, "x"), Error);
}

} // namespace
} // namespace hf
