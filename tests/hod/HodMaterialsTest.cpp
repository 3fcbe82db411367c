/*
 * Tests how DDS images become LMIP chunks and how STAT entries refer to them. The first tests call
 * ReorderLMIPLevels() on level data made in memory; the others write DDS files to a scratch folder
 * and run AddObjectTextures(). The fixture keeps one export and one set of prompts for a whole
 * test, so a later phase works on what an earlier one left. Scripted answers must stand in the
 * order the questions come, messages included.
 */
#include "hod/HodMaterials.h"

#include "hod/HodFixtures.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf::test {
namespace {

using namespace hod;

// Makes a chunk in the state before reordering: the levels follow one another without blocks, and
// levelCount is the given mip count even when that is 0. A byte count makes the data shorter than
// the levels need.
LmipChunk levelsOf(std::int32_t width, std::int32_t height, std::int32_t mips,
                   std::int64_t bytes = -1)
{
    const std::string dds = ddsFile(width, height, mips, bytes);
    LmipChunk lmip;
    lmip.width = width;
    lmip.height = height;
    lmip.levelCount = mips;
    // Drops the 128-byte DDS header, so that just the level data is left.
    lmip.data.assign(dds.begin() + 128, dds.end());
    return lmip;
}

std::uint16_t u16At(const std::vector<std::uint8_t> &data, std::size_t at)
{
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

TEST(HodLmip, FullChainKeepsLevelsDownToSixteenPixelsWithSizeBlocksBetween)
{
    LmipChunk lmip = levelsOf(256, 256, 9);
    EXPECT_TRUE(ReorderLMIPLevels(lmip));
    // The sides 256, 128, 64, 32, 16, 8 and 4 are kept; the 2 x 2 and 1 x 1 levels of the nine are
    // dropped.
    EXPECT_EQ(lmip.levelCount, 7);
    // The seven levels hold 87,376 bytes, and six blocks of 8 bytes between them add 48.
    ASSERT_EQ(lmip.data.size(), 87424u);
    // The block after the first level: 128 and 128 as two 32-bit little-endian values.
    const std::vector<std::uint8_t> block(lmip.data.begin() + 65536, lmip.data.begin() + 65544);
    EXPECT_EQ(block, (std::vector<std::uint8_t>{0x80, 0, 0, 0, 0x80, 0, 0, 0}));
    // Each level keeps its own bytes: level 2 (filled with 2) starts right after the block.
    EXPECT_EQ(lmip.data[65544], 2);
    // The last byte of the 128 x 128 level, which holds 16,384 bytes.
    EXPECT_EQ(lmip.data[65544 + 16383], 2);
    EXPECT_EQ(lmip.data.back(), 7);
}

TEST(HodLmip, LevelShapesFollowThePixelCountAndSidesAboveTwoFiftyFive)
{
    struct Case {
        std::int32_t w, h, mips;
        std::int32_t levels;
        std::size_t bytes;
    };
    // The byte counts are the level sizes plus 8 for each gap between levels. The 4 x 4 image
    // declares three mips but is already at sixteen pixels, so one level stays.
    const Case cases[] = {
        // 256 x 64 stops at 8 x 2: the test is on w x h, not on each side.
        {256, 64, 9, 6, 16384 + 4096 + 1024 + 256 + 64 + 16 + 5 * 8},
        // A mip count of 0 counts as 1; one level and no block.
        {64, 64, 0, 1, 4096},
        // A single level adds no empty second level.
        {64, 64, 1, 1, 4096},
        {4, 4, 3, 1, 16},
    };
    for (const Case &c : cases) {
        LmipChunk lmip = levelsOf(c.w, c.h, c.mips);
        ReorderLMIPLevels(lmip);
        EXPECT_EQ(lmip.levelCount, c.levels) << c.w << "x" << c.h << " mips " << c.mips;
        EXPECT_EQ(lmip.data.size(), c.bytes) << c.w << "x" << c.h << " mips " << c.mips;
    }
    LmipChunk big = levelsOf(1024, 1024, 2);
    ReorderLMIPLevels(big);
    // The second level is 512 wide, which is 0x0200 and does not fit in one byte. The low byte 00
    // must come first, then 02; the height follows four bytes later.
    EXPECT_EQ(u16At(big.data, 1024 * 1024), 512);
    EXPECT_EQ(big.data[1024 * 1024], 0x00);
    EXPECT_EQ(big.data[1024 * 1024 + 1], 0x02);
    EXPECT_EQ(u16At(big.data, 1024 * 1024 + 4), 512);
}

TEST(HodLmip, DataShorterThanItsLevelsIsZeroFilledAndReported)
{
    LmipChunk lmip = levelsOf(16, 16, 2, 300); // 256 + 64 bytes wanted
    // The return value reports the shortage, yet the chunk still comes out at its full size.
    EXPECT_FALSE(ReorderLMIPLevels(lmip));
    EXPECT_EQ(lmip.levelCount, 2);
    ASSERT_EQ(lmip.data.size(), 256u + 8 + 64);
    // The first level takes 256 of the 300 bytes, so 44 are left for the second: offset 43 is the
    // last one present and offset 44 the first zero.
    EXPECT_EQ(lmip.data[256 + 8 + 43], 2); // byte 300 of the source
    EXPECT_EQ(lmip.data[256 + 8 + 44], 0);
}

class HodTexturesTest : public ::testing::Test {
protected:
    // Objects are numbered from 1 in this call, so the loop includes the last number.
    void addAll(const ShipModel &model, int phase)
    {
        for (int i = 1; i <= static_cast<int>(model.objects.size()); ++i)
            AddObjectTextures(hod.hodOut, model, i, phase, folder.path(), prompts);
    }
    std::vector<std::string> lmipNames() const
    {
        std::vector<std::string> names;
        for (const LmipChunk &l : hod.hodOut.hvmd.lmip)
            names.push_back(l.head.text);
        return names;
    }

    ScratchFolder folder;
    ScriptedPrompts prompts;
    HodExport hod;
};

TEST_F(HodTexturesTest, OneStatPerTextureInMeetingOrderWithTheShaderAsked)
{
    folder.write("hull[1].dds", ddsFile(8, 8, 1));
    folder.write("hull[2].dds", ddsFile(8, 8, 1));
    folder.write("gun[1].dds", ddsFile(4, 4, 1));
    // Three materials, two textures: object 0 uses materials 2 and 0 (both "hull"), object 1
    // material 1 ("gun").
    const ShipModel model = texturedShip({"hull", "gun"}, {0, 1, 0}, {{2, 0}, {1}});
    prompts.answers = {MsgResult::No, MsgResult::Yes}; // hull: ship, gun: matte
    addAll(model, 1);

    // A reference into the export, so the checks after the later phases see the current list
    // through it.
    const auto &stats = hod.hodOut.hvmd.stat;
    ASSERT_EQ(stats.size(), 2u);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text,
              "For STAT hull: 'matte' or 'ship' shading? (Yes for 'matte', no for 'ship')");
    EXPECT_EQ(prompts.asked[0].title, "Choose shader type");
    EXPECT_EQ(prompts.asked[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompts.asked[0].icon, MsgIcon::Question);
    EXPECT_EQ(stats[0].shader, "ship");
    // With "ship" shading the second image is taken as $glow.
    EXPECT_EQ(stats[0].paramCount, 2);
    EXPECT_EQ(stats[0].params[0].name, "$diffuse");
    EXPECT_EQ(stats[0].params[1].name, "$glow");
    EXPECT_EQ(stats[0].params[1].textureTag, 1);
    EXPECT_EQ(stats[1].shader, "matte");
    // Texture tags run on across STATs: hull has 0 and 1, so gun starts at 2.
    EXPECT_EQ(stats[1].params[0].textureTag, 2);
    EXPECT_EQ(lmipNames(), (std::vector<std::string>{"hull[1].dds", "hull[2].dds", "gun[1].dds"}));
    // 20 + 4 + 4 + (16 + 8) + (16 + 5)
    EXPECT_EQ(stats[0].header.size, 73);
    // 20 fixed bytes, "gun" and "matte", then 16 bytes and the name "$diffuse" for the one
    // parameter.
    EXPECT_EQ(CalcSTATsize(stats[1]), 20 + 3 + 5 + 16 + 8);
    const LmipChunk &hull = hod.hodOut.hvmd.lmip[0];
    EXPECT_EQ(hull.format, "DXT5");
    // 64 bytes for the 8 x 8 level, 11 for the name, and 20 for the name length, the format and
    // three numbers.
    EXPECT_EQ(hull.head.size, 64 + 11 + 20);

    // A later phase whose LOD uses one new texture asks once and appends after phase 1.
    folder.write("wing[1].dds", ddsFile(4, 4, 1));
    ShipModel lod = texturedShip({"hull", "wing"}, {0, 1}, {{0, 1}});
    prompts.asked.clear();
    // One answer is enough, because hull already has its STAT from phase 1 and just wing is new.
    prompts.answers = {MsgResult::Yes};
    addAll(lod, 2);
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(stats[2].name, "wing");
    EXPECT_EQ(stats[2].params[0].textureTag, 3);
    EXPECT_EQ(lmipNames().back(), "wing[1].dds");

    // The same ship again in phase 2 asks nothing; phase 1 again starts anew.
    prompts.asked.clear();
    addAll(lod, 2);
    EXPECT_TRUE(prompts.asked.empty());
    prompts.answers = {MsgResult::Yes, MsgResult::Yes};
    addAll(model, 1);
    EXPECT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(stats.size(), 2u);
    // Hull was answered with "matte" this time, so hull[2].dds is not taken although it is still
    // in the folder.
    EXPECT_EQ(lmipNames(), (std::vector<std::string>{"hull[1].dds", "gun[1].dds"}));
}

TEST_F(HodTexturesTest, MissingEmptyAndUnnamedImagesLeaveWellFormedEntries)
{
    // Just the 128-byte header, with no level data after it. The next file is shorter than a
    // header, and both must be reported as zero length.
    folder.write("empty[1].dds", ddsFile(8, 8, 1).substr(0, 128));
    folder.write("short[1].dds", std::string(60, 'x'));
    const ShipModel model =
        texturedShip({"none", "empty", "short", "../up"}, {0, 1, 2, 3}, {{0, 1, 2, 3}});
    // Each question, then the message about its image.
    prompts.answers = {MsgResult::No,  MsgResult::OK, MsgResult::Yes, MsgResult::OK,
                       MsgResult::Yes, MsgResult::OK, MsgResult::Yes, MsgResult::OK};
    folder.write("none[2].dds", ddsFile(4, 4, 1));
    addAll(model, 1);

    std::vector<std::string> messages;
    // Picks out the messages by their single OK button; the shader questions have Yes and No.
    for (const AskedQuestion &q : prompts.asked)
        if (q.buttons == MsgButtons::OK)
            messages.push_back(q.text);
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "The texture file none[#].dds for the $diffuse shader could not be found (!) "
                  "-> exiting..",
                  "The texture file empty[#].dds for the $diffuse shader is of zero length (!) "
                  "-> exiting..",
                  "The texture file short[#].dds for the $diffuse shader is of zero length (!) "
                  "-> exiting..",
                  "The texture file ../up[#].dds for the $diffuse shader could not be found (!) "
                  "-> exiting.."}));
    const auto &lmips = hod.hodOut.hvmd.lmip;
    // Four diffuse images and the glow image of "none", which was answered with "ship". Images
    // that could not be read still get an entry.
    ASSERT_EQ(lmips.size(), 5u);
    EXPECT_EQ(lmips[0].head.text, "none[1].dds");
    EXPECT_EQ(lmips[0].format, "DXT5");
    EXPECT_EQ(lmips[0].levelCount, 0);
    EXPECT_TRUE(lmips[0].data.empty());
    // The 20 fixed bytes and the 11 characters of the name, with nothing for level data.
    EXPECT_EQ(lmips[0].head.size, 20 + 11);
    EXPECT_EQ(lmips[1].head.text, "none[2].dds"); // the glow image was there
    EXPECT_EQ(lmips[1].data.size(), 16u);
    // The tags before it are 0 and 1 for "none", 2 for "empty" and 3 for "short", so a missing
    // image still uses up its tag.
    EXPECT_EQ(hod.hodOut.hvmd.stat[3].params[0].textureTag, 4);
}

