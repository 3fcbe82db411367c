// Speed goals of the bitmap classes on a 1024 x 1024 picture: the optimal palette under 30 ms
// and within 3x of a plain pass over the pixels (BM_PlainPixelPass1024, side by side), and
// ClosestIndex remembered by colour against the plain scan. The 8-bit writer against QImage's
// is in bench/ui/BitmapWriterBench.cpp.
#include "base/QuietServices.h"
#include "textures/ColourReduce.h"
#include "textures/DIBSection.h"
#include "textures/DIBSectionSave.h"
#include "textures/Palette.h"

#include "Fastest.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 1024;

// Pictures the editor meets: a texture drawn from a 256-colour LiF (few colours, in runs and
// patterns), and a smooth shaded picture with noise (tens of thousands of colours).
enum Kind { kTexture = 0, kShaded = 1 };

void fill(hf::cDIBSection &dib, int kind)
{
    dib.Create(kSide, kSide);
    std::mt19937 random(5);
    std::array<std::uint32_t, 256> lifPalette{};
    for (std::uint32_t &c : lifPalette)
        c = random() & 0xFFFFFF;
    std::uint8_t *bits = dib.DIBSectionBitsPtr();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t *p = bits + static_cast<std::size_t>(y) * dib.BytesPerScanLine() + 3 * x;
            std::uint32_t c;
            if (kind == kTexture) {
                c = lifPalette[static_cast<std::size_t>(((x / 3) ^ (y / 5)) * 7 + (x * y >> 9))
                               & 255];
            } else {
                const int noise = static_cast<int>(random() % 9) - 4;
                const auto channel = [&](int v) {
                    return static_cast<std::uint32_t>(std::clamp(v + noise, 0, 255));
                };
                c = channel(x / 4) << 16 | channel(y / 4) << 8 | channel((x + 2 * y) / 12);
            }
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
}

void BM_CreateOptimal1024(benchmark::State &state)
{
    hf::cDIBSection dib;
    fill(dib, static_cast<int>(state.range(0)));
    hf::QuietPrompts prompts;
    hf::cPalette palette;
    for (auto _ : state) {
        palette.CreateOptimal(dib, prompts, 236, 6);
        benchmark::DoNotOptimize(palette.Count());
    }
    state.counters["colours"] = palette.Count();
}
BENCHMARK(BM_CreateOptimal1024)
    ->Arg(kTexture)
    ->Arg(kShaded)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// The yardstick: one pass over the pixels in place that reads each pixel and counts it in a
// table by its colour's top bits, as a histogram does.
void BM_PlainPixelPass1024(benchmark::State &state)
{
    hf::cDIBSection dib;
    fill(dib, static_cast<int>(state.range(0)));
    std::vector<std::uint32_t> counts(1 << 12);
    for (auto _ : state) {
        std::fill(counts.begin(), counts.end(), 0);
        const std::uint8_t *bits = dib.DIBSectionBitsPtr();
        for (int y = 0; y < kSide; ++y) {
            const std::uint8_t *row = bits + static_cast<std::size_t>(y) * dib.BytesPerScanLine();
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t *p = row + 3 * x;
                ++counts[(p[2] >> 4) << 8 | (p[1] >> 4) << 4 | p[0] >> 4];
            }
        }
        benchmark::DoNotOptimize(counts.data());
    }
}
BENCHMARK(BM_PlainPixelPass1024)
    ->Arg(kTexture)
    ->Arg(kShaded)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// Every pixel of the picture looked up in its optimal palette: remembered, and by the scan.
template <bool Remembered> void closestIndex(benchmark::State &state)
{
    hf::cDIBSection dib;
    fill(dib, static_cast<int>(state.range(0)));
    hf::QuietPrompts prompts;
    hf::cPalette palette;
    palette.CreateOptimal(dib, prompts, 236, 6);
    for (auto _ : state) {
        std::int64_t sum = 0;
        const std::uint8_t *bits = dib.DIBSectionBitsPtr();
        for (int y = 0; y < kSide; ++y) {
            const std::uint8_t *row = bits + static_cast<std::size_t>(y) * dib.BytesPerScanLine();
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t *p = row + 3 * x;
                sum += Remembered ? palette.ClosestIndex(p[2], p[1], p[0])
                                  : palette.ClosestIndexByScan(p[2], p[1], p[0]);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
void BM_ClosestIndexRemembered1024(benchmark::State &state)
{
    closestIndex<true>(state);
}
void BM_ClosestIndexScan1024(benchmark::State &state)
{
    closestIndex<false>(state);
}
BENCHMARK(BM_ClosestIndexRemembered1024)
    ->Arg(kTexture)
    ->Arg(kShaded)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosestIndexScan1024)->Arg(kTexture)->Arg(kShaded)->Unit(benchmark::kMillisecond);

// The mapping of a picture to its 236-colour optimal palette, with and without error
// diffusion. Goal: within 20 ms on both pictures.
void BM_ApplyPalette1024(benchmark::State &state)
{
    hf::cDIBSection original;
    fill(original, static_cast<int>(state.range(0)));
    hf::QuietPrompts prompts;
    hf::cPalette palette;
    palette.CreateOptimal(original, prompts, 236, 6);
    hf::cColourReduceDIB reduce;
    hf::cDIBSection from, to;
    from.Create(kSide, kSide);
    to.Create(kSide, kSide);
    for (auto _ : state) {
        state.PauseTiming();
        from.LoadPictureBlt(original.hDC());
        state.ResumeTiming();
        reduce.ApplyPalette(from, to, palette, state.range(1) != 0);
        benchmark::DoNotOptimize(to.DIBSectionBitsPtr());
    }
    state.counters["colours"] = palette.Count();
}
BENCHMARK(BM_ApplyPalette1024)
    ->ArgsProduct({{kTexture, kShaded}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// The LiF repair's road: optimal palette, mapping without diffusion, 8-bit file.
void BM_SaveAutomatic8Bit1024(benchmark::State &state)
{
    hf::cDIBSection original;
    fill(original, static_cast<int>(state.range(0)));
    hf::QuietPrompts prompts;
    hf::cDIBSectionSave saver(prompts);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "hf-bench-automatic.bmp";
    hf::cDIBSection dib;
    for (auto _ : state) {
        state.PauseTiming();
        dib.Create(kSide, kSide);
        dib.LoadPictureBlt(original.hDC());
        state.ResumeTiming();
        benchmark::DoNotOptimize(saver.Save(file, dib, hf::kDepth8Bit, hf::kReduceAutomatic));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_SaveAutomatic8Bit1024)->Arg(kTexture)->Arg(kShaded)->Unit(benchmark::kMillisecond);

} // namespace
