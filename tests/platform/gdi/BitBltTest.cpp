/*
 * Checks in-memory bitmaps and the block copy between them, byte by byte and pixel by pixel. A
 * small helper builds each DibSection from a header and an optional colour table; a DeviceContext
 * then wraps either that or an Image32 as one end of a copy. The tests cover creation limits,
 * packing into palette indices, bottom-up rows, clipping, raster operations and overlapping
 * copies. The bitmaps stay owned by the test, since the contexts get plain pointers.
 */
#include "platform/gdi/BitBlt.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// Gives null when Create refuses the header, so callers test the pointer before using it.
std::unique_ptr<DibSection> dib(int w, int h, int bits, std::vector<RgbQuad> table = {})
{
    BitmapInfoHeader header;
    header.width = w;
    header.height = h;
    header.bitCount = static_cast<std::int16_t>(bits);
    return DibSection::Create(header, table);
}

TEST(DibSectionPlatform, RefusesWhatThePlatformRefuses)
{
    EXPECT_FALSE(dib(0, 1, 24));
    EXPECT_FALSE(dib(1, -1, 24));
    EXPECT_FALSE(dib(1, 1, 16));
    EXPECT_FALSE(dib(1, 1, 32));
    // At one bit a pixel this would still need about 2^59 bytes, far beyond a 32-bit size.
    EXPECT_FALSE(dib(0x7FFFFFFF, 0x7FFFFFFF, 1));
    const auto made = dib(9, 2, 4, {{1, 2, 3, 9}});
    ASSERT_TRUE(made);
    // Nine 4-bit pixels fill 36 bits, so 5 bytes, padded to a multiple of four: 8 a row, 16 for
    // both rows.
    EXPECT_EQ(made->rowLength(), 8);
    EXPECT_EQ(made->header().sizeImage, 16);
    // The table is always full for the depth: black after the entries given.
    ASSERT_EQ(made->colourTable().size(), 16u);
    EXPECT_EQ(made->colourTable()[0], (RgbQuad{1, 2, 3, 9}));
    EXPECT_EQ(made->colourTable()[15], RgbQuad{});
}

