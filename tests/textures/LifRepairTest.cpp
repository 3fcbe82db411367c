/*
 * Checks the repair that rewrites a LiF texture into one canonical layout: a 48-byte header, one
 * index byte per pixel, a 1024-byte palette and two 256-byte team tables, which makes width x
 * height + 1584 bytes. Paletted sources of that length have their sections copied; the others are
 * rebuilt from their drawn picture with a new palette. Tests describe a source with LifBuilder,
 * run the repair in a temporary folder, and compare the result byte for byte with canonicalOf(),
 * the old file with the source, and the log, prompts and folder listing with what each path should
 * leave.
 */
#include "textures/LifRepair.h"

#include "ship/Ship.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"
#include "textures/LifDrawing.h"
#include "textures/LifFile.h"
#include "textures/TextureList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace hf {
namespace {

using test::IndexPalette;
using test::LifBuilder;
using Bytes = std::vector<std::uint8_t>;
using Rgba = std::array<std::uint8_t, 4>;

// Binary mode matters here, since the results are compared byte for byte and may hold values that
// look like line ends.
Bytes readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The canonical file the repair must write: the source's header fields, flags and the four
// section offsets as given, then image, palette and both team tables.
LifBuilder canonicalOf(const LifBuilder &source, std::int32_t flags, const Bytes &indices,
                       const std::array<Rgba, 256> &palette,
                       const std::array<std::uint8_t, 256> &team0 = {},
                       const std::array<std::uint8_t, 256> &team1 = {})
{
    // The section offsets come from Canonical, not from the source. Both CRC fields are taken over
    // as they were, so a repair that recalculated them would fail these tests. Leaving out the
    // team tables means tables of zeros.
    LifBuilder b =
        LifBuilder::Canonical(source.width, source.height, indices, palette, team0, team1);
    b.identifier = source.identifier;
    b.version = source.version;
    b.palCRC = source.palCRC;
    b.imgCRC = source.imgCRC;
    b.flags = flags;
    return b;
}

struct LifRepair : ::testing::Test {
    test::TempFolder dir;
    test::TestServices ts;
    Ship ship;

    fs::path at(const std::string &name) const { return dir.path / name; }

    // Writes the source to disk, selects it by caption and repairs it without a viewer. The
    // builder passed in is unchanged afterwards, so tests can still compare its bytes with the
    // .old file.
    LifRepairResult repair(const LifBuilder &source, const std::string &name = "tex")
    {
        source.write(at(name + ".LiF"));
        ship.thumbSelection.caption = name;
        return fixVexelLif(ship, ts.services, dir.path, name);
    }

