// Speed goals of the texture road: one layer of a 1024 x 1024 LiF drawn into the surface costs
// at most two and a half times a memcpy of the picture's 4 MiB, and the same file decoded for
// its thumbnail stays well under 20 ms.
#include "base/Preferences.h"
#include "platform/gdi/PictureSurface.h"
#include "textures/LifDrawing.h"
#include "textures/LifFile.h"
#include "textures/LifThumbnail.h"
#include "textures/PaletteLookup.h"

#include "Fastest.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Shared by the made pictures and the memcpy floor, so the timings compare equal amounts: 1024 *
// 1024 pixels of 4 bytes are 4,194,304 bytes.
constexpr int kSide = 1024;

// Builds the picture directly in its decoded form, so the drawing and look-up timings include no
// file parsing.
hf::LifFile makeLif()
{
    hf::LifFile lif;
    lif.header.flags = 50;
    lif.header.layers = {true, false, true, true};
    lif.header.width = kSide;
    lif.header.height = kSide;
    lif.pixelCount = kSide * kSide;
    lif.pixels.resize(static_cast<std::size_t>(kSide) * kSide);
    // The low byte of p * 7 repeats every 256 pixels, which would make all rows alike; XOR with
    // the row number p >> 10 varies them. Row 0 starts with index 0, row 1 with 1.
    for (std::size_t p = 0; p < lif.pixels.size(); ++p)
        lif.pixels[p].red = static_cast<std::uint8_t>((p * 7) ^ (p >> 10));
    // The team tables overlap on purpose-made indices: 15 is set in both, 9 only in team0, 10 only
    // in team1, 7 in neither.
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        lif.palette[static_cast<std::size_t>(i)] = {v, static_cast<std::uint8_t>(255 - v), v, 255};
        lif.team0[static_cast<std::size_t>(i)] = i % 3 == 0 ? v : 0;
        lif.team1[static_cast<std::size_t>(i)] = i % 5 == 0 ? v : 0;
    }
    return lif;
}

std::vector<std::uint8_t> makeFileBytes()
{
    // 48 bytes of header, one byte per pixel, 1024 of palette and two tables of 256: 1,050,160
    // bytes, zeroed, so fields not written below read as 0.
    std::vector<std::uint8_t> out(48 + kSide * kSide + 1024 + 512, 0);
    // Writes the low byte first whatever the host's byte order: 1024 becomes 00 04 00 00.
    const auto put32 = [&](std::size_t at, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    put32(12, 50);
    put32(16, kSide);
    put32(20, kSide);
    // Offsets of the four blocks, laid end to end: 48, 1,048,624, 1,049,648 and 1,049,904. The
    // fill loops below must use the same positions; the last two blocks stay zero.
    put32(32, 48);
    put32(36, 48 + kSide * kSide);
    put32(40, 48 + kSide * kSide + 1024);
    put32(44, 48 + kSide * kSide + 1280);
    // 13 is odd, so each run of 256 pixels holds every byte value once.
    for (std::size_t p = 0; p < std::size_t(kSide) * kSide; ++p)
        out[48 + p] = static_cast<std::uint8_t>(p * 13);
    for (int i = 0; i < 1024; ++i)
        out[48 + kSide * kSide + i] = static_cast<std::uint8_t>(i);
    return out;
}

void BM_DrawLayer1024(benchmark::State &state)
{
    const hf::LifFile lif = makeLif();
    hf::Preferences prefs;
    prefs.PlayerBaseColor = {0, 128, 255, 0};
    prefs.PlayerStripeColor = {200, 0, 160, 0};
    hf::PictureSurface surface;
    const auto layer = static_cast<std::uint8_t>(state.range(0));
    // Picture, colours and surface are made before the loop, so only the drawing is timed, into
    // the same surface each time.
    for (auto _ : state) {
        hf::DrawSkin(lif, surface, prefs, layer);
        benchmark::DoNotOptimize(surface.image().pixels.data());
    }
}
BENCHMARK(BM_DrawLayer1024)
    ->Arg(1)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// The floor of a layer drawing: the picture's bytes copied once.
void BM_Memcpy1024(benchmark::State &state)
{
    const std::vector<std::uint32_t> from(static_cast<std::size_t>(kSide) * kSide, 0xFF204080u);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(from.size() * sizeof(std::uint32_t));
}
BENCHMARK(BM_Memcpy1024)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// The look-up alone, through each path (0 portable, 1 AVX-512 VBMI, 2 SSE2), into the same
// picture.
void BM_MapPaletteIndices1024(benchmark::State &state)
{
    const auto path = static_cast<hf::PaletteLookupPath>(state.range(0));
    // Checked before the loop, since running instructions the processor lacks would end the whole
    // program.
    if (!hf::PaletteLookupAvailable(path)) {
        state.SkipWithError("this processor lacks the instructions of this path");
        return;
    }
    const hf::LifFile lif = makeLif();
    hf::PaletteTable table;
    // Gives each index its own opaque colour: 1 becomes 0xFF010305. For 254 and 255 the product
    // carries into the top byte, which the OR has already filled.
    for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = 0xFF000000u | static_cast<std::uint32_t>(k * 0x010305u);
    std::vector<std::uint32_t> out(lif.pixels.size());
    for (auto _ : state) {
        hf::MapPaletteIndices(path, lif.pixels.data(), lif.pixels.size(), table, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapPaletteIndices1024)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DecodeThumbnail1024(benchmark::State &state)
{
    const std::vector<std::uint8_t> bytes = makeFileBytes();
    for (auto _ : state) {
        // The image is created and destroyed inside the loop, so its allocation counts in the
        // time.
        auto image = hf::DecodeLifThumbnail(bytes);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_DecodeThumbnail1024)->Unit(benchmark::kMillisecond);

} // namespace
