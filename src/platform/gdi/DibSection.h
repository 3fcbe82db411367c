#pragma once

#include "platform/gdi/Image32.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace hf {

// Row length of an uncompressed bitmap: the row's bytes rounded up to a multiple of 4.
constexpr std::int64_t BitmapRowLength(std::int64_t width, int bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

// One colour-table entry as bitmaps store it: blue, green, red, reserved.
struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const RgbQuad &, const RgbQuad &) = default;
};

// The 40-byte info header of a device-independent bitmap, field by field.
struct BitmapInfoHeader {
    std::int32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int16_t planes = 1;
    std::int16_t bitCount = 24;
    std::int32_t compression = 0;
    std::int32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::int32_t clrUsed = 0;
    std::int32_t clrImportant = 0;
};

// Entries of a full colour table for the depth: 2, 16 or 256; none for 24 bits.
constexpr int ColourTableSize(int bitsPerPixel)
{
    return bitsPerPixel == 1 ? 2 : bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
}

// Largest pixel memory a DIB section is made with: its bitmap file must still fit the 32-bit
// sizes of the file header.
inline constexpr std::int64_t kMaxDibImageSize = 0x7FFFFFFF - 54 - 4 * 256;

// Stands in for a DIB section: an uncompressed bitmap of 1, 4, 8 or 24 bits per pixel held in
// memory with its header and colour table. The pixel memory is laid out as the bitmap file
// stores it: rows of BitmapRowLength bytes, the bottom row first, each row's tail padding 0.
class DibSection {
public:
    // Makes one from the header's width, height and bit count (the image size is recomputed)
    // and the colour table (cut or filled with black to the depth's full size). Nothing when
    // the platform would refuse it: a width or height below 1, a depth other than 1, 4, 8 or
    // 24, or pixel memory beyond kMaxDibImageSize or beyond what can be allocated.
    static std::unique_ptr<DibSection> Create(const BitmapInfoHeader &header,
                                              std::span<const RgbQuad> colours = {});

    const BitmapInfoHeader &header() const { return header_; }
    int width() const { return header_.width; }
    int height() const { return header_.height; }
    int bitsPerPixel() const { return header_.bitCount; }
    std::int64_t rowLength() const { return BitmapRowLength(header_.width, header_.bitCount); }
    std::span<const RgbQuad> colourTable() const { return colours_; }

    std::uint8_t *bits() { return bits_.data(); }
    const std::uint8_t *bits() const { return bits_.data(); }
    std::span<const std::uint8_t> pixelBytes() const { return bits_; }
    // Start of the row that shows at y counted from the top, as a device context counts.
    std::uint8_t *rowFromTop(int y) { return bits_.data() + (height() - 1 - y) * rowLength(); }
    const std::uint8_t *rowFromTop(int y) const
    {
        return bits_.data() + (height() - 1 - y) * rowLength();
    }

private:
    DibSection() = default;

    BitmapInfoHeader header_;
    std::vector<RgbQuad> colours_;
    std::vector<std::uint8_t> bits_;
};

// Stands in for a memory device context with a bitmap selected into it: the DIB section or
// the picture it draws on and reads from. An empty context (nothing selected) draws nothing.
class DeviceContext {
public:
    DeviceContext() = default;
    explicit DeviceContext(DibSection *dib)
        : dib_(dib)
    {}
    explicit DeviceContext(Image32 *picture)
        : picture_(picture)
        , writablePicture_(picture)
    {}
    // A picture that is only read from (a blit into it changes nothing).
    explicit DeviceContext(const Image32 *picture)
        : picture_(picture)
    {}

    DibSection *dib() const { return dib_; }
    const Image32 *picture() const { return picture_; }
    Image32 *writablePicture() const { return writablePicture_; }
    bool empty() const { return dib_ == nullptr && picture_ == nullptr; }
    int width() const;
    int height() const;

private:
    DibSection *dib_ = nullptr;
    const Image32 *picture_ = nullptr;
    Image32 *writablePicture_ = nullptr;
};

} // namespace hf