    // The log lines of the repair itself, up to its report (the header read after it cut).
    std::vector<std::string> repairLines() const
    {
        std::vector<std::string> out;
        bool renamed = false;
        for (const auto &line : ts.log.lines) {
            // Loading lines count as part of the repair until the renaming line has been seen; the
            // first one after that belongs to the header being read again. Comparing rfind at
            // position 0 with 0 is a test for a prefix.
            if (renamed && line.text.rfind("Loading LiF ", 0) == 0)
                break;
            renamed = renamed || line.text.rfind("Renaming ", 0) == 0;
            out.push_back("[" + std::to_string(line.level) + "] " + line.text);
        }
        return out;
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir.path))
            names.push_back(entry.path().filename().string());
        // The order in which a directory is iterated is unspecified, so names are sorted before
        // being compared. Capitals sort first: tex.LiF comes before tex.bmp.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LifRepair, CopyPathGivesZeroTeamTablesFlags50AndKeepsTheOldFile)
{
    const Bytes indices = {3, 1, 4, 1, 5, 9, 2, 6};
    LifBuilder source = LifBuilder::WithoutTeams(4, 2, indices, IndexPalette());
    source.flags = 0;
    source.version = 1026;
    source.palCRC = -12345;
    source.imgCRC = 777;
    // 48 + 8 + 1024 + 512 = 1592 = 8 + 1584, so the length selects the copy path. As the header
    // doesn't point to these 512 bytes, the repair must write zeros for the team tables and not
    // carry the 0xAB over.
    source.body.insert(source.body.end(), 512, 0xAB); // canonical length, tables unnamed
    const Bytes original = source.bytes();

    const LifRepairResult result = repair(source);

    EXPECT_TRUE(result.fixed);
    EXPECT_EQ(result.flags, 50);
    EXPECT_EQ(readAll(at("tex.LiF")), canonicalOf(source, 50, indices, IndexPalette()).bytes());
    EXPECT_EQ(readAll(at("tex.old")), original);
    EXPECT_EQ(files(), (std::vector<std::string>{"tex.LiF", "tex.old"}));
    // The offsets in the log follow from 8 pixels: palette at 48 + 8 = 56, Team0 at 56 + 1024 =
    // 1080, Team1 at 1080 + 256 = 1336.
    EXPECT_EQ(repairLines(), (std::vector<std::string>{
                                 "[1] Writing LiF tex.new",
                                 "[2] -- Korrin non-used Lif",
                                 "[1] -- Fixing Team0",
                                 "[1] -- Fixing Team1",
                                 "[1] -- Writing flags",
                                 "[1] -- Writing offsets",
                                 "[2] -- Data: 48 Palette: 56 Team0: 1080 Team1: 1336",
                                 "[1] Renaming tex as tex.old",
                                 "[1] Fixed tex.LiF",
                             }));
    // The copy path reports in a message box under the program's title.
    ASSERT_EQ(ts.prompts.asked.size(), 1u);
    EXPECT_EQ(ts.prompts.asked[0].text, "Fixed tex.LiF");
    EXPECT_EQ(ts.prompts.asked[0].buttons, MsgButtons::OK);
    EXPECT_EQ(ts.prompts.asked[0].title, "");
    EXPECT_TRUE(ts.log.boxLines.empty());
    // The header was read again, and the repair button is off.
    EXPECT_EQ(ship.lifControls.headerBoxes.txtLifFlags, "50");
    EXPECT_FALSE(ship.lifControls.headerBoxes.cmdFixLif);
    EXPECT_FALSE(ts.progress.busy);
}

TEST_F(LifRepair, CopyPathFollowsTheSourceOffsetsAndKeepsNonZeroFlags)
{
    // Palette first, then the image, Team1 before Team0: the repair gathers them in order.
    const Bytes indices = {7, 8, 9, 10, 11, 12};
    std::array<std::uint8_t, 256> team0{}, team1{};
    // One distinct mark per table, at different positions, so that swapped tables would show in
    // the comparison.
    team0[7] = 200;
    team1[12] = 99;
    LifBuilder source;
    source.flags = 34;
    source.width = 3;
    source.height = 2;
    // The sections start at 48 (palette), 1072 (image), 1078 (Team1) and 1334 (Team0). The total
    // of 1590 = 6 + 1584 has the canonical length, so the copy path is taken even though the order
    // is not canonical.
    source.paletteOffset = 48;
    source.dataOffset = 48 + 1024;
    source.team1Offset = 48 + 1024 + 6;
    source.team0Offset = source.team1Offset + 256;
    for (const auto &entry : IndexPalette())
        source.body.insert(source.body.end(), entry.begin(), entry.end());
    source.body.insert(source.body.end(), indices.begin(), indices.end());
    source.body.insert(source.body.end(), team1.begin(), team1.end());
    source.body.insert(source.body.end(), team0.begin(), team0.end());

    repair(source);

    EXPECT_EQ(readAll(at("tex.LiF")),
              canonicalOf(source, 34, indices, IndexPalette(), team0, team1).bytes());
    // Those lines stand for team tables filled with zeros; here the header names both tables, so
    // neither may appear.
    for (const auto &line : ts.log.lines)
        EXPECT_EQ(line.text.find("-- Fixing"), std::string::npos) << line.text;
}

TEST_F(LifRepair, TrueColourRebuildTakesEachPixelsOwnAlpha)
{
    // Two colours; the second pixel repeats the first colour with another alpha.
    LifBuilder source = LifBuilder::TrueColour(
        2, 2, {{10, 20, 30, 111}, {10, 20, 30, 5}, {40, 50, 60, 222}, {10, 20, 30, 77}});
    source.flags = 0;

    const LifRepairResult result = repair(source);

    // Colours are matched by red, green and blue alone, and an entry keeps the alpha of the first
    // pixel that has the colour. Pixels 0, 1 and 3 therefore share entry 0 with alpha 111, and
    // their 5 and 77 are dropped.
    std::array<Rgba, 256> palette{};
    palette[0] = {10, 20, 30, 111};
    palette[1] = {40, 50, 60, 222};
    EXPECT_TRUE(result.fixed);
    EXPECT_EQ(readAll(at("tex.LiF")), canonicalOf(source, 50, {0, 0, 1, 0}, palette).bytes());
    const std::vector<std::string> lines = repairLines();
    const std::vector<std::string> expectedStart = {"[1] Writing LiF tex.new", "[2] -- Vexel lif?",
                                                    "[2] -- This is an Alpha lif"};
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expectedStart);
    const auto has = [&](const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("[2] -- Adding entry 0: 10/20/30/111"));
    EXPECT_TRUE(has("[2] ++ Adding entry 1: 40/50/60/222"));
    EXPECT_TRUE(has("[1] -- Writing pallete"));
    EXPECT_TRUE(has("[1] -- Writing Team0"));
    EXPECT_TRUE(has("[1] -- Writing Team1"));
    // Four pixels put the palette at 48 + 4 = 52. It takes its full 1024 bytes although two
    // entries are used, so Team0 starts at 1076.
    EXPECT_TRUE(has("[2] -- Data: 48 Palette: 52 Team0: 1076 Team1: 1332"));
    // The viewer was idle: the report goes to the log box and the viewer back to idle.
    EXPECT_EQ(ts.log.boxLines, (std::vector<std::string>{"Fixed tex.LiF"}));
    EXPECT_TRUE(ts.prompts.asked.empty());
    EXPECT_EQ(ship.lifControls.texscope.panel(1), "");
}

