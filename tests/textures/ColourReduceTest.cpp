#include "textures/ColourReduce.h"

#include "base/Error.h"
#include "textures/DIBSection.h"
#include "textures/DibBuilder.h"
#include "textures/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

// The mapping as plainly described: column by column, each from the bottom row up, every
// pixel by the palette's scan, the diffused shares written into the source as they go. Returns
// the result's pixels.
std::vector<std::uint32_t> applyPaletteByColumns(cDIBSection &from, int width, int height,
                                                 const cPalette &palette, bool diffuse)
{
    const auto at = [&](int px, int y) {
        return from.DIBSectionBitsPtr() + static_cast<std::size_t>(y) * from.BytesPerScanLine()
               + 3 * static_cast<std::size_t>(px);
    };
    const auto clampByte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    std::vector<std::uint32_t> bottomUp(static_cast<std::size_t>(width) * height);
    const int xEnd = (width - 1) * 3;
    for (int px = 0; px < width; ++px)
        for (int y = 0; y < height; ++y) {
            std::uint8_t *p = at(px, y);
            const int blue = p[0], green = p[1], red = p[2];
            const PaletteEntry &e = palette.Entries()[static_cast<std::size_t>(
                palette.ClosestIndexByScan(red, green, blue) - 1)];
            bottomUp[static_cast<std::size_t>(y) * width + px] =
                std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | e.blue;
            const int errors[3] = {blue - e.blue, green - e.green, red - e.red};
            if (!diffuse || std::abs(errors[0]) + std::abs(errors[1]) + std::abs(errors[2]) <= 3)
                continue;
            const int x = 3 * px;
            if (x < xEnd - 3)
                for (int c = 0; c < 3; ++c)
                    at(px + 1, y)[c] = clampByte(at(px + 1, y)[c] + errors[c] * 7 / 16);
            if (y < height - 1 && x >= 1 && x < xEnd)
                for (int c = 0; c < 3; ++c)
                    at(px, y + 1)[c] = clampByte(at(px, y + 1)[c] + errors[c] * 4 / 16);
        }
    std::vector<std::uint32_t> topDown;
    for (int y = height - 1; y >= 0; --y)
        for (int px = 0; px < width; ++px)
            topDown.push_back(bottomUp[static_cast<std::size_t>(y) * width + px]);
    return topDown;
}

// Progress positions as they are raised.
struct Positions : ImageProgressEvents {
    std::vector<std::int32_t> seen;
    void Progress(std::int32_t position) override { seen.push_back(position); }
};

// Pictures of every width around the walk's strips, with colours near the ends of the range
// (so the diffused shares are clamped, in both orders) and palettes with equal entries (ties go
// to the first): the same pixels and the same progress as the plain walk.
TEST(ColourReduce, ApplyPaletteEqualsThePlainColumnWalk)
{
    struct Case {
        int width, height;
        int palette; // 0 random with repeats, 1 web-safe, 2 mono
    };
    const Case cases[] = {{1, 5, 0},   {2, 3, 2},   {3, 9, 0},   {5, 1, 1},   {127, 6, 0},
                          {128, 7, 2}, {129, 5, 0}, {300, 9, 1}, {257, 13, 0}};
    std::mt19937 random(236);
    for (const Case &c : cases)
        for (bool diffuse : {true, false}) {
            cPalette palette;
            if (c.palette == 1)
                palette.CreateWebSafe();
            else if (c.palette == 2)
                palette.CreateMono();
            else
                for (int i = 0; i < 40; ++i) {
                    const auto v = [&] { return static_cast<std::uint8_t>(random() % 256); };
                    palette.Add(v(), v(), v());
                    if (i % 7 == 0)
                        palette.Add(palette.Red(i + 1), palette.Green(i + 1), palette.Blue(i + 1));
                }
            std::vector<std::uint32_t> colours;
            for (int i = 0; i < c.width * c.height; ++i) {
                const auto channel = [&] {
                    const std::uint32_t r = random() % 8;
                    return r < 3 ? random() % 12 : (r < 6 ? 244 + random() % 12 : random() % 256);
                };
                colours.push_back(channel() << 16 | channel() << 8 | channel());
            }
            cDIBSection plain, from, to;
            FillDib(plain, c.width, c.height, colours);
            FillDib(from, c.width, c.height, colours);
            ASSERT_TRUE(to.Create(c.width, c.height));
            const std::vector<std::uint32_t> expected =
                applyPaletteByColumns(plain, c.width, c.height, palette, diffuse);
            Positions positions;
            cColourReduceDIB reduce;
            reduce.events = &positions;
            reduce.ApplyPalette(from, to, palette, diffuse);
            ASSERT_EQ(DibPixels(to), expected) << c.width << " x " << c.height << " " << diffuse;
            ASSERT_EQ(DibPixels(from), expected);
            std::vector<std::int32_t> columns;
            for (int px = 0; px < c.width; ++px)
                columns.push_back(3 * px);
            ASSERT_EQ(positions.seen, columns);
        }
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
