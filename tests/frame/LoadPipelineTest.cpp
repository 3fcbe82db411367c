/*
 * Drives the load pipeline through opening, reloading and shutdown on fake ports, and checks which
 * steps ran, what the window shows and which files are left. The fake ports and the fake window
 * append text steps to one shared trace, so order is tested by comparing positions in it. A test
 * usually scripts the fakes first and then makes the call, because answers and failures are picked
 * up while the load runs. Tests on Rig find the log lines in memory, while those about where a log
 * lands use a real FileLog and read the files back.
 */
#include "frame/LoadPipeline.h"

#include "base/Paths.h"
#include "frame/FileLog.h"
#include "frame/PeoModelPort.h"

#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestServices.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace hf {
namespace {

using test::Trace;

// One pipeline with fake ports, a fake window and scripted services.
struct Rig {
    // Members are built in this order and destroyed in reverse. The view needs the trace inside
    // fakes, and the pipeline is given the members above it, so the pipeline has to stay last.
    test::TestServices t;
    test::FakePorts fakes;
    test::FakeFrameView view{fakes.trace};
    test::FakeSummary summary;
    Ship ship;
    test::ScratchFolder folder;
    LoadPipeline pipeline{ship, t.services, view, summary, fakes.ports(), folder.path()};

    Rig()
    {
        // With the backup offer off, no backup question mixes with the prompts that the tests
        // count.
        t.prefs.AlwaysShowBackup = false;
        // A fixed clock lets the log header be compared as a whole string.
        pipeline.now = [] { return "01/02/2024 10:11:12"; };
        // The marker fake needs the summary to pass its message on. Without this link the tests
        // that read the summary's notes would find none.
        fakes.markers->summary = &summary;
    }

