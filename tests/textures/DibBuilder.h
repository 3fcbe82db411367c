/*
 * FillDib and DibPixels both go through the per-pixel pair SetDibPixel and DibPixel, which turn a
 * row counted from the top into a row of the bottom-up memory. A round trip through them therefore
 * proves nothing about the layout itself. LayoutBytes covers that side: its calls chain and append
 * to one byte list, so a whole bitmap can be spelled out field by field without a cDIBSection.
 */
#pragma once

// Small pictures for the bitmap classes' tests: a cDIBSection filled from colours given top
// row first (0xRRGGBB), its pixels read back the same way, and a scratch folder.

#include "base/Paths.h"
#include "textures/DIBSection.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace hf::test {

inline void SetDibPixel(cDIBSection &dib, int x, int yFromTop, std::uint32_t rgb)
{
    // Memory starts with the bottom row: in a picture 2 high, yFromTop 0 lands on memory row 1.
    // Rows are stepped by BytesPerScanLine, not 3 * width, because they may be padded. Neither
    // coordinate is checked.
    std::uint8_t *p =
        dib.DIBSectionBitsPtr()
        + static_cast<std::size_t>(dib.Height() - 1 - yFromTop) * dib.BytesPerScanLine()
        + 3 * static_cast<std::size_t>(x);
    p[0] = static_cast<std::uint8_t>(rgb);
    p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb >> 16);
}

inline std::uint32_t DibPixel(const cDIBSection &dib, int x, int yFromTop)
{
    const std::uint8_t *p =
        dib.DIBSectionBitsPtr()
        + static_cast<std::size_t>(dib.Height() - 1 - yFromTop) * dib.BytesPerScanLine()
        + 3 * static_cast<std::size_t>(x);
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

inline void FillDib(cDIBSection &dib, int width, int height,
                    const std::vector<std::uint32_t> &rgbTopDown)
{
    // Create comes first, as the pixel writes need its memory. The list must hold width * height
    // colours, since it is indexed unchecked.
    dib.Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetDibPixel(dib, x, y, rgbTopDown[static_cast<std::size_t>(y) * width + x]);
}

inline std::vector<std::uint32_t> DibPixels(const cDIBSection &dib)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            out.push_back(DibPixel(dib, x, y));
    return out;
}

inline std::vector<std::uint32_t> RandomColours(std::size_t count, unsigned seed,
                                                std::uint32_t mask = 0xFFFFFF)
{
    // The same seed gives the same colours on each run. A mask such as 0xF8F8F8 keeps the top five
    // bits of each channel.
    std::mt19937 random(seed);
    std::vector<std::uint32_t> out(count);
    for (std::uint32_t &c : out)
        c = random() & mask;
    return out;
}

struct ScratchFolder {
    ScratchFolder()
        : path(fs::temp_directory_path() / ("hf-bitmaps-" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(path);
    }
    ~ScratchFolder()
    {
        // The overload taking an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path operator/(const std::string &name) const { return path / name; }
    fs::path path;
};

// Little-endian bytes composed by hand from a file layout.
struct LayoutBytes {
    std::vector<std::uint8_t> bytes;
    LayoutBytes &u8(std::uint32_t v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    LayoutBytes &u16(std::uint32_t v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
    LayoutBytes &u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    LayoutBytes &text(const char *s)
    {
        while (*s)
            u8(static_cast<unsigned char>(*s++));
        return *this;
    }
    // A colour table entry is stored blue, green, red, zero; u8 drops the higher bits.
    LayoutBytes &quad(std::uint32_t rgb) { return u8(rgb).u8(rgb >> 8).u8(rgb >> 16).u8(0); }
    LayoutBytes &zeros(std::size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    // File header and info header of an uncompressed bitmap.
    LayoutBytes &headers(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                         std::uint32_t entries, std::uint32_t imageSize)
    {
        // The pixels follow 14 + 40 header bytes and 4 bytes per table entry: 2 entries give 62,
        // 256 give 1078.
        const std::uint32_t offset = 54 + 4 * entries;
        text("BM").u32(offset + imageSize).u16(0).u16(0).u32(offset);
        u32(40).u32(width).u32(height).u16(1).u16(bits).u32(0).u32(imageSize);
        return u32(0).u32(0).u32(0).u32(0);
    }
};

} // namespace hf::test
