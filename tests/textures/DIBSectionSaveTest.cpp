/*
 * Checks cDIBSectionSave by writing small pictures into a scratch folder and comparing the files,
 * whole or at chosen offsets, with layouts worked out by hand. The offsets rest on 54 bytes of
 * headers and four bytes for each table entry, so pixels begin at 62, 118 or 1078 for 1, 4 or 8
 * bits and at 54 for 24 bits. File rows run from the bottom up, while DibPixels lists them from
 * the top. A save can also redraw the picture it is given and fill the caller's palette, so
 * several tests look at those as well.
 */
#include "textures/DIBSectionSave.h"

#include "base/Error.h"
#include "support/TestServices.h"
#include "textures/DIBSection.h"
#include "textures/DibBuilder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hf {
namespace {

using test::DibPixels;
using test::FillDib;
using test::LayoutBytes;

constexpr std::uint32_t kWhite = 0xFFFFFF;

// The 16 VGA colours as a 4-bit table holds them.
const std::uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Blue is the outer loop and red the inner one, so a colour sits at r + 5g + 25b counted in
// levels: white, at level 4 of each, is 4 + 20 + 100 = 124. Black fills the 125 colours up to the
// 256 entries of an 8-bit table.
std::vector<std::uint32_t> halfTone()
{
    std::vector<std::uint32_t> table;
    const std::uint32_t levels[5] = {0, 64, 128, 192, 255};
    for (std::uint32_t b : levels)
        for (std::uint32_t g : levels)
            for (std::uint32_t r : levels)
                table.push_back(r << 16 | g << 8 | b);
    table.resize(256, 0);
    return table;
}

class SaveTest : public testing::Test {
protected:
    std::vector<std::uint8_t> read(const std::string &name) { return ReadFileBytes(folder / name); }
    test::ScratchFolder folder;
    test::ScriptedPrompts prompts;
    cDIBSectionSave saver{prompts};
};

// Twelve pixels fill a byte and a half, and each row is padded to four bytes. The leftmost pixel
// is the highest bit, so the top row's alternation gives 0xAA 0xA0, and white at x = 11 in the
// bottom row gives 0x10 in the second byte.
TEST_F(SaveTest, OneBitRowsOfFourBytes)
{
    // Top row white and black by turns; the bottom row grey 128 (nearer white by squares) and
    // grey 127 (nearer black), then black, white last.
    std::vector<std::uint32_t> pixels;
    for (int x = 0; x < 12; ++x)
        pixels.push_back(x % 2 == 0 ? kWhite : 0x7F7F7F);
    for (int x = 0; x < 12; ++x)
        pixels.push_back(x == 0 ? 0x808080 : x == 11 ? kWhite : 0);
    cDIBSection dib;
    FillDib(dib, 12, 2, pixels);
    ASSERT_TRUE(saver.Save(folder / "one.bmp", dib, kDepth1Bit, kReduceNone));
    LayoutBytes expected;
    expected.headers(12, 2, 1, 2, 8).quad(0).quad(kWhite);
    expected.u8(0x80).u8(0x10).u8(0).u8(0); // bottom row first
    expected.u8(0xAA).u8(0xA0).u8(0).u8(0);
    EXPECT_EQ(read("one.bmp"), expected.bytes);
    EXPECT_EQ(expected.bytes.size(), 62u + 8u);
    // The picture now shows what was written.
    EXPECT_EQ(DibPixels(dib)[1], 0u);
    EXPECT_EQ(DibPixels(dib)[12], kWhite);
}

TEST_F(SaveTest, FourBitVgaTableTwoPixelsAByte)
{
    std::vector<std::uint32_t> pixels(kVga, kVga + 9);
    for (int i = 9; i < 16; ++i)
        pixels.push_back(kVga[i]);
    pixels.push_back(0xFA0505); // red
    pixels.push_back(0x010101); // black
    cDIBSection dib;
    FillDib(dib, 9, 2, pixels);
    ASSERT_TRUE(saver.Save(folder / "four.bmp", dib, kDepth4Bit));
    LayoutBytes expected;
    expected.headers(9, 2, 4, 16, 16);
    for (std::uint32_t c : kVga)
        expected.quad(c);
    // The left pixel takes the high half of a byte. Nine pixels need four and a half bytes, so the
    // fifth holds one pixel and a zero half, and three zero bytes fill the row to eight. In F9, F
    // is white and 9 is the red that 0xFA0505 was mapped to.
    expected.u8(0x9A).u8(0xBC).u8(0xDE).u8(0xF9).u8(0x00).zeros(3);
    expected.u8(0x01).u8(0x23).u8(0x45).u8(0x67).u8(0x80).zeros(3);
    EXPECT_EQ(read("four.bmp"), expected.bytes);
    EXPECT_EQ(expected.bytes.size(), 118u + 16u);
}

TEST_F(SaveTest, EightBitDefaultsToTheHalfToneTable)
{
    cDIBSection dib;
    FillDib(dib, 5, 2,
            {0x000000, 0x400000, kWhite, 0x004000, 0x000040, 0x3C0000, 0xC8C8C8, 0x0A0A0A, 0x808080,
             0xFF0000});
    std::optional<cPalette> palette;
    ASSERT_TRUE(saver.Save(folder / "eight.bmp", dib, palette));
    LayoutBytes expected;
    expected.headers(5, 2, 8, 256, 16);
    for (std::uint32_t c : halfTone())
        expected.quad(c);
    // (60,0,0) -> (64,0,0) = 1; (200,200,200) -> (192,192,192) = 3 + 15 + 75 = 93; grey 128
    // = 2 + 10 + 50 = 62; red = 4.
    expected.u8(1).u8(93).u8(0).u8(62).u8(4).zeros(3);
    expected.u8(0).u8(1).u8(124).u8(5).u8(25).zeros(3);
    EXPECT_EQ(read("eight.bmp"), expected.bytes);
    EXPECT_EQ(expected.bytes.size(), 1078u + 8u * 2u);
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->Count(), 256);
    // The empty optional comes back holding the table that was used. Its entries count from 1, so
    // entry 125 is index 124 in the file, white.
    EXPECT_EQ(palette->Red(125), 255);
    EXPECT_EQ(DibPixels(dib),
              (std::vector<std::uint32_t>{0x000000, 0x400000, kWhite, 0x004000, 0x000040, 0x400000,
                                          0xC0C0C0, 0x000000, 0x808080, 0xFF0000}));
}

