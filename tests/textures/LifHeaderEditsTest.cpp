/*
 * Exercises three edits of LiF textures on disk: saving three header fields from text boxes,
 * writing one palette check into several files, and renaming a texture together with its file. The
 * tests put sample() files into a temporary folder, run the edit, and compare whole files with the
 * bytes patched() derives from the sample, so a stray write anywhere in them shows up. Error
 * reports and questions to the user are read back from the recording test services.
 */
#include "textures/LifHeaderEdits.h"

#include "ship/Ship.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"
#include "textures/TextureList.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hf {
namespace {

using test::IndexPalette;
using test::LifBuilder;
using Bytes = std::vector<std::uint8_t>;

// A file that can't be opened reads as an empty vector, so a missing file fails the comparison
// instead of throwing.
Bytes readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A file whose every header byte differs from the values the tests write.
LifBuilder sample()
{
    LifBuilder b = LifBuilder::Canonical(2, 2, {1, 2, 3, 4}, IndexPalette(), {}, {});
    b.flags = 0x11223344;
    b.palCRC = 0x55667788;
    b.imgCRC = 0x0A0B0C0D;
    return b;
}

// The original with 32-bit little-endian values at the given offsets: every other byte as it was.
Bytes patched(Bytes bytes, const std::vector<std::pair<std::size_t, std::uint32_t>> &fields)
{
    // The lowest byte goes first: 50 at offset 12 becomes 32 00 00 00 (hex) in bytes 12 to 15.
    // Offsets aren't range-checked, so each needs four bytes of file from there on.
    for (const auto &[offset, value] : fields)
        for (std::size_t i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

struct LifHeaderEdits : ::testing::Test {
    test::TempFolder dir;
    test::TestServices ts;
    Ship ship;
    fs::path at(const std::string &name) const { return dir.path / name; }
};

TEST_F(LifHeaderEdits, SaveChangesWritesTheThreeFieldsAndNothingElse)
{
    sample().write(at("hull.LiF"));
    ASSERT_TRUE(SaveLifHeaderBoxes(ts.services, dir.path, "hull", "50", "0", "0"));
    EXPECT_EQ(readAll(at("hull.LiF")), patched(sample().bytes(), {{12, 50}, {24, 0}, {28, 0}}));

    // Box values are the numbers their texts start with, rounded halves to even.
    ASSERT_TRUE(SaveLifHeaderBoxes(ts.services, dir.path, "hull", "34abc", "-7.5", "2.5"));
    // 34abc gives 34, -7.5 gives -8 (0xFFFFFFF8) and 2.5 gives 2. The file already holds the first
    // save, yet a fresh sample still serves as the base because both saves overwrite the same
    // three fields.
    EXPECT_EQ(readAll(at("hull.LiF")),
              patched(sample().bytes(), {{12, 34}, {24, 0xFFFFFFF8u}, {28, 2}}));
    EXPECT_TRUE(ts.errors.reported.empty());
}

TEST_F(LifHeaderEdits, SaveChangesRefusesBadInputWithoutWriting)
{
    sample().write(at("hull.LiF"));
    LifBuilder::WriteBytes(at("tiny.LiF"), Bytes(20, 1));
    // In turn: a number beyond 32 bits, a file too short to hold the fields, a file that isn't
    // there, and an empty name. The valid 50 in the first call must not reach the file either.
    EXPECT_FALSE(SaveLifHeaderBoxes(ts.services, dir.path, "hull", "50", "99999999999", "0"));
    EXPECT_FALSE(SaveLifHeaderBoxes(ts.services, dir.path, "tiny", "50", "0", "0"));
    EXPECT_FALSE(SaveLifHeaderBoxes(ts.services, dir.path, "gone", "50", "0", "0"));
    EXPECT_FALSE(SaveLifHeaderBoxes(ts.services, dir.path, "", "50", "0", "0"));
    EXPECT_EQ(readAll(at("hull.LiF")), sample().bytes());
    EXPECT_EQ(readAll(at("tiny.LiF")), Bytes(20, 1));
    ASSERT_EQ(ts.errors.reported.size(), 4u);
    EXPECT_EQ(ts.errors.reported[0].context.errModule, "frmHullforge");
    EXPECT_EQ(ts.errors.reported[0].context.errProcedure, "cmdSaveCRCs_Click");
}

TEST_F(LifHeaderEdits, ApplyToAllWritesThePaletteCheckOfFoundTexturesOnly)
{
    for (const char *name : {"a", "b", "c"})
        sample().write(at(std::string(name) + ".LiF"));
    // Textures and rows are matched by position. The middle texture isn't marked as found although
    // b.LiF exists, so the flag decides and not the folder.
    std::vector<PeoTexture> textures(3);
    textures[0].lifFound = true;
    textures[2].lifFound = true;
    TextureRows rows;
    rows.rows = {{"a", "", "", ""}, {"b", "", "", ""}, {"c", "", "", ""}};

    ASSERT_TRUE(ApplyPalCRCToAll(ts.services, dir.path, textures, rows, "4660"));

    const Bytes written = patched(sample().bytes(), {{24, 4660}});
    EXPECT_EQ(readAll(at("a.LiF")), written);
    EXPECT_EQ(readAll(at("b.LiF")), sample().bytes());
    EXPECT_EQ(readAll(at("c.LiF")), written);
}

TEST_F(LifHeaderEdits, ApplyToAllStopsAtAMissingFileKeepingWhatItWrote)
{
    sample().write(at("a.LiF"));
    std::vector<PeoTexture> textures(2);
    textures[0].lifFound = textures[1].lifFound = true;
    TextureRows rows;
    rows.rows = {{"a", "", "", ""}, {"gone", "", "", ""}};
    // Files are handled in row order, so a.LiF is already changed when the second row fails, and
    // that change is not rolled back.
    EXPECT_FALSE(ApplyPalCRCToAll(ts.services, dir.path, textures, rows, "9"));
    EXPECT_EQ(readAll(at("a.LiF")), patched(sample().bytes(), {{24, 9}}));
    ASSERT_EQ(ts.errors.reported.size(), 1u);
    EXPECT_EQ(ts.errors.reported[0].context.errProcedure, "cmdLifApplyToAll_Click");
}

// Two textures share the name old, so a rename has to update both entries while the one file is
// copied or moved once.
struct RenameFixture : LifHeaderEdits {
    void SetUp() override
    {
        sample().write(at("old.LiF"));
        ship.model.textures.resize(3);
        ship.model.textures[0].name = "old";
        ship.model.textures[1].name = "other";
        ship.model.textures[2].name = "old";
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &t : ship.model.textures)
            out.push_back(t.name);
        return out;
    }
};

TEST_F(RenameFixture, YesCopiesNoMoves)
{
    ts.prompts.answers = {MsgResult::Yes};
    const TextureRenameResult copied = RenameTexture(ship, ts.services, dir.path, "old", "new");
    EXPECT_TRUE(copied.taken);
    EXPECT_TRUE(copied.headerRead);
    EXPECT_EQ(readAll(at("old.LiF")), sample().bytes());
    EXPECT_EQ(readAll(at("new.LiF")), sample().bytes());
    EXPECT_EQ(names(), (std::vector<std::string>{"new", "other", "new"}));
    ASSERT_EQ(ts.prompts.asked.size(), 1u);
    EXPECT_EQ(ts.prompts.asked[0].text, "A material was renamed, do you want to copy (Yes) or "
                                        "move (No) the LiF to its new name?");
    EXPECT_EQ(ts.prompts.asked[0].title, "Hullforge material handling");
    EXPECT_EQ(ts.prompts.asked[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ts.prompts.asked[0].icon, MsgIcon::Question);

    ts.prompts.answers = {MsgResult::No};
    // Builds on what the copy left: new.LiF exists and two entries are called new.
    EXPECT_TRUE(RenameTexture(ship, ts.services, dir.path, "new", "moved").taken);
    EXPECT_FALSE(fs::exists(at("new.LiF")));
    EXPECT_EQ(readAll(at("moved.LiF")), sample().bytes());
    EXPECT_EQ(ship.lifControls.headerBoxes.txtLifFlags, std::to_string(0x11223344));
}

TEST_F(RenameFixture, ExistingTargetTouchesNoFileAndAsksNothing)
{
    // Sixty bytes of 2 play a different file that already has the new name. The texture entries
    // take the name all the same and from then on refer to that file.
    LifBuilder::WriteBytes(at("new.LiF"), Bytes(60, 2));
    const TextureRenameResult result = RenameTexture(ship, ts.services, dir.path, "old", "new");
    EXPECT_TRUE(result.taken);
    EXPECT_TRUE(ts.prompts.asked.empty());
    EXPECT_EQ(readAll(at("old.LiF")), sample().bytes());
    EXPECT_EQ(readAll(at("new.LiF")), Bytes(60, 2));
    EXPECT_EQ(names(), (std::vector<std::string>{"new", "other", "new"}));
}

TEST_F(RenameFixture, EmptyOrUnsafeNamesChangeNothing)
{
    // An empty name is refused without a report, while the two names with path parts add one each,
    // hence the count of 2.
    EXPECT_FALSE(RenameTexture(ship, ts.services, dir.path, "old", "").taken);
    EXPECT_TRUE(ts.errors.reported.empty());
    EXPECT_FALSE(RenameTexture(ship, ts.services, dir.path, "old", "../escape").taken);
    EXPECT_FALSE(RenameTexture(ship, ts.services, dir.path, "old", "sub/new").taken);
    EXPECT_EQ(ts.errors.reported.size(), 2u);
    EXPECT_EQ(ts.errors.reported[0].context.errProcedure, "lstTextures_AfterLabelEdit");
    EXPECT_EQ(ts.errors.reported[0].context.errStep, "0|../escape");
    EXPECT_TRUE(ts.prompts.asked.empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"old", "other", "old"}));
    std::vector<std::string> files;
    for (const auto &entry : fs::directory_iterator(dir.path))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string>{"old.LiF"}));
    // The listing above covers only the test folder, and ../escape would have landed one level up.
    EXPECT_FALSE(fs::exists(dir.path.parent_path() / "escape.LiF"));
}

} // namespace
} // namespace hf
