/*
 * Runs the four-phase HOD export on the fixture's three-object ship and checks the prompts, the
 * export records and the finished file. Phase 1 builds the export, phases 2 to 4 add one level of
 * detail each to what it left in ship.hodExport, and phase 4 also writes the file, so the order of
 * the calls matters. The written bytes go through the framing checker and back through the reader.
 * Further cases cover refusals, a restart, a ship that lost an object and a file that cannot be
 * written.
 */
#include "hod/HodExportPhases.h"

#include "hod/HodExportFixture.h"
#include "hod/HodFixtures.h"
#include "hod/HodFramingChecker.h"
#include "hod/HodReader.h"
#include "hod/HodWriter.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf::test {
namespace {

using namespace hod;

// The export tests share their ship with the report's golden test of an exported file.
class HodExportPhasesTest : public ::testing::Test, protected ThreeObjectExport {};

// Follows one export from the first question to the file read back. run clears the recorded
// prompts before each phase, so messages() holds those of the latest phase.
TEST_F(HodExportPhasesTest, FourPhasesWriteAFileTheCheckerAndTheReaderAccept)
{
    const PhaseOutcome one = run(1);
    EXPECT_TRUE(one.finished);
    EXPECT_EQ(one.enabledThrough, 1);
    EXPECT_EQ(messages().back(), "All LOD0 loaded, you may continue to phase 2, loading LOD1.");
    EXPECT_FALSE(fs::exists(folder.path() / "kav_osprey.hod"));
    EXPECT_TRUE(fs::exists(folder.path() / "Hierarchy.txt"));
    // Phase 2 on the very ship asks nothing and adds a second level of like geometry.
    EXPECT_EQ(run(2).enabledThrough, 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "All LOD1 loaded, you may continue to phase 3, loading LOD2."}));
    // The same ship model is loaded for both levels, so the first vertex of LOD1 must equal that
    // of LOD0.
    EXPECT_EQ(ship.hodExport.hodOut.hvmd.mult[0].lods[1].body.parts[0].vertices[0].position,
              ship.hodExport.hodOut.hvmd.mult[0].lods[0].body.parts[0].vertices[0].position);
    EXPECT_EQ(run(3).enabledThrough, 3);
    EXPECT_EQ(messages().back(), "All LOD2 loaded, you may continue to phase 4, loading LOD3.");
    const PhaseOutcome four = run(4);
    EXPECT_TRUE(four.finished);
    // After the last phase there is no further one to enable, so the value is unset although the
    // phase finished.
    EXPECT_FALSE(four.enabledThrough);
    EXPECT_EQ(messages(), (std::vector<std::string>{"HOD ready & saved.."}));

    const std::vector<std::uint8_t> file = hodFile();
    const HodFraming f = HodFramingChecker(file).check();
    EXPECT_EQ(f.stats.size(), 2u);
    // One LMIP for each of the fixture's three DDS files: two for the hull and one for the gun.
    EXPECT_EQ(f.lmips.size(), 3u);
    ASSERT_EQ(f.mults.size(), 3u);
    EXPECT_EQ(f.mults[2].joint, "barrel");
    // One level from each of the four phases.
    EXPECT_EQ(f.mults[2].lods.size(), 4u);
    EXPECT_EQ(f.collisionForms, 3u);
    // Root, the nozzle, turret, barrel and the gun's four.
    EXPECT_EQ(f.joints, 8);
    EXPECT_EQ(f.dtrmChildren,
              (std::vector<std::string>{"HIER", "ETSH", "BURN", "BNDV", "FORM", "FORM", "FORM"}));

    HodReaderState state;
    // No answers are scripted here, since reading the file back is not expected to ask anything.
    ScriptedPrompts quiet;
    ReadHOD(
        state, file, [](const std::string &, const std::string &) {}, quiet, "kav_osprey");
    const HodFile &in = state.hodIn;
    const HodFile &out = ship.hodExport.hodOut;
    ASSERT_EQ(in.dtrm.bsrm.size(), 3u);
    // Compares each object's collision form as read with the one held in memory, so a field that
    // the writer and the reader treat differently is noticed.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(in.dtrm.bsrm[i].tris.vectors, out.dtrm.bsrm[i].tris.vectors);
        EXPECT_EQ(in.dtrm.bsrm[i].tris.faceCount, out.dtrm.bsrm[i].tris.faceCount);
        // The reader keeps the face lists that hold something.
        std::vector<std::vector<std::int16_t>> written, read;
        for (const IndexList &l : out.dtrm.bsrm[i].ssub.lists)
            if (l.count > 0)
                written.push_back(l.items);
        for (const IndexList &l : in.dtrm.bsrm[i].ssub.lists)
            if (l.count > 0)
                read.push_back(l.items);
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(read, written);
        EXPECT_EQ(in.dtrm.bsrm[i].ssub.flags, out.dtrm.bsrm[i].ssub.flags);
        EXPECT_EQ(in.dtrm.bsrm[i].bsph.radius, out.dtrm.bsrm[i].bsph.radius);
    }
    EXPECT_EQ(in.dtrm.bndv.cornerB, out.dtrm.bndv.cornerB);
    EXPECT_TRUE(state.hodChunkSeen.etsh);
    EXPECT_TRUE(state.hodChunkSeen.burn);
    EXPECT_TRUE(state.hodChunkSeen.bsrm);
}