TEST_F(SaveTest, EightBitTableTakesTheFirst256EntriesThenBlack)
{
    cDIBSection dib;
    FillDib(dib, 2, 1, {0x0A0B0C, 0x000001});
    std::optional<cPalette> palette(std::in_place);
    for (int i = 0; i < 300; ++i)
        palette->Add(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2), 7);
    ASSERT_TRUE(saver.Save(folder / "many.bmp", dib, palette));
    const std::vector<std::uint8_t> many = read("many.bmp");
    ASSERT_EQ(many.size(), 1078u + 4u);
    // A table entry is blue, green, red and a fourth byte, hence red at offset 2. Entry 256 was
    // added with i = 255, the last value before the cast to a byte wraps to 0.
    EXPECT_EQ(many[54 + 4 * 255], 7);       // blue of entry 256
    EXPECT_EQ(many[54 + 4 * 255 + 2], 255); // red
    EXPECT_EQ(palette->Count(), 300);       // the caller's palette stays

    palette.emplace();
    for (int i = 0; i < 10; ++i)
        palette->Add(static_cast<std::uint8_t>(10 + i), 11, 12);
    // The save above mapped the picture's own pixels, so the two colours are laid in again.
    FillDib(dib, 2, 1, {0x0A0B0C, 0x000001});
    ASSERT_TRUE(saver.Save(folder / "few.bmp", dib, palette));
    const std::vector<std::uint8_t> few = read("few.bmp");
    EXPECT_EQ(few[54 + 4 * 9 + 2], 19);
    EXPECT_EQ(std::vector<std::uint8_t>(few.begin() + 54 + 40, few.begin() + 1078),
              std::vector<std::uint8_t>(1024 - 40, 0));
    EXPECT_EQ(few[1078], 0);  // (10, 11, 12) exactly
    EXPECT_EQ(few[1079], 10); // (0, 0, 1): the first of the black entries after the palette
}

