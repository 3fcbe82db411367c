#include "textures/ColourReduce.h"

#include "base/Error.h"
#include "textures/DIBSection.h"
#include "textures/DibBuilder.h"
#include "textures/Palette.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

using test::DibPixels;
using test::FillDib;

constexpr std::uint32_t kWhite = 0xFFFFFF;

std::uint32_t grey(int g)
{
    const auto v = static_cast<std::uint32_t>(g);
    return v << 16 | v << 8 | v;
}

TEST(ColourReduce, GreyWeightsHalvesToEven)
{
    cDIBSection dib;
    FillDib(dib, 3, 2, {0xFF0000, 0x00FF00, 0x0000FF, kWhite, 0x000000, 0x3C0000});
    cColourReduceDIB reduce;
    reduce.GrayScale(dib);
    // Red 56.61, green 180.285, blue 18.105; (222 x 60) / 1000 = 13.32.
    EXPECT_EQ(DibPixels(dib), (std::vector<std::uint32_t>{grey(57), grey(180), grey(18), grey(255),
                                                          grey(0), grey(13)}));
    // Halves go to the even neighbour: red 28 and blue 4 weigh 6500 -> 6.5 -> 6; red 1 and
    // blue 18 weigh 1500 -> 2; red 250 weighs 55500 -> 56.
    FillDib(dib, 3, 1, {0x1C0004, 0x010012, 0xFA0000});
    reduce.GrayScale(dib);
    EXPECT_EQ(DibPixels(dib), (std::vector<std::uint32_t>{grey(6), grey(2), grey(56)}));
}

TEST(ColourReduce, BlackAndWhiteOfUniformGreys)
{
    const struct {
        int grey;
        std::uint32_t result;
    } cases[] = {{129, kWhite}, {200, kWhite}, {255, kWhite}, {16, 0}, {3, 0}, {0, 0}};
    for (const auto &c : cases) {
        cDIBSection from, to;
        FillDib(from, 6, 5, std::vector<std::uint32_t>(30, grey(c.grey)));
        ASSERT_TRUE(to.Create(6, 5));
        cColourReduceDIB().BlackAndWhite(from, to);
        EXPECT_EQ(DibPixels(to), std::vector<std::uint32_t>(30, c.result)) << c.grey;
        EXPECT_EQ(DibPixels(from), DibPixels(to));
    }
    // 128 is black, but its error reaches the next column.
    cDIBSection from, to;
    FillDib(from, 1, 1, {grey(128)});
    ASSERT_TRUE(to.Create(1, 1));
    cColourReduceDIB().BlackAndWhite(from, to);
    EXPECT_EQ(DibPixels(to), (std::vector<std::uint32_t>{0}));
}

// Worked by hand on 4 x 2 pixels of grey 100 (xEnd 9; memory row 0 is the bottom row):
//   (0,0) black, error 100: (3,0) +43 = 143, (3,1) +6 = 106 (the first column gets nothing)
//   (0,1) black: (3,1) +43 = 149
//   (3,0) white, error -16: (6,0) -7 = 93, (3,1) -5 = 144, (6,1) -1 = 99
//   (3,1) white, error -17: (6,1) -7 = 92
//   (6,0) black, error 93: no share to the last column; (6,1) +29 = 121 (and (3,1) +17, a
//     pixel already decided)
//   (6,1) black; (9,0) and (9,1) black, never raised.
// Taken row by row instead, (6,1) would come out white.
TEST(ColourReduce, BlackAndWhiteDiffusesColumnByColumn)
{
    cDIBSection from, to;
    FillDib(from, 4, 2, std::vector<std::uint32_t>(8, grey(100)));
    ASSERT_TRUE(to.Create(4, 2));
    cColourReduceDIB().BlackAndWhite(from, to);
    EXPECT_EQ(DibPixels(to), (std::vector<std::uint32_t>{0, kWhite, 0, 0, 0, kWhite, 0, 0}));
    EXPECT_EQ(DibPixels(from), DibPixels(to));
}

// 3 x 2 pixels of (100, 100, 100) against black and white (xEnd 6):
//   (0,0) black (300 against 465), error 100: (3,0) +43 = 143; the first column takes no
//     share from below
//   (0,1) black: (3,1) +43 = 143
//   (3,0) white (336 against 429), error -112: no share to the last column; (3,1) -28 = 115
//   (3,1) black; the last column stays black.
TEST(ColourReduce, ApplyPaletteDiffusesSevenRightAndFourUp)
{
    cPalette mono;
    mono.CreateMono();
    cDIBSection from, to;
    FillDib(from, 3, 2, std::vector<std::uint32_t>(6, grey(100)));
    ASSERT_TRUE(to.Create(3, 2));
    cColourReduceDIB().ApplyPalette(from, to, mono, true);
    EXPECT_EQ(DibPixels(to), (std::vector<std::uint32_t>{0, 0, 0, 0, kWhite, 0}));
    EXPECT_EQ(DibPixels(from), DibPixels(to));

    FillDib(from, 2, 1, {grey(100), grey(200)});
    ASSERT_TRUE(to.Create(2, 1));
    cColourReduceDIB().ApplyPalette(from, to, mono, false);
    EXPECT_EQ(DibPixels(to), (std::vector<std::uint32_t>{0, kWhite}));
}

