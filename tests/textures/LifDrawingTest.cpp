/*
 * Checks the colours that each layer code of the skin viewer draws. The Drawing fixture takes a
 * skin the long way round: load writes a LiF file to a temporary folder and reads it into the
 * ship, draw puts a layer code in panel 4 and calls DrawLayer, and pixels reads the picture back.
 * The ship, its picture and the reported errors persist between the calls of one test, and several
 * tests depend on that. One test calls DrawSkin directly to compare a large picture with single
 * pixels.
 */
#include "textures/LifDrawing.h"

#include "base/Preferences.h"
#include "platform/gdi/PictureSurface.h"
#include "ship/Ship.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"
#include "textures/LifFile.h"

#include <gtest/gtest.h>

#include <random>

namespace hf {
namespace {

using test::LifBuilder;
using Rgb = std::array<int, 3>;

// This colour shows wherever a layer draws nothing.
constexpr Rgb kBackground = {240, 240, 240};

struct Drawing : ::testing::Test {
    test::TempFolder dir;
    test::TestServices ts;
    Ship ship;

    Drawing()
    {
        // The hand-worked team colours below depend on these two values: Team0 shades the base
        // colour, Team1 the stripe colour.
        ts.prefs.PlayerBaseColor = {200, 100, 50, 0};
        ts.prefs.PlayerStripeColor = {200, 60, 255, 0};
    }

    void load(const LifBuilder &b, const std::string &name = "skin.LiF")
    {
        b.write(dir.path / name);
        // A failed assertion leaves this helper but not the test that called it, which runs on
        // with the earlier skin.
        ASSERT_TRUE(LoadFile(ship, ts.services, dir.path, name, true));
    }
    void draw(const std::string &code)
    {
        ship.lifControls.texscope.panel(4) = code;
        DrawLayer(ship, ts.services, dir.path);
    }
    std::vector<Rgb> pixels() const
    {
        const PictureSurface &s = ship.lifControls.texscope.picLif1;
        std::vector<Rgb> out;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                // The surface packs red in the low byte, so 0x1E140A is read as (10, 20, 30).
                const std::uint32_t c = s.Pixel(x, y);
                out.push_back({int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)});
            }
        return out;
    }
};

// A 4 x 2 paletted skin over four palette colours with hand-picked team values:
//   index 0 (10, 20, 30), alpha 40,  no team
//   index 1 (50, 60, 70), alpha 80,  Team0 128
//   index 2 (90, 100, 110), alpha 120, Team1 128
//   index 3 (130, 140, 150), alpha 160, Team0 255 and Team1 1
LifBuilder skin()
{
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    palette[0] = {10, 20, 30, 40};
    palette[1] = {50, 60, 70, 80};
    palette[2] = {90, 100, 110, 120};
    palette[3] = {130, 140, 150, 160};
    std::array<std::uint8_t, 256> team0{}, team1{};
    team0[1] = 128;
    team1[2] = 128;
    team0[3] = 255;
    team1[3] = 1;
    // The second row mirrors the first, so flipping the rows or the columns alone changes the
    // expected list.
    return LifBuilder::Canonical(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, palette, team0, team1);
}

// Worked by hand with base (200, 100, 50) and stripe (200, 60, 255):
//   Team0 128: single(127/255) = 0.4980392 -> 99.6 -> 100, 49.8 -> 50, 24.9 -> 25
//   Team0 255: factor 0 -> black
//   Team1 128: 200*128/255 = 100.4 -> 100, 30.1 -> 30, 128
//   Team1 1:   0.78 -> 1, 0.24 -> 0, 1
constexpr Rgb c0 = {10, 20, 30}, c1 = {50, 60, 70}, c2 = {90, 100, 110}, c3 = {130, 140, 150};
constexpr Rgb t0of128 = {100, 50, 25}, t0of255 = {0, 0, 0};
constexpr Rgb t1of128 = {100, 30, 128}, t1of1 = {1, 0, 1};
constexpr Rgb bg = kBackground;

struct LayerCase {
    const char *code;
    std::array<Rgb, 4> byIndex; // the colour drawn for palette indices 0..3
};

class PalettedLayers : public Drawing, public ::testing::WithParamInterface<LayerCase> {};

