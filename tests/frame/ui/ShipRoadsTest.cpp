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

#include <gtest/gtest.h>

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

} // namespace
} // namespace hf
