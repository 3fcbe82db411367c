#pragma once

#include "base/Paths.h"
#include "platform/gdi/DibSection.h"
#include "platform/gdi/Image32.h"

#include <cstdint>
#include <span>
#include <vector>

// The one writer of uncompressed bitmap files, for every depth: the texture export's 24-bit
// pictures and the bitmap classes' 1-, 4-, 8- and 24-bit DIB sections.
//
// Layout, little-endian: a 14-byte file header ("BM", file size, two reserved 0 words, pixel
// offset 54 + 4 x table entries), the 40-byte info header, the colour table (blue, green, red,
// 0 each) and the pixel rows, bottom row first, each padded to BitmapRowLength.
namespace hf {

// The file's bytes for an info header, its colour table and its pixel memory (rows as the
// file stores them). Fails with hf::Error when the file would pass the 32-bit sizes or the
// pixel memory is shorter than the header's rows.
std::vector<std::uint8_t> EncodeBitmapFile(const BitmapInfoHeader &header,
                                           std::span<const RgbQuad> colourTable,
                                           std::span<const std::uint8_t> pixels);
std::vector<std::uint8_t> EncodeBitmapFile(const DibSection &dib);
// Writes it through a temporary file that replaces the target only once complete; a failure
// throws hf::Error naming the file and leaves an earlier file of that name as it was.
void SaveBitmapFile(const fs::path &path, const DibSection &dib);

// A 24-bit bitmap file of the picture (rows top to bottom in memory, 0xAARRGGBB pixels).
std::vector<std::uint8_t> EncodeBitmap24(const Image32 &image);
void SaveBitmap24(const fs::path &path, const Image32 &image);

} // namespace hf
