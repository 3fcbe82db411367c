/*
 * Runs the save commands on a small two-object ship and checks which files reach the disk, what
 * the user is told and what is reported as an error. The PEO is really written to a scratch folder
 * and read back, while the MEX, MAD and SHP writers are fakes whose outcome a test sets before it
 * runs a command. The Saving fixture ties these together: a test fills in the view's paths, queues
 * dialog answers, calls a command and then looks at the result, the status texts and the recorded
 * calls.
 */
#include "frame/SaveCommands.h"

#include "base/MemoryPrefsStore.h"
#include "base/Paths.h"
#include "frame/HullforgePrefs.h"
#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/TexturePort.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace hf {
namespace {

// Writers that put a line into the file they are given, or fail, and remember the calls.
class WritingMarkers : public NullMarkerPort {
public:
    WriteOutcome ExportMEX(Ship &, Services &, const std::string &file, bool isExpansion) override
    {
        // The call is recorded before the outcome is looked at, so a test can tell a writer that
        // failed from one that was not reached.
        calls.push_back("ExportMEX " + file + (isExpansion ? " 262" : " 258"));
        if (outcome == WriteOutcome::Written)
            WriteFileAtomically(PathFromText(file), std::string_view("mex"));
        return outcome;
    }
    // Touches no file even when it reports Written; tests of the SHP command look at the recorded
    // call instead.
    WriteOutcome saveSHPfile(Ship &, Services &, const std::string &file) override
    {
        calls.push_back("saveSHPfile " + file);
        return outcome;
    }
    WriteOutcome outcome = WriteOutcome::Written;
    std::vector<std::string> calls;
};

class WritingAnimation : public NullAnimationPort {
public:
    WriteOutcome ExportMad(Ship &, Services &, const std::string &file) override
    {
        calls.push_back("ExportMad " + file);
        if (outcome == WriteOutcome::Written)
            WriteFileAtomically(PathFromText(file), std::string_view("mad"));
        return outcome;
    }
    WriteOutcome outcome = WriteOutcome::Written;
    std::vector<std::string> calls;
};

std::string contents(const std::string &file)
{
    // The bytes are compared as they are, so a changed line end or a truncated file shows up too.
    const auto bytes = ReadFileBytes(PathFromText(file));
    return std::string(bytes.begin(), bytes.end());
}

bool exists(const std::string &file)
{
    return fs::exists(PathFromText(file));
}

// A loaded two-object ship, a window that holds its current path, and writers.
struct Saving {
    // Members are initialised in the order they are declared: the view is built from the trace,
    // and the commands from the ship, services, view and both writers, so saves has to stay last.
    test::TestServices t;
    test::Trace trace;
    test::FakeFrameView view{trace};
    test::ScratchFolder folder;
    Ship ship;
    WritingMarkers markers;
    WritingAnimation animation;
    SaveCommands saves{ship, t.services, view, markers, animation};

