/*
 * Checks the built-in palettes, the nearest-colour search and the file format of cPalette. Entry
 * numbers start at 1 and a search in an empty palette gives 0, while Entries() counts from 0. The
 * faster searches, cPaletteMatch and the remembering ClosestIndex, are held against
 * ClosestIndexByScan, which serves as the reference. The file tests write into a scratch folder
 * and follow the position argument, which Load moves past the block on success and leaves alone on
 * failure.
 */
#include "textures/Palette.h"

#include "base/Error.h"
#include "textures/DibBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace hf {
namespace {

using Rgb = std::array<int, 3>;

// The index counts from 1, and one outside the palette throws from the channel getters.
Rgb entry(const cPalette &p, int i)
{
    return {p.Red(i), p.Green(i), p.Blue(i)};
}

// Entries keep the order of the list, so the first colour is index 1; the tests of ties depend on
// that.
cPalette paletteOf(std::initializer_list<Rgb> colours)
{
    cPalette p;
    for (const Rgb &c : colours)
        p.Add(static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
              static_cast<std::uint8_t>(c[2]));
    return p;
}

TEST(Palette, SixteenColoursInVgaOrder)
{
    cPalette p;
    p.Create16Colour();
    const Rgb expected[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                              {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                              {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                              {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    ASSERT_EQ(p.Count(), 16);
    // The expected table counts from 0 and the palette from 1, hence i + 1.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(entry(p, i + 1), expected[i]) << i + 1;
    // Creating again replaces the entries: 2 remain, not 18.
    p.CreateMono();
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(entry(p, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(entry(p, 2), (Rgb{255, 255, 255}));
}

TEST(Palette, HalfToneIsFiveLevelsRedFastestThenBlack)
{
    cPalette p;
    p.CreateHalfTone();
    ASSERT_EQ(p.Count(), 256);
    // With levels r, g and b from 0 to 4, the index is 1 + r + 5g + 25b. Entry 32 is 1 + 1 + 5 +
    // 25, level 1 in each channel, and 125 is the last of the 5 * 5 * 5 colours.
    const struct {
        int index;
        Rgb colour;
    } cases[] = {{1, {0, 0, 0}},         {2, {64, 0, 0}},  {5, {255, 0, 0}},
                 {6, {0, 64, 0}},        {26, {0, 0, 64}}, {32, {64, 64, 64}},
                 {125, {255, 255, 255}}, {126, {0, 0, 0}}, {256, {0, 0, 0}}};
    for (const auto &c : cases)
        EXPECT_EQ(entry(p, c.index), c.colour) << c.index;
}

TEST(Palette, WebSafeLayout)
{
    cPalette p;
    p.CreateWebSafe();
    ASSERT_EQ(p.Count(), 256);
    // Entry 13 follows 12 directly with the next green level because pure red, which would come
    // between them, is left out of the cube. Entries 217 to 247 run from grey 8 to grey 248, which
    // is 31 steps of 8.
    const struct {
        int index;
        Rgb colour;
    } cases[] = {{1, {0, 0, 0}},         {2, {128, 0, 0}},   {8, {192, 192, 192}},
                 {9, {51, 0, 0}},        {12, {204, 0, 0}},  {13, {0, 51, 0}},
                 {216, {204, 255, 255}}, {217, {8, 8, 8}},   {247, {248, 248, 248}},
                 {248, {128, 128, 128}}, {249, {255, 0, 0}}, {255, {255, 255, 255}},
                 {256, {0, 0, 0}}};
    for (const auto &c : cases)
        EXPECT_EQ(entry(p, c.index), c.colour) << c.index;
    // Every colour of six levels but the eight of only 0 and 255 appears once in 9 to 216.
    std::set<Rgb> web;
    // 216 colours less the eight corners are 208, as many as the places from 9 to 216. A set of
    // 208 therefore means that no colour is repeated.
    for (int i = 9; i <= 216; ++i)
        web.insert(entry(p, i));
    EXPECT_EQ(web.size(), 208u);
    EXPECT_FALSE(web.count({255, 0, 0}));
}

TEST(Palette, EntriesOutsideTheListAreAnError)
{
    cPalette p = paletteOf({{1, 2, 3}});
    EXPECT_EQ(p.Red(1), 1);
    // 0 is refused because numbering starts at 1, and 2 is one past the only entry.
    for (std::int64_t i : {0LL, 2LL, -1LL, 1LL << 40})
        EXPECT_THROW(p.Green(i), Error) << i;
}

TEST(Palette, ClosestIndexExactFirstThenAbsoluteDistanceTiesToTheFirst)
{
    const cPalette p = paletteOf({{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {7, 7, 7}, {7, 7, 7}});
    EXPECT_EQ(p.ClosestIndex(10, 10, 10), 4); // 9 against 30, 30, 30
    EXPECT_EQ(p.ClosestIndex(7, 7, 7), 4);    // the first of two equal entries
    const cPalette tie = paletteOf({{0, 0, 0}, {20, 0, 0}, {0, 20, 0}});
    EXPECT_EQ(tie.ClosestIndex(10, 10, 10), 1); // 30, 30, 30: the first wins
    EXPECT_EQ(tie.ClosestIndex(20, 0, 0), 2);
    // The distance is the sum of the channel differences: 16 to black against 4 to entry 2.
    EXPECT_EQ(tie.ClosestIndex(16, 0, 0), 2);

    cPalette mono;
    mono.CreateMono();
    EXPECT_EQ(mono.ClosestIndex(255, 255, 255), 2);
    // 100 is 300 from black and 465 from white; 200 is 600 from black and 165 from white.
    EXPECT_EQ(mono.ClosestIndex(100, 100, 100), 1);
    EXPECT_EQ(mono.ClosestIndex(200, 200, 200), 2);
    EXPECT_EQ(cPalette{}.ClosestIndex(1, 2, 3), 0);
    // A colour at the full distance still gets the one entry there is.
    EXPECT_EQ(paletteOf({{0, 0, 0}}).ClosestIndex(255, 255, 255), 1);
    // The distance here is 3 * 255 = 765, the largest there is between byte colours. A search
    // starting from a best distance of 765 and accepting only smaller ones would find nothing.
    EXPECT_EQ(paletteOf({{255, 255, 255}}).ClosestIndex(0, 0, 0), 1);
    // Out of the byte range the plain scan answers.
    EXPECT_EQ(tie.ClosestIndex(300, 0, 0), 2);
    // The distances are 35, 55 and 15, so entry 3 wins. Had -5 been wrapped to 251, entries 2 and
    // 3 would tie at 261 and the answer would be 2.
    EXPECT_EQ(tie.ClosestIndex(-5, 30, 0), 3);
}

// The picture-wide match answers as the scan does for colours all over the cube (each cube
// of 8 met at many points), for palettes with equal entries, entries on the cubes'
// edges, one entry, and more entries than a byte counts.
TEST(Palette, MatchEqualsTheScanForEveryColourTried)
{
    std::mt19937 random(8);
    std::vector<cPalette> palettes(6);
    for (int i = 0; i < 236; ++i)
        palettes[0].Add(static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                        static_cast<std::uint8_t>(random()));
    for (int i = 0; i < 60; ++i) {
        // Gives 8k or 8k + 7, the first or last value of a cube's side, where an error of one in a
        // cube's bounds would show.
        const auto edge = [&] {
            return static_cast<std::uint8_t>(8 * (random() % 32) + 7 * (random() % 2));
        };
        palettes[1].Add(edge(), edge(), edge());
        // Count() is the number of the entry just added, so this one shares its red and takes
        // green and blue from entry 1. In the first round that makes an exact double of entry 1,
        // which tests that the first of equals wins.
        palettes[1].Add(palettes[1].Red(palettes[1].Count()), palettes[1].Green(1),
                        palettes[1].Blue(1));
    }
    palettes[2].CreateWebSafe();
    palettes[3].CreateMono();
    palettes[4].Add(200, 10, 90);
    // 400 entries need indices above 255, and keeping the channels below 64 crowds them into few
    // cubes.
    for (int i = 0; i < 400; ++i)
        palettes[5].Add(static_cast<std::uint8_t>(random() % 64),
                        static_cast<std::uint8_t>(random() % 64),
                        static_cast<std::uint8_t>(random() % 64));
    for (std::size_t p = 0; p < palettes.size(); ++p) {
        cPaletteMatch match(palettes[p]);
        // A failed ASSERT leaves only this lambda, so the loops go on to the next colour.
        const auto check = [&](int r, int g, int b) {
            ASSERT_EQ(match.ClosestIndex(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                         static_cast<std::uint8_t>(b)),
                      palettes[p].ClosestIndexByScan(r, g, b))
                << p << ": " << r << " " << g << " " << b;
        };
        // A step of 9 moves one further into the cube of 8 each time, so the 29 values per channel
        // cover all eight offsets.
        for (int r = 0; r < 256; r += 9)
            for (int g = 0; g < 256; g += 9)
                for (int b = 0; b < 256; b += 9)
                    check(r, g, b);
        for (int i = 0; i < 4000; ++i)
            check(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                  static_cast<int>(random() % 256));
    }
    EXPECT_EQ(cPaletteMatch(cPalette{}).ClosestIndex(1, 2, 3), 0);
}

TEST(Palette, RememberedClosestIndexEqualsTheScanAcrossChanges)
{
    std::mt19937 random(11);
    cPalette p;
    p.CreateWebSafe();
    // Each round searches the palette left by the change before it: web safe, half tone, half tone
    // with one more entry, 16 colours, empty, and mono last. A remembered answer that outlived a
    // change would differ from the scan.
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 60000; ++i) {
            // The narrow green and blue leave 256 * 64 * 32 = 524,288 colours. Over 360,000 draws
            // many come back, both within a round and after a change, so remembered answers do get
            // used.
            const int r = static_cast<int>(random() % 256), g = static_cast<int>(random() % 64),
                      b = static_cast<int>(random() % 32);
            ASSERT_EQ(p.ClosestIndex(r, g, b), p.ClosestIndexByScan(r, g, b));
        }
        // Every change forgets what was remembered.
        if (round == 0)
            p.CreateHalfTone();
        else if (round == 1)
            p.Add(3, 60, 17);
        else if (round == 2)
            p.Create16Colour();
        else if (round == 3)
            p.Clear();
        else
            p.CreateMono();
    }
}

class PaletteFile : public testing::Test {
protected:
    test::ScratchFolder folder;
    std::vector<std::uint8_t> read(const std::string &name) { return ReadFileBytes(folder / name); }
    void write(const std::string &name, const std::vector<std::uint8_t> &bytes)
    {
        WriteFileAtomically(folder / name, bytes);
    }
};

TEST_F(PaletteFile, BlockLayoutAndRoundTrip)
{
    cPalette p = paletteOf({{1, 2, 3}, {4, 5, 6}, {250, 251, 252}});
    ASSERT_TRUE(p.Save(folder / "p.pal"));
    // A block is a little-endian 32-bit count, then red, green, blue and a reserved byte for each
    // entry; the reserved byte is 0 for entries made with Add.
    test::LayoutBytes expected;
    expected.u32(3).u8(1).u8(2).u8(3).u8(0).u8(4).u8(5).u8(6).u8(0).u8(250).u8(251).u8(252).u8(0);
    EXPECT_EQ(read("p.pal"), expected.bytes);

    cPalette back;
    // A negative position reads from the start of the file. The result is 16 = 4 + 3 * 4, not 9,
    // so the -7 doesn't enter the sum.
    std::int32_t position = -7;
    ASSERT_TRUE(back.Load(folder / "p.pal", position));
    EXPECT_EQ(position, 16);
    EXPECT_EQ(std::vector(back.Entries().begin(), back.Entries().end()),
              std::vector(p.Entries().begin(), p.Entries().end()));
}

TEST_F(PaletteFile, LoadKeepsTheReservedByteAndMovesPastTheBlock)
{
    test::LayoutBytes file;
    file.text("head").u32(2).u8(9).u8(8).u8(7).u8(6).u8(5).u8(4).u8(3).u8(2).text("tail");
    write("f.bin", file.bytes);
    cPalette p;
    // The block starts after the four letters of "head" and takes 4 + 2 * 4 bytes, so the position
    // ends at 16, on the first letter of "tail".
    std::int32_t position = 4;
    ASSERT_TRUE(p.Load(folder / "f.bin", position));
    EXPECT_EQ(position, 16);
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Entries()[0], (PaletteEntry{9, 8, 7, 6}));
    EXPECT_EQ(p.Entries()[1], (PaletteEntry{5, 4, 3, 2}));
}

TEST_F(PaletteFile, CountLimitsAndShortBlocksChangeNothing)
{
    // The stated count and the number of entries written are separate, so a block can claim more
    // than it holds.
    const auto block = [](std::int32_t count, std::size_t entries) {
        test::LayoutBytes b;
        b.u32(static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < entries; ++i)
            b.u8(static_cast<std::uint32_t>(i)).u8(1).u8(2).u8(3);
        return b.bytes;
    };
    // 4097 entries are the most that load, and 0 or a negative count is refused. The count of 5
    // with four entries ends too early, and the last two cases are too short even for the count.
    const struct {
        std::vector<std::uint8_t> bytes;
        bool loads;
    } cases[] = {
        {block(4097, 4097), true}, {block(4098, 4098), false},
        {block(0, 0), false},      {block(-1, 3), false},
        {block(1, 1), true},       {block(5, 4), false},
        {{1, 0, 0}, false},        {{}, false},
    };
    for (const auto &c : cases) {
        write("b.pal", c.bytes);
        cPalette p;
        p.CreateMono();
        std::int32_t position = 0;
        EXPECT_EQ(p.Load(folder / "b.pal", position), c.loads) << c.bytes.size();
        // The files that load are exactly one block, so the count follows from the size: (8 - 4) /
        // 4 = 1 for the single entry. After a failure the two mono entries and position 0 must
        // still be there.
        EXPECT_EQ(p.Count(), c.loads ? static_cast<std::int32_t>((c.bytes.size() - 4) / 4) : 2);
        EXPECT_EQ(position, c.loads ? static_cast<std::int32_t>(c.bytes.size()) : 0);
    }
    cPalette p;
    p.CreateMono();
    std::int32_t position = 0;
    EXPECT_FALSE(p.Load(folder / "missing.pal", position));
    // A folder given as the path fails like a missing file, with false and no exception.
    EXPECT_FALSE(p.Load(folder.path, position));
    position = 1000;
    EXPECT_FALSE(p.Load(folder / "b.pal", position)); // past the end
    EXPECT_EQ(p.Count(), 2);
}

TEST_F(PaletteFile, SavingAtAnOffsetKeepsTheRestOfTheFile)
{
    // The bytes run from 0xA0 to 0xC7, none of them 0 and no two alike, so bytes that were zeroed
    // or moved can't pass unnoticed.
    std::vector<std::uint8_t> original(40);
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<std::uint8_t>(0xA0 + i);
    write("c.bin", original);
    const cPalette p = paletteOf({{1, 2, 3}, {4, 5, 6}});
    // The block covers bytes 10 to 21; the 18 bytes behind it must survive.
    ASSERT_TRUE(p.Save(folder / "c.bin", 10));
    std::vector<std::uint8_t> expected = original;
    const std::uint8_t block[12] = {2, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6, 0};
    std::copy(std::begin(block), std::end(block), expected.begin() + 10);
    EXPECT_EQ(read("c.bin"), expected);

    // Past the end of a file, the gap reads 0; a new file is zeros up to the block.
    ASSERT_TRUE(p.Save(folder / "c.bin", 44));
    // The file had 40 bytes, so 40 to 43 are the gap, and the block brings it to 56.
    expected.resize(44, 0);
    expected.insert(expected.end(), std::begin(block), std::end(block));
    EXPECT_EQ(read("c.bin"), expected);
    ASSERT_TRUE(p.Save(folder / "new.bin", 3));
    EXPECT_EQ(read("new.bin"),
              (std::vector<std::uint8_t>{0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6, 0}));

    // From offset 0 the file is the block alone.
    ASSERT_TRUE(p.Save(folder / "c.bin", 0));
    EXPECT_EQ(read("c.bin"), std::vector<std::uint8_t>(std::begin(block), std::end(block)));

    // The save at offset 0 cut the file down to 12 bytes, so the long form is written again before
    // loading from 44.
    write("c.bin", expected);
    cPalette back;
    std::int32_t position = 44;
    ASSERT_TRUE(back.Load(folder / "c.bin", position));
    EXPECT_EQ(position, 56);
    EXPECT_EQ(back.Count(), 2);
    // Save doesn't create the folder. It returns false both for a whole file and for a block at an
    // offset.
    EXPECT_FALSE(p.Save(folder / "no such folder" / "x.pal"));
    EXPECT_FALSE(p.Save(folder / "no such folder" / "x.pal", 5));
}

} // namespace
} // namespace hf
