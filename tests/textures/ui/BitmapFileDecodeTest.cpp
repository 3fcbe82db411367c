// The bitmap files of every depth open in a standard decoder with the pixels we wrote.
#include "support/TestServices.h"
#include "textures/BitmapWriter.h"
#include "textures/DIBSection.h"
#include "textures/DIBSectionSave.h"
#include "textures/DibBuilder.h"

#include <QImage>

#include <gtest/gtest.h>

namespace hf {
namespace {

// Writes bitmaps at several sizes and depths and decodes them again with Qt's BMP reader, so the
// writer is judged by a decoder other than its own. The helper checks for a null image and then
// for equal size before it compares pixels, which keeps the pixel loop inside both pictures. One
// test goes through files in a scratch folder, the other through bytes in memory.
void expectSamePixels(const QImage &image, const cDIBSection &dib, const std::string &what)
{
    ASSERT_FALSE(image.isNull()) << what;
    ASSERT_EQ(image.width(), dib.Width()) << what;
    ASSERT_EQ(image.height(), dib.Height()) << what;
    // QImage::pixel returns alpha in the top byte, so the mask leaves red, green and blue for the
    // comparison.
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFFu, test::DibPixel(dib, x, y))
                << what << " at " << x << ", " << y;
}

TEST(BitmapFileDecode, EveryDepthAndMethodDecodesToThePictureSaved)
{
    test::ScratchFolder folder;
    test::ScriptedPrompts prompts;
    cDIBSectionSave saver(prompts);
    // BMP rows are padded to four bytes, and these widths vary the padding: 5 pixels at 24 bits
    // are 15 bytes padded to 16, while 12 pixels are 36 bytes with no padding.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {5, 3}, {12, 2}, {9, 7}, {33, 20}};
    int n = 0;
    for (const auto &size : sizes)
        for (std::int32_t depth : {kDepth1Bit, kDepth4Bit, kDepth8Bit, kDepth24Bit})
            for (std::int32_t method : {kReduceNone, kReduceAutomatic}) {
                // A fresh picture for each combination, with n as both random seed and file
                // number. It is incremented in the FillDib call, so the first file is p1.bmp and
                // the last, after 5 x 4 x 2 rounds, p40.bmp.
                cDIBSection dib;
                test::FillDib(
                    dib, size.width, size.height,
                    test::RandomColours(static_cast<std::size_t>(size.width) * size.height,
                                        static_cast<unsigned>(++n)));
                const fs::path file = folder / ("p" + std::to_string(n) + ".bmp");
                ASSERT_TRUE(saver.Save(file, dib, depth, method));
                const std::string what =
                    std::to_string(size.width) + " x " + std::to_string(size.height) + ", depth "
                    + std::to_string(depth) + ", method " + std::to_string(method);
                // The expected pixels are read from dib after Save has returned, so the reference
                // is the picture as Save leaves it.
                expectSamePixels(QImage(QString::fromStdString(file.string()), "BMP"), dib, what);
            }
}

TEST(BitmapFileDecode, TextureExportDecodes)
{
    Image32 picture(7, 3);
    // Gives each pixel its own colour with no carry between channels: i = 1 gives 0x010325 and the
    // last, i = 20, gives 0x143C84. Swapped channels or rows would therefore show.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x10305 + 0x20);
    const std::vector<std::uint8_t> bytes = EncodeBitmap24(picture);
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"));
    ASSERT_EQ(image.size(), QSize(7, 3));
    // Alpha is compared too: the source sets it to 0xFF, and Qt reports pixels of an image without
    // alpha as opaque.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(image.pixel(x, y), picture.at(x, y));
}

} // namespace
} // namespace hf
