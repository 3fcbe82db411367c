// The Textures tab's first paint with 30 textures: each drawn from its LiF, added to the
// thumbnail strip in memory, then the strip painted once (goal: under 300 ms in all).
#include "UiBenchMain.h"
#include "base/Preferences.h"
#include "platform/gdi/PictureSurface.h"
#include "textures/LifDrawing.h"
#include "textures/ui/ctlThumbs.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The seed shifts the red values so that textures differ: with seed 3, pixel 2 gets 2 * 7 + 3 =
// 17. Sums past 255 wrap, and as 7 is odd, 256 pixels in a row take 256 different values.
hf::LifFile makeLif(int side, int seed)
{
    hf::LifFile lif;
    lif.header.flags = 50;
    lif.header.layers = {true, false, true, true};
    lif.header.width = side;
    lif.header.height = side;
    lif.pixelCount = side * side;
    lif.pixels.resize(static_cast<std::size_t>(side) * side);
    for (std::size_t p = 0; p < lif.pixels.size(); ++p)
        lif.pixels[p].red = static_cast<std::uint8_t>(p * 7 + static_cast<std::size_t>(seed));
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        lif.palette[static_cast<std::size_t>(i)] = {v, static_cast<std::uint8_t>(255 - v), v, 255};
        // Entries not divisible by 3 stay 0: entry 6 holds 6, entry 7 holds 0.
        lif.team0[static_cast<std::size_t>(i)] = i % 3 == 0 ? v : 0;
    }
    return lif;
}

// The LiFs are made once, outside the timing; strip and surface are new in each pass, so no pass
// finds thumbnails from an earlier one.
void BM_TexturesTabFirstPaint(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    std::vector<hf::LifFile> lifs;
    for (int i = 0; i < 30; ++i)
        lifs.push_back(makeLif(side, i));
    hf::Preferences prefs;
    for (auto _ : state) {
        hf::ctlThumbs strip;
        strip.resize(600, 800);
        // The same 600 x 800 at 15 units to the pixel: 9,000 x 12,000.
        strip.applyResizeRule(600 * 15, 800 * 15);
        hf::PictureSurface surface;
        for (int i = 0; i < 30; ++i) {
            hf::DrawSkin(lifs[static_cast<std::size_t>(i)], surface, prefs, hf::kLayerAll);
            std::string name = "texture" + std::to_string(i) + ".bmp";
            strip.AddPicture(name, surface.image(), true);
        }
        // The strip is never shown, so grab() forces the paint within the timed pass.
        QPixmap painted = strip.grab();
        benchmark::DoNotOptimize(painted);
    }
}
// Side 512 means four times the pixels of 256.
BENCHMARK(BM_TexturesTabFirstPaint)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