// Index 3 has both team values and so shows precedence: under code 7 the Team1 colour wins over
// Team0. Code 2 draws the palette's alpha as grey. Codes 0 and 8 leave the background, and 6.6 is
// rounded to 7.
INSTANTIATE_TEST_SUITE_P(
    Codes, PalettedLayers,
    ::testing::Values(
        LayerCase{"1", {c0, c1, c2, c3}},
        LayerCase{"2", {Rgb{40, 40, 40}, Rgb{80, 80, 80}, Rgb{120, 120, 120}, Rgb{160, 160, 160}}},
        LayerCase{"3", {bg, t0of128, bg, t0of255}}, LayerCase{"4", {bg, bg, t1of128, t1of1}},
        LayerCase{"5", {c0, t0of128, c2, t0of255}}, LayerCase{"6", {c0, c1, t1of128, t1of1}},
        LayerCase{"7", {c0, t0of128, t1of128, t1of1}}, LayerCase{"0", {bg, bg, bg, bg}},
        LayerCase{"8", {bg, bg, bg, bg}}, LayerCase{"6.6", {c0, t0of128, t1of128, t1of1}}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so 6.6 becomes code6_6.
        std::string n = std::string("code") + info.param.code;
        std::replace(n.begin(), n.end(), '.', '_');
        return n;
    });

TEST_P(PalettedLayers, DrawsTheHandComputedGoldenImage)
{
    load(skin());
    draw(GetParam().code);
    const auto &m = GetParam().byIndex;
    const std::vector<Rgb> want = {m[0], m[1], m[2], m[3], m[3], m[2], m[1], m[0]};
    EXPECT_EQ(pixels(), want);
    EXPECT_TRUE(ts.errors.reported.empty());
    const TexscopeState &v = ship.lifControls.texscope;
    // Panels 2 and 3 show the width and height, and image1 must carry the same pixels as the
    // picture.
    EXPECT_EQ(v.panel(2), "4");
    EXPECT_EQ(v.panel(3), "2");
    EXPECT_EQ(v.image1.pixels, v.picLif1.image().pixels);
}

// One picture drawn again and again (it keeps its memory, and a layer that draws every pixel
// does not clear it first): each layer still comes out as drawn on a fresh picture, in
// either order.
TEST_F(Drawing, LayersDrawnInTurnIntoOnePictureMatchTheirGoldenImages)
{
    load(skin());
    const std::vector<LayerCase> cases = {
        {"1", {c0, c1, c2, c3}},           {"3", {bg, t0of128, bg, t0of255}},
        {"6", {c0, c1, t1of128, t1of1}},   {"8", {bg, bg, bg, bg}},
        {"5", {c0, t0of128, c2, t0of255}}, {"4", {bg, bg, t1of128, t1of1}}};
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t k = 0; k < cases.size(); ++k) {
            // The second pass runs backwards, so a layer meets different leftovers: code 3 follows
            // code 1 in the first pass and code 6 in the second. Pixels a layer leaves as
            // background must be repainted over either.
            const LayerCase &c = cases[pass == 0 ? k : cases.size() - 1 - k];
            draw(c.code);
            const auto &m = c.byIndex;
            EXPECT_EQ(pixels(), (std::vector<Rgb>{m[0], m[1], m[2], m[3], m[3], m[2], m[1], m[0]}))
                << c.code;
        }
}

TEST(TeamComponents, WorkedValuesAndHalvesToEven)
{
    EXPECT_EQ(Team0Component(128, 200), 100);
    EXPECT_EQ(Team1Component(128, 200), 100);
    // Team0 scales by (255 - value) / 255: 200 * 254 / 255 = 199.2, which gives 199.
    EXPECT_EQ(Team0Component(1, 200), 199);
    EXPECT_EQ(Team0Component(255, 200), 0);
    EXPECT_EQ(Team1Component(255, 200), 200);
    // At value 0 the factor is 1, so the exact halves 2.5 and 3.5 reach the rounding and go to the
    // even neighbours 2 and 4.
    EXPECT_EQ(Team0Component(0, 2.5f), 2);
    EXPECT_EQ(Team0Component(0, 3.5f), 4);
    EXPECT_EQ(Team1Component(255, 0.5f), 0);
    EXPECT_EQ(Team1Component(255, 1.5f), 2);
    // A result outside 0 to 255 throws; it is neither clamped nor wrapped.
    EXPECT_THROW(Team1Component(255, 256), Error);
    EXPECT_THROW(Team0Component(0, -1), Error);
}

