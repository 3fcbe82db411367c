#pragma once

#include "preview/SceneBackground.h"

#include "base/Preferences.h"

#include <cstdint>
#include <optional>
#include <string>

// The options dialog's rules that are not widget code: the ranges its lists offer, the colour
// conversions of its swatches and the 3D view's background choices.
namespace hf {

// The navigation-light sizes the dialog offers: item k is the size k + kNavLightMin.
inline constexpr int kNavLightMin = 2;
inline constexpr int kNavLightMax = 50;

// Shown under the mouse-control list while "GM" (item 1) is chosen.
inline constexpr const char *kMouseWarning =
    "Warning, this control system disables viewport panning.";

// A packed colour (red + 256 green + 65536 blue) from a preference colour, each component
// rounded (halves to even) and kept within 0..255.
std::uint32_t PackedFromRgb(const RgbColour &colour);
// A preference colour from a packed one; the fourth field is 0.
RgbColour RgbFromPacked(std::uint32_t packed);

// The list item that shows a stored value (value - first), or -1 for no item when that is -1.
// Throws hf::Error when the list has no such item, naming what was asked for.
int ListItemFor(int value, int first, int itemCount, const std::string &what);

} // namespace hf