TEST_F(HodTexturesTest, DdsNamesAreFoundInAnyLetterCase)
{
    folder.write("HULL[1].DDS", ddsFile(4, 4, 1));
    const ShipModel model = texturedShip({"hull"}, {0}, {{0}});
    prompts.answers = {MsgResult::Yes};
    addAll(model, 1);
    EXPECT_EQ(hod.hodOut.hvmd.lmip[0].data.size(), 16u);
    // The chunk keeps the name built from the texture, not the spelling found on disk.
    EXPECT_EQ(hod.hodOut.hvmd.lmip[0].head.text, "hull[1].dds");
}

TEST_F(HodTexturesTest, HeaderSizesNoTextureHasAreRefusedBeforeAllocating)
{
    folder.write("huge[1].dds",
                 ddsFile(4, 4, 1).replace(16, 4, std::string("\x00\x00\x01\x00", 4)));
    const ShipModel model = texturedShip({"huge"}, {0}, {{0}});
    prompts.answers = {MsgResult::Yes};
    addAll(model, 1);
    EXPECT_TRUE(hod.hodOut.hvmd.lmip[0].data.empty());
    EXPECT_NE(prompts.asked.back().text.find("which no texture has"), std::string::npos);
}

// A DDS header claiming width x height with mips levels, followed by held bytes of level data.
std::string ddsClaiming(std::int32_t width, std::int32_t height, std::int32_t mips,
                        std::size_t held)
{
    std::string header = ddsFile(4, 4, 1).substr(0, 128);
    // Writes a value low byte first: 8192 becomes 00 20 00 00. Going through an unsigned value
    // keeps the shifts well defined for negative input too.
    auto put = [&](std::size_t at, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    put(12, height);
    put(16, width);
    put(28, mips);
    return header + std::string(held, '\x07');
}

TEST_F(HodTexturesTest, ZerosStandInForMissingLevelsOnlyUpToAWhole4096Chain)
{
    // A whole 4096 x 4096 chain holds 22,369,616 level bytes; 8192 x 2731 in one level claims
    // 22,372,352, so with 2,736 bytes held exactly that many are missing.
    struct Case {
        const char *what;
        std::int32_t width, height, mips;
        std::size_t held;
        bool refused;
    };
    // The two middle cases sit on either side of the limit: 2,735 bytes held leave 22,369,617
    // missing, one too many, while 2,736 leave exactly 22,369,616.
    const Case cases[] = {
        {"16384 x 16384 in 13 levels, one byte held", 16384, 16384, 13, 1, true},
        {"one level just over", 8192, 2731, 1, 2735, true},
        {"one level at the limit", 8192, 2731, 1, 2736, false},
        {"a 4096 chain with one byte held", 4096, 4096, 13, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own folder, export and prompts, so nothing carries over from the one
        // before.
        ScratchFolder work;
        work.write("huge[1].dds", ddsClaiming(c.width, c.height, c.mips, c.held));
        work.write("next[1].dds", ddsFile(4, 4, 1));
        HodExport out;
        ScriptedPrompts asked;
        // The shader of "huge", the message about its image, then the shader of "next".
        asked.answers = {MsgResult::Yes, MsgResult::OK, MsgResult::Yes};
        const ShipModel model = texturedShip({"huge", "next"}, {0, 1}, {{0, 1}});
        AddObjectTextures(out.hodOut, model, 1, 1, work.path(), asked);

        const std::vector<LmipChunk> &lmips = out.hodOut.hvmd.lmip;
        ASSERT_EQ(lmips.size(), 2u);
        ASSERT_EQ(asked.asked.size(), 3u); // the two shader questions and one message
        const std::string &message = asked.asked[1].text;
        if (c.refused) {
            // Searching backwards from position 0 can match just at the start, so this tests for a
            // prefix.
            EXPECT_EQ(message.rfind("The texture file huge[1].dds claims ", 0), 0u) << message;
            EXPECT_NE(message.find("; it is left out of the HOD file."), std::string::npos);
            EXPECT_TRUE(lmips[0].data.empty());
            EXPECT_EQ(lmips[0].levelCount, 0);
            EXPECT_EQ(lmips[0].head.text, "huge[1].dds");
        } else {
            EXPECT_EQ(message.rfind("The texture file huge[1].dds ends before", 0), 0u) << message;
            // The image is kept and filled up, but the user is still told that the file ends
            // early.
            EXPECT_FALSE(lmips[0].data.empty());
        }
        // The export goes on with the next texture.
        EXPECT_EQ(lmips[1].data.size(), 16u);
    }
}

} // namespace
} // namespace hf::test