// A picture large enough for every block of the fast look-up and a tail, drawn on every layer
// code: each pixel matches the same palette index drawn alone as a one-pixel picture.
TEST(DrawSkinPixels, EveryLayerMatchesEachIndexDrawnAlone)
{
    std::mt19937 rng(11);
    const auto any = [&] { return static_cast<std::uint8_t>(rng()); };
    LifFile lif;
    lif.header.flags = kLifPalette | kLifTeam0 | kLifTeam1;
    lif.header.layers = {true, false, true, true};
    // 37 * 29 is 1073, an odd count, so blocks of any even size leave a tail.
    lif.header.width = 37;
    lif.header.height = 29;
    lif.pixels.resize(37 * 29);
    for (LifColour &c : lif.pixels)
        c.red = any();
    for (std::size_t k = 0; k < 256; ++k) {
        lif.palette[k] = {any(), any(), any(), any()};
        // The two patterns overlap in part: index 3 can have Team0, index 1 Team1, index 9 both
        // and index 2 neither.
        lif.team0[k] = k % 3 == 0 ? any() : 0;
        lif.team1[k] = k % 4 == 1 ? any() : 0;
    }
    lif.pixelCount = static_cast<std::int32_t>(lif.pixels.size());
    Preferences prefs;
    prefs.PlayerBaseColor = {200, 100, 50, 0};
    prefs.PlayerStripeColor = {30, 220, 140, 0};

    for (std::uint8_t layer = 0; layer <= 8; ++layer) {
        // The copy keeps the palette and team tables. Its size, pixel list and pixelCount are cut
        // to one pixel together so that they agree.
        LifFile one = lif;
        one.header.width = one.header.height = 1;
        one.pixels.assign(1, LifColour{});
        one.pixelCount = 1;
        std::array<std::uint32_t, 256> alone{};
        PictureSurface small;
        for (std::size_t k = 0; k < 256; ++k) {
            one.pixels[0].red = static_cast<std::uint8_t>(k);
            DrawSkin(one, small, prefs, layer);
            alone[k] = small.image().pixels[0];
        }
        PictureSurface picture;
        DrawSkin(lif, picture, prefs, layer);
        ASSERT_EQ(picture.image().pixels.size(), lif.pixels.size());
        // Each pixel's red byte is its palette index, which picks the expected packed colour from
        // the table of single draws.
        for (std::size_t p = 0; p < lif.pixels.size(); ++p)
            ASSERT_EQ(picture.image().pixels[p], alone[lif.pixels[p].red])
                << "layer " << int(layer) << ", pixel " << p;
    }
}

TEST_F(Drawing, AllZeroTeamTablesDrawTheImageOrTheBackground)
{
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    palette[0] = {10, 20, 30, 40};
    palette[1] = {50, 60, 70, 80};
    // The empty braces give team tables of zeros, and zero in a table means no team colour. Codes
    // 5 to 7 then fall back to the image, while 3 and 4 have nothing to draw.
    load(LifBuilder::Canonical(2, 1, {0, 1}, palette, {}, {}));
    for (const char *code : {"1", "5", "6", "7"}) {
        draw(code);
        EXPECT_EQ(pixels(), (std::vector<Rgb>{c0, c1})) << code;
    }
    for (const char *code : {"3", "4"}) {
        draw(code);
        EXPECT_EQ(pixels(), (std::vector<Rgb>{bg, bg})) << code;
    }
}

TEST_F(Drawing, TrueColourDrawsItsOwnColoursUnderEveryTeamLayer)
{
    load(LifBuilder::TrueColour(2, 1, {{1, 2, 3, 4}, {200, 150, 100, 50}}));
    // Without a palette there is no index to look up, so even codes 3, 4 and 8, which leave
    // background on a paletted skin, draw the pixel's own colour. Code 2 still shows alpha: 4
    // becomes (4, 4, 4).
    for (const char *code : {"1", "3", "4", "5", "6", "7", "8"}) {
        draw(code);
        EXPECT_EQ(pixels(), (std::vector<Rgb>{Rgb{1, 2, 3}, Rgb{200, 150, 100}})) << code;
    }
    draw("2");
    EXPECT_EQ(pixels(), (std::vector<Rgb>{Rgb{4, 4, 4}, Rgb{50, 50, 50}}));
    draw("0");
    EXPECT_EQ(pixels(), (std::vector<Rgb>{bg, bg}));
}

