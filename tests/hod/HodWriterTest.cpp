/*
 * Tests the HOD writer end to end: a small ship model is turned into in-memory records, written to
 * a scratch folder, read back as bytes and parsed by an independent framing checker. The fixture's
 * export object carries the state, so phase 1 has to run before later phases add to it, and
 * finishing comes last. The tests then cover the full layout, refusal of mismatched counts, and
 * lists with no entries.
 */
#include "hod/HodWriter.h"

#include "base/Error.h"
#include "hod/HodFixtures.h"
#include "hod/HodFramingChecker.h"
#include "hod/HodMaterials.h"
#include "hod/HodMeshes.h"
#include "support/TestServices.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace hf::test {
namespace {

using namespace hod;

// Binary mode keeps newline bytes untranslated, and stream-buffer iterators don't skip whitespace,
// so the result matches the disk byte for byte. A file that can't be opened gives an empty vector.
std::vector<std::uint8_t> readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bytesOf(const std::string &text)
{
    return {text.begin(), text.end()};
}

// Runs the material and mesh steps of every object for phases 1..phases, then finishes.
class HodWriterTest : public ::testing::Test {
protected:
    // Handles a single phase per call, so callers loop over the phases themselves and call
    // finish() separately. Object numbers passed to the steps start at 1.
    void convert(const ShipModel &model, int phase)
    {
        for (int i = 1; i <= static_cast<int>(model.objects.size()); ++i) {
            AddObjectTextures(hod.hodOut, model, i, phase, folder.path(), prompts);
            if (phase == 1)
                AddObjectMult(hod.hodOut, model, i);
            AddObjectBmsh(hod.hodOut, model, i, phase);
        }
        // The object count and the DTRM part are set once per model, so later phases leave them
        // alone.
        if (phase == 1) {
            hod.hodObjectCount = static_cast<std::int16_t>(model.objects.size());
            fillMinimalDtrm(hod, hod.hodObjectCount);
        }
    }
    std::vector<std::uint8_t> finish()
    {
        FinishHOD(hod, folder.path());
        return readAll(folder.path() / "kav_osprey.hod");
    }

