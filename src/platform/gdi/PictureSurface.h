#pragma once

#include "platform/gdi/Image32.h"

#include <cstdint>

namespace hf {

// A platform colour as the drawing code passes it: red + 256 x green + 65536 x blue.
constexpr std::uint32_t RGB(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red | (green << 8) | (blue << 16);
}

// The platform colour as an opaque pixel of an Image32 (0xAARRGGBB).
constexpr std::uint32_t PixelFromRGB(std::uint32_t colour)
{
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

constexpr std::uint32_t RGBFromPixel(std::uint32_t pixel)
{
    return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

// A picture box that keeps what is drawn on it: a size, a background colour that Clear fills
// it with, and its pixels. It stands in for a memory device context, so drawing code writes
// pixels in memory and nothing is read back from a window.
class PictureSurface {
public:
    // The button-face grey a picture box starts with.
    static constexpr std::uint32_t kDefaultBackground = RGB(240, 240, 240);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    std::uint32_t backColour() const { return backColour_; }
    void setBackColour(std::uint32_t colour) { backColour_ = colour; }

    // New size in pixels; the content is cleared to the background colour. The same size
    // keeps the picture's memory.
    void SetSize(int width, int height);
    // New size in pixels for a drawing that then writes every pixel: nothing is cleared, and
    // the pixels hold whatever they held (at a new size, the background colour).
    void SetSizeForOverwrite(int width, int height);
    void Clear();
    // Sets one pixel; a point outside the surface is ignored, as the platform call does.
    void PutPixel(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < image_.width && y < image_.height)
            image_.at(x, y) = PixelFromRGB(colour);
    }
    std::uint32_t Pixel(int x, int y) const { return RGBFromPixel(image_.at(x, y)); }

    const Image32 &image() const { return image_; }
    // Direct access for drawing loops that fill whole rows.
    Image32 &image() { return image_; }

private:
    Image32 image_;
    std::uint32_t backColour_ = kDefaultBackground;
};

} // namespace hf
