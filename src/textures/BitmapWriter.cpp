#include "textures/BitmapWriter.h"

#include "base/Error.h"
#include <algorithm>

namespace hf {

std::vector<std::uint8_t> EncodeBitmap24(const Image32 &image)
{
    const std::int64_t width = std::max(image.width, 0);
    const std::int64_t height = std::max(image.height, 0);
    const std::int64_t row = BitmapRowLength(width, 24);
    const std::int64_t imageSize = row * height;
    if (imageSize + 54 > INT32_MAX)
        throw Error("The picture is too large for a bitmap file");
    std::vector<std::uint8_t> out(static_cast<std::size_t>(54 + imageSize), 0);
    const auto put16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFFu);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<std::uint32_t>(imageSize + 54));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<std::uint32_t>(imageSize));
    for (std::int64_t y = 0; y < height; ++y) {
        std::uint8_t *dst = out.data() + 54 + (height - 1 - y) * row;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint32_t p = image.at(static_cast<int>(x), static_cast<int>(y));
            dst[3 * x] = static_cast<std::uint8_t>(p);
            dst[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            dst[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
    return out;
}

void SaveBitmap24(const fs::path &path, const Image32 &image)
{
    const std::vector<std::uint8_t> bytes = EncodeBitmap24(image);
    WriteFileAtomically(path, bytes);
}

} // namespace hf
