// The roads into the editor end to end: the main window built as the program builds it (the
// PEO, SHP, MEX, MAD, LiF and OBJ code and the scene preview on the canvas), opening ships
// through its menu and saving them again.
#include "frame/ui/frmHullforge.h"

#include "base/MemoryPrefsStore.h"
#include "base/Paths.h"
#include "frame/FileLog.h"
#include "frame/ui/MainWiring.h"
#include "frame/ui/frmLoad.h"
#include "model/Hierarchy.h"
#include "model/PeoWriter.h"
#include "platform/rm/Frame.h"
#include "preview/ScenePreview.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/StatusText.h"
#include "support/TestServices.h"

#include "ui/ModalHelpers.h"
#include <QAction>
#include <QLabel>
#include <QListWidget>

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

namespace hf {
namespace {

// Every frame at or below `frame`.
void collectFrames(const rm::FramePtr &frame, std::vector<rm::FramePtr> &frames)
{
    for (const rm::FramePtr &child : frame->GetChildren()) {
        frames.push_back(child);
        collectFrames(child, frames);
    }
}

// The main window with every subsystem plugged in as the program plugs it.
struct Editor {
    test::TestServices t;
    test::ScratchFolder folder;
    MemoryPrefsStore store;
    Ship ship;
    FileLog log{folder.path(), t.prefs};
    MainWiring wiring{ship, t.services, log};
    std::shared_ptr<ScenePreview> preview = wiring.preview();
    std::unique_ptr<frmHullforge> w;

    Editor()
    {
        t.prefs.AlwaysShowBackup = false;
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, t.services, wiring.ports(), env);
        w->pipeline().now = [] { return "today"; };
        wiring.connect(*w);
        w->Form_Load();
        // Start-up questions (a canvas that cannot start without a display) are not the test's.
        t.prompts.asked.clear();
    }

