// The roads into the editor end to end: the main window built as the program builds it (the
// PEO, SHP, MEX, MAD, LiF and OBJ code and the scene preview on the canvas), opening ships
// through its menu and saving them again.
#include "frame/ui/frmHullforge.h"

#include "base/MemoryPrefsStore.h"
#include "base/Paths.h"
#include "frame/LifTexturePort.h"
#include "frame/MadAnimationPort.h"
#include "frame/MexMarkerPort.h"
#include "frame/ObjImportAdapter.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ShipDataPort.h"
#include "frame/ui/PreviewBinding.h"
#include "frame/ui/frmLoad.h"
#include "markers/MexShipChecks.h"
#include "model/Hierarchy.h"
#include "model/PeoWriter.h"
#include "platform/rm/Frame.h"
#include "preview/ScenePreview.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <QAction>
#include <QLabel>
#include "ui/ModalHelpers.h"

#include <gtest/gtest.h>
#include <fstream>
#include <cstring>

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
    MexShipChecks mexChecks;
    std::shared_ptr<LifTexturePort> textures = std::make_shared<LifTexturePort>(ship);
    std::shared_ptr<ScenePreview> preview = std::make_shared<ScenePreview>(ship, t.services);
    std::shared_ptr<MexMarkerPort> markers = std::make_shared<MexMarkerPort>(preview);
    std::shared_ptr<MadAnimationPort> animation = std::make_shared<MadAnimationPort>();
    std::unique_ptr<frmHullforge> w;

    Editor()
    {
        t.prefs.AlwaysShowBackup = false;
        LoadPorts ports;
        ports.model = std::make_shared<PeoModelPort>(textures);
        ports.preview = std::make_shared<ScenePreviewPort>(preview);
        markers->setChecks(&mexChecks);
        ports.markers = std::make_shared<ShipDataPort>(markers);
        ports.animation = animation;
        ports.objImport = std::make_shared<ObjImportAdapter>(textures);
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, t.services, std::move(ports), env);
        w->pipeline().now = [] { return "today"; };
        textures->setSinks(w->textureSinks());
        markers->setFrameView(w.get());
        mexChecks.setLoadMessageSink(
            [this](const std::string &text) { w->loadSummary().AddLoadMessage(text); });
        animation->setView(w.get());
        new PreviewBinding(*w, *preview);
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
    std::string status() const
    {
        const QString whole = w->lblStatus->toolTip();
        return (whole.isEmpty() ? w->lblStatus->text() : whole).toStdString();
    }
    std::vector<std::string> errors() const
    {
        std::vector<std::string> texts;
        for (const auto &e : t.errors.reported)
            texts.push_back(e.description + " [" + e.context.errModule + "."
                            + e.context.errProcedure + " " + e.context.errStep + "]");
        return texts;
    }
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
        EXPECT_EQ(e.preview->mex3Dobjects[0].frame->GetParent(),
                  e.preview->peo3Dobjects[0].frame);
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

} // namespace
} // namespace hf
