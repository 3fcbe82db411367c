/*
 * Decodes small LIF images that LifBuilder assembles in memory and compares the pixels as
 * 0xAARRGGBB words, then checks the 24-bit bitmap encoder byte by byte. Most decoder cases start
 * from a layout that decodes and change one public field of the builder (flags, size, body or
 * palette offset) before bytes() turns it into a file image. That way a changed result can be put
 * down to that field. A decode that gives no picture is an empty optional, not an exception.
 */
#include "textures/LifThumbnail.h"

#include "textures/BitmapWriter.h"
#include "textures/LifBuilder.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

using test::LifBuilder;

// The fourth byte is 99 so that a decoder copying it into alpha would miss the expected 0xFF.
// Entry 0 should come out as 0xFF0A141E, and the entries after 1 are black.
std::array<std::array<std::uint8_t, 4>, 256> palette()
{
    std::array<std::array<std::uint8_t, 4>, 256> p{};
    p[0] = {10, 20, 30, 99};
    p[1] = {40, 50, 60, 99};
    return p;
}

// No picture becomes an empty vector, so a failed decode shows up as a mismatch in the comparison
// instead of reading an empty optional.
std::vector<std::uint32_t> decode(const LifBuilder &b)
{
    const auto image = DecodeLifThumbnail(b.bytes());
    return image ? image->pixels : std::vector<std::uint32_t>{};
}

TEST(LifThumbnail, DrawsBaseColoursOfEveryLayout)
{
    std::array<std::uint8_t, 256> team{};
    team[0] = 255; // team tables play no part
    const std::vector<std::uint32_t> paletted = {0xFF0A141Eu, 0xFF28323Cu};
    EXPECT_EQ(decode(LifBuilder::Canonical(2, 1, {0, 1}, palette(), team, team)), paletted);
    EXPECT_EQ(decode(LifBuilder::WithoutTeams(2, 1, {0, 1}, palette())), paletted);

    const std::vector<std::uint32_t> own = {0xFF010203u, 0xFF040506u};
    LifBuilder trueColour = LifBuilder::TrueColour(2, 1, {{1, 2, 3, 7}, {4, 5, 6, 7}});
    EXPECT_EQ(decode(trueColour), own);
    // The true-colour length alone makes 4-byte pixels, whatever the flags.
    trueColour.flags = 2;
    EXPECT_EQ(decode(trueColour), own);
    // Alpha in the flags reads 4-byte pixels whatever the length.
    LifBuilder allFlags = LifBuilder::Canonical(1, 1, {0}, palette(), team, team);
    // The first three body bytes must come out as the colour itself. Taken as a palette index, 9
    // would give black, since the palette has colours only at 0 and 1.
    allFlags.flags = 2 + 8 + 16 + 32;
    allFlags.body[0] = 9;
    allFlags.body[1] = 8;
    allFlags.body[2] = 7;
    EXPECT_EQ(decode(allFlags), (std::vector<std::uint32_t>{0xFF090807u}));
    EXPECT_EQ(decode(LifBuilder::ThreeByte(2, 1, {{1, 2, 3}, {4, 5, 6}})), own);
}

TEST(LifThumbnail, NoPictureForEmptyOrImpossibleSizes)
{
    LifBuilder b = LifBuilder::Canonical(2, 1, {0, 1}, palette(), {}, {});
    // In -2 x -1 the product is 2, just what the body holds, so a test of the product alone would
    // let it through. 100000 x 100000 is 10^10 pixels, more than 32 bits can count.
    for (auto [w, h] :
         {std::pair{0, 5}, {5, 0}, {-2, -1}, {-2, 1}, {100000, 100000}, {10000, 10000}}) {
        b.width = w;
        b.height = h;
        EXPECT_FALSE(DecodeLifThumbnail(b.bytes())) << w << " x " << h;
    }
    EXPECT_FALSE(DecodeLifThumbnail(std::vector<std::uint8_t>{}));
    EXPECT_FALSE(DecodeLifThumbnailFile(".", "no such file.LiF"));
}

TEST(LifThumbnail, ALongSideDecodes)
{
    // Only the last pixel uses entry 1, so the first and last pixels differ only if decoding
    // reaches the end of the second row.
    std::vector<std::uint8_t> indices(5000 * 2, 0);
    indices.back() = 1;
    const auto image =
        DecodeLifThumbnail(LifBuilder::Canonical(5000, 2, indices, palette(), {}, {}).bytes());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixels.size(), 5000u * 2u);
    EXPECT_NE(image->pixels.front(), image->pixels.back());
}

TEST(LifThumbnail, ATruncatedImageDrawsWhatTheFileHolds)
{
    LifBuilder b = LifBuilder::ThreeByte(4096, 2, {{1, 2, 3}});
    b.body.resize(4); // one pixel and a byte of the next
    const auto image = DecodeLifThumbnail(b.bytes());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixels.size(), 4096u * 2u);
    EXPECT_EQ(image->pixels[0], 0xFF010203u);
    EXPECT_EQ(image->pixels[1], 0xFF000000u);
    EXPECT_EQ(image->pixels.back(), 0xFF000000u);
}

TEST(LifThumbnail, MissingPaletteIsBlack)
{
    LifBuilder b = LifBuilder::WithoutTeams(2, 1, {0, 1}, palette());
    b.paletteOffset = 0;
    EXPECT_EQ(decode(b), (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u}));
}

TEST(BitmapWriter, TwentyFourBitLayout)
{
    Image32 image(3, 2);
    image.at(0, 0) = 0xFF112233u; // top left
    image.at(2, 1) = 0xFFAABBCCu; // bottom right
    const std::vector<std::uint8_t> bmp = EncodeBitmap24(image);
    // 14 bytes of file header, 40 of info header and two rows of 12 make 78; the pixels start at
    // 54.
    ASSERT_EQ(bmp.size(), 78u);
    const auto u32 = [&](std::size_t at) {
        return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24;
    };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32(2), 78u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(u32(34), 24u);
    // Bottom row first, blue green red, rows of 12 bytes.
    EXPECT_EQ((std::array{bmp[60], bmp[61], bmp[62]}),
              (std::array<std::uint8_t, 3>{0xCC, 0xBB, 0xAA}));
    // The top row is stored second, at 54 + 12 = 66. The bottom right pixel above sat at 54 + 2 *
    // 3 = 60.
    EXPECT_EQ((std::array{bmp[66], bmp[67], bmp[68]}),
              (std::array<std::uint8_t, 3>{0x33, 0x22, 0x11}));
    // Rows are padded to a multiple of 4 bytes: 3 becomes 4, 6 becomes 8, and 12 stays.
    EXPECT_EQ(BitmapRowLength(1, 24), 4);
    EXPECT_EQ(BitmapRowLength(2, 24), 8);
    EXPECT_EQ(BitmapRowLength(4, 24), 12);
}

} // namespace
} // namespace hf