    std::string path(const std::string &name) const { return folder.text() + name; }
    void open(const std::string &file)
    {
        t.prompts.files.push_back(file);
        w->mnuFileOpen->trigger();
    }
    std::string status() const { return test::StatusText(*w); }
    std::vector<std::string> errors() const { return test::ErrorsWithContext(t.errors); }
    std::string errorList() const
    {
        std::string all;
        for (const std::string &e : errors())
            all += e + "\n";
        return all;
    }
    // The object meshes that hang in the scene below the model frame.
    int drawnObjects() const
    {
        std::vector<rm::FramePtr> frames;
        collectFrames(preview->modelFrame, frames);
        int count = 0;
        for (const Object3D &r : preview->peo3Dobjects)
            if (r.visible && r.meshBuilder
                && std::find(frames.begin(), frames.end(), r.frame) != frames.end())
                ++count;
        return count;
    }
};

// A ship written by our own writer from objects given with their mothers (1-based, 0 = none).
void writeShip(const fs::path &file, std::vector<PeoObject> objects)
{
    test::TestServices t;
    Ship ship;
    ship.model.objects = std::move(objects);
    ship.model.materials = {test::makeMaterial(0)};
    ship.model.textures = {{"hull", false, nullptr}};
    test::finishTables(ship);
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    SavePEO(ship, t.services, file, false);
}

PeoObject child(PeoObject o, std::int32_t mother)
{
    o.motherKey = mother;
    return o;
}

// A ship of empty objects whose mother keys are written as given, whatever tree they make.
void writeWithMothers(const fs::path &file, const std::vector<std::int32_t> &mothers)
{
    test::TestServices t;
    Ship ship;
    for (std::size_t i = 0; i < mothers.size(); ++i)
        ship.model.objects.push_back(
            child(test::makeObject(std::string(1, static_cast<char>('A' + i)), 0), mothers[i]));
    ship.model.materials = {test::makeMaterial(0)};
    ship.model.textures = {{"hull", false, nullptr}};
    test::finishTables(ship);
    SavePEO(ship, t.services, file, false);
}

// A first object that draws nothing must not take the rest of the ship out of the preview.
TEST(ShipRoads, AFirstObjectWithoutPolygonsKeepsTheShipInView)
{
    {
        Editor e;
        // The common modeller export: the vertex lists in a group of their own, the faces in
        // the next.
        e.folder.write("plane.obj", "g default\nv 0 0 0\nv 4 0 0\nv 4 2 0\nv 0 2 0\n"
                                    "g pPlane1\nf 1 2 3\nf 1 3 4\n");
        e.open(e.path("plane.obj"));
        EXPECT_TRUE(e.errors().empty()) << e.errorList();
        EXPECT_EQ(e.status(), "Ship loaded");
        EXPECT_EQ(e.drawnObjects(), 1);
        ASSERT_FALSE(e.preview->peo3Dobjects.empty());
        EXPECT_NE(e.preview->peo3Dobjects[0].frame, nullptr);
    }
    {
        Editor e;
        writeShip(e.folder.path() / "pivot.peo",
                  {test::makeObject("Pivot", 0), child(test::makeObject("Hull", 3), 1),
                   child(test::makeObject("Gun", 2), 2)});
        e.open(e.path("pivot.peo"));
        EXPECT_TRUE(e.errors().empty()) << e.errorList();
        EXPECT_EQ(e.status(), "Ship loaded");
        EXPECT_EQ(e.drawnObjects(), 2);
        // The default markers and the world axes hang on the root's frame.
        ASSERT_FALSE(e.preview->mex3Dobjects.empty());
        ASSERT_NE(e.preview->mex3Dobjects[0].frame, nullptr);
        ASSERT_NE(e.preview->worldAxes[0].frame, nullptr);
        EXPECT_EQ(e.preview->mex3Dobjects[0].frame->GetParent(), e.preview->peo3Dobjects[0].frame);
        EXPECT_EQ(e.preview->worldAxes[0].frame->GetParent(), e.preview->peo3Dobjects[0].frame);
    }
}

std::string fileText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A load that leaves nothing to draw shows the messages about the file and nothing else: no
// world axes and no marker meshes are built, and no internal failure follows.
TEST(ShipRoads, NothingToDrawShowsOnlyTheMessagesThatMatter)
{
    const struct {
        const char *what;
        std::function<std::string(Editor &)> make;
        std::vector<std::string> errors;
    } cases[] = {
        {"a ship of empty objects",
         [](Editor &e) {
             writeShip(e.folder.path() / "empty.peo",
                       {test::makeObject("A", 0), child(test::makeObject("B", 0), 1)});
             return e.path("empty.peo");
         },
         {}},
        {"an OBJ without faces",
         [](Editor &e) {
             e.folder.write("dots.obj", "g default\nv 0 0 0\nv 4 0 0\nv 4 2 0\n");
             return e.path("dots.obj");
         },
         {}},
        {"unreadable polygon lists",
         [](Editor &e) {
             const fs::path file = e.folder.path() / "lost.peo";
             writeShip(file, {test::makeObject("A", 2), child(test::makeObject("B", 2), 1)});
             std::string bytes = fileText(file);
             // Both polygon lists far past the end of the file.
             constexpr std::size_t kHeader = 68, kRecord = 112, kPolygonOffset = 32;
             const std::int32_t far = 0x7FFF0000;
             for (std::size_t i = 0; i < 2; ++i)
                 std::memcpy(&bytes[kHeader + i * kRecord + kPolygonOffset], &far, 4);
             e.folder.write("lost.peo", bytes);
             return e.path("lost.peo");
         },
         {"The polygon list of object 0 (2 entries at offset 2147418112) lies outside the file "
          "(781 bytes) [modPeo.GetFaces 2147418113|2|0]",
          "The polygon list of object 1 (2 entries at offset 2147418112) lies outside the file "
          "(781 bytes) [modPeo.GetFaces 2147418113|2|1]"}},
        {"a mother cycle the tree refuses",
         [](Editor &e) {
             // B names C as its mother and C names B.
             writeWithMothers(e.folder.path() / "cycle.peo", {0, 3, 2});
             return e.path("cycle.peo");
         },
         {"Object 2 would become a child of its own children (mother 2) "
          "[frmHullforge.CreateObjectTree ]"}},
    };
    for (const auto &c : cases) {
        Editor e;
        const std::string file = c.make(e);
        const test::ModalAction closeSummary([](QWidget *modal) { modal->close(); });
        e.open(file);
        EXPECT_EQ(e.errors(), c.errors) << c.what;
        EXPECT_EQ(e.drawnObjects(), 0) << c.what;
        for (const Object3D &axis : e.preview->worldAxes)
            EXPECT_EQ(axis.meshBuilder.get(), nullptr) << c.what;
        // The default markers are in the table, with their colours, but not in the scene.
        ASSERT_EQ(e.ship.markers.mexChunks.size(), 2u) << c.what;
        EXPECT_EQ(e.ship.markers.mexChunks[0].red, 255) << c.what;
        for (const Object3D &marker : e.preview->mex3Dobjects) {
            EXPECT_EQ(marker.meshBuilder.get(), nullptr) << c.what;
            EXPECT_EQ(marker.frame.get(), nullptr) << c.what;
        }
    }
}

// Runs one of our sample makers into `folder`, as run.sh does; true when it succeeded.
bool runTool(const char *tool, const fs::path &folder)
{
    const std::string out = folder.string();
    char *const argv[] = {const_cast<char *>(tool), const_cast<char *>(out.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, tool, nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The samples run.sh opens: the ship in both editions with its LOD list, ship data, markers,
// animations and texture.
void makeSamples(const Editor &e)
{
    ASSERT_TRUE(runTool(HF_MAKE_SAMPLE_SHIP, e.folder.path()));
    ASSERT_TRUE(runTool(HF_MAKE_SAMPLE_TEXTURES, e.folder.path()));
}

// What a loaded ship holds, to compare a ship with itself after a save.
struct ShipSummary {
    std::vector<std::string> objects; // name and list sizes of each object
    std::vector<std::string> markers; // kind and name of each marker
    std::vector<std::string> animations;
    bool operator==(const ShipSummary &) const = default;
};
std::ostream &operator<<(std::ostream &out, const ShipSummary &s)
{
    for (const auto &o : s.objects)
        out << o << "; ";
    for (const auto &m : s.markers)
        out << m << "; ";
    for (const auto &a : s.animations)
        out << a << "; ";
    return out;
}
ShipSummary summaryOf(const Ship &ship)
{
    ShipSummary s;
    for (const PeoObject &o : ship.model.objects)
        s.objects.push_back(o.name + " " + std::to_string(o.vertices.size()) + "/"
                            + std::to_string(o.polygons.size()) + " mother "
                            + std::to_string(o.motherKey));
    for (const MexChunk &c : ship.markers.mexChunks)
        s.markers.push_back(c.kind + " " + c.name);
    for (const auto &a : ship.animation.animations)
        s.animations.push_back(a.name);
    return s;
}

// A ship fully in view: every object drawn, the world axes and every marker built.
void expectShown(const Editor &e, const std::string &what, bool everyMarker = true)
{
    EXPECT_EQ(e.drawnObjects(), int(e.ship.model.objects.size())) << what;
    for (const Object3D &axis : e.preview->worldAxes)
        EXPECT_NE(axis.meshBuilder.get(), nullptr) << what;
    if (!everyMarker)
        return;
    for (const Object3D &marker : e.preview->mex3Dobjects)
        EXPECT_NE(marker.meshBuilder.get(), nullptr) << what << " " << marker.name;
}

TEST(ShipRoads, TheSampleOpensByItsGeometryFileAndSavesBackWhole)
{
    Editor e;
    makeSamples(e);
    e.open(e.path("sample.peo"));
    ASSERT_TRUE(e.errors().empty()) << e.errorList();
    EXPECT_EQ(e.status(), "Ship loaded");
    expectShown(e, "sample.peo");
    EXPECT_GT(e.ship.model.objects.size(), 1u);
    EXPECT_GT(e.ship.markers.mexChunks.size(), 2u);
    EXPECT_EQ(e.ship.animation.animations.size(), 2u);
    ASSERT_FALSE(e.ship.model.textures.empty());
    EXPECT_TRUE(e.ship.model.textures[0].lifFound);
    const ShipSummary loaded = summaryOf(e.ship);

    e.w->mnuSaveAll->trigger();
    EXPECT_TRUE(e.errors().empty()) << e.errorList();
    // Opened again from what was written, it is the same ship.
    e.w->mnuReload->trigger();
    EXPECT_TRUE(e.errors().empty()) << e.errorList();
    EXPECT_EQ(e.status(), "Ship loaded");
    EXPECT_EQ(summaryOf(e.ship), loaded);
    expectShown(e, "sample.peo saved");
}

TEST(ShipRoads, TheSampleOpensByItsShipDataWithItsLevelsOfDetail)
{
    Editor e;
    makeSamples(e);
    // The expansion ship opened through its ship data shows what its checks found.
    const test::ModalAction closeSummary([](QWidget *modal) { modal->close(); });
    e.open(e.path("sample.shp"));
    ASSERT_TRUE(e.errors().empty()) << e.errorList();
    EXPECT_EQ(e.status(), "Ship loaded");
    EXPECT_EQ(e.w->currentFilePath(), e.path("sample.peo"));
    ASSERT_EQ(e.w->lstLodFiles->count(), 1);
    EXPECT_EQ(e.w->lstLodFiles->item(0)->text().toStdString(), "sample_lod1.peo");
    EXPECT_EQ(e.ship.shipData.shpNumberOfGuns, 4);
    EXPECT_FALSE(e.ship.frame.peoOnly);
    expectShown(e, "sample.shp");

    const std::string before = fileText(e.folder.path() / "sample.shp");
    e.t.prompts.asked.clear();
    e.w->mnuFileSaveSHP->trigger();
    EXPECT_TRUE(e.errors().empty()) << e.errorList();
    ASSERT_EQ(e.t.prompts.asked.size(), 1u);
    EXPECT_EQ(e.t.prompts.asked[0].text, "Save done!");
    // Nothing was changed, so the gun values written are those read.
    EXPECT_EQ(fileText(e.folder.path() / "sample.shp"), before);
}

TEST(ShipRoads, AModellerExportOpensAndSavesAsAGeometryFile)
{
    Editor e;
    e.folder.write("plane.mtl", "newmtl hull\nKa 0.2 0.2 0.2\nKd 0.8 0.6 0.4\n");
    e.folder.write("plane.obj", "mtllib plane.mtl\n"
                                "g default\nv 0 0 0\nv 4 0 0\nv 4 2 0\nv 0 2 0\nv 0 0 3\n"
                                "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                "g pPlane1\nusemtl hull\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n"
                                "g pTail\nusemtl hull\nf 1/1 2/2 5/3\n");
    e.open(e.path("plane.obj"));
    ASSERT_TRUE(e.errors().empty()) << e.errorList();
    EXPECT_EQ(e.status(), "Ship loaded");
    EXPECT_EQ(e.drawnObjects(), 2);
    const ShipSummary loaded = summaryOf(e.ship);

    const std::string saved = e.path("plane.peo");
    e.t.prompts.files.push_back(saved);
    e.w->mnuFileSaveAs->trigger();
    EXPECT_TRUE(e.errors().empty()) << e.errorList();
    e.open(saved);
    EXPECT_TRUE(e.errors().empty()) << e.errorList();
    EXPECT_EQ(e.status(), "Ship loaded");
    EXPECT_EQ(e.drawnObjects(), 2);
    EXPECT_EQ(summaryOf(e.ship).objects.size(), loaded.objects.size());
}

// Keeps the first part of the file, `keep` of its size.
void cutFile(const fs::path &file, double keep)
{
    std::string bytes = fileText(file);
    bytes.resize(std::size_t(double(bytes.size()) * keep));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// One damaged file on each road: the message says what is wrong with it, what can still be
// shown is shown, the rest of the ship is not touched, and the file stays as it was.
TEST(ShipRoads, ADamagedFileOfEachKindIsReportedAndKeptAsItWas)
{
    const struct {
        const char *what;
        const char *damaged; // the file cut in half
        const char *opened;
        const char *status; // followed by the opened file's path when it ends in ": "
        std::vector<std::string> reporters; // module.procedure of each error shown
        bool shown;
    } cases[] = {
        // The lists past the cut are damaged: the ship opens for Save As only.
        {"geometry",
         "sample.peo",
         "sample.peo",
         "Ship opened with damage: 25 lists could not be read (save it under a new name)",
         {},
         false},
        {"markers", "sample.mex", "sample.peo", "Ship loaded", {"modMex.GetMexInfo"}, true},
        {"animations", "sample.mad", "sample.peo", "Ship loaded", {"modMad.GetMadInfo"}, true},
        {"Wavefront model",
         "ship.obj",
         "ship.obj",
         "Load incomplete: ",
         {"modPeo.MoveOBJtoPEO"},
         true},
    };
    for (const auto &c : cases) {
        Editor e;
        makeSamples(e);
        // Its second group names a vertex the file does not have.
        e.folder.write("ship.obj", "v 0 0 0\nv 4 0 0\nv 4 2 0\nv 0 2 0\ng hull\nf 1 2 3\n"
                                   "g fin\nf 1 3 4\nf 1 2 9\n");
        const fs::path damaged = e.folder.path() / c.damaged;
        if (c.damaged != std::string("ship.obj"))
            cutFile(damaged, 0.5);
        const std::string before = fileText(damaged);
        const test::ModalAction closeSummary([](QWidget *modal) { modal->close(); });
        e.open(e.path(c.opened));

        std::string status = c.status;
        if (status.size() > 2 && status.substr(status.size() - 2) == ": ")
            status += e.path(c.opened);
        EXPECT_EQ(e.status(), status) << c.what;
        std::vector<std::string> reporters;
        for (const auto &error : e.t.errors.reported)
            reporters.push_back(error.context.errModule + "." + error.context.errProcedure);
        if (c.reporters.empty()) {
            // The reader names what it could not read; nothing after it follows up.
            EXPECT_FALSE(reporters.empty()) << c.what;
            for (const auto &r : reporters)
                EXPECT_EQ(r.rfind("modPeo.", 0), 0u) << c.what << ": " << e.errorList();
        } else {
            EXPECT_EQ(reporters, c.reporters) << c.what << ": " << e.errorList();
        }
        if (c.shown) {
            EXPECT_GT(e.drawnObjects(), 0) << c.what;
            // A cut marker file shows the markers read before the cut.
            expectShown(e, c.what, c.damaged != std::string("sample.mex"));
        } else {
            if (e.status().rfind("Ship opened with damage", 0) == 0) {
                EXPECT_TRUE(e.w->mnuFileSaveAs->isEnabled()) << c.what;
            } else {
                EXPECT_EQ(e.drawnObjects(), 0) << c.what;
            }
            EXPECT_FALSE(e.w->mnuFileSave->isEnabled()) << c.what;
        }
        EXPECT_EQ(fileText(damaged), before) << c.what;
    }
}

// Ship data whose LOD list is missing says so and loads nothing.
TEST(ShipRoads, ShipDataWithoutItsLevelOfDetailListLoadsNothing)
{
    Editor e;
    makeSamples(e);
    fs::remove(e.folder.path() / "sample.lod");
    e.open(e.path("sample.shp"));
    EXPECT_TRUE(e.errors().empty()) << e.errorList();
    ASSERT_EQ(e.t.prompts.asked.size(), 1u);
    EXPECT_EQ(e.t.prompts.asked[0].text, "No LOD file found! Aborting load.");
    EXPECT_EQ(e.drawnObjects(), 0);
    EXPECT_TRUE(e.ship.model.objects.empty());
}

} // namespace
} // namespace hf
