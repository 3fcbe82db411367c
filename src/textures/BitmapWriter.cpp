/*
 * Builds whole bitmap files in memory and then hands them to an atomic file write. Both encoders
 * share one helper for the headers and colour table; one appends pixel rows already in file order,
 * the other converts 32-bit pixels to 24-bit rows and flips them. Sizes are worked out in 64 bits
 * and checked before they are narrowed to the 32-bit fields.
 */
#include "textures/BitmapWriter.h"

#include "base/BinaryWriter.h"
#include "base/Error.h"

#include <algorithm>
#include <cstring>

namespace hf {

namespace {

constexpr std::int64_t kHeadersSize = 14 + 40;

// The two headers and the colour table; the pixel rows follow them.
BinaryWriter headersAndTable(const BitmapInfoHeader &header, std::span<const RgbQuad> table,
                             std::int64_t imageSize)
{
    // A 256-entry table puts the pixels at 54 + 1024 = 1078; without a table they start at 54.
    const std::int64_t pixelOffset = kHeadersSize + 4 * static_cast<std::int64_t>(table.size());
    if (pixelOffset + imageSize > INT32_MAX)
        throw Error("The picture is too large for a bitmap file");
    BinaryWriter out;
    out.u8('B');
    out.u8('M');
    out.i32(static_cast<std::int32_t>(pixelOffset + imageSize));
    out.u16(0);
    out.u16(0);
    out.i32(static_cast<std::int32_t>(pixelOffset));
    out.i32(header.size);
    out.i32(header.width);
    out.i32(header.height);
    out.i16(header.planes);
    out.i16(header.bitCount);
    out.i32(header.compression);
    out.i32(header.sizeImage);
    out.i32(header.xPelsPerMeter);
    out.i32(header.yPelsPerMeter);
    out.i32(header.clrUsed);
    out.i32(header.clrImportant);
    for (const RgbQuad &q : table) {
        out.u8(q.blue);
        out.u8(q.green);
        out.u8(q.red);
        out.u8(q.reserved);
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodeBitmapFile(const BitmapInfoHeader &header,
                                           std::span<const RgbQuad> colourTable,
                                           std::span<const std::uint8_t> pixels)
{
    // A negative width or height counts as 0 here, which keeps the size from going negative.
    const std::int64_t imageSize =
        BitmapRowLength(std::max(header.width, 0), header.bitCount) * std::max(header.height, 0);
    if (static_cast<std::int64_t>(pixels.size()) < imageSize)
        throw Error("The bitmap's pixel memory is shorter than its rows");
    BinaryWriter out = headersAndTable(header, colourTable, imageSize);
    // Bytes beyond the computed rows are left out, so the length matches the size field in the
    // header.
    out.raw(pixels.first(static_cast<std::size_t>(imageSize)));
    return out.take();
}

std::vector<std::uint8_t> EncodeBitmapFile(const DibSection &dib)
{
    return EncodeBitmapFile(dib.header(), dib.colourTable(), dib.pixelBytes());
}

void SaveBitmapFile(const fs::path &path, const DibSection &dib)
{
    WriteFileAtomically(path, EncodeBitmapFile(dib));
}

std::vector<std::uint8_t> EncodeBitmap24(const Image32 &image)
{
    BitmapInfoHeader header;
    header.width = std::max(image.width, 0);
    header.height = std::max(image.height, 0);
    header.bitCount = 24;
    const std::int64_t row = BitmapRowLength(header.width, 24);
    const std::int64_t imageSize = row * header.height;
    // Must come before the narrowing cast below; the helper's own check would run too late for
    // sizeImage.
    if (imageSize > INT32_MAX)
        throw Error("The picture is too large for a bitmap file");
    header.sizeImage = static_cast<std::int32_t>(imageSize);
    BinaryWriter headers = headersAndTable(header, {}, imageSize);
    std::vector<std::uint8_t> out = headers.take();
    // The zero fill also supplies the row padding: a 3-pixel row holds 9 colour bytes and 3 zeros.
    out.resize(static_cast<std::size_t>(kHeadersSize + imageSize), 0);
    for (std::int64_t y = 0; y < header.height; ++y) {
        // Flips the rows: with height 3, y = 0 lands in file row 2 and y = 2 in row 0, right after
        // the headers.
        std::uint8_t *dst = out.data() + kHeadersSize + (header.height - 1 - y) * row;
        const std::uint32_t *src = image.pixels.data() + y * header.width;
        for (std::int64_t x = 0; x < header.width; ++x) {
            const std::uint32_t p = src[x];
            // Low byte first gives blue, green, red: 0xFF112233 is stored as 33 22 11, and the
            // alpha is dropped.
            dst[3 * x] = static_cast<std::uint8_t>(p);
            dst[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            dst[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
    return out;
}

void SaveBitmap24(const fs::path &path, const Image32 &image)
{
    // Encoding finishes before the write starts, so a picture that is too large throws with the
    // target untouched.
    WriteFileAtomically(path, EncodeBitmap24(image));
}

} // namespace hf