TEST_F(SaveTest, AutomaticEightBitMakesTheOptimalPalette)
{
    std::vector<std::uint32_t> pixels = test::RandomColours(40 * 30, 3);
    cDIBSection dib;
    FillDib(dib, 40, 30, pixels);
    // The save draws the mapped colours into dib, so the expected palette has to be made from a
    // second picture that still holds the original pixels.
    cDIBSection copy;
    FillDib(copy, 40, 30, pixels);
    std::optional<cPalette> palette;
    ASSERT_TRUE(saver.Save(folder / "auto.bmp", dib, palette, kDepth8Bit, kReduceAutomatic));
    ASSERT_TRUE(palette);
    cPalette optimal;
    optimal.CreateOptimal(copy, prompts, 236, 6);
    ASSERT_EQ(palette->Count(), optimal.Count());
    EXPECT_LE(palette->Count(), 236);
    EXPECT_TRUE(std::equal(palette->Entries().begin(), palette->Entries().end(),
                           optimal.Entries().begin()));
    const std::vector<std::uint8_t> file = read("auto.bmp");
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t expected = i < optimal.Count()
                                           ? std::uint32_t{optimal.Blue(i + 1)}
                                                 | std::uint32_t{optimal.Green(i + 1)} << 8
                                                 | std::uint32_t{optimal.Red(i + 1)} << 16
                                           : 0u;
        const std::size_t at = 54 + 4 * static_cast<std::size_t>(i);
        EXPECT_EQ(file[at] | file[at + 1] << 8 | file[at + 2] << 16, expected) << i;
    }
    // Every pixel holds its nearest optimal colour, by the palette's own rule, and its index.
    const std::vector<std::uint32_t> after = DibPixels(dib);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint32_t c = pixels[static_cast<std::size_t>(y) * 40 + x];
            // ClosestIndex counts from 1 and the pixel values in the file from 0, hence the index
            // - 1 below.
            const int index = optimal.ClosestIndex(c >> 16, c >> 8 & 0xFF, c & 0xFF);
            const std::uint32_t mapped = std::uint32_t{optimal.Red(index)} << 16
                                         | std::uint32_t{optimal.Green(index)} << 8
                                         | optimal.Blue(index);
            ASSERT_EQ(after[static_cast<std::size_t>(y) * 40 + x], mapped);
            // Row y from the top is file row 29 - y; rows of 40 bytes.
            ASSERT_EQ(file[1078 + static_cast<std::size_t>(29 - y) * 40 + x], index - 1);
        }
}

TEST_F(SaveTest, AutomaticOneAndFourBits)
{
    cDIBSection dib;
    FillDib(dib, 4, 2, std::vector<std::uint32_t>(8, 0x646464));
    std::optional<cPalette> palette;
    ASSERT_TRUE(saver.Save(folder / "bw.bmp", dib, palette, kDepth1Bit, kReduceAutomatic));
    EXPECT_FALSE(palette);
    // Black and white with diffusion: the same as the column by column worked example.
    EXPECT_EQ(DibPixels(dib), (std::vector<std::uint32_t>{0, kWhite, 0, 0, 0, kWhite, 0, 0}));
    const std::vector<std::uint8_t> bw = read("bw.bmp");
    // Each row reads black, white, black, black, which is 0100 and then padding: 0x40. The second
    // row starts four bytes on, at 66.
    EXPECT_EQ(bw[62], 0x40);
    EXPECT_EQ(bw[66], 0x40);

    FillDib(dib, 2, 1, {0x7E0101, 0xC8C8C8});
    ASSERT_TRUE(saver.Save(folder / "vga.bmp", dib, palette, kDepth4Bit, kReduceAutomatic));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->Count(), 16);
    EXPECT_EQ(DibPixels(dib), (std::vector<std::uint32_t>{0x800000, 0xC0C0C0}));
    // 0x800000 is entry 1 and 0xC0C0C0 entry 7 of the table, so the two share the first pixel byte
    // as 0x17.
    EXPECT_EQ(read("vga.bmp")[118], 0x17);
}

