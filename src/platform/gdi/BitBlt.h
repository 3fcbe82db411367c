#pragma once

#include "platform/gdi/DibSection.h"

#include <cstdint>

namespace hf {

// Raster operations of the blit, coded as the platform codes them.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086;
inline constexpr std::uint32_t SRCAND = 0x008800C6;
inline constexpr std::uint32_t SRCINVERT = 0x00660046;
inline constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
inline constexpr std::uint32_t BLACKNESS = 0x00000042;
inline constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Copies the width x height block at (srcLeft, srcTop) of source onto (destLeft, destTop) of
// dest, combining colours by the raster operation; coordinates count from the top left, as a
// device context counts. The block is clipped to both bitmaps. Paletted sources give their
// table colours; a paletted destination takes for every colour the table entry
// NearestColourIndex picks. Answers false, changing nothing, for an empty or read-only
// context, an empty block or an operation not listed above.
bool BitBlt(const DeviceContext &dest, int destLeft, int destTop, int width, int height,
            const DeviceContext &source, int srcLeft, int srcTop, std::uint32_t rop = SRCCOPY);

} // namespace hf