    // Gives the position of the first step that equals the text. A missing step fails the test but
    // still returns a number, the length of the trace, so with 5 steps recorded a missing one
    // reads as 5 and sorts after the real ones.
    std::size_t at(const std::string &step) const
    {
        const Trace &trace = fakes.trace;
        auto it = std::find(trace.begin(), trace.end(), step);
        EXPECT_NE(it, trace.end()) << "missing step " << step;
        return static_cast<std::size_t>(it - trace.begin());
    }
    // The whole step must match, arguments included: "importPEO" alone does not find "importPEO
    // /x/kav.peo". Unlike at(), a missing step is no failure here, so this also serves to show
    // that something did not run.
    bool ran(const std::string &step) const
    {
        const Trace &trace = fakes.trace;
        return std::find(trace.begin(), trace.end(), step) != trace.end();
    }
    // Looks through the statuses of the whole run, not just the last one, so a text that was later
    // replaced still counts.
    bool statusShown(const std::string &text) const
    {
        const auto &s = t.progress.statuses;
        return std::find(s.begin(), s.end(), text) != s.end();
    }
};

TEST(LoadPipeline, GeometryRoadRunsTheStepsInOrder)
{
    Rig rig;
    // An object's number is its place in this list, from Root as 0 to Loose as 4. The child lists
    // below and the "Add3Dobject" steps use the same numbers.
    rig.fakes.model->names = {"Root", "Hull", "Gun", "Engine", "Loose"};
    // 0 -> {1, 3}, 1 -> {2}; object 4 hangs nowhere below the root and gets no 3D object.
    rig.fakes.panels->children = {{0, {1, 3}}, {1, {2}}};
    const std::string file = rig.folder.write("kav.PEO");

    rig.pipeline.LoadThisFile(file);

    EXPECT_EQ(rig.view.currentFile, file);
    const std::vector<std::string> order = {"timer off",
                                            "ClearMaterialList",
                                            "ClearTree",
                                            "ClearLogBox",
                                            "eraseModel",
                                            "eraseMarkers",
                                            "importPEO " + file,
                                            "CreateObjectTree",
                                            "Add3Dobject 0",
                                            "Add3Dobject 1",
                                            "Add3Dobject 2",
                                            "Add3Dobject 3",
                                            "ShowMaterials",
                                            "PlaceCamera 10",
                                            "SelectRootNode",
                                            "SetObjectDetails 0 True",
                                            "timer on",
                                            "checkForMex",
                                            "checkForMad " + rig.folder.text() + "kav.mad",
                                            "AddPointLight 200 200 200 -5 -5 0",
                                            "view3d 0",
                                            "EnableAllMainTabs",
                                            "ResetObjectSize"};
    // Neighbours are compared in pairs, which fixes the order of the whole list but lets other
    // steps come between them. Since at() finds the first occurrence, a step that runs twice is
    // judged by its first run.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(rig.at(order[i - 1]), rig.at(order[i])) << order[i - 1] << " / " << order[i];
    EXPECT_FALSE(rig.ran("Add3Dobject 4"));

    EXPECT_TRUE(rig.pipeline.shipLoaded());
    EXPECT_TRUE(rig.pipeline.lightAdded());
    EXPECT_TRUE(rig.statusShown("Ship loaded"));
    EXPECT_TRUE(rig.view.enabled(FrameCommand::FileSave));
    EXPECT_TRUE(rig.view.enabled(FrameCommand::FileSaveAs));
    EXPECT_TRUE(rig.view.enabled(FrameCommand::Reload));
    EXPECT_TRUE(rig.view.enabled(FrameCommand::AddToLod));
    EXPECT_TRUE(rig.view.enabled(FrameCommand::BackupCreate));
    // The folder holds no backup of kav.PEO, so one can be created but none can be loaded.
    EXPECT_FALSE(rig.view.enabled(FrameCommand::BackupLoad));
    EXPECT_FALSE(rig.view.enabled(FrameCommand::FileSaveSHP));
    EXPECT_TRUE(rig.ship.frame.peoOnly);
    // The root's details were shown last, yet no object counts as selected. The value -1 means
    // none, as it also does after an aborted load.
    EXPECT_EQ(rig.ship.frame.selectedObject, -1);
    EXPECT_EQ(rig.view.objectNameCaption, "Root");
    EXPECT_EQ(rig.view.materialCounts, (std::pair<int, int>{3, 2}));
    EXPECT_EQ(rig.view.dialogFileName, file);
    EXPECT_FALSE(rig.view.progressShown);
    EXPECT_FALSE(rig.t.progress.busy);

    // The ship log restarts with its header at level 0.
    ASSERT_GE(rig.t.log.lines.size(), 2u);
    EXPECT_EQ(rig.t.log.lines[0].text, "Hullforge v2.0 beta 2 log opened: 01/02/2024 10:11:12");
    EXPECT_EQ(rig.t.log.lines[0].level, 0);
    EXPECT_EQ(rig.t.log.lines[1].text, std::string(30, '-'));
    // The log takes the ship's path with the extension replaced, so kav.PEO gives kav.log in the
    // same folder, whatever the case of the extension.
    EXPECT_EQ(rig.pipeline.modelLogPath(), rig.folder.text() + "kav.log");
}

// Slot 0 of the list stays an empty string and the logs start at 1, so three loads give a count of
// 3 but a vector of 4. A ship loaded twice is listed twice, and a loop over the list must expect
// both the empty slot and the repeats.
TEST(LoadPipeline, EachLoadRegistersItsLogFromIndexOne)
{
    Rig rig;
    const std::string a = rig.folder.write("a.peo");
    const std::string b = rig.folder.write("b.geo");
    rig.pipeline.LoadThisFile(a);
    rig.pipeline.LoadThisFile(b);
    rig.pipeline.LoadThisFile(a);
    EXPECT_EQ(rig.pipeline.nLogFiles(), 3);
    EXPECT_EQ(rig.pipeline.logFiles(),
              (std::vector<std::string>{"", rig.folder.text() + "a.log",
                                        rig.folder.text() + "b.log", rig.folder.text() + "a.log"}));
}

// A pipeline started with a port missing says which one, instead of silently doing nothing.
TEST(LoadPipeline, RefusesToStartWithAPortMissing)
{
    test::TestServices t;
    test::Trace trace;
    test::FakeFrameView view{trace};
    test::FakeSummary summary;
    Ship ship;
    test::ScratchFolder folder;
    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*unplug)(LoadPorts &);
        const char *message;
    };
    const Case cases[] = {
        {[](LoadPorts &p) { p.model.reset(); }, "The ship model port is not plugged in."},
        {[](LoadPorts &p) { p.panels.reset(); }, "The ship panels port is not plugged in."},
        {[](LoadPorts &p) { p.preview.reset(); }, "The 3D preview port is not plugged in."},
        {[](LoadPorts &p) { p.markers.reset(); }, "The marker port is not plugged in."},
        {[](LoadPorts &p) { p.animation.reset(); }, "The animation port is not plugged in."},
        {[](LoadPorts &p) { p.objImport.reset(); }, "The OBJ import port is not plugged in."},
        {[](LoadPorts &p) { p.shipLog.reset(); }, "The ship log port is not plugged in."},
    };
    for (const Case &c : cases) {
        // Each round starts from a full set of ports and removes one, so the message can only be
        // about that port.
        LoadPorts ports = NullLoadPorts();
        c.unplug(ports);
        try {
            // The check belongs to the constructor, which must throw before anything is loaded.
            // The next line is reached only when it did not, and then names the port that was let
            // through.
            LoadPipeline pipeline{ship, t.services, view, summary, ports, folder.path()};
            ADD_FAILURE() << "started without: " << c.message;
        } catch (const Error &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The extension is matched in any case but otherwise exactly. A trailing space, surrounding
// quotes, no extension at all or a companion type such as .mex ends in the refusal message, not in
// a guess at the type.
TEST(LoadPipeline, ExtensionDecidesTheRoad)
{
    struct Case {
        std::string name;
        std::string road; // the trace step the road starts with, "" for a refusal
    };
    const std::vector<Case> cases = {
        {"ship.peo", "importPEO"},     {"SHIP.PEO", "importPEO"}, {"ship.geo", "importPEO"},
        {"ship.obj", "ImportObjFile"}, {"ship.peo ", ""},         {"ship", ""},
        {"\"ship.peo\"", ""},          {"ship.mex", ""},
    };
    for (const Case &c : cases) {
        Rig rig;
        // The window and the ship start with values from an earlier load, so that the refusal can
        // be seen to clear some of them and leave others.
        rig.view.currentFile = "previous.peo";
        rig.view.lodFiles = {"lod1.peo"};
        rig.ship.frame.modelFiles.mexFile = "previous.mex";
        // The file has to exist, because a missing one is reported with a different message before
        // its type matters.
        const std::string file = rig.folder.write(c.name);
        rig.pipeline.LoadThisFile(file);
        const bool started =
            std::any_of(rig.fakes.trace.begin(), rig.fakes.trace.end(), [&](const std::string &s) {
                // Searching backwards from position 0 is a test for "starts with". An empty road
                // would match any step that way, so it is ruled out first.
                return !c.road.empty() && s.rfind(c.road, 0) == 0;
            });
        EXPECT_EQ(started, !c.road.empty()) << c.name;
        // The dialog remembers the chosen name even when the type is refused.
        EXPECT_EQ(rig.view.dialogFileName, file) << c.name;
        if (c.road.empty()) {
            ASSERT_EQ(rig.t.prompts.asked.size(), 1u) << c.name;
            EXPECT_EQ(rig.t.prompts.asked[0].text, "Sorry this file type is not supported!");
            EXPECT_EQ(rig.t.prompts.asked[0].buttons, MsgButtons::OK);
            // A refusal leaves the loaded ship, but its companion paths and the LOD file list
            // are forgotten before the name is looked at.
            EXPECT_EQ(rig.view.currentFile, "previous.peo");
            EXPECT_TRUE(rig.view.lodFiles.empty());
            EXPECT_EQ(rig.ship.frame.modelFiles.mexFile, "");
            EXPECT_TRUE(rig.fakes.trace.empty());
        }
    }
}

// Existence is checked before the log starts and before the ship is touched, for the geometry,
// ship data and OBJ types alike. Without that order a mistyped name would leave a log beside a
// ship that is not there, or empty the one that is loaded. The last name also lacks its folder.
TEST(LoadPipeline, AFileThatDoesNotExistIsNamedAndStartsNoLog)
{
    for (const char *name :
         {"ship500.peo", "ship500.GEO", "ship500.shp", "ship500.obj", "gone/ship500.peo"}) {
        Rig rig;
        const std::string file = rig.folder.text() + name;
        rig.pipeline.LoadThisFile(file);
        ASSERT_EQ(rig.t.prompts.asked.size(), 1u) << name;
        EXPECT_EQ(rig.t.prompts.asked[0].text, "The file " + file + " does not exist.");
        EXPECT_TRUE(rig.t.errors.reported.empty()) << name;
        EXPECT_TRUE(rig.fakes.trace.empty()) << name;
        EXPECT_TRUE(rig.t.log.lines.empty()) << name;
        EXPECT_EQ(rig.pipeline.nLogFiles(), 0) << name;
        // Not even an empty log or a new folder may be left behind.
        EXPECT_TRUE(fs::is_empty(rig.folder.path())) << name;
    }
}

// Follows a ship data file to its LOD list and on to the first mesh, which becomes the current
// file while the dialog keeps the .shp name. The two names differ on purpose: saving concerns the
// mesh, and the open dialog returns to what the user picked.
TEST(LoadPipeline, ShipDataRoadMakesTheFirstMeshCurrent)
{
    Rig rig;
    rig.folder.write("Data/kav.lod", "pMeshFile Data\\kav_0.peo\r\n");
    const std::string shp = rig.folder.write("kav.shp");
    // The four entries are the LOD list, the mex, the mad and the ship data file, in that order.
    // The first is spelled with a backslash and other case than the file written above, so it is
    // found only if both are dealt with.
    rig.fakes.markers->shpFiles = {"data\\KAV.LOD", "kav.mex", rig.folder.text() + "kav.mad", shp};
    rig.fakes.model->lodFirstMesh = rig.folder.text() + "Data/kav_0.peo";
    rig.fakes.model->version = 1280;
    rig.fakes.markers->message = "Gun0 has no object";
    // The flag is set as if a lone geometry file had been loaded before, so the check below proves
    // that this road clears it.
    rig.ship.frame.peoOnly = true;
    // Starts as true so that the test also fails when the summary is never shown and the callback
    // never runs.
    bool busyWhileShown = true;
    rig.summary.whileShown = [&] { busyWhileShown = rig.t.progress.busy; };

    rig.pipeline.LoadThisFile(shp);

    // The ship data is read first but adopted only later. That gap lets a load with no usable LOD
    // list stop without replacing the ship that is open.
    EXPECT_LT(rig.at("loadShpFile " + shp), rig.at("adoptShipData"));
    // The LOD list is found case-insensitively, relative to the ship-data file's folder.
    EXPECT_TRUE(rig.ran("loadLodFile " + rig.folder.text() + "Data/kav.lod True"));
    EXPECT_EQ(rig.view.currentFile, rig.folder.text() + "Data/kav_0.peo");
    EXPECT_EQ(rig.view.lodPath, rig.folder.text());
    EXPECT_EQ(rig.view.dialogFileName, shp);
    EXPECT_EQ(rig.ship.frame.modelFiles.mexFile, "kav.mex");
    EXPECT_FALSE(rig.ship.frame.peoOnly);
    EXPECT_TRUE(rig.view.enabled(FrameCommand::MultiFile));
    EXPECT_TRUE(rig.view.enabled(FrameCommand::FileSaveSHP));
    EXPECT_TRUE(rig.ran("checkForMad " + rig.folder.text() + "kav.mad"));
    // An expansion ship opened through its ship data shows the marker reader's messages.
    ASSERT_EQ(rig.summary.shownWith.size(), 1u);
    EXPECT_EQ(rig.summary.shownWith[0], "Gun0 has no object\n");
    // The load has ended when the summary shows: the pointer is the normal one.
    EXPECT_FALSE(busyWhileShown);
    EXPECT_FALSE(rig.t.progress.busy);
}

// The fake model, but reading LOD lists with the program's own reader.
class ListReadingModel : public test::FakeModel {
public:
    using FakeModel::FakeModel;
    void loadLodFile(Ship &ship, Services &services, LodListView &view, const std::string &lodFile,
                     bool setCurrent) override
    {
        // A port made for this one call is enough, since its result goes into the ship and the
        // view that are passed in.
        PeoModelPort(std::make_shared<NullTexturePort>())
            .loadLodFile(ship, services, view, lodFile, setCurrent);
    }
};

// Reads a whole file for comparison. A missing file gives "(none)" and an empty one gives "", so a
// test can tell a log that was never made from one that was made and holds nothing. The error code
// overload keeps a failed lookup from throwing.
std::string textOf(const fs::path &file)
{
    std::error_code ec;
    if (!fs::exists(file, ec))
        return "(none)";
    const auto bytes = ReadFileBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// A pipeline on the fake ports whose ship logs go through a real file log, with its fallback
// folder "data" in the scratch folder. makeModel, when given, makes the model port in place of
// the fake one.
struct FileLoggedRig {
    // The order matters here too: the log needs the folder and the preferences, and the services
    // refer to the log. Tests unpack these members by position, so a member added or moved must be
    // followed in their bindings.
    test::TestServices t;
    test::FakePorts fakes;
    test::FakeFrameView view{fakes.trace};
    test::FakeSummary summary;
    Ship ship;
    test::ScratchFolder folder;
    const fs::path data = folder.path() / "data";
    FileLog log{folder.path(), t.prefs};
    Services services{log, t.prompts, t.errors, t.progress, t.prefs, t.switches};
    // Held by pointer because the ports are put together in the constructor body, after the
    // members have been built.
    std::unique_ptr<LoadPipeline> pipeline;

    explicit FileLoggedRig(
        const std::function<std::shared_ptr<ShipModelPort>(test::Trace &)> &makeModel = {})
    {
        // The log asks for the current file when it needs it, so it follows the pipeline from ship
        // to ship. The lambda holds this, so a rig must not be copied or moved.
        log.setCurrentFileProvider([this] { return view.CurrentFile(); });
        log.setFallbackFolder(data);
        LoadPorts ports = fakes.ports();
        if (makeModel)
            ports.model = makeModel(fakes.trace);
        ports.shipLog = std::make_shared<FileShipLog>(log);
        pipeline =
            std::make_unique<LoadPipeline>(ship, services, view, summary, ports, folder.path());
        pipeline->now = [] { return "today"; };
    }
};

// A LOD list can name a mesh through "..", outside the ship's folder. Such a mesh is read and
// becomes current, but nothing may be written, replaced or deleted beside it: the log moves to the
// fallback folder and no backup is made. The outside files hold the word "precious", so any change
// to them shows.
TEST(LoadPipeline, AListEntryLeavingTheShipsFolderNeverGetsALogBesideIt)
{
    struct Case {
        const char *list;
        const char *current;   // relative to the scratch folder
        const char *logBeside; // relative to the scratch folder; "" when the log is moved
    };
    const Case cases[] = {
        // A missing first mesh is passed over; the next one, in the folder, logs beside itself.
        {"pMeshFile ..\\outside\\other.zzz\r\npMeshFile real.peo\r\n", "ship/real.peo",
         "ship/real.log"},
        // A mesh outside may be read, but its log goes to the fallback folder.
        {"pMeshFile ..\\outside\\victim.peo\r\n", "ship/../outside/victim.peo", ""},
        // Its base would be ".../ship/..", its log "..log" in the ship's folder.
        {"pMeshFile ..\\outside\\noext\r\n", "ship/../outside/noext", ""},
    };
    for (const Case &c : cases) {
        FileLoggedRig rig(
            [](test::Trace &trace) { return std::make_shared<ListReadingModel>(trace); });
        auto &[t, fakes, view, summary, ship, folder, data, log, services, pipeline] = rig;
        // The backup offer, answered Yes, makes a copy only beside a mesh in the folder.
        t.prefs.AlwaysShowBackup = true;
        // With the answer Yes, a backup that is missing is due to the pipeline's own rule and not
        // to the user's refusal.
        t.prompts.answers = {MsgResult::Yes};

        folder.write("ship/real.peo");
        folder.write("ship/kav.lod", c.list);
        for (const char *name : {"victim.peo", "noext", "other.log", "victim.log", "noext.log"})
            folder.write(std::string("outside/") + name, "precious");
        fakes.markers->shpFiles = {"kav.lod", "", "", ""};

        pipeline->LoadThisFile(folder.write("ship/kav.shp"));

        // The path keeps its ".." as joined from folder and list entry. A check that only compares
        // how the text begins would therefore take it for a path inside the ship's folder.
        EXPECT_EQ(view.currentFile, folder.text() + c.current) << c.list;
        EXPECT_TRUE(pipeline->shipLoaded()) << c.list;
        for (const char *name : {"other.log", "victim.log", "noext.log"})
            EXPECT_EQ(textOf(folder.path() / "outside" / name), "precious") << c.list;
        EXPECT_EQ(textOf(folder.path() / "ship" / "..log"), "(none)") << c.list;
        for (const char *name : {"Backup of victim.peo", "Backup of noext"})
            EXPECT_FALSE(fs::exists(folder.path() / "outside" / name)) << c.list;
        // The first character tells whether the log text is empty. Only the case with its log
        // beside the mesh, real.peo, expects a backup.
        EXPECT_EQ(fs::exists(folder.path() / "ship" / "Backup of real.peo"), *c.logBeside != 0)
            << c.list;
        const std::string header = "[0] " + t.prefs.info.appTitle + " log opened: today\r\n";
        if (*c.logBeside) {
            // Both the path the pipeline reports and the file on disk are checked, since the
            // pipeline could name one place while the log wrote to another.
            EXPECT_EQ(pipeline->modelLogPath(), folder.text() + c.logBeside) << c.list;
            EXPECT_EQ(textOf(folder.path() / c.logBeside).rfind(header, 0), 0u) << c.list;
            EXPECT_TRUE(
                std::find(t.progress.statuses.begin(), t.progress.statuses.end(), "Ship loaded")
                != t.progress.statuses.end())
                << c.list;
        } else {
            // The log name is worked out as for a normal ship and only its last part is kept.
            // "ship/../outside/victim.peo" gives victim.log, while "ship/../outside/noext" is cut
            // at its last dot, inside "..", and gives "..log".
            const fs::path moved = data / PathFromText(BaseName(c.current) + "log").filename();
            EXPECT_EQ(pipeline->modelLogPath(), TextFromPath(moved)) << c.list;
            EXPECT_EQ(textOf(moved).rfind(header, 0), 0u) << c.list;
            // A moved log is named in the final status, because the user would otherwise look for
            // it beside the ship.
            EXPECT_EQ(t.progress.statuses.back(), "Ship loaded; its log is " + TextFromPath(moved))
                << c.list;
            // The shutdown question deletes the log where it is, not a file beside the mesh.
            EXPECT_EQ(pipeline->logFiles().back(), TextFromPath(moved)) << c.list;
        }
    }
}

// A folder that refuses writing must not stop the load or raise an error. The log goes to the
// fallback folder, and an old log that cannot be removed keeps its text.
TEST(LoadPipeline, AShipInAReadOnlyFolderLoadsWithItsLogInTheFallbackFolder)
{
    // With an old log the folder cannot delete, and without one, where none can be made.
    for (const bool oldLog : {true, false}) {
        FileLoggedRig rig;
        auto &[t, fakes, view, summary, ship, folder, data, log, services, pipeline] = rig;
        t.prefs.AlwaysShowBackup = false;
        const std::string file = folder.write("mod/sample.peo");
        if (oldLog)
            folder.write("mod/sample.log", "old");
        // The files are written before this line because afterwards the folder takes none.
        // Declared after the rig, the guard is also destroyed before the rig's scratch folder.
        test::ReadOnlyFolder readOnly(folder.path() / "mod");
        // Where the folder cannot be made read-only the check would prove nothing. The skip leaves
        // the whole test, not just this round.
        if (!readOnly.ready())
            GTEST_SKIP() << readOnly.reason();

        pipeline->LoadThisFile(file);

        EXPECT_TRUE(t.errors.reported.empty())
            << oldLog << ": " << t.errors.reported[0].description;
        // The first error is read only when the check before this fails, so the index never
        // touches an empty list in a passing run.
        EXPECT_TRUE(pipeline->shipLoaded()) << oldLog;
        const fs::path moved = data / "sample.log";
        EXPECT_EQ(pipeline->modelLogPath(), TextFromPath(moved)) << oldLog;
        EXPECT_EQ(textOf(moved).rfind("[0] " + t.prefs.info.appTitle + " log opened: today\r\n", 0),
                  0u)
            << oldLog;
        EXPECT_EQ(t.progress.statuses.back(), "Ship loaded; its log is " + TextFromPath(moved))
            << oldLog;
        EXPECT_EQ(textOf(folder.path() / "mod" / "sample.log"), oldLog ? "old" : "(none)");
    }
}

// Both rounds must end in the same message and leave the ship as it was. They differ in one thing:
// the reader runs only when the list exists, and in that round it finds no mesh to make current.
TEST(LoadPipeline, MissingLodListLeavesTheLoadedShipAlone)
{
    // A list that is missing, and one that names no mesh: neither may load anything.
    for (const bool listExists : {false, true}) {
        Rig rig;
        rig.view.currentFile = "previous.peo";
        rig.view.lodPath = "";
        rig.view.lodFiles = {"lod1.peo"};
        rig.view.keyCaption = "o3";
        // Filled with old names so that the clearing of the companion paths can be seen. It
        // happens at the start of a load and is not undone when the load stops.
        rig.ship.frame.modelFiles = {"old.lod", "old.mex", "old.mad", "old.shp"};
        rig.ship.frame.peoOnly = true;
        rig.ship.frame.selectedObject = 3;
        if (listExists)
            rig.folder.write("kav.lod", "NUMBER_OF_LODS 0\r\n");
        rig.fakes.markers->shpFiles = {"kav.lod", "kav.mex", "kav.mad", "kav.shp"};

        rig.pipeline.LoadThisFile(rig.folder.write("kav.shp"));

        EXPECT_EQ(rig.ran("loadLodFile " + rig.folder.text() + "kav.lod True"), listExists);
        ASSERT_EQ(rig.t.prompts.asked.size(), 1u);
        EXPECT_EQ(rig.t.prompts.asked[0].text, "No LOD file found! Aborting load.");
        EXPECT_FALSE(rig.ran("adoptShipData"));
        // The previous ship stays loaded, its companion paths, LOD file list, key label and
        // selection already forgotten.
        EXPECT_EQ(rig.ship.frame.modelFiles.lodFile, "");
        EXPECT_EQ(rig.ship.frame.modelFiles.shpFile, "");
        // Still set, because the flag changes only once ship data is really adopted.
        EXPECT_TRUE(rig.ship.frame.peoOnly);
        EXPECT_EQ(rig.ship.frame.selectedObject, -1);
        EXPECT_EQ(rig.view.currentFile, "previous.peo");
        EXPECT_EQ(rig.view.lodPath, "");
        EXPECT_TRUE(rig.view.lodFiles.empty());
        EXPECT_EQ(rig.view.keyCaption, "");
        // An untouched tree and no import step show that the load stopped before it began to empty
        // the old ship.
        EXPECT_FALSE(rig.ran("ClearTree"));
        EXPECT_FALSE(
            std::any_of(rig.fakes.trace.begin(), rig.fakes.trace.end(),
                        [](const std::string &s) { return s.rfind("importPEO", 0) == 0; }));
    }
}

// When the model cannot be read, the steps that follow an import are left out: no mex search, no
// tabs and no save commands. The progress display and the busy pointer must still be put back, or
// the window would stay locked looking after the failure.
TEST(LoadPipeline, AFailedReadIsNotALoad)
{
    Rig rig;
    rig.fakes.model->readSucceeds = false;
    rig.pipeline.LoadThisFile(rig.folder.write("broken.peo"));

    EXPECT_FALSE(rig.pipeline.shipLoaded());
    EXPECT_FALSE(rig.statusShown("Ship loaded"));
    EXPECT_TRUE(rig.statusShown("Load failed: " + rig.folder.text() + "broken.peo"));
    EXPECT_FALSE(rig.view.enabled(FrameCommand::FileSave));
    EXPECT_FALSE(rig.view.enabled(FrameCommand::FileSaveAs));
    EXPECT_FALSE(rig.ran("checkForMex"));
    EXPECT_FALSE(rig.ran("EnableAllMainTabs"));
    EXPECT_FALSE(rig.view.progressShown);
    EXPECT_FALSE(rig.t.progress.busy);
}

TEST(LoadPipeline, AFailedReadAfterALoadLeavesNothingToSave)
{
    Rig rig;
    rig.pipeline.LoadThisFile(rig.folder.write("kav.peo"));
    // The command has to be on first, otherwise finding it off later would say nothing about the
    // second load.
    ASSERT_TRUE(rig.view.enabled(FrameCommand::FileSave));

    // The first ship is emptied by the second load; its failed read must not be saved over
    // the broken file.
    rig.fakes.model->readSucceeds = false;
    rig.pipeline.LoadThisFile(rig.folder.write("broken.peo"));
    EXPECT_FALSE(rig.view.enabled(FrameCommand::FileSave));
    EXPECT_FALSE(rig.view.enabled(FrameCommand::FileSaveAs));
    EXPECT_TRUE(rig.statusShown("Load failed: " + rig.folder.text() + "broken.peo"));
    // The window shows no ship: not the failed file as current, nor the first ship's names.
    EXPECT_TRUE(rig.ran("ShowNoShip"));
    EXPECT_EQ(rig.view.currentFile, "");
    EXPECT_EQ(rig.view.objectNameCaption, "");
    EXPECT_FALSE(rig.pipeline.shipLoaded());
}

// A ship with unreadable lists still opens, but plain save stays off, since it would write the
// emptied lists over the only complete file. Saving under a new name is allowed, and the summary
// tells which lists were lost.
TEST(LoadPipeline, ADamagedShipOpensForSaveAsOnly)
{
    Rig rig;
    // The damage is entered during the import because that is when a real reader would find it,
    // after the old model has been erased.
    rig.fakes.model->duringImport = [&] {
        rig.ship.model.damagedLists = {"The polygon list of object 1 (Hull) could not be read; "
                                       "it is left empty."};
    };
    rig.pipeline.LoadThisFile(rig.folder.write("damaged.peo"));

    EXPECT_TRUE(rig.pipeline.shipLoaded());
    EXPECT_FALSE(rig.view.enabled(FrameCommand::FileSave));
    EXPECT_TRUE(rig.view.enabled(FrameCommand::FileSaveAs));
    // The number in the status is the count of damaged lists, here 1.
    EXPECT_TRUE(rig.statusShown(
        "Ship opened with damage: 1 list could not be read (save it under a new name)"));
    EXPECT_FALSE(rig.statusShown("Ship loaded"));
    ASSERT_EQ(rig.summary.shownWith.size(), 1u);
    EXPECT_EQ(rig.summary.shownWith[0],
              "The polygon list of object 1 (Hull) could not be read; it is left empty.\n");

    // The next ship read whole may be saved again.
    rig.fakes.model->duringImport = [&] { rig.ship.model.damagedLists.clear(); };
    rig.pipeline.LoadThisFile(rig.folder.write("kav.peo"));
    EXPECT_TRUE(rig.view.enabled(FrameCommand::FileSave));
    EXPECT_TRUE(rig.statusShown("Ship loaded"));
}

// The read itself succeeds here but leaves no root to build on. That is reported as an error,
// unlike the failed read above, and the ship is not offered for saving.
TEST(LoadPipeline, AModelWithoutObjectsIsReportedAndNotALoad)
{
    Rig rig;
    rig.fakes.model->names.clear();
    rig.pipeline.LoadThisFile(rig.folder.write("empty.peo"));
    ASSERT_EQ(rig.t.errors.reported.size(), 1u);
    EXPECT_EQ(rig.t.errors.reported[0].context.errProcedure, "PEOand3Dmain");
    EXPECT_FALSE(rig.pipeline.shipLoaded());
    EXPECT_FALSE(rig.view.enabled(FrameCommand::FileSave));
}

// Object 1 fails, so its child 2 is never tried, while its sibling 3 is still built. The error is
// caught at the object where it happens, which is why the result is {0, 3} with one report, and
// the ship still counts as loaded.
TEST(LoadPipeline, AFailingObjectSkipsOnlyItsOwnSubtree)
{
    Rig rig;
    rig.fakes.model->names = {"Root", "Hull", "Gun", "Engine"};
    rig.fakes.panels->children = {{0, {1, 3}}, {1, {2}}};
    rig.fakes.preview->failOn = 1;
    rig.pipeline.LoadThisFile(rig.folder.write("kav.peo"));

    EXPECT_EQ(rig.fakes.preview->built, (std::vector<int>{0, 3}));
    ASSERT_EQ(rig.t.errors.reported.size(), 1u);
    EXPECT_EQ(rig.t.errors.reported[0].description, "mesh failed");
    EXPECT_EQ(rig.t.errors.reported[0].context.errProcedure, "RecursivelyCreate3Dobjects");
    EXPECT_EQ(rig.t.errors.reported[0].context.errStep, "1");
    EXPECT_TRUE(rig.pipeline.shipLoaded());
}

// Notes gather until a summary is shown, and a new load does not clear them. The geometry load
// leaves the Gun0 line waiting, then the ship data load adds the Gun1 line and shows both in that
// order.
TEST(LoadPipeline, SummaryMessagesOfALoadNotShownStayForTheNextSummary)
{
    Rig rig;
    rig.fakes.model->version = 1280;
    rig.fakes.markers->message = "Gun0 has no object";
    // Through the geometry road peoOnly is set, so nothing is shown; the messages stay.
    rig.pipeline.LoadThisFile(rig.folder.write("kav.peo"));
    EXPECT_TRUE(rig.summary.shownWith.empty());
    EXPECT_EQ(rig.summary.notes, "Gun0 has no object\n");

    // The next summary, after a load through the ship data, shows them with its own.
    rig.folder.write("kav.lod", "pMeshFile kav.peo\r\n");
    rig.fakes.markers->shpFiles = {"kav.lod", "", "", ""};
    rig.fakes.model->lodFirstMesh = rig.folder.text() + "kav.peo";
    rig.fakes.markers->message = "Gun1 has no object";
    rig.pipeline.LoadThisFile(rig.folder.write("kav.shp"));
    ASSERT_EQ(rig.summary.shownWith.size(), 1u);
    EXPECT_EQ(rig.summary.shownWith[0], "Gun0 has no object\nGun1 has no object\n");
}

// When a backup already exists there is nothing to ask: loading it is offered, making another is
// not, and no prompt appears even with the preference on.
TEST(LoadPipeline, BackupOfferSetsTheBackupCommands)
{
    Rig rig;
    rig.t.prefs.AlwaysShowBackup = true;
    const std::string file = rig.folder.write("kav.peo");
    rig.folder.write("Backup of kav.peo");
    rig.pipeline.LoadThisFile(file);
    EXPECT_TRUE(rig.view.enabled(FrameCommand::BackupLoad));
    EXPECT_FALSE(rig.view.enabled(FrameCommand::BackupCreate));
    EXPECT_TRUE(rig.t.prompts.asked.empty());
}

TEST(LoadPipeline, MexLoadingCanBeSwitchedOff)
{
    Rig rig;
    // Setting the switch to true turns the loading off.
    rig.t.switches.chkMEXload = true;
    rig.pipeline.LoadThisFile(rig.folder.write("kav.peo"));
    EXPECT_FALSE(rig.ran("checkForMex"));
    EXPECT_TRUE(rig.pipeline.shipLoaded());
}

// A reload has to remove the old scene before the model is erased: marker meshes first, then the
// object frames, then the light. It also replaces the ship's log.
TEST(LoadPipeline, ReloadDeletesTheOldShipLogAndClearsTheScene)
{
    Rig rig;
    const std::string file = rig.folder.write("kav.peo");
    rig.pipeline.LoadThisFile(file);
    // Rig's log writes no such file, so the old one is put there by hand.
    rig.folder.write("kav.log", "old log");
    // Cleared so that at() finds the steps of the reload and not the same steps of the first load.
    rig.fakes.trace.clear();
    rig.fakes.markers->markers = 2;
    rig.view.tabsEnabled = true;

    EXPECT_TRUE(rig.pipeline.StartProcess());
    // The old log is gone; the new one is made before the load begins.
    EXPECT_EQ(textOf(rig.folder.path() / "kav.log"), "");
    EXPECT_LT(rig.at("RemoveMarkerMeshes"), rig.at("DetachObjectFrames 1"));
    EXPECT_LT(rig.at("DetachObjectFrames 1"), rig.at("RemoveLight"));
    EXPECT_LT(rig.at("RemoveLight"), rig.at("eraseModel"));
}

// Runs a reload with a real log that is already open on the file to be deleted. Lines from the
// first load must vanish, and later ones must reach the new file, not the deleted one.
TEST(LoadPipeline, AReloadStartsTheShipLogAfreshThroughTheOpenFileLog)
{
    test::TestServices t;
    t.prefs.AlwaysShowBackup = false;
    test::FakePorts fakes;
    test::FakeFrameView view{fakes.trace};
    test::FakeSummary summary;
    fakes.markers->summary = &summary;
    Ship ship;
    test::ScratchFolder folder;
    FileLog log(folder.path(), t.prefs);
    // Without this the log would not know which ship is current and could not follow it.
    log.setCurrentFileProvider([&view] { return view.CurrentFile(); });
    Services services{log, t.prompts, t.errors, t.progress, t.prefs, t.switches};
    LoadPipeline pipeline{ship, services, view, summary, fakes.ports(), folder.path()};
    pipeline.now = [] { return "01/02/2024 10:11:12"; };

    pipeline.LoadThisFile(folder.write("kav.peo"));
    // Marks the first log. If the reload merely appended, this line would still be found below.
    log.WriteLog("from the first load", 0);
    ASSERT_TRUE(pipeline.StartProcess());
    log.WriteLog("from the reload", 0);

    const auto bytes = ReadFileBytes(folder.path() / "kav.log");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("from the first load"), std::string::npos);
    EXPECT_EQ(
        text.rfind("[0] " + t.prefs.info.appTitle + " log opened: 01/02/2024 10:11:12\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("[0] from the reload\r\n"), std::string::npos) << text;
}

// The import calls back into the pipeline, as a click during a long load could. The inner load and
// the open dialog must both do nothing, leaving one log and no file question, because a second
// load would erase the model while the first still fills it.
TEST(LoadPipeline, NoSecondLoadInsideARunningOne)
{
    Rig rig;
    // Stays false if the callback never runs, so the test cannot pass without having tried the
    // inner load.
    bool busyDuringLoad = false;
    rig.fakes.model->duringImport = [&] {
        busyDuringLoad = rig.t.progress.busy && rig.pipeline.busy();
        rig.pipeline.LoadThisFile(rig.folder.write("other.peo"));
        rig.pipeline.mnuFileOpen_Click();
    };
    rig.pipeline.LoadThisFile(rig.folder.write("kav.peo"));
    EXPECT_TRUE(busyDuringLoad);
    EXPECT_FALSE(rig.ran("importPEO " + rig.folder.text() + "other.peo"));
    EXPECT_TRUE(rig.t.prompts.fileChoices.empty());
    EXPECT_EQ(rig.pipeline.nLogFiles(), 1);
    EXPECT_FALSE(rig.t.progress.busy);
}

// The stored file type counts from 0 and the dialog's filter from 1, so 0 selects filter 1 and 1
// selects filter 2. The start folder is the custom one if switched on, else the folder of the
// current file, else the program folder.
TEST(FileOpen, AsksWithTheFilterAndStartFolder)
{
    struct Case {
        std::int16_t defaultFileType;
        bool useCustom;
        std::string current;
        int filterIndex;
        std::string startDir; // "<program>" for the program folder
    };
    const std::vector<Case> cases = {
        {0, false, "", 1, "<program>"},
        {1, false, "", 2, "<program>"},
        {1, false, "/ships/kav/kav.peo", 2, "/ships/kav/"},
        {1, true, "/ships/kav/kav.peo", 2, "/custom"},
    };
    for (const Case &c : cases) {
        Rig rig;
        rig.t.prefs.DefaultFileType = c.defaultFileType;
        rig.t.prefs.UseCustomStartDir = c.useCustom;
        rig.t.prefs.CustomStartDir = "/custom";
        rig.view.currentFile = c.current;
        rig.view.dialogFileName = "last.shp";
        rig.pipeline.mnuFileOpen_Click();
        ASSERT_EQ(rig.t.prompts.fileChoices.size(), 1u);
        const FileChoice &choice = rig.t.prompts.fileChoices[0];
        EXPECT_EQ(choice.filter, "Geometry Files (*.peo,*.geo)|*.peo;*.geo|Grenmarch SHP files "
                                 "(*.shp)|*.shp|Wavefront OBJ files (*.obj)|*.obj");
        EXPECT_EQ(choice.filterIndex, c.filterIndex);
        // The scratch folder plays the program folder. Its path is known only at run time, hence
        // the marker text in the table.
        EXPECT_EQ(choice.initialDir,
                  c.startDir == "<program>" ? rig.folder.path().string() : c.startDir);
        EXPECT_EQ(choice.fileName, "last.shp");
    }
}

// A cancelled dialog and a choice of the file that is already open both end without a load, so
// unsaved work is not replaced by accident.
TEST(FileOpen, CancelAndTheCurrentFileLoadNothing)
{
    Rig rig;
    rig.view.currentFile = rig.folder.text() + "kav.peo";
    // After a ship-data load the dialog still holds the ship-data file: a cancel must not
    // reload it over the work.
    rig.view.dialogFileName = rig.folder.text() + "kav.shp";
    // The first click gets no file, which is a cancel, and the second gets the current one.
    rig.t.prompts.files = {std::nullopt, rig.view.currentFile};
    rig.pipeline.mnuFileOpen_Click();
    rig.pipeline.mnuFileOpen_Click();
    EXPECT_TRUE(rig.fakes.trace.empty());

    // Another spelling of the same name is another file.
    rig.t.prompts.files = {rig.folder.write("KAV.peo")};
    rig.pipeline.mnuFileOpen_Click();
    EXPECT_TRUE(rig.ran("importPEO " + rig.folder.text() + "KAV.peo"));
}

// The question counts the logs registered by the loads, not the files on disk: it says 2 although
// only a.log exists. Yes leaves the files and the list as they are, so the second call can ask
// again, and No then deletes what it finds.
TEST(Shutdown, AsksToKeepTheRunsLogsOnlyWhenThereAreSome)
{
    Rig rig;
    rig.pipeline.QueryUnloadLogs(2, 0);
    EXPECT_TRUE(rig.t.prompts.asked.empty());

    const std::string a = rig.folder.write("a.peo");
    const std::string b = rig.folder.write("b.peo");
    rig.pipeline.LoadThisFile(a);
    rig.pipeline.LoadThisFile(b);
    // Written by hand because Rig's log keeps its lines in memory.
    rig.folder.write("a.log");
    // b.log was deleted meanwhile: skipped without error.
    rig.t.prompts.answers = {MsgResult::Yes};
    rig.pipeline.QueryUnloadLogs(2, 0);
    ASSERT_EQ(rig.t.prompts.asked.size(), 1u);
    EXPECT_EQ(rig.t.prompts.asked[0].text,
              "Hullforge has generated 2 logfiles. Do you want to keep them?");
    EXPECT_EQ(rig.t.prompts.asked[0].title, "Hullforge 2.0, initiating shutdown sequence...");
    EXPECT_EQ(rig.t.prompts.asked[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(rig.t.prompts.asked[0].icon, MsgIcon::Question);
    EXPECT_TRUE(std::filesystem::exists(rig.folder.path() / "a.log"));

    rig.t.prompts.answers = {MsgResult::No};
    rig.pipeline.QueryUnloadLogs(2, 0);
    EXPECT_FALSE(std::filesystem::exists(rig.folder.path() / "a.log"));
    EXPECT_TRUE(rig.t.errors.reported.empty());
}

} // namespace
} // namespace hf