    ScratchFolder folder;
    ScriptedPrompts prompts;
    HodExport hod;
};

TEST_F(HodWriterTest, FourPhasesGiveAFileWhoseFramingChecksOut)
{
    folder.write("hull[1].dds", ddsFile(16, 16, 5));
    folder.write("hull[2].dds", ddsFile(16, 16, 5));
    folder.write("gun[1].dds", ddsFile(8, 8, 1));
    // The first object's {0, 0, 1} gives two triangles of material 0 and one of material 1, hence
    // the parts of 6 and 3 vertices expected below.
    const ShipModel model = texturedShip({"hull", "gun"}, {0, 1}, {{0, 0, 1}, {1}, {0}});
    prompts.answers = {MsgResult::No, MsgResult::Yes};
    for (int phase = 1; phase <= 4; ++phase)
        convert(model, phase);
    const std::vector<std::uint8_t> file = finish();

    const HodFraming f = HodFramingChecker(file).check();
    EXPECT_EQ(f.stats.size(), 2u);
    // Sizes that guard later indexing use ASSERT, which ends the test before an element out of
    // range is read.
    ASSERT_EQ(f.lmips.size(), 3u);
    EXPECT_EQ(f.lmips[0].name, "hull[1].dds");
    EXPECT_EQ(f.lmips[0].levels, 3); // 16 x 16, 8 x 8 and 4 x 4
    // One byte per pixel gives 256, 64 and 16 for the three levels; each level after the first
    // adds 8 bytes.
    EXPECT_EQ(f.lmips[0].dataBytes, 256u + 8 + 64 + 8 + 16);
    ASSERT_EQ(f.mults.size(), 3u);
    EXPECT_EQ(f.mults[0].mesh, "Root_mesh");
    EXPECT_EQ(f.mults[0].joint, "Root");
    EXPECT_EQ(f.mults[1].mesh, "obj1_mesh");
    EXPECT_EQ(f.mults[1].joint, "obj1");
    ASSERT_EQ(f.mults[0].lods.size(), 4u);
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(f.mults[0].lods[l].lod, l);
    const auto &parts = f.mults[0].lods[0].parts;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].material, 0);
    EXPECT_EQ(parts[0].mask, 27);
    EXPECT_EQ(parts[0].vertexCount, 6);
    EXPECT_EQ(parts[0].listType, 514);
    EXPECT_EQ(parts[0].indices, (std::vector<std::int16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(parts[1].material, 1);
    EXPECT_EQ(parts[1].vertexCount, 3);
    EXPECT_EQ(f.dtrmChildren, (std::vector<std::string>{"HIER", "BNDV", "FORM", "FORM", "FORM"}));
    EXPECT_EQ(f.collisionForms, 3u);

    // The fixed frame: VERS's 512 little-endian after a big-endian 8, the 38-byte NAME form,
    // and the 35-byte INFO form closing the file with a zero byte.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 16),
              bytesOf(std::string("FORM\0\0\0\x08VERS\0\x02\0\0", 16)));
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 16, file.begin() + 54),
              bytesOf(std::string("FORM\0\0\0\x1ENAMEGrenmarch2 Multi Mesh File", 38)));
    EXPECT_EQ(std::vector<std::uint8_t>(file.end() - 35, file.end()),
              bytesOf(std::string("FORM\0\0\0\x1BINFOOWNR\0\0\0\x0F\x0B\0\0\0tobrelkind\0", 35)));
    // The calculated sizes also exclude the 8-byte FORM header, so it is added for both large
    // chunks.
    const std::size_t expected = 16 + 38 + (8 + static_cast<std::size_t>(CalcHVMDsize(hod)))
                                 + (8 + static_cast<std::size_t>(CalcDTRMsize(hod))) + 35;
    EXPECT_EQ(file.size(), expected);

    // Finishing again writes the same file.
    EXPECT_EQ(finish(), file);
}

TEST_F(HodWriterTest, InconsistentRecordsFailWithoutTouchingTheOldFile)
{
    const ShipModel model = texturedShip({"hull"}, {0}, {{0}});
    prompts.answers = {MsgResult::Yes};
    convert(model, 1);
    const std::vector<std::uint8_t> good = finish();

    hod.hodOut.hvmd.mult[0].lodCount = 3; // only one LOD record exists
    EXPECT_THROW(FinishHOD(hod, folder.path()), Error);
    // Restoring the count first makes sure the next throw comes from the object count alone.
    hod.hodOut.hvmd.mult[0].lodCount = 1;
    hod.hodObjectCount = 2; // more objects than records
    EXPECT_THROW(FinishHOD(hod, folder.path()), Error);
    EXPECT_EQ(readAll(folder.path() / "kav_osprey.hod"), good);
}

TEST_F(HodWriterTest, EmptyListsWriteTheirZeroCountsOnly)
{
    const ShipModel model = texturedShip({"hull"}, {0}, {{0}});
    prompts.answers = {MsgResult::Yes};
    convert(model, 1);
    // An engine with an empty shape and a collision form with an empty SSUB list.
    hod.hodOut.dtrm.etsh.push_back(
        {"ETSH", 8 + 12 + 13 + 4, 12, "EngineShape1", 13, "EngineNozzle1", {EtshShape{}}});
    // An empty list still takes a 4-byte count, so both the SSUB header and the form enclosing it
    // grow by 4.
    hod.hodOut.dtrm.bsrm[0].ssub.lists.push_back({});
    hod.hodOut.dtrm.bsrm[0].ssubHeader.size += 4;
    hod.hodOut.dtrm.bsrm[0].header.size += 4;
    const HodFraming f = HodFramingChecker(finish()).check();
    EXPECT_EQ(f.dtrmChildren, (std::vector<std::string>{"HIER", "ETSH", "BNDV", "FORM"}));
}

} // namespace
} // namespace hf::test