TEST_F(SaveTest, ReductionToTheCallersPalette)
{
    cDIBSection dib;
    FillDib(dib, 3, 2, std::vector<std::uint32_t>(6, 0x646464));
    std::optional<cPalette> palette(std::in_place);
    palette->CreateMono();
    ASSERT_TRUE(saver.Save(folder / "pal.bmp", dib, palette, kDepth8Bit, kReduceToPalette));
    EXPECT_EQ(DibPixels(dib), (std::vector<std::uint32_t>{0, 0, 0, 0, kWhite, 0}));
    // The bottom row is written first, so the one white pixel, in the middle of the lower row, is
    // the second byte. Each row of three is padded to four.
    const std::vector<std::uint8_t> file = read("pal.bmp");
    EXPECT_EQ((std::vector<std::uint8_t>(file.begin() + 1078, file.end())),
              (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0, 0, 0}));

    std::optional<cPalette> none;
    // This reduction needs a palette from the caller; without one the save throws and no file
    // appears.
    EXPECT_THROW(saver.Save(folder / "none.bmp", dib, none, kDepth8Bit, kReduceToPalette), Error);
    EXPECT_FALSE(fs::exists(folder / "none.bmp"));
}

TEST_F(SaveTest, TwentyFourBitsAndUnknownCodes)
{
    const std::vector<std::uint32_t> pixels = {0x123456, 0x654321, 0x7F7F7F};
    cDIBSection dib;
    FillDib(dib, 3, 1, pixels);
    std::optional<cPalette> palette;
    ASSERT_TRUE(saver.Save(folder / "24.bmp", dib, palette, kDepth24Bit, kReduceAutomatic));
    EXPECT_EQ(DibPixels(dib), pixels);
    EXPECT_FALSE(palette);
    EXPECT_EQ(read("24.bmp").size(), 54u + 12u);

    // The depth is a code and not a count of bits: a bare 4 is refused although kDepth4Bit is
    // accepted. A refusal returns false, writes no file and leaves the pixels alone.
    EXPECT_FALSE(saver.Save(folder / "4.bmp", dib, 4, kReduceNone));
    EXPECT_FALSE(saver.Save(folder / "4.bmp", dib, -1, kReduceNone));
    EXPECT_FALSE(fs::exists(folder / "4.bmp"));
    EXPECT_EQ(DibPixels(dib), pixels);
    // An unknown method reduces nothing and leaves the picture as it was, though the table
    // maps its colours in the file.
    ASSERT_TRUE(saver.Save(folder / "m.bmp", dib, kDepth1Bit, 7));
    EXPECT_EQ(DibPixels(dib), pixels);
    // All three colours are nearer to black, the closest call being grey 127, with 127 steps to
    // black and 128 to white, so the three bits are 0.
    EXPECT_EQ(read("m.bmp")[62], 0x00);

    cDIBSection empty;
    EXPECT_FALSE(saver.Save(folder / "empty.bmp", empty));
    EXPECT_FALSE(saver.Save(folder / "empty.bmp", empty, palette, kDepth8Bit, kReduceAutomatic));
    EXPECT_FALSE(fs::exists(folder / "empty.bmp"));
}

TEST_F(SaveTest, AFailedWriteKeepsTheEarlierFile)
{
    cDIBSection dib;
    FillDib(dib, 2, 2, {1, 2, 3, 4});
    ASSERT_TRUE(saver.Save(folder / "keep.bmp", dib));
    const std::vector<std::uint8_t> before = read("keep.bmp");
    // Without write permission on the folder no new name can be created in it, though an existing
    // file could still be rewritten. The throw expected below therefore depends on the save
    // creating another file and not writing straight into keep.bmp.
    fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
    // An account such as root is not held back by permission bits, so a probe file decides whether
    // the failure can be tested at all.
    const bool writable = [&] {
        std::ofstream probe(folder / "probe");
        return static_cast<bool>(probe);
    }();
    if (!writable) {
        EXPECT_THROW(saver.Save(folder / "keep.bmp", dib, kDepth4Bit), Error);
    }
    // EXPECT_THROW does not leave the test when it fails, so this line is still reached; without
    // it the files in the folder could not be removed by an ordinary account.
    fs::permissions(folder.path, fs::perms::owner_all);
    EXPECT_EQ(read("keep.bmp"), before);
    EXPECT_THROW(saver.Save(folder / "missing" / "x.bmp", dib), Error);
}

} // namespace
} // namespace hf
