// The 8-bit bitmap writer beside QImage doing the same work on the same 1024 x 1024 picture of
// 256 colours: from the 24-bit picture, each pixel's entry of the colour table found, then the
// 8-bit file written through a temporary that replaces the target once complete (QSaveFile
// for QImage). Goal: ours within 1.2 x of QImage's converting and writing.
#include "base/QuietServices.h"
#include "textures/DIBSection.h"
#include "textures/DIBSectionSave.h"
#include "textures/Palette.h"

#include "BitmapPicture.h"

#include "Fastest.h"

#include <benchmark/benchmark.h>

#ifdef HF_YARDSTICK_QIMAGE
#include <QImage>
#include <QList>
#include <QSaveFile>
#include <QString>
#endif

#include <filesystem>
#include <optional>
#include <random>
#include <vector>

namespace {

using hf::bench::kSide;
using hf::bench::Picture;
using hf::bench::picture;

using hf::bench::TargetFile;

void BM_Bitmap8BitFrom24_Ours(benchmark::State &state)
{
    hf::bench::saveWithOurWriter(state, "hf-bench-bitmap-ours.bmp");
}
BENCHMARK(BM_Bitmap8BitFrom24_Ours)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

#ifdef HF_YARDSTICK_QIMAGE
void BM_Bitmap8BitFrom24_QImage(benchmark::State &state)
{
    const Picture &p = picture();
    QImage image(kSide, kSide, QImage::Format_RGB888);
    QList<QRgb> table;
    for (const hf::PaletteEntry &e : p.palette.Entries())
        table.push_back(qRgb(e.red, e.green, e.blue));
    for (int y = 0; y < kSide; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < kSide; ++x) {
            const hf::PaletteEntry &e =
                p.palette.Entries()[p.indices[static_cast<std::size_t>(y) * kSide + x]];
            line[3 * x] = e.red;
            line[3 * x + 1] = e.green;
            line[3 * x + 2] = e.blue;
        }
    }
    const TargetFile file("hf-bench-bitmap-qimage.bmp");
    const QString name = QString::fromStdString(file.path.string());
    for (auto _ : state) {
        const QImage indexed =
            image.convertToFormat(QImage::Format_Indexed8, table, Qt::AvoidDither);
        // Through a temporary that replaces the file once complete, as ours writes.
        QSaveFile out(name);
        const bool ok = out.open(QIODevice::WriteOnly) && indexed.save(&out, "BMP") && out.commit();
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_Bitmap8BitFrom24_QImage)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);
#endif

} // namespace