TEST_F(LifRepair, RebuiltTrueColourFileLosesItsAlphaFlagAndReadsAsPaletted)
{
    LifBuilder source = LifBuilder::TrueColour(1, 2, {{1, 2, 3, 4}, {5, 6, 7, 8}});
    // The 8 marks a file with alpha and has to go, because the rebuilt pixels are palette indices.
    // What remains, 10 - 8 = 2, isn't zero and so is kept instead of becoming 50.
    source.flags = 8 | 2;

    const LifRepairResult result = repair(source);

    EXPECT_EQ(result.flags, 2);
    ASSERT_TRUE(LoadFile(ship, ts.services, dir.path, "tex.LiF", true));
    EXPECT_FALSE(ship.lifFile.header.alpha());
    // In a paletted file the loader leaves the index in red, so the second pixel reads 1 and its
    // colour is found in palette entry 1.
    EXPECT_EQ(ship.lifFile.pixels[1].red, 1); // index 1
    EXPECT_EQ(ship.lifFile.palette[1], (LifColour{5, 6, 7, 8}));
}

TEST_F(LifRepair, TrueColourOfTheCanonicalLengthIsRebuiltNotCopied)
{
    // 512 pixels: 512 x 4 + 48 = 512 + 1584.
    std::vector<Rgba> px;
    // Even pixels share one colour but have changing alphas 0, 2, 4 and so on. Only the alpha of
    // pixel 0 counts, which is why entry 0 is expected with alpha 0.
    for (int i = 0; i < 512; ++i)
        px.push_back(i % 2 ? Rgba{200, 100, 0, 9}
                           : Rgba{0, 100, 200, static_cast<std::uint8_t>(i % 250)});
    LifBuilder source = LifBuilder::TrueColour(32, 16, px);
    source.flags = 0;
    // Guards the premise: if the builder's size changed, the test would no longer reach the case
    // where the length alone can't tell the two layouts apart.
    ASSERT_EQ(source.bytes().size(), 512u + 1584u);

    repair(source);

    std::array<Rgba, 256> palette{};
    palette[0] = {0, 100, 200, 0};
    palette[1] = {200, 100, 0, 9};
    Bytes indices;
    for (int i = 0; i < 512; ++i)
        indices.push_back(static_cast<std::uint8_t>(i % 2));
    EXPECT_EQ(readAll(at("tex.LiF")), canonicalOf(source, 50, indices, palette).bytes());
    EXPECT_EQ(repairLines()[1], "[2] -- Vexel lif?");
}