// The refusals build on one another: the early ones need a ship without an export, the later ones
// need the export that phase 1 makes in between.
TEST_F(HodExportPhasesTest, EveryPhaseRefusesWhatItCannotConvertAndChangesNothing)
{
    Ship empty;
    const PhaseOutcome noShip = RunExportPhase(empty.hodExport, empty, 1, folder.path(), t.prompts);
    EXPECT_FALSE(noShip.finished);
    EXPECT_FALSE(noShip.enabledThrough);
    ASSERT_EQ(t.prompts.asked.size(), 1u);

    // No textures at all: refused at phase 1 before any question.
    Ship bare = ship;
    // Works on a copy, so the fixture's ship keeps its textures for the steps below.
    bare.model.textures.clear();
    t.prompts.asked.clear();
    EXPECT_FALSE(RunExportPhase(bare.hodExport, bare, 1, folder.path(), t.prompts).finished);
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_NE(t.prompts.asked[0].text.find("no textures"), std::string::npos);

    // A later phase before phase 1.
    t.prompts.asked.clear();
    EXPECT_FALSE(run(2).finished);
    EXPECT_EQ(t.prompts.asked.size(), 1u);

    ASSERT_TRUE(run(1).finished);
    // Snapshot of the export as file bytes, compared at the end to show that neither refused run
    // altered it.
    const std::vector<std::uint8_t> before = HodFileBytes(ship.hodExport);
    // More objects than phase 1 converted.
    ship.model.objects.push_back(ship.model.objects.back());
    // The ship now has 4 objects against the 3 that phase 1 converted, and the message must give
    // the ship's number.
    EXPECT_FALSE(run(2).finished);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("has 4 objects"), std::string::npos) << messages()[0];
    // Back to three objects, so that the missing engine file is the one reason for the next
    // failure.
    ship.model.objects.pop_back();
    // An engine file that vanished stops phase 1 with its name and keeps the earlier export.
    fs::remove(folder.path() / "BURN1.obj");
    const PhaseOutcome failed = run(1);
    EXPECT_FALSE(failed.finished);
    EXPECT_FALSE(failed.enabledThrough);
    EXPECT_NE(messages().back().find("BURN1.obj"), std::string::npos) << messages().back();
    // Phase 1 normally starts anew, but a failed one must leave the earlier export byte for byte
    // as it was.
    EXPECT_EQ(HodFileBytes(ship.hodExport), before);
}

TEST_F(HodExportPhasesTest, PhaseOneStartsAnewAndFewerObjectsKeepTheirLowerLevels)
{
    ASSERT_TRUE(run(1).finished);
    ASSERT_TRUE(run(2).finished);
    // The copy loses its last object but keeps the export with two levels for all three, as phase
    // 2 left it.
    Ship smaller = ship;
    smaller.model.objects.pop_back();
    smaller.hodExport = ship.hodExport;
    ASSERT_TRUE(RunExportPhase(smaller.hodExport, smaller, 3, folder.path(), t.prompts).finished);
    EXPECT_EQ(smaller.hodExport.hodOut.hvmd.mult[0].lodCount, 3);
    // The object that is gone gets no LOD2 and keeps its two earlier levels, while mult[0] rises
    // to 3.
    EXPECT_EQ(smaller.hodExport.hodOut.hvmd.mult[2].lodCount, 2);
    // A second phase 1 without engines on the ship: no ETSH or BURN of the first survives.
    ship.markers.mexChunks = {marker("c", {}), marker("r", {})};
    ship.markers.nMexChunks = 2;
    // Phase 1 is called directly because run would also script the gun joint's name, and this ship
    // has no gun marker to ask about.
    t.prompts.answers = {MsgResult::No, MsgResult::Yes};
    t.prompts.asked.clear();
    ASSERT_TRUE(RunExportPhase(ship.hodExport, ship, 1, folder.path(), t.prompts).finished);
    EXPECT_TRUE(ship.hodExport.hodOut.dtrm.etsh.empty());
    EXPECT_TRUE(ship.hodExport.hodOut.dtrm.burn.empty());
    // The level that phase 2 added is gone as well, since phase 1 starts with LOD0 alone.
    EXPECT_EQ(ship.hodExport.hodOut.hvmd.mult[0].lodCount, 1);
    EXPECT_EQ(ship.hodExport.hodOut.hvmd.stat.size(), 2u);
    // Root, turret and barrel: the 8 joints of the full ship less the nozzle and the gun's four.
    EXPECT_EQ(ship.hodExport.hodOut.dtrm.hier.jointCount, 3);
}

TEST_F(HodExportPhasesTest, AFileThatCannotBeWrittenIsNamedAndNotCalledSaved)
{
    for (int phase = 1; phase <= 3; ++phase)
        ASSERT_TRUE(run(phase).finished);
    // A folder in the way of the file.
    fs::create_directories(folder.path() / "kav_osprey.hod" / "x");
    // The folder bears the file's name and is not empty, so it can be neither opened for writing
    // nor simply replaced by a file.
    const PhaseOutcome four = run(4);
    EXPECT_FALSE(four.finished);
    ASSERT_EQ(messages().size(), 1u);
    // Compares the beginning alone, because the reason behind it depends on the system. The count
    // of one above shows that no message of success follows.
    EXPECT_EQ(messages()[0].rfind("The HOD file kav_osprey.hod could not be written: ", 0), 0u)
        << messages()[0];
}

// Both commands take nothing but the prompts, and each shows one message.
TEST(HodGoblins, TheGoblinCommandOnlySaysSoTwice)
{
    ScriptedPrompts prompts;
    GoblinsPrepare(prompts);
    GoblinsWrite(prompts);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "Not implemented yet.");
    EXPECT_EQ(prompts.asked[1].text, "Not implemented yet.");
}

} // namespace
} // namespace hf::test
