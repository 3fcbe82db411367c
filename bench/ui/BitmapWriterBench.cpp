// The 8-bit bitmap writer beside QImage's BMP writer on the same 1024 x 1024 picture of 256
// colours (goal: within 2x). Ours draws the 24-bit picture into the paletted bitmap (finding
// each colour's table entry) and writes the file through a temporary; QImage writes its
// 8-bit picture with the same table.
#include "UiBenchMain.h"
#include "base/QuietServices.h"
#include "textures/DIBSection.h"
#include "textures/DIBSectionSave.h"
#include "textures/Palette.h"

#include "../BitmapPicture.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

using hf::bench::kSide;
using hf::bench::Picture;
using hf::bench::picture;

std::filesystem::path target(const char *name)
{
    return std::filesystem::temp_directory_path() / name;
}

void BM_Save8Bit_cDIBSectionSave(benchmark::State &state)
{
    hf::bench::saveWithOurWriter(state, "hf-bench-ours.bmp");
}
BENCHMARK(BM_Save8Bit_cDIBSectionSave)->Unit(benchmark::kMillisecond);

void BM_Save8Bit_QImage(benchmark::State &state)
{
    const Picture &p = picture();
    QImage image(kSide, kSide, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const hf::PaletteEntry &e : p.palette.Entries())
        table.push_back(qRgb(e.red, e.green, e.blue));
    image.setColorTable(table);
    for (int y = 0; y < kSide; ++y)
        std::copy_n(p.indices.data() + static_cast<std::size_t>(y) * kSide, kSide,
                    image.scanLine(y));
    const QString file = QString::fromStdString(target("hf-bench-qimage.bmp").string());
    for (auto _ : state)
        benchmark::DoNotOptimize(image.save(file, "BMP"));
    std::filesystem::remove(file.toStdString());
}
BENCHMARK(BM_Save8Bit_QImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