// Files that take the rebuild path without alpha: every colour is opaque, the tables zero.
struct RebuildCase {
    const char *name;
    LifBuilder source;
    Bytes indices;
    // The leading entries only, in the order in which their colours first appear in the picture;
    // the test fills the rest of the 256 with zeros.
    std::vector<Rgba> palette;
    // The flags expected after the repair: 50 where the source has 0, otherwise the source's own.
    std::int32_t flags;
};

class LifRebuild : public LifRepair, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(LifRebuild, WritesTheCanonicalLayout)
{
    const RebuildCase &c = GetParam();
    repair(c.source);
    std::array<Rgba, 256> palette{};
    std::copy(c.palette.begin(), c.palette.end(), palette.begin());
    EXPECT_EQ(readAll(at("tex.LiF")), canonicalOf(c.source, c.flags, c.indices, palette).bytes());
    EXPECT_EQ(readAll(at("tex.old")), c.source.bytes());
    // The opaque sources must not be taken for alpha files, whichever of the layouts they use.
    for (const auto &line : ts.log.lines)
        EXPECT_NE(line.text, "-- This is an Alpha lif");
}

LifBuilder threeByte()
{
    // The first and last pixel have the same colour, so three pixels need two entries and become
    // the indices 0, 1, 0.
    LifBuilder b = LifBuilder::ThreeByte(3, 1, {{9, 8, 7}, {1, 2, 3}, {9, 8, 7}});
    b.flags = 0;
    return b;
}

LifBuilder withoutTeams()
{
    // Entries 0 and 5 are used, with alphas 17 and 3. The rebuild numbers colours by first
    // appearance, so old index 5 becomes 0 and old index 0 becomes 1, and it writes both with
    // alpha 255. With 1076 bytes instead of 4 + 1584 the file doesn't qualify for copying.
    std::array<Rgba, 256> pal{};
    pal[0] = {250, 0, 0, 17};
    pal[5] = {0, 0, 250, 3};
    LifBuilder b = LifBuilder::WithoutTeams(2, 2, {5, 0, 0, 5}, pal);
    b.flags = 2;
    return b;
}

LifBuilder onePixel()
{
    LifBuilder b = LifBuilder::ThreeByte(1, 1, {{33, 44, 55}});
    b.flags = 0;
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LifRebuild,
    ::testing::Values(
        RebuildCase{"ThreeByte", threeByte(), {0, 1, 0}, {{9, 8, 7, 255}, {1, 2, 3, 255}}, 50},
        RebuildCase{
            "WithoutTeams", withoutTeams(), {0, 1, 1, 0}, {{0, 0, 250, 255}, {250, 0, 0, 255}}, 2},
        RebuildCase{"OnePixel", onePixel(), {0}, {{33, 44, 55, 255}}, 50}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LifRepair, ManyColoursComeDownToAtMost236Entries)
{
    std::vector<Rgba> px;
    // The casts wrap at 256, so pixel 256 repeats pixel 0 and the picture has 256 different
    // colours, not 400. That is still more than the 236 entries allowed.
    for (int i = 0; i < 400; ++i)
        px.push_back({static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11),
                      static_cast<std::uint8_t>(i), 200});
    LifBuilder source = LifBuilder::TrueColour(20, 20, px);
    source.flags = 0;
    ASSERT_TRUE(repair(source).fixed);

    const Bytes out = readAll(at("tex.LiF"));
    ASSERT_EQ(out.size(), 400u + 1584u);
    int used = 0;
    // Finds one past the last entry that isn't all zeros. The palette follows the 400 index bytes,
    // so entry i starts at 448 + 4 x i; an empty entry between filled ones still counts as used.
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = 48 + 400 + 4 * std::size_t(i);
        const bool empty = out[at] == 0 && out[at + 1] == 0 && out[at + 2] == 0 && out[at + 3] == 0;
        if (!empty)
            used = i + 1;
    }
    EXPECT_LE(used, 236);
    // The lower bound catches a reduction that meets the limit by throwing most colours away.
    EXPECT_GT(used, 100);
    // No pixel may point past the filled part of the palette.
    for (std::size_t p = 0; p < 400; ++p)
        EXPECT_LT(out[48 + p], used);
}

