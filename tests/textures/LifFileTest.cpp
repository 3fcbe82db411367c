/*
 * Loads small LiF files built byte by byte and checks what ends up in the ship: header record,
 * pixels, palette and team tables, viewer controls, log and reported errors. Fixture writes a
 * LifBuilder to a temporary folder and calls LoadFile on it. The ship outlives each load within a
 * test, so many checks fill a field with a known value first and then see whether the load
 * replaced or kept it. Later tests push sizes and offsets past what the file holds, where the
 * result is either zeros or a reported failure.
 */
#include "textures/LifFile.h"

#include "ship/Ship.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace hf {
namespace {

using test::IndexPalette;
using test::LifBuilder;

// With a single nonzero entry, a table read from a shifted offset shows up at once.
std::array<std::uint8_t, 256> table(std::uint8_t at3, std::uint8_t value)
{
    std::array<std::uint8_t, 256> t{};
    t[at3] = value;
    return t;
}

const std::vector<std::uint8_t> kIndices = {0, 1, 2, 3, 200, 201, 254, 255};

struct Fixture : ::testing::Test {
    test::TempFolder dir;
    test::TestServices ts;
    Ship ship;

    // The result is returned, not asserted, since several tests expect false. Loads under the
    // default name overwrite the same file.
    bool load(const LifBuilder &b, bool withPixels = true, const std::string &name = "tex.LiF")
    {
        b.write(dir.path / name);
        return LoadFile(ship, ts.services, dir.path, name, withPixels);
    }
    const TexscopeState &viewer() const { return ship.lifControls.texscope; }
};

// What a load leaves in the controls and the header record, per layout.
struct LayoutCase {
    const char *name;
    LifBuilder file;
    bool warning;
    bool cmdFixLif;
    bool corruptFlags;
    bool corruptSize;
    bool alphaItem;
    bool teamItems;
    int bytesPerPixel; // how the pixels were read
};

class LifLayouts : public Fixture, public ::testing::WithParamInterface<LayoutCase> {};

// The builder is taken by value, so the shared kCanonical stays unchanged.
LifBuilder flagged(LifBuilder b, std::int32_t flags)
{
    b.flags = flags;
    return b;
}

LifBuilder withPaletteOffset(LifBuilder b, std::int32_t offset)
{
    b.paletteOffset = offset;
    return b;
}

// The channels use separate ranges (red 10 to 17, green 20 to 27, blue 30 to 37, alpha 40 to 47),
// so swapped channels or pixels cannot go unseen.
std::vector<std::array<std::uint8_t, 4>> rgba8()
{
    std::vector<std::array<std::uint8_t, 4>> px;
    for (int i = 0; i < 8; ++i)
        px.push_back({std::uint8_t(10 + i), std::uint8_t(20 + i), std::uint8_t(30 + i),
                      std::uint8_t(40 + i)});
    return px;
}

std::vector<std::array<std::uint8_t, 3>> rgb8()
{
    std::vector<std::array<std::uint8_t, 3>> px;
    for (int i = 0; i < 8; ++i)
        px.push_back({std::uint8_t(10 + i), std::uint8_t(20 + i), std::uint8_t(30 + i)});
    return px;
}

// This must stay below kIndices, which its initialiser reads. The file is 48 + 8 + 1024 + 512 =
// 1592 bytes long, with the palette at 56, Team0 at 1080 and Team1 at 1336.
const LifBuilder kCanonical =
    LifBuilder::Canonical(4, 2, kIndices, IndexPalette(), table(3, 128), table(200, 64));

// Flags and layout are judged separately. A canonical file with flags 0 warns but does not offer
// cmdFixLif, and its team menu items stay off although its tables are read. A palette offset on a
// true-colour file makes its pixels read as one byte each, while the alpha item stays on.
INSTANTIATE_TEST_SUITE_P(
    AllLayouts, LifLayouts,
    ::testing::Values(
        LayoutCase{"canonical", kCanonical, false, false, false, false, false, true, 1},
        LayoutCase{"canonicalFlags0", flagged(kCanonical, 0), true, false, true, false, false,
                   false, 1},
        LayoutCase{"withoutTeams", LifBuilder::WithoutTeams(4, 2, kIndices, IndexPalette()), true,
                   true, false, false, false, false, 1},
        LayoutCase{"trueColour", LifBuilder::TrueColour(4, 2, rgba8()), false, false, false, false,
                   true, false, 4},
        LayoutCase{"trueColourSizeWithPalette",
                   withPaletteOffset(LifBuilder::TrueColour(4, 2, rgba8()), 48), false, false,
                   false, false, true, false, 1},
        LayoutCase{"threeByte", LifBuilder::ThreeByte(4, 2, rgb8()), true, true, false, true, false,
                   false, 3},
        LayoutCase{"threeByteFlags0", flagged(LifBuilder::ThreeByte(4, 2, rgb8()), 0), true, true,
                   true, true, false, false, 3}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(LifLayouts, SetsRecordAndControlsForTheLayout)
{
    const LayoutCase &c = GetParam();
    // A previous load's tables stay where a layout has none.
    ship.lifFile.team0.fill(7);
    ASSERT_TRUE(load(c.file));
    const LifHeader &h = ship.lifFile.header;
    EXPECT_EQ(viewer().label1, c.warning ? kCorruptLifWarning : "");
    EXPECT_EQ(viewer().mnuFixLif, c.warning);
    EXPECT_EQ(ship.lifControls.headerBoxes.cmdFixLif, c.cmdFixLif);
    EXPECT_EQ(h.corruptFlags, c.corruptFlags);
    EXPECT_EQ(h.corruptSize, c.corruptSize);
    EXPECT_EQ(viewer().mnuViewAlpha, c.alphaItem);
    for (bool item : {viewer().mnuViewTeam0, viewer().mnuViewTeam1, viewer().mnuViewBaseTeam0,
                      viewer().mnuViewBaseTeam1, viewer().mnuViewAll})
        EXPECT_EQ(item, c.teamItems);
    EXPECT_FALSE(viewer().picTeam0Visible);
    EXPECT_EQ(ship.lifControls.headerBoxes.txtLifFlags, std::to_string(c.file.flags));
    ASSERT_EQ(ship.lifFile.pixelCount, 8);
    ASSERT_EQ(ship.lifFile.pixels.size(), 8u);
    const std::vector<std::uint8_t> body = c.file.body;
    for (std::size_t p = 0; p < 8; ++p) {
        const LifColour &px = ship.lifFile.pixels[p];
        // Steps through the file's body at the expected pixel width. Channels the layout lacks
        // must be zero, and a one-byte pixel is a palette index kept in red.
        const std::uint8_t *b = body.data() + p * static_cast<std::size_t>(c.bytesPerPixel);
        const LifColour want = c.bytesPerPixel == 4   ? LifColour{b[0], b[1], b[2], b[3]}
                               : c.bytesPerPixel == 3 ? LifColour{b[0], b[1], b[2], 0}
                                                      : LifColour{b[0], 0, 0, 0};
        EXPECT_EQ(px, want) << "pixel " << p;
    }
    // The offset decides here, not the flags, so the canonical file with flags 0 is also expected
    // to have filled its tables.
    if (c.file.team0Offset > 0) {
        EXPECT_EQ(ship.lifFile.team0[3], 128);
        EXPECT_EQ(ship.lifFile.team0[4], 0);
        EXPECT_EQ(ship.lifFile.team1[200], 64);
    } else {
        EXPECT_EQ(ship.lifFile.team0[3], 7);
    }
}

TEST_F(Fixture, CanonicalFileReadsPaletteTablesAndLogsLayersInOrder)
{
    LifBuilder b = kCanonical;
    // The sum is 58: the canonical 50 plus 8, which adds the Alpha line to the log.
    b.flags = 2 + 8 + 16 + 32;
    b.palCRC = 1234;
    b.imgCRC = -5;
    ASSERT_TRUE(load(b));
    // Entry 201 of the index palette is 201, 255 - 201 = 54, 201 / 2 = 100 and 255 - 100 = 155.
    EXPECT_EQ(ship.lifFile.palette[201], (LifColour{201, 54, 100, 155}));
    EXPECT_EQ(ship.lifControls.headerBoxes.txtPalCRC, "1234");
    EXPECT_EQ(ship.lifControls.headerBoxes.txtImgCRC, "-5");
    EXPECT_EQ(ship.lifFile.header.identifier, "Willy 7 ");
    std::vector<std::string> lines;
    for (const auto &l : ts.log.lines) {
        EXPECT_EQ(l.level, 2);
        lines.push_back(l.text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Loading LiF tex.LiF", "  -> Palette", "  -> Alpha",
                                               "  -> Team0", "  -> Team1", "  -> 4 x 2"}));
    // The error context stays set after a successful load; its step is the file name and the pixel
    // argument joined by a bar.
    EXPECT_EQ(errorContext().errProcedure, "LoadFile");
    EXPECT_EQ(errorContext().errStep, "tex.LiF|True");
}

TEST_F(Fixture, MissingFileChangesNothing)
{
    ship.lifControls.texscope.mnuViewAll = true;
    ship.lifControls.headerBoxes.txtLifFlags = "50";
    // A known context shows that a missing file is noticed before the load sets its own.
    SetErrorContext("m", "p", "s");
    EXPECT_FALSE(LoadFile(ship, ts.services, dir.path, "none.LiF", true));
    EXPECT_TRUE(viewer().mnuViewAll);
    EXPECT_EQ(ship.lifControls.headerBoxes.txtLifFlags, "50");
    EXPECT_TRUE(ts.log.lines.empty());
    EXPECT_EQ(errorContext().errProcedure, "p");
}

TEST_F(Fixture, FindsTheFileInAnyCase)
{
    kCanonical.write(dir.path / "hull.lif");
    EXPECT_TRUE(LoadFile(ship, ts.services, dir.path, "Hull.LiF", true));
    // The extension may be left out of the name. A name with a folder part finds nothing.
    EXPECT_EQ(FindLifFile(dir.path, "HULL"), dir.path / "hull.lif");
    EXPECT_FALSE(FindLifFile(dir.path, "../hull"));
    EXPECT_FALSE(FindLifFile(dir.path, "sub/hull"));
}

TEST_F(Fixture, HeaderOnlyLoadKeepsEarlierPixels)
{
    ASSERT_TRUE(load(kCanonical));
    LifBuilder other = LifBuilder::WithoutTeams(2, 2, {9, 9, 9, 9}, IndexPalette());
    other.imgCRC = 77;
    ASSERT_TRUE(load(other, false, "other.LiF"));
    EXPECT_EQ(ship.lifFile.header.width, 2);
    EXPECT_EQ(ship.lifControls.headerBoxes.txtImgCRC, "77");
    // A header-only load replaces the sizes but not the pixels, so afterwards width * height is 4
    // while pixelCount is still 8.
    EXPECT_EQ(ship.lifFile.pixelCount, 8);
    EXPECT_EQ(ship.lifFile.pixels[4].red, 200);
    EXPECT_EQ(ship.lifFile.team0[3], 128);
}

TEST_F(Fixture, EmptyImageWithPixelsIsFalse)
{
    ASSERT_TRUE(load(kCanonical));
    LifBuilder empty = kCanonical;
    empty.width = 0;
    EXPECT_FALSE(load(empty, true, "empty.LiF"));
    // The count drops to zero while the list keeps its 8 old entries, so pixelCount and not the
    // list's size tells how many pixels are valid. The load returns false without reporting an
    // error.
    EXPECT_EQ(ship.lifFile.pixelCount, 0);
    EXPECT_EQ(ship.lifFile.pixels.size(), 8u);
    EXPECT_TRUE(ts.errors.reported.empty());
}

TEST_F(Fixture, SectionsPastTheEndReadAsZeros)
{
    LifBuilder b = kCanonical;
    b.paletteOffset = 100000;
    // The table would start at 1536 in a file of 1592 bytes, so entry 200 lies past the end.
    b.team1Offset = 48 + 8 + 1024 + 256 + 200; // the last 56 bytes of the table are missing
    // Filled with ones so that the zeros checked below must come from the load.
    ship.lifFile.palette.fill({1, 1, 1, 1});
    ASSERT_TRUE(load(b));
    EXPECT_EQ(ship.lifFile.palette[5], LifColour{});
    EXPECT_EQ(ship.lifFile.team1[200], 0);
    EXPECT_TRUE(ts.errors.reported.empty());
}

TEST_F(Fixture, ImpossibleSizesFailWithAClearMessage)
{
    struct Case {
        std::int32_t w, h;
        bool withPixels;
        const char *says;
    };
    // 65536 * 65536 is 2^32 and overflows, while 46340 * 46340 just fits a signed 32-bit number
    // and fails for lack of data. 8193 * 8193 exceeds 67,108,864 bytes even at one byte a pixel.
    // -4 * -2 gives 8, the file's true pixel count, so the sign of each side matters and not just
    // the product. The first case fails even without pixels being asked for.
    for (const Case c :
         {Case{100000, 100000, false, "Overflow"}, Case{65536, 65536, true, "Overflow"},
          Case{46340, 46340, true, "Input past end of file"},
          Case{8193, 8193, true, "Input past end of file"}, Case{-4, -2, true, "Invalid LiF size"},
          Case{-4, 2, true, "Invalid LiF size"}}) {
        // Reports from the previous case would otherwise spoil the count of one.
        ts.errors.reported.clear();
        LifBuilder b = kCanonical;
        b.width = c.w;
        b.height = c.h;
        EXPECT_FALSE(load(b, c.withPixels)) << c.w;
        ASSERT_EQ(ts.errors.reported.size(), 1u) << c.w;
        EXPECT_NE(ts.errors.reported[0].description.find(c.says), std::string::npos)
            << ts.errors.reported[0].description;
        EXPECT_EQ(ts.errors.reported[0].context.errModule, "modLiF");
        EXPECT_EQ(ts.errors.reported[0].context.errStep,
                  std::string("tex.LiF|") + (c.withPixels ? "True" : "False"));
    }
}

// A side is as long as the file makes it: a canonical texture far wider than it is high loads
// whole, either way round.
TEST_F(Fixture, LongSidesLoad)
{
    for (auto [w, h] : {std::pair{5000, 2}, {2, 5000}, {40000, 1}}) {
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(w * h), 3);
        // The last pixel differs from the rest, so a load that stops early or misplaces the end is
        // noticed. The Team1 entry checked below lies behind all the pixels and depends on their
        // full length.
        indices.back() = 201;
        ts.errors.reported.clear();
        ASSERT_TRUE(load(
            LifBuilder::Canonical(w, h, indices, IndexPalette(), table(3, 128), table(201, 64))))
            << w << " x " << h;
        EXPECT_TRUE(ts.errors.reported.empty());
        EXPECT_EQ(viewer().label1, "");
        EXPECT_FALSE(ship.lifFile.header.corruptSize);
        ASSERT_EQ(ship.lifFile.pixels.size(), indices.size());
        EXPECT_EQ(ship.lifFile.pixels.front().red, 3);
        EXPECT_EQ(ship.lifFile.pixels.back().red, 201);
        EXPECT_EQ(ship.lifFile.team1[201], 64);
    }
}

// What a file may lack of its pixels is bounded: up to the bound they read as zeros, one byte
// more and the load fails with a message before the pixel list is made.
TEST_F(Fixture, AFileMayLackABoundedPartOfItsPixels)
{
    struct Case {
        std::int32_t dataOffset;
        std::size_t held; // pixel bytes the file holds
        bool loads;
    };
    // 4096 x 4097 true-colour pixels: 16,384 bytes more than the bound.
    constexpr std::size_t kOver = 4096 * 4;
    // The image needs 67,125,248 bytes. With 16,384 held, exactly 67,108,864 are missing and the
    // load succeeds; one byte fewer fails. In the last case the image starts 100 bytes later, and
    // those 100 bytes do not count as pixels.
    for (const Case c : {Case{48, kOver, true}, Case{48, kOver - 1, false}, Case{48, 0, false},
                         Case{48 + 100, kOver + 100, true}}) {
        SCOPED_TRACE(testing::Message() << c.dataOffset << " " << c.held);
        ts.errors.reported.clear();
        // Three marker pixels show whether a failing load touched the list.
        ship.lifFile.pixels.assign(3, LifColour{1, 1, 1, 1});
        LifBuilder b = LifBuilder::TrueColour(1, 1, {});
        b.width = 4096;
        b.height = 4097;
        b.dataOffset = c.dataOffset;
        b.body.assign(c.held, 5);
        EXPECT_EQ(load(b), c.loads);
        if (c.loads) {
            ASSERT_TRUE(ts.errors.reported.empty());
            ASSERT_EQ(ship.lifFile.pixels.size(), 4096u * 4097u);
            EXPECT_EQ(ship.lifFile.pixels.back(), LifColour{});
        } else {
            ASSERT_EQ(ts.errors.reported.size(), 1u);
            EXPECT_NE(ts.errors.reported[0].description.find("Input past end of file"),
                      std::string::npos)
                << ts.errors.reported[0].description;
            EXPECT_EQ(ship.lifFile.pixels.size(), 3u); // nothing was allocated for the image
        }
    }
}

// The pixels run past the end of the file: what is there is read, the rest is zero.
TEST_F(Fixture, TruncatedPixelsReadAsZeros)
{
    struct Case {
        const char *what;
        LifBuilder file;
        std::vector<LifColour> first; // the pixels the file holds, then zeros
    };
    // A cut file fits no paletted length, so its pixels are three bytes each.
    LifBuilder threeByte;
    threeByte.width = threeByte.height = 4096; // 48 MB of pixels missing, within the bound
    threeByte.body = {1, 2, 3, 4, 5};          // one whole pixel and two bytes of the next
    // The copy keeps the 4096 x 4096 size. At four bytes a pixel exactly 67,108,864 bytes are
    // needed, so the 6 held bytes keep it within the bound.
    LifBuilder trueColour = threeByte;
    trueColour.flags = 8;
    trueColour.body = {1, 2, 3, 4, 5, 6};
    LifBuilder farImage = threeByte;
    // The image starts far behind the file's end, so no pixel byte is held and all pixels are
    // zero.
    farImage.dataOffset = 1 << 30;
    // A paletted file of the canonical length whose image starts two bytes before its end.
    LifBuilder indices = kCanonical;
    indices.width = indices.height = 64;
    // 1536 is the 1024-byte palette plus two 256-byte tables, which gives the file its canonical
    // length, so pixels are read as one byte each.
    indices.body.assign(64 * 64 + 1536, 0);
    indices.body[indices.body.size() - 2] = 7;
    indices.body[indices.body.size() - 1] = 8;
    // This comes to 48 + 5632 - 2 = 5678, leaving just the 7 and the 8 to read.
    indices.dataOffset = static_cast<std::int32_t>(48 + indices.body.size() - 2);
    for (const Case &c : {Case{"three-byte", threeByte, {{1, 2, 3, 0}, {4, 5, 0, 0}}},
                          Case{"true colour", trueColour, {{1, 2, 3, 4}, {5, 6, 0, 0}}},
                          Case{"image past the end", farImage, {}},
                          Case{"indices", indices, {{7, 0, 0, 0}, {8, 0, 0, 0}}}}) {
        SCOPED_TRACE(c.what);
        ts.errors.reported.clear();
        ASSERT_TRUE(load(c.file));
        EXPECT_TRUE(ts.errors.reported.empty());
        const auto &px = ship.lifFile.pixels;
        const std::size_t count = std::size_t(c.file.width) * std::size_t(c.file.height);
        ASSERT_EQ(px.size(), count);
        EXPECT_EQ(ship.lifFile.pixelCount, static_cast<std::int32_t>(count));
        // A pixel cut in the middle keeps the channels that were there: bytes 4 and 5 become (4,
        // 5, 0, 0).
        EXPECT_EQ(std::vector<LifColour>(px.begin(), px.begin() + c.first.size()), c.first);
        EXPECT_TRUE(std::all_of(px.begin() + c.first.size(), px.end(),
                                [](const LifColour &p) { return p == LifColour{}; }));
    }
}

TEST_F(Fixture, TruncatedHeaderLoadsAsZeros)
{
    // The file ends inside the identifier, so the header's number fields read as zero: flags and
    // size count as corrupt, yet a header-only load succeeds. Asking for pixels then fails because
    // the image is 0 x 0.
    const std::vector<std::uint8_t> bytes = {'L', 'i', 'F'};
    LifBuilder::WriteBytes(dir.path / "short.LiF", bytes);
    EXPECT_TRUE(LoadFile(ship, ts.services, dir.path, "short.LiF", false));
    EXPECT_TRUE(ship.lifFile.header.corruptFlags);
    EXPECT_TRUE(ship.lifFile.header.corruptSize);
    EXPECT_FALSE(LoadFile(ship, ts.services, dir.path, "short.LiF", true));
}

} // namespace
} // namespace hf
