#pragma once

#include "base/Paths.h"
#include "platform/gdi/Image32.h"

#include <cstdint>
#include <vector>

namespace hf {

// Row length of an uncompressed bitmap: the row's bytes rounded up to a multiple of 4.
constexpr std::int64_t BitmapRowLength(std::int64_t width, int bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

// A 24-bit bitmap file of the image: 14-byte file header, 40-byte info header, rows bottom
// first in blue, green, red, each padded to a multiple of four bytes.
std::vector<std::uint8_t> EncodeBitmap24(const Image32 &image);
// Writes it through a temporary file that replaces the target only once complete.
void SaveBitmap24(const fs::path &path, const Image32 &image);

} // namespace hf
