// make_sample_textures OUTDIR: writes OUTDIR/sample_hull.LiF, a 64 x 64 paletted texture with
// team tables in the canonical layout (header, image, palette, Team0, Team1), so that the
// sample ship shows a texture.
#include "base/Paths.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void put32(std::vector<std::uint8_t> &out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Hull plating: grey panels with dark seams, a band of Team0 colour (indices 64..127, graded)
// and a stripe of Team1 colour (indices 128..191).
std::vector<std::uint8_t> sampleHull()
{
    constexpr int w = 64, h = 64;
    std::vector<std::uint8_t> out;
    const char identifier[8] = {'W', 'i', 'l', 'l', 'y', ' ', '7', 0};
    out.insert(out.end(), identifier, identifier + 8);
    put32(out, 2);           // version
    put32(out, 2 + 16 + 32); // Palette, Team0, Team1
    put32(out, w);
    put32(out, h);
    put32(out, 0);                 // palette check value
    put32(out, 0);                 // image check value
    put32(out, 48);                // image
    put32(out, 48 + w * h);        // palette
    put32(out, 48 + w * h + 1024); // Team0
    put32(out, 48 + w * h + 1280); // Team1

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int index;
            if (x % 16 == 0 || y % 16 == 0)
                index = 8; // seam
            else if (y >= 20 && y < 36)
                index = 64 + (x * 63) / (w - 1); // base team band, graded
            else if (y >= 44 && y < 50)
                index = 128 + (x * 63) / (w - 1); // stripe
            else
                index = 16 + ((x / 16 + y / 16) % 2) * 8 + (x + y) % 4; // two panel greys
            out.push_back(static_cast<std::uint8_t>(index));
        }

    for (int i = 0; i < 256; ++i) {
        std::uint8_t grey = static_cast<std::uint8_t>(i < 64 ? 60 + i * 2 : 128);
        out.insert(out.end(), {grey, grey, static_cast<std::uint8_t>(grey + 8), 255});
    }
    for (int i = 0; i < 256; ++i) // Team0: the band darkens the base colour from left to right
        out.push_back(static_cast<std::uint8_t>(i >= 64 && i < 128 ? 1 + (i - 64) * 2 : 0));
    for (int i = 0; i < 256; ++i) // Team1: the stripe takes the full stripe colour
        out.push_back(static_cast<std::uint8_t>(i >= 128 && i < 192 ? 255 : 0));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_textures OUTDIR\n");
        return 2;
    }
    try {
        const hf::fs::path folder = hf::PathFromText(argv[1]);
        hf::fs::create_directories(folder);
        hf::WriteFileAtomically(folder / "sample_hull.LiF", sampleHull());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_sample_textures: %s\n", e.what());
        return 1;
    }
    return 0;
}