TEST(ColourReduce, SmallErrorsAndPaletteColoursAreNotDiffused)
{
    cPalette vga;
    vga.Create16Colour();
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < 48; ++i) {
        const PaletteEntry &e = vga.Entries()[(i * 7) % 16];
        colours.push_back(std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | e.blue);
    }
    // Pixels 3 off their entries: their errors are kept to themselves.
    colours[13] = 0x010101;
    colours[14] = 0xFE0101;
    std::vector<std::uint32_t> expected = colours;
    expected[13] = 0;
    expected[14] = 0xFF0000;
    cDIBSection from, to;
    FillDib(from, 8, 6, colours);
    ASSERT_TRUE(to.Create(8, 6));
    cColourReduceDIB().ApplyPalette(from, to, vga, true);
    EXPECT_EQ(DibPixels(to), expected);
}

TEST(ColourReduce, EdgeColumnsAndNarrowPicturesGetNoError)
{
    cPalette mono;
    mono.CreateMono();
    // One pixel wide: nothing diffuses, each pixel is its own nearest colour.
    cDIBSection from, to;
    FillDib(from, 1, 3, {grey(120), grey(120), grey(120)});
    ASSERT_TRUE(to.Create(1, 3));
    cColourReduceDIB().ApplyPalette(from, to, mono, true);
    EXPECT_EQ(DibPixels(to), (std::vector<std::uint32_t>{0, 0, 0}));
    FillDib(from, 1, 3, {grey(120), grey(120), grey(120)});
    cColourReduceDIB().BlackAndWhite(from, to);
    EXPECT_EQ(DibPixels(to), (std::vector<std::uint32_t>{0, 0, 0}));
    // Two columns: the first is never raised (from below) and the last never receives.
    FillDib(from, 2, 4, std::vector<std::uint32_t>(8, grey(120)));
    ASSERT_TRUE(to.Create(2, 4));
    cColourReduceDIB().BlackAndWhite(from, to);
    EXPECT_EQ(DibPixels(to), std::vector<std::uint32_t>(8, 0));
}

TEST(ColourReduce, MismatchedPicturesAndEmptyPalettesChangeNothing)
{
    cPalette mono;
    mono.CreateMono();
    cDIBSection from, to;
    FillDib(from, 2, 2, {grey(1), grey(2), grey(3), grey(4)});
    ASSERT_TRUE(to.Create(3, 2));
    EXPECT_THROW(cColourReduceDIB().ApplyPalette(from, to, mono), Error);
    EXPECT_THROW(cColourReduceDIB().BlackAndWhite(from, to), Error);
    EXPECT_EQ(DibPixels(from), (std::vector<std::uint32_t>{grey(1), grey(2), grey(3), grey(4)}));
    ASSERT_TRUE(to.Create(2, 2));
    EXPECT_THROW(cColourReduceDIB().ApplyPalette(from, to, cPalette{}), Error);
    EXPECT_EQ(DibPixels(to), std::vector<std::uint32_t>(4, 0));
    // A larger source is walked over the target's size.
    ASSERT_TRUE(to.Create(1, 1));
    cColourReduceDIB().ApplyPalette(from, to, mono, false);
    EXPECT_EQ(DibPixels(to), (std::vector<std::uint32_t>{0}));
}

class RecordingEvents : public ImageProgressEvents {
public:
    void InitProgress(std::int32_t max) override
    {
        events.push_back("init " + std::to_string(max));
    }
    void Progress(std::int32_t at) override { events.push_back(std::to_string(at)); }
    void Complete(std::int32_t) override { events.push_back("complete"); }
    std::vector<std::string> events;
};

TEST(ColourReduce, ProgressAfterEachColumn)
{
    cDIBSection from, to;
    FillDib(from, 3, 2, std::vector<std::uint32_t>(6, grey(100)));
    ASSERT_TRUE(to.Create(3, 2));
    RecordingEvents events;
    cColourReduceDIB reduce;
    reduce.events = &events;
    reduce.BlackAndWhite(from, to);
    // The grey pass's own events, then the threshold's.
    EXPECT_EQ(events.events, (std::vector<std::string>{"init 6", "0", "3", "6", "complete",
                                                       "init 6", "0", "3", "6", "complete"}));
}

} // namespace
} // namespace hf
