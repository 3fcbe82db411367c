#pragma once

#include <cstdint>
#include <vector>

namespace hf {

// A picture held in memory: rows top to bottom, each pixel 0xAARRGGBB. Drawings of textures
// travel as this to the thumbnail strip, the texture list and the 3D preview, never through
// temporary files.
struct Image32 {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image32() = default;
    Image32(int w, int h, std::uint32_t fill = 0xFF000000u)
        : width(w)
        , height(h)
        , pixels(static_cast<std::size_t>(w) * h, fill)
    {}
    std::uint32_t &at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool empty() const { return width <= 0 || height <= 0; }
};

} // namespace hf