    Saving()
    {
        // Gun is object 1 and also node 1 of the tree, which the tests rely on when they break its
        // name or its deleted flag.
        ship.model.objects = {test::makeObject("Root", 2), test::makeObject("Gun", 1)};
        ship.model.materials = {test::makeMaterial(0)};
        ship.model.textures = {{"hull", false, nullptr}};
        test::finishTables(ship);
        // The tree is built from the object records, so this comes after the tables are finished.
        BuildObjectTree(ship);
    }
    // Reads a saved file into a fresh ship, so nothing of the ship in memory can hide a wrong
    // write. A failed read is recorded as a test failure but does not stop the test; the caller
    // then gets whatever was read.
    Ship readBack(const std::string &file)
    {
        Ship back;
        NullTexturePort textures;
        EXPECT_TRUE(importPEO(back, t.services, textures, PathFromText(file))) << file;
        return back;
    }
};

TEST(SaveCommands, EachCommandNamesItsFilesUnderItsBase)
{
    // One call of SaveFiles: an empty lodPath stands for a mesh opened directly, and saveAs
    // matters only to the SaveAs command. An empty file list means that there is nothing to write.
    struct Case {
        SaveCommand command;
        std::string current, lodPath, saveAs;
        std::vector<std::string> files;
    };
    // With mesh /s/lod/hull.peo and lodPath /s/, the base is the folder /s/ plus the mesh's name
    // without folder and extension, /s/hull. With an empty lodPath the base is the mesh path
    // without its extension, so /s/ship.GEO gives /s/ship.mad.
    const std::vector<Case> cases = {
        {SaveCommand::All, "/s/ship.peo", "", "", {"/s/ship.peo", "/s/ship.mex", "/s/ship.mad"}},
        // After a load through a ship-data file the companions go to its folder under the
        // mesh's name, also for a mesh in a subfolder; PEO and MEX only stay beside the mesh.
        {SaveCommand::All,
         "/s/lod/hull.peo",
         "/s/",
         "",
         {"/s/hull.peo", "/s/hull.mex", "/s/hull.mad"}},
        {SaveCommand::Peo, "/s/lod/hull.peo", "/s/", "", {"/s/lod/hull.peo"}},
        {SaveCommand::Mex, "/s/lod/hull.peo", "/s/", "", {"/s/lod/hull.mex"}},
        {SaveCommand::Mad, "/s/lod/hull.peo", "/s/", "", {"/s/hull.mad"}},
        {SaveCommand::Shp, "/s/lod/hull.peo", "/s/", "", {"/s/hull.shp"}},
        {SaveCommand::Mad, "/s/ship.GEO", "", "", {"/s/ship.mad"}},
        {SaveCommand::Peo, "/s/ship.GEO", "", "", {"/s/ship.GEO"}},
        // The current path of an OBJ import is never overwritten with PEO bytes.
        {SaveCommand::Peo, "/s/ship.obj", "", "", {"/s/ship.peo"}},
        {SaveCommand::SaveAs, "/s/ship.peo", "", "/t/new.geo", {"/t/new.geo"}},
        {SaveCommand::SaveAs, "/s/ship.peo", "", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SaveFiles(c.command, c.current, c.lodPath, c.saveAs), c.files)
            << static_cast<int>(c.command) << " " << c.current;
}

TEST(SaveCommands, SaveAllWritesTheThreeFilesInTheChosenEditionThenSaysDone)
{
    Saving s;
    // The mesh sits one folder below the ship-data folder, so a file written to the wrong one of
    // the two is noticed.
    s.view.currentFile = s.folder.text() + "lod/hull.peo";
    s.view.lodPath = s.folder.text();
    // The flag selects the edition for both formats: true gives PEO version 1280 and the 262 MEX,
    // false gives 1026 and 258.
    const SaveResult result = s.saves.mnuSaveAll_Click(true);
    ASSERT_TRUE(result.succeeded) << result.shown;
    const std::string base = s.folder.text() + "hull.";
    // The order counts as well: the PEO comes first, then the MEX and the MAD.
    EXPECT_EQ(result.written, (std::vector<std::string>{base + "peo", base + "mex", base + "mad"}));
    EXPECT_EQ(s.markers.calls, (std::vector<std::string>{"ExportMEX " + base + "mex 262"}));
    EXPECT_EQ(s.animation.calls, (std::vector<std::string>{"ExportMad " + base + "mad"}));
    EXPECT_EQ(s.t.progress.statuses.back(), "'Save All' done!");
    EXPECT_EQ(s.t.log.boxLines.front(), "\r\nSaving " + base + "peo");
    EXPECT_EQ(s.readBack(base + "peo").model.peoVersion, 1280);
    // Save All puts the PEO beside its companions and creates none at the mesh's own path.
    EXPECT_FALSE(exists(s.folder.text() + "lod/hull.peo"));
    EXPECT_TRUE(s.t.errors.reported.empty());
}

TEST(SaveCommands, ASaveWhoseLogLinesAreLostSaysSoAndStillWritesItsFiles)
{
    // Each row runs one command and gives the full text expected when log lines are lost during
    // it. The commands differ in their closing words but share the added sentence.
    const struct {
        const char *name;
        std::function<SaveResult(Saving &)> run;
        std::string shown;
    } cases[] = {
        {"all", [](Saving &s) { return s.saves.mnuSaveAll_Click(false); },
         "'Save All' done! The log could not be written."},
        {"peo", [](Saving &s) { return s.saves.mnuSavePeo_Click(false); },
         "Save done! The log could not be written."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Saving s;
        s.view.currentFile = s.folder.text() + "hull.peo";
        // The count starts at 7, so a command that only tested it for being above zero would
        // wrongly claim a loss; it has to look at what changed while it ran.
        s.t.log.failures = 7; // lost before the command: not this save's news
        SaveResult quiet = c.run(s);
        EXPECT_FALSE(quiet.logLost);
        EXPECT_EQ(quiet.shown.find("log"), std::string::npos) << quiet.shown;

        // From here on the log loses lines while the command runs, which must change the message
        // but not the success of the save.
        s.t.log.losing = true;
        const SaveResult result = c.run(s);
        EXPECT_TRUE(result.succeeded);
        EXPECT_TRUE(result.logLost);
        EXPECT_EQ(result.shown, c.shown);
        EXPECT_EQ(s.t.progress.statuses.back(), c.shown);
        EXPECT_EQ(s.readBack(s.folder.text() + "hull.peo").model.objects.size(), 2u);
    }
}

TEST(SaveCommands, AFailedPeoWriteKeepsEveryOldFileAndIsNotCalledDone)
{
    Saving s;
    s.view.currentFile = s.folder.write("ship.peo", "old peo");
    s.folder.write("ship.mex", "old mex");
    s.folder.write("ship.mad", "old mad");
    // The length of 4 is needed: without it the string would end at the zero byte and become the
    // valid name "Gu".
    s.ship.model.objects[1].name = std::string("Gu\0n", 4); // the writer refuses the name
    // The node gets the same text so that tree and record still agree. The failure then belongs to
    // the write, and the error below names the command and not HierarchyRecalc.
    s.ship.objectTree.SetText(1, s.ship.model.objects[1].name);

    const SaveResult all = s.saves.mnuSaveAll_Click(false);
    EXPECT_FALSE(all.succeeded);
    EXPECT_EQ(contents(s.folder.text() + "ship.peo"), "old peo");
    EXPECT_EQ(contents(s.folder.text() + "ship.mex"), "old mex");
    EXPECT_EQ(contents(s.folder.text() + "ship.mad"), "old mad");
    // Save All stops at the failed PEO. Going on would leave new MEX and MAD files beside an old
    // mesh.
    EXPECT_TRUE(s.markers.calls.empty());
    EXPECT_TRUE(s.animation.calls.empty());
    ASSERT_EQ(s.t.errors.reported.size(), 1u);
    EXPECT_EQ(s.t.errors.reported[0].context.errProcedure, "mnuSaveAll_Click");
    EXPECT_NE(s.t.progress.statuses.back().find("ship.peo not written"), std::string::npos);

    // Save PEO leaves its safety copy holding the file as it was.
    const SaveResult peo = s.saves.mnuSavePeo_Click(false);
    EXPECT_FALSE(peo.succeeded);
    EXPECT_EQ(contents(s.folder.text() + "ship.peo"), "old peo");
    // The copy's name is the file's name with its last letter replaced, so ship.peo gives
    // ship.pe~. It stays after a failure and is removed after a success.
    EXPECT_EQ(contents(s.folder.text() + "ship.pe~"), "old peo");
}

TEST(SaveCommands, AFailedHierarchyUpdateStopsThePeoWriteBeforeTheFileIsTouched)
{
    Saving s;
    s.view.currentFile = s.folder.write("ship.peo", "old peo");
    // A node of a deleted object: the keys cannot be recalculated, and stale keys would
    // write wrong links.
    s.ship.model.objects[1].isDeleted = true;
    const SaveResult peo = s.saves.mnuSavePeo_Click(false);
    EXPECT_FALSE(peo.succeeded);
    EXPECT_EQ(contents(s.folder.text() + "ship.peo"), "old peo");
    // No safety copy exists because the hierarchy is updated before the copy is made.
    EXPECT_FALSE(exists(s.folder.text() + "ship.pe~"));
    ASSERT_EQ(s.t.errors.reported.size(), 1u);
    // The error is reported once, under the step that found it; the command adds only its own
    // status text.
    EXPECT_EQ(s.t.errors.reported[0].context.errProcedure, "HierarchyRecalc");
    EXPECT_EQ(s.t.progress.statuses.back(), "Save incomplete: " + s.folder.text()
                                                + "ship.peo not written: the hierarchy could "
                                                  "not be updated");
}

TEST(SaveCommands, AWriterThatIsMissingOrFailsIsNamedInsteadOfDone)
{
    // Both outcomes count as "not written", whether there is no writer at all or the writer tried
    // and failed.
    for (WriteOutcome outcome : {WriteOutcome::Unavailable, WriteOutcome::Failed}) {
        Saving s;
        s.view.currentFile = s.folder.text() + "ship.peo";
        s.markers.outcome = outcome;
        s.animation.outcome = outcome;
        const SaveResult all = s.saves.mnuSaveAll_Click(false);
        EXPECT_FALSE(all.succeeded);
        // The PEO is already on disk and stays listed, although the command as a whole did not
        // succeed.
        EXPECT_EQ(all.written, (std::vector<std::string>{s.folder.text() + "ship.peo"}));
        // Two problems show that a failed MEX does not keep the MAD from being tried.
        ASSERT_EQ(all.problems.size(), 2u);
        // rfind with start position 0 can match only at the beginning, so a result of 0 means
        // "starts with". The reason that follows is left open, as it differs between the two
        // outcomes.
        EXPECT_EQ(all.problems[0].rfind(s.folder.text() + "ship.mex not written", 0), 0u);
        EXPECT_EQ(all.problems[1].rfind(s.folder.text() + "ship.mad not written", 0), 0u);
        EXPECT_EQ(s.t.progress.statuses.back().rfind("Save incomplete: ", 0), 0u);

        EXPECT_FALSE(s.saves.mnuSaveMex_Click(false).succeeded);
        EXPECT_FALSE(s.saves.mnuSaveMad_Click().succeeded);
        EXPECT_NE(s.t.progress.statuses.back(), "MAD save done!");
    }
    // The plain ports write nothing and say so.
    Saving s;
    s.view.currentFile = s.folder.text() + "ship.peo";
    NullMarkerPort noMarkers;
    NullAnimationPort noAnimation;
    // These commands share the ship, services and view of the fixture but get the plain ports, so
    // only the writers differ.
    SaveCommands plain(s.ship, s.t.services, s.view, noMarkers, noAnimation);
    const SaveResult mex = plain.mnuSaveMex_Click(true);
    EXPECT_EQ(mex.shown, "Save incomplete: " + s.folder.text()
                             + "ship.mex not written: no MEX writer is available");
    EXPECT_FALSE(exists(s.folder.text() + "ship.mex"));
}

TEST(SaveCommands, SavePeoKeepsASafetyCopyOnlyUntilTheWriteSucceeded)
{
    Saving s;
    s.view.currentFile = s.folder.write("Ship.PEO", "old");
    const SaveResult result = s.saves.mnuSavePeo_Click(false);
    ASSERT_TRUE(result.succeeded) << result.shown;
    EXPECT_EQ(s.t.progress.statuses.back(), "Save done!");
    EXPECT_FALSE(exists(s.folder.text() + "Ship.pe~"));
    EXPECT_EQ(s.readBack(s.folder.text() + "Ship.PEO").model.objects.size(), 2u);

    // A file that is gone is written anew, without a copy.
    Saving gone;
    gone.view.currentFile = gone.folder.text() + "gone.peo";
    // A missing file is no error here: there are no old bytes to protect, so the copy step is
    // passed over.
    EXPECT_TRUE(gone.saves.mnuSavePeo_Click(false).succeeded);
    EXPECT_TRUE(exists(gone.folder.text() + "gone.peo"));

    // After an OBJ import the OBJ file stays as it is; the PEO goes beside it.
    Saving imported;
    imported.view.currentFile = imported.folder.write("model.obj", "v 0 0 0");
    EXPECT_TRUE(imported.saves.mnuSavePeo_Click(true).succeeded);
    EXPECT_EQ(contents(imported.folder.text() + "model.obj"), "v 0 0 0");
    EXPECT_EQ(imported.readBack(imported.folder.text() + "model.peo").model.peoVersion, 1280);
}

TEST(SaveCommands, SaveAsWritesTheChosenFileAndLeavesTheCurrentPath)
{
    Saving s;
    s.view.currentFile = s.folder.write("ship.peo", "old");
    s.view.dialogFileName = "ship.peo";
    // An empty answer stands for a cancelled dialog. Answers are queued before the command that
    // asks for them.
    s.t.prompts.files.push_back(std::nullopt);
    const SaveResult cancelled = s.saves.mnuFileSaveAs_Click(false);
    EXPECT_FALSE(cancelled.succeeded);
    // Cancelling is neither a success nor a problem: succeeded is false, yet there is nothing to
    // tell the user.
    EXPECT_TRUE(cancelled.problems.empty());
    // The proposal is the full current path, not the bare name that the open dialog left behind.
    EXPECT_EQ(s.t.prompts.fileChoices.back().fileName, s.view.currentFile);
    EXPECT_EQ(contents(s.folder.text() + "ship.peo"), "old");

    // Saving over the loaded file itself: the copy is named after the whole file name.
    s.t.prompts.files.push_back(s.folder.text() + "ship.peo");
    EXPECT_TRUE(s.saves.mnuFileSaveAs_Click(true).succeeded);
    // Save As adds "pe~" to the whole name, ship.peo giving ship.peope~, whereas Save PEO gives
    // ship.pe~. This copy too is gone after a success.
    EXPECT_FALSE(exists(s.folder.text() + "ship.peope~"));
    EXPECT_EQ(s.readBack(s.folder.text() + "ship.peo").model.peoVersion, 1280);

    const std::string other = s.folder.text() + "copy.geo";
    s.t.prompts.files.push_back(other);
    EXPECT_TRUE(s.saves.mnuFileSaveAs_Click(false).succeeded);
    EXPECT_EQ(s.readBack(other).model.peoVersion, 1026);
    // Save As does not switch the ship over to the new file, so a later plain save still goes to
    // ship.peo.
    EXPECT_EQ(s.view.currentFile, s.folder.text() + "ship.peo");
}

// The dialog proposes the ship being edited, not the file the open dialog last took, unless a
// name was chosen in this dialog before for that same ship.
TEST(SaveCommands, SaveAsProposesTheCurrentFileOrTheNameChosenForIt)
{
    Saving s;
    const std::string lod0 = s.folder.write("lod0.peo", "zero");
    const std::string lod1 = s.folder.write("lod1.peo", "one");
    // The two paths differ on purpose: the dialog's last file is LOD0 while LOD1 is being edited,
    // so a proposal taken from the wrong one shows.
    s.view.dialogFileName = lod0; // opened first, then switched to LOD1
    s.view.currentFile = lod1;
    s.t.prompts.files.push_back(std::nullopt);
    s.saves.mnuFileSaveAs_Click(false);
    EXPECT_EQ(s.t.prompts.fileChoices.back().fileName, lod1);

    const std::string copy = s.folder.text() + "lod1_copy.peo";
    s.t.prompts.files.push_back(copy);
    EXPECT_TRUE(s.saves.mnuFileSaveAs_Click(false).succeeded);
    s.t.prompts.files.push_back(std::nullopt);
    s.saves.mnuFileSaveAs_Click(false);
    // The name chosen a moment ago is proposed again because the current file is still lod1.peo.
    EXPECT_EQ(s.t.prompts.fileChoices.back().fileName, copy);

    // Another ship: its own file again.
    s.view.currentFile = lod0;
    s.t.prompts.files.push_back(std::nullopt);
    s.saves.mnuFileSaveAs_Click(false);
    EXPECT_EQ(s.t.prompts.fileChoices.back().fileName, lod0);
    EXPECT_EQ(contents(lod0), "zero");
}

// A save onto a read-only file fails deep in the write; the error names the command and the
// step that failed, not the last inner procedure the writer passed through.
TEST(SaveCommands, AFailedSaveNamesItsCommandAndStep)
{
    Saving s;
    const std::string file = s.folder.write("ship.peo", "old");
    s.view.currentFile = file;
    // The old file can still be read, so the save gets as far as writing before it fails.
    fs::permissions(PathFromText(file), fs::perms::owner_read);
    s.t.prompts.files.push_back(file);
    const SaveResult result = s.saves.mnuFileSaveAs_Click(false);
    // Write access is given back before the ASSERT below, which leaves the test at once when it
    // fails and would leave the file read-only.
    fs::permissions(PathFromText(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(result.succeeded);
    ASSERT_EQ(s.t.errors.reported.size(), 1u);
    const ErrorContext &context = s.t.errors.reported[0].context;
    EXPECT_EQ(context.errModule, "frmHullforge");
    EXPECT_EQ(context.errProcedure, "mnuFileSaveAs_Click");
    // The step text is the step's name, a bar and the file it worked on.
    EXPECT_EQ(context.errStep, "SavePEO|" + file);
    EXPECT_EQ(contents(file), "old");
}

TEST(SaveCommands, ShpOnlySaysWhenThereIsNothingToUpdate)
{
    Saving s;
    s.view.currentFile = s.folder.text() + "lod/hull.peo";
    s.view.lodPath = s.folder.text();
    const SaveResult missing = s.saves.mnuFileSaveSHP_Click();
    EXPECT_FALSE(missing.succeeded);
    // The SHP command updates an existing file and does not create one, so without hull.shp the
    // writer is not even called.
    EXPECT_TRUE(s.markers.calls.empty());
    // This command answers in a message box, where the other saves set the status text.
    ASSERT_EQ(s.t.prompts.asked.size(), 1u);
    EXPECT_EQ(s.t.prompts.asked[0].text,
              "Nothing to update: " + s.folder.text() + "hull.shp does not exist.");

    s.folder.write("hull.shp", "NAME hull");
    EXPECT_TRUE(s.saves.mnuFileSaveSHP_Click().succeeded);
    EXPECT_EQ(s.markers.calls,
              (std::vector<std::string>{"saveSHPfile " + s.folder.text() + "hull.shp"}));
    EXPECT_EQ(s.t.prompts.asked.back().text, "Save done!");

    // A ship-data file spelt in other letter case is the one updated.
    Saving upper;
    upper.view.currentFile = upper.folder.text() + "hull.peo";
    // The writer must be given the name as it is spelt on disk, not the hull.shp derived from the
    // mesh's name.
    const std::string spelt = upper.folder.write("HULL.SHP", "NAME hull");
    EXPECT_TRUE(upper.saves.mnuFileSaveSHP_Click().succeeded);
    EXPECT_EQ(upper.markers.calls, (std::vector<std::string>{"saveSHPfile " + spelt}));

    // Back to the first fixture, where hull.shp now exists, so the message is about the writer and
    // not about a missing file.
    s.markers.outcome = WriteOutcome::Unavailable;
    EXPECT_FALSE(s.saves.mnuFileSaveSHP_Click().succeeded);
    EXPECT_EQ(s.t.prompts.asked.back().text, "Save incomplete: " + s.folder.text()
                                                 + "hull.shp not updated: no SHP writer "
                                                   "is available");
}

TEST(SaveCommands, SaveTypeIsStoredAsDefaultFileFormat)
{
    test::TestServices t;
    MemoryPrefsStore store;
    SetSaveType(t.prefs, &store, true);
    EXPECT_EQ(t.prefs.DefaultFileFormat, 1280);
    EXPECT_EQ(store.text(kPrefsKeyPath, "DefaultFileFormat"), "1280");
    SetSaveType(t.prefs, &store, false);
    EXPECT_EQ(store.text(kPrefsKeyPath, "DefaultFileFormat"), "1026");
    // Without a store only the preference in memory changes; the choice is not kept anywhere else.
    SetSaveType(t.prefs, nullptr, true);
    EXPECT_EQ(t.prefs.DefaultFileFormat, 1280);
}

} // namespace
} // namespace hf
