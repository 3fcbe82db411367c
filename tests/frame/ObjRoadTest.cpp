/*
 * Checks the load pipeline's handling of OBJ files, with fake ports that write each step into one
 * shared trace. There are two ways in: LoadThisFile adds the OBJ and keeps the current file, while
 * the import command asks for a file and makes it the current one. The tests look up steps in the
 * trace for their presence and order, and read the status texts to see whether the load counted as
 * complete, incomplete or failed.
 */
#include "frame/LoadPipeline.h"

#include "base/Preferences.h"
#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace hf {
namespace {

// The view writes into the fakes' trace and the pipeline is built from the members above it, so
// the declaration order matters.
struct Rig {
    test::TestServices t;
    test::FakePorts fakes;
    test::FakeFrameView view{fakes.trace};
    test::FakeSummary summary;
    Ship ship;
    test::ScratchFolder folder;
    LoadPipeline pipeline{ship, t.services, view, summary, fakes.ports(), folder.path()};

    Rig()
    {
        t.prefs.AlwaysShowBackup = false;
        // The fake model reports one object by default, which gives a load something to show.
        // Clearing this list produces the failed load.
        fakes.model->loadedNames = {"hull"};
    }
    // Gives the position of the first matching step and fails the test if there is none, so a bare
    // call serves as a check that the step took place.
    std::ptrdiff_t at(const std::string &step) const
    {
        const auto &trace = fakes.trace;
        const auto it = std::find(trace.begin(), trace.end(), step);
        EXPECT_NE(it, trace.end()) << "missing step " << step;
        return it - trace.begin();
    }
    std::ptrdiff_t count(const std::string &step) const
    {
        return std::count(fakes.trace.begin(), fakes.trace.end(), step);
    }
    // Looks through the whole history of status texts, so a message counts even if a later one
    // replaced it.
    bool statusShown(const std::string &text) const
    {
        const auto &s = t.progress.statuses;
        return std::find(s.begin(), s.end(), text) != s.end();
    }
};

TEST(ObjRoad, OpeningAnObjAddsItToTheTablesAndClosesAsALoad)
{
    Rig rig;
    rig.view.currentFile = rig.folder.text() + "base.peo";
    // Set to a known value so that a change left behind by the load would show at the end.
    rig.t.prefs.DuplicateMaterials = 0;
    const std::string obj = rig.folder.write("ship.obj");
    rig.pipeline.LoadThisFile(obj);

    // Textures go beside the current file; the current file stays.
    const auto import = rig.at("ImportObjFile " + obj + " | " + rig.view.currentFile);
    EXPECT_EQ(rig.view.currentFile, rig.folder.text() + "base.peo");
    EXPECT_LT(rig.at("ClearLogBox"), import);
    // The tables and their lists are kept.
    EXPECT_EQ(rig.count("eraseModel"), 0);
    EXPECT_EQ(rig.count("ClearMaterialList"), 0);
    EXPECT_EQ(rig.count("ClearThumbnails"), 0);
    EXPECT_LT(import, rig.at("CreateObjectTree"));
    EXPECT_EQ(rig.count("ShowMaterials"), 2);
    EXPECT_EQ(rig.t.prefs.DuplicateMaterials, 0);
    EXPECT_LT(import, rig.at("checkForMex"));
    // The animation file is looked up by the current file's base name, base.mad, and not by the
    // OBJ's.
    rig.at("checkForMad " + rig.folder.text() + "base.mad");
    rig.at("view3d 0");
    EXPECT_TRUE(rig.statusShown("Ship loaded"));
    EXPECT_TRUE(rig.pipeline.shipLoaded());
    EXPECT_TRUE(rig.pipeline.lightAdded());
}

TEST(ObjRoad, AnImportThatFailedPartWayIsNotReportedAsLoaded)
{
    Rig rig;
    // The fake still reports a loaded object, so the import outcome alone turns the message into
    // "Load incomplete".
    rig.fakes.objImport->outcome = ObjImportOutcome::Incomplete;
    const std::string obj = rig.folder.write("ship.obj");
    rig.pipeline.LoadThisFile(obj);
    EXPECT_FALSE(rig.statusShown("Ship loaded"));
    EXPECT_TRUE(rig.statusShown("Load incomplete: " + obj));
}

TEST(ObjRoad, NothingToShowIsAFailedLoad)
{
    Rig rig;
    rig.fakes.model->loadedNames.clear();
    const std::string obj = rig.folder.write("ship.obj");
    rig.pipeline.LoadThisFile(obj);
    EXPECT_FALSE(rig.statusShown("Ship loaded"));
    EXPECT_TRUE(rig.statusShown("Load failed: " + obj));
    EXPECT_FALSE(rig.pipeline.shipLoaded());
}

TEST(ObjRoad, TheImportCommandMakesTheObjTheCurrentFile)
{
    Rig rig;
    rig.view.currentFile = rig.folder.text() + "base.peo";
    // The file dialog's remembered name must survive the command.
    rig.view.dialogFileName = "remembered.peo";
    // The upper-case extension must be accepted too.
    const std::string obj = rig.folder.text() + "Ship.OBJ";
    rig.t.prompts.files = {obj};
    rig.pipeline.mnuImportFromObj_Click();
    ASSERT_EQ(rig.t.prompts.fileChoices.size(), 1u);
    EXPECT_EQ(rig.t.prompts.fileChoices[0].filter, "Wavefront Object files (*.obj)|*.obj");
    EXPECT_EQ(rig.t.prompts.fileChoices[0].initialDir, rig.folder.text());
    EXPECT_EQ(rig.view.currentFile, obj);
    // Both paths are the OBJ, which shows that the current file was changed before the import
    // began.
    rig.at("ImportObjFile " + obj + " | " + obj);
    rig.at("checkForMad " + rig.folder.text() + "Ship.mad");
    EXPECT_EQ(rig.view.dialogFileName, "remembered.peo");
    EXPECT_TRUE(rig.statusShown("Ship loaded"));
}

TEST(ObjRoad, TheImportCommandIgnoresOtherFilesAndACancel)
{
    // The empty choice is a cancelled dialog; the other is a file without the OBJ extension.
    // Neither may change the current file or start a load.
    for (const std::optional<std::string> &choice :
         {std::optional<std::string>{}, std::optional<std::string>{"ship.peo"}}) {
        Rig rig;
        rig.view.currentFile = "base.peo";
        rig.t.prompts.files = {choice};
        rig.pipeline.mnuImportFromObj_Click();
        EXPECT_EQ(rig.view.currentFile, "base.peo");
        EXPECT_TRUE(rig.fakes.trace.empty() || rig.count("ClearLogBox") == 0);
    }
}

TEST(ObjRoad, AShipDataAnimationPathLoadsNoAnimations)
{
    Rig rig;
    // An animation path set by the ship data rules out the lookup by base name, so no checkForMad
    // step may appear, whatever its argument.
    rig.ship.frame.modelFiles.madFile = "kav.mad";
    rig.t.prompts.files = {rig.folder.text() + "ship.obj"};
    rig.pipeline.mnuImportFromObj_Click();
    EXPECT_TRUE(std::none_of(rig.fakes.trace.begin(), rig.fakes.trace.end(),
                             [](const std::string &s) { return s.rfind("checkForMad", 0) == 0; }));
}

} // namespace
} // namespace hf