TEST_F(LifRepair, ImpossibleSizesAreRefused)
{
    // Width -1, height 10: W x H + 1584 is the file's length, but no image is that.
    LifBuilder source;
    source.flags = 0;
    source.width = -1;
    source.height = 10;
    // -1 x 10 + 1584 = 1574, so a check of the length alone would let this header through to the
    // copy path. The refusal has to come before any renaming, hence no tex.old in the listing.
    source.body.assign(1574 - 48, 0);
    ASSERT_EQ(source.bytes().size(), 1574u);
    EXPECT_FALSE(repair(source).fixed);
    ASSERT_EQ(ts.errors.reported.size(), 1u);
    EXPECT_EQ(readAll(at("tex.LiF")), source.bytes());
    EXPECT_EQ(files(), (std::vector<std::string>{"tex.LiF"}));
}

TEST_F(LifRepair, OnePixelFileIs1585BytesWithOneEntry)
{
    repair(onePixel());
    EXPECT_EQ(fs::file_size(at("tex.LiF")), 1585u);
    int entries = 0;
    // Each matching line adds 1. The text is searched without its prefix because the first entry
    // is logged with -- and later ones with ++.
    for (const auto &line : ts.log.lines)
        entries += line.text.find("Adding entry") != std::string::npos;
    EXPECT_EQ(entries, 1);
}