TEST_F(Drawing, ThreeByteImageTakesTheTeamValuesOfIndexZero)
{
    // Flags 0, a length that fits no paletted layout: 3-byte pixels; the tables come from
    // an earlier load.
    load(skin());
    ship.lifFile.team0[0] = 128;
    LifBuilder damaged = LifBuilder::ThreeByte(2, 1, {{1, 2, 3}, {7, 8, 9}});
    damaged.write(dir.path / "damaged.LiF");
    ASSERT_TRUE(LoadFile(ship, ts.services, dir.path, "damaged.LiF", true));
    // The value is set again after the second load, so the drawing below does not depend on what
    // that load did to the table.
    ship.lifFile.team0[0] = 128;
    // Three-byte pixels carry no alpha and are read with 0, hence black.
    draw("2");
    EXPECT_EQ(pixels(), (std::vector<Rgb>{Rgb{0, 0, 0}, Rgb{0, 0, 0}}));
    // Both pixels take Team0 entry 0, which is 128: 200 * 127 / 255 rounds to 100. Team1 entry 0
    // is zero, so code 6 leaves the pixels' own colours.
    draw("5");
    EXPECT_EQ(pixels(), (std::vector<Rgb>{t0of128, t0of128}));
    draw("6");
    EXPECT_EQ(pixels(), (std::vector<Rgb>{Rgb{1, 2, 3}, Rgb{7, 8, 9}}));
}

TEST_F(Drawing, EmptyImageDrawsNothingAndShowsZeroSizes)
{
    load(skin());
    // Only the header's sizes are cleared; the loaded pixels stay, so the sizes alone must stop
    // the drawing.
    ship.lifFile.header.width = 0;
    ship.lifFile.header.height = 0;
    draw("1");
    EXPECT_EQ(ship.lifControls.texscope.panel(2), "0");
    EXPECT_EQ(ship.lifControls.texscope.panel(3), "0");
    EXPECT_TRUE(ship.lifControls.texscope.picLif1.image().empty());
    EXPECT_TRUE(ts.errors.reported.empty());
}

TEST_F(Drawing, ExportItemIsEnabledUnlessTheBitmapNameExists)
{
    load(skin());
    ship.lifControls.texscope.panel(1) = "skin.LiF";
    draw("1");
    EXPECT_TRUE(ship.lifControls.texscope.mnuFileExportBMP);
    // One byte is enough because existence counts, not content. The bitmap name is the whole skin
    // name plus .bmp, and the menu item is worked out again on each draw.
    LifBuilder::WriteBytes(dir.path / "skin.LiF.bmp", {1});
    draw("1");
    EXPECT_FALSE(ship.lifControls.texscope.mnuFileExportBMP);
}

TEST_F(Drawing, FailuresAreReportedUnderTheRoutineThatMetThem)
{
    load(skin());
    // A team colour out of range meets its failure in the drawing.
    ts.prefs.PlayerBaseColor.red = 600;
    // Index 1 has Team0 128, so its red would be 600 * 127 / 255, about 299, which does not fit a
    // byte.
    draw("3");
    ASSERT_EQ(ts.errors.reported.size(), 1u);
    EXPECT_EQ(ts.errors.reported[0].context.errProcedure, "QelDrawSkin");
    EXPECT_EQ(ts.errors.reported[0].context.errStep, "3");
    // ...but not under a layer that does not use that colour.
    draw("4");
    // Reports pile up, so an unchanged count means that this draw added none.
    EXPECT_EQ(ts.errors.reported.size(), 1u);
    // A layer code beyond a byte fails in DrawLayer itself.
    draw("300");
    ASSERT_EQ(ts.errors.reported.size(), 2u);
    EXPECT_EQ(ts.errors.reported[1].context.errProcedure, "DrawLayer");
    // A header read without pixels that asks for more pixels than were loaded.
    LifBuilder big = LifBuilder::WithoutTeams(8, 8, {}, {});
    big.write(dir.path / "big.LiF");
    ASSERT_TRUE(LoadFile(ship, ts.services, dir.path, "big.LiF", false));
    // The header now asks for 64 pixels while the 8 of the first skin are still loaded. The base
    // colour is still out of range, but code 1 does not use it.
    draw("1");
    ASSERT_EQ(ts.errors.reported.size(), 3u);
    EXPECT_NE(ts.errors.reported[2].description.find("Subscript out of range"), std::string::npos);
}

} // namespace
} // namespace hf