TEST(BitBlt, IntoPalettedBitmapsPacksNearestIndices)
{
    Image32 picture(10, 1);
    for (int x = 0; x < 10; ++x)
        picture.at(x, 0) = x % 3 == 0 ? 0xFFFFFFFFu : x % 3 == 1 ? 0xFF101010u : 0xFFF0F0F0u;
    const std::vector<RgbQuad> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    auto one = dib(10, 1, 1, mono);
    ASSERT_TRUE(BitBlt(DeviceContext(one.get()), 0, 0, 10, 1, DeviceContext(&picture), 0, 0));
    // white black white | white black white | white black white | white: 1011 0110 1101 1000
    EXPECT_EQ(one->bits()[0], 0b10110110);
    // Pixels 8 and 9 are both nearest to white; the six bits left over stay clear.
    EXPECT_EQ(one->bits()[1], 0b11000000);

    // The entries not set are black, so 0x10 grey goes to index 0, and the row reads 15, 0, 3
    // repeated.
    std::vector<RgbQuad> sixteen(16);
    sixteen[3] = {0xF0, 0xF0, 0xF0, 0};
    sixteen[15] = {0xFF, 0xFF, 0xFF, 0};
    auto four = dib(10, 1, 4, sixteen);
    ASSERT_TRUE(BitBlt(DeviceContext(four.get()), 0, 0, 10, 1, DeviceContext(&picture), 0, 0));
    // Left pixel in the high half.
    EXPECT_EQ(four->bits()[0], 0xF0);
    EXPECT_EQ(four->bits()[1], 0x3F);
    EXPECT_EQ(four->bits()[2], 0x03);
    EXPECT_EQ(four->bits()[4], 0x3F);
    EXPECT_EQ(four->bits()[5], 0); // row padding

    // And back: paletted bitmaps read as their table colours.
    Image32 back(10, 1);
    ASSERT_TRUE(BitBlt(DeviceContext(&back), 0, 0, 10, 1, DeviceContext(four.get()), 0, 0));
    EXPECT_EQ(back.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(back.at(1, 0), 0xFF000000u);
    EXPECT_EQ(back.at(2, 0), 0xFFF0F0F0u);
}

TEST(BitBlt, CountsRowsFromTheTopAndClipsToBothBitmaps)
{
    auto source = dib(2, 2, 24);
    // Memory row 0 is the bottom row.
    source->bits()[0] = 1;     // bottom left, blue 1
    // Two 24-bit pixels take 6 bytes, padded to 8, so 8 starts the upper row and 3 skips its left
    // pixel.
    source->bits()[8 + 3] = 2; // top right, blue 2
    Image32 picture(3, 3, 0xFF000000u);
    // Starting at x = -1 drops the source's left column, blue 1 included, and its right column
    // lands at x = 0.
    ASSERT_TRUE(BitBlt(DeviceContext(&picture), -1, 1, 5, 5, DeviceContext(source.get()), 0, 0));
    EXPECT_EQ(picture.at(0, 1), 0xFF000002u); // top right of the source at the left edge
    EXPECT_EQ(picture.at(0, 2), 0xFF000000u);
    EXPECT_EQ(picture.pixels[0], 0xFF000000u);

    EXPECT_FALSE(BitBlt(DeviceContext(&picture), 5, 5, 2, 2, DeviceContext(source.get()), 0, 0));
    EXPECT_FALSE(BitBlt(DeviceContext(), 0, 0, 2, 2, DeviceContext(source.get()), 0, 0));
    EXPECT_FALSE(BitBlt(DeviceContext(&picture), 0, 0, 2, 2, DeviceContext(), 0, 0));
    // Being const makes it usable as a source only, so copying into it must fail.
    const Image32 readOnly(2, 2);
    EXPECT_FALSE(BitBlt(DeviceContext(&readOnly), 0, 0, 2, 2, DeviceContext(source.get()), 0, 0));
    EXPECT_FALSE(
        BitBlt(DeviceContext(&picture), 0, 0, 2, 2, DeviceContext(source.get()), 0, 0, 0x12345678));
}

TEST(BitBlt, RasterOperationsCombineColours)
{
    Image32 source(1, 1, 0xFF0F0F0Fu);
    const struct {
        std::uint32_t rop;
        std::uint32_t result;
    } cases[] = {
        {SRCCOPY, 0xFF0F0F0Fu},   {SRCPAINT, 0xFF3F0F3Fu},   {SRCAND, 0xFF000F00u},
        {SRCINVERT, 0xFF3F003Fu}, {NOTSRCCOPY, 0xFFF0F0F0u}, {BLACKNESS, 0xFF000000u},
        {WHITENESS, 0xFFFFFFFFu},
    };
    // Alpha stays 0xFF whatever the operation: a plain XOR of the two opaque pixels would have
    // cleared it.
    for (const auto &c : cases) {
        Image32 dest(1, 1, 0xFF300F30u);
        ASSERT_TRUE(BitBlt(DeviceContext(&dest), 0, 0, 1, 1, DeviceContext(&source), 0, 0, c.rop));
        EXPECT_EQ(dest.at(0, 0), c.result) << std::hex << c.rop;
    }
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap)
{
    Image32 picture(1, 4);
    for (int y = 0; y < 4; ++y)
        picture.at(0, y) = 0xFF000000u | static_cast<std::uint32_t>(y);
    // Rows 0 to 2 move down by one. Copying in place from the top would spread row 0 over every
    // row.
    ASSERT_TRUE(BitBlt(DeviceContext(&picture), 0, 1, 1, 3, DeviceContext(&picture), 0, 0));
    EXPECT_EQ(picture.pixels,
              (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u, 0xFF000001u, 0xFF000002u}));
}

} // namespace
} // namespace hf