TEST_F(LifRepair, RebuildLeavesAUsersBitmapOfTheSameNameAlone)
{
    // The rebuild goes through a picture, and this file would be lost if that picture were stored
    // under the texture's own name.
    test::LifBuilder::WriteBytes(at("tex.bmp"), {'m', 'i', 'n', 'e'});
    repair(threeByte());
    EXPECT_EQ(readAll(at("tex.bmp")), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(files(), (std::vector<std::string>{"tex.LiF", "tex.bmp", "tex.old"}));
}

TEST_F(LifRepair, ViewerShowingAFileIsRestartedAndTheReportIsAMessageBox)
{
    // A file name in panel 1 means the viewer is in use; with an empty panel the repair treats it
    // as idle and reports to the log box.
    ship.lifControls.texscope.panel(1) = "other.LiF";
    int restarts = 0, shows = 0, unloads = 0;
    LifRepairViewer viewer;
    viewer.restart = [&] { ++restarts; };
    // Plays the viewer's part: the panels must already name the texture when it is called, and it
    // has to load and draw the file, since the rebuild works from the drawn picture. Its result
    // tells the repair whether loading succeeded.
    viewer.show = [&] {
        ++shows;
        EXPECT_EQ(ship.lifControls.texscope.panel(1), "tex.LiF");
        EXPECT_EQ(ship.lifControls.texscope.panel(4), "1");
        const bool loaded = LoadFile(ship, ts.services, dir.path, "tex.LiF", true);
        DrawLayer(ship, ts.services, dir.path);
        return loaded;
    };
    viewer.unload = [&] { ++unloads; };
    threeByte().write(at("tex.LiF"));
    ship.thumbSelection.caption = "tex";

    const LifRepairResult result = fixVexelLif(ship, ts.services, dir.path, "tex", viewer);

    EXPECT_TRUE(result.fixed);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(unloads, 0);
    EXPECT_EQ(ship.lifControls.texscope.panel(1), "tex.LiF"); // it stays showing the texture
    ASSERT_EQ(ts.prompts.asked.size(), 1u);
    EXPECT_EQ(ts.prompts.asked[0].text, "Fixed tex.LiF");
    EXPECT_TRUE(ts.log.boxLines.empty());
}

TEST_F(LifRepair, TheRepairKeepsTheFilesLinkAndModeAndTouchesNoOtherFile)
{
    const Bytes indices = {3, 1, 4, 1, 5, 9, 2, 6};
    LifBuilder source = LifBuilder::WithoutTeams(4, 2, indices, IndexPalette());
    source.flags = 0;
    source.body.insert(source.body.end(), 512, 0xAB);
    const Bytes repaired = canonicalOf(source, 50, indices, IndexPalette()).bytes();
    // Read and write for the owner and nothing for group or others, so permissions widened by
    // writing a new file would be noticed.
    constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
    // Each case prepares the folder around tex.LiF and names the file that must then hold the
    // repaired bytes.
    const struct {
        const char *name;
        std::function<fs::path()> prepare;
        std::function<void()> check;
    } cases[] = {
        {"a link to the file elsewhere",
         [&] {
             fs::create_directories(at("real"));
             fs::rename(at("tex.LiF"), at("real/tex.LiF"));
             // The target is relative to the link's own folder. The repaired bytes must arrive in
             // the file behind the link while the link itself stays a link.
             fs::create_symlink("real/tex.LiF", at("tex.LiF"));
             return at("real/tex.LiF");
         },
         [&] { EXPECT_TRUE(fs::is_symlink(at("tex.LiF"))); }},
        {"a file only its owner may read",
         [&] {
             fs::permissions(at("tex.LiF"), kOwnerOnly);
             return at("tex.LiF");
         },
         [&] {
             EXPECT_EQ(fs::status(at("tex.LiF")).permissions(), kOwnerOnly);
             EXPECT_EQ(fs::status(at("tex.old")).permissions(), kOwnerOnly);
         }},
        {"a link planted at its old working name",
         [&] {
             // A repair that wrote to tex.new would follow this link and overwrite victim.
             test::LifBuilder::WriteBytes(at("victim"), {'v'});
             fs::create_symlink("victim", at("tex.new"));
             return at("tex.LiF");
         },
         [&] {
             EXPECT_EQ(readAll(at("victim")), Bytes{'v'});
             EXPECT_TRUE(fs::is_symlink(at("tex.new")));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the folder is emptied before each; a tex.old from the
        // case before would spoil the listing.
        for (const auto &entry : fs::directory_iterator(dir.path))
            fs::remove_all(entry.path());
        source.write(at("tex.LiF"));
        ship.thumbSelection.caption = "tex";
        const fs::path holder = c.prepare();
        // Taken after the case is prepared and before the repair, so that tex.old is the one name
        // allowed to be added. It is sorted again because files() returns sorted names.
        std::vector<std::string> expected = files();
        expected.push_back("tex.old");
        std::sort(expected.begin(), expected.end());

        EXPECT_TRUE(fixVexelLif(ship, ts.services, dir.path, "tex").fixed);
        EXPECT_EQ(readAll(holder), repaired);
        EXPECT_EQ(readAll(at("tex.old")), source.bytes());
        c.check();
        EXPECT_EQ(files(), expected); // no temporary left, nothing else made or removed
        EXPECT_TRUE(ts.errors.reported.empty());
    }
}

TEST_F(LifRepair, StoppingEarlyLeavesTheFileAndNoNewFile)
{
    // A width of 0 draws nothing: the rebuild has no picture to work from.
    LifBuilder source;
    source.flags = 0;
    source.width = 0;
    source.height = 5;
    // The file is 148 bytes long where 0 x 5 + 1584 would be canonical, so it takes the rebuild
    // path and stops there.
    source.body.assign(100, 1);
    test::LifBuilder::WriteBytes(at("tex.new"), {'s', 't', 'a', 'l', 'e'});

    const LifRepairResult result = repair(source);

    EXPECT_FALSE(result.fixed);
    EXPECT_EQ(readAll(at("tex.LiF")), source.bytes());
    // The repair works through no file of that name: one that is there is someone else's.
    EXPECT_EQ(files(), (std::vector<std::string>{"tex.LiF", "tex.new"}));
    EXPECT_EQ(readAll(at("tex.new")), (Bytes{'s', 't', 'a', 'l', 'e'}));
    // Stopping early must still undo the temporary state: the viewer's panel is cleared again and
    // the busy sign is off.
    EXPECT_EQ(ship.lifControls.texscope.panel(1), "");
    EXPECT_FALSE(ts.progress.busy);
}

TEST_F(LifRepair, FailuresAreReportedUnderTheRepairAndChangeNothing)
{
    // Twenty bytes can't hold the 48-byte header, so this one fails on reading; the second texture
    // has no file at all. Both end as reports and not as exceptions.
    test::LifBuilder::WriteBytes(at("short.LiF"), Bytes(20, 7));
    test::LifBuilder::WriteBytes(at("short.new"), {'x'});
    ship.thumbSelection.caption = "short";
    EXPECT_FALSE(fixVexelLif(ship, ts.services, dir.path, "short").fixed);
    ship.thumbSelection.caption = "missing";
    EXPECT_FALSE(fixVexelLif(ship, ts.services, dir.path, "missing").fixed);

    ASSERT_EQ(ts.errors.reported.size(), 2u);
    EXPECT_EQ(ts.errors.reported[0].context.errModule, "modLifFunctions");
    EXPECT_EQ(ts.errors.reported[0].context.errProcedure, "fixVexelLif");
    EXPECT_EQ(ts.errors.reported[0].context.errStep, "short");
    EXPECT_EQ(readAll(at("short.LiF")), Bytes(20, 7));
    EXPECT_EQ(files(), (std::vector<std::string>{"short.LiF", "short.new"}));
}

TEST_F(LifRepair, FixAllRepairsOnlyRowsWhoseFileIsThere)
{
    threeByte().write(at("a.LiF"));
    threeByte().write(at("x.LiF"));
    TextureRows rows;
    // Row b has no file and is passed over without an error. The third row has a path in its name:
    // it must be skipped too, and must not be cut down to x, whose file is in the folder.
    rows.rows = {{"a", "", "", ""}, {"b", "", "", ""}, {"../x", "", "", ""}};
    std::vector<std::pair<std::string, std::int32_t>> flagged;

    // The callback receives the name and the new flags of each repaired texture, so the row that
    // was skipped for lack of a file leaves no trace in flagged.
    FixAllLifs(
        ship, ts.services, dir.path, rows, {},
        [&](const std::string &name, std::int32_t flags) { flagged.emplace_back(name, flags); });

    EXPECT_EQ(flagged, (std::vector<std::pair<std::string, std::int32_t>>{{"a", 50}}));
    EXPECT_EQ(ship.thumbSelection.caption, "a");
    EXPECT_TRUE(fs::exists(at("a.old")));
    EXPECT_EQ(readAll(at("x.LiF")), threeByte().bytes());
    EXPECT_TRUE(ts.errors.reported.empty());
}

TEST_F(LifRepair, FixSelectedRepairsTheSelectedRowOnly)
{
    threeByte().write(at("a.LiF"));
    threeByte().write(at("b.LiF"));
    TextureRows rows;
    rows.rows = {{"a", "", "", ""}, {"b", "", "", ""}};

    // With no row selected nothing is even attempted, which the empty log shows.
    FixSelectedLif(ship, ts.services, dir.path, rows);
    EXPECT_TRUE(ts.log.lines.empty());
    EXPECT_FALSE(fs::exists(at("a.old")));

    // The selection counts from 1, so 2 means the second row, b.
    rows.selected = 2;
    FixSelectedLif(ship, ts.services, dir.path, rows);
    EXPECT_FALSE(fs::exists(at("a.old")));
    EXPECT_TRUE(fs::exists(at("b.old")));
    EXPECT_EQ(ship.thumbSelection.caption, "b");
    EXPECT_EQ(ship.lifControls.headerBoxes.txtLifFlags, "50");
}

} // namespace
} // namespace hf
