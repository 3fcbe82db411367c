#pragma once

// The picture the bitmap-writer benchmarks write: 1024 x 1024 pixels of 256 colours, as colour
// table indices and as the 24-bit bitmap the writer starts from.
#include "base/QuietServices.h"
#include "textures/DIBSection.h"
#include "textures/DIBSectionSave.h"
#include "textures/Palette.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

namespace hf::bench {

constexpr int kSide = 1024;

struct Picture {
    cPalette palette;
    std::vector<std::uint8_t> indices; // top row first
};

inline const Picture &picture()
{
    static const Picture p = [] {
        Picture made;
        std::mt19937 random(9);
        for (int i = 0; i < 256; ++i)
            made.palette.Add(static_cast<std::uint8_t>(random()),
                             static_cast<std::uint8_t>(random()),
                             static_cast<std::uint8_t>(random()));
        made.indices.resize(static_cast<std::size_t>(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                made.indices[static_cast<std::size_t>(y) * kSide + x] =
                    static_cast<std::uint8_t>(((x / 3) ^ (y / 5)) * 7 + (x * y >> 9));
        return made;
    }();
    return p;
}

// The picture drawn into a 24-bit bitmap (bottom row first, as a bitmap stores it).
inline void drawPicture(cDIBSection &dib)
{
    const Picture &p = picture();
    dib.Create(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const PaletteEntry &e =
                p.palette.Entries()[p.indices[static_cast<std::size_t>(y) * kSide + x]];
            std::uint8_t *px = dib.DIBSectionBitsPtr()
                               + static_cast<std::size_t>(kSide - 1 - y) * dib.BytesPerScanLine()
                               + 3 * x;
            px[0] = e.blue;
            px[1] = e.green;
            px[2] = e.red;
        }
}

// A file in the temporary folder, removed when the benchmark ends.
struct TargetFile {
    explicit TargetFile(const char *name)
        : path(std::filesystem::temp_directory_path() / name)
    {}
    ~TargetFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    TargetFile(const TargetFile &) = delete;
    TargetFile &operator=(const TargetFile &) = delete;
    std::filesystem::path path;
};

// Our writer saving the picture as an 8-bit bitmap on its colour table, once per iteration.
inline void saveWithOurWriter(benchmark::State &state, const char *fileName)
{
    cDIBSection dib;
    drawPicture(dib);
    QuietPrompts prompts;
    cDIBSectionSave saver(prompts);
    std::optional<cPalette> palette = picture().palette;
    const TargetFile file(fileName);
    for (auto _ : state)
        benchmark::DoNotOptimize(saver.Save(file.path, dib, palette, kDepth8Bit, kReduceNone));
}

} // namespace hf::bench
