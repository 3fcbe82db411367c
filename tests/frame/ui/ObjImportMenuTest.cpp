// An OBJ imported through File > Import > "Wavefront &OBJ file" in the main window as the
// program wires it: the OBJ becomes the current file, its groups the objects and its LiF map a
// loaded texture in the texture list.
#include "frame/ui/frmHullforge.h"

#include "base/MemoryPrefsStore.h"
#include "frame/LifTexturePort.h"
#include "frame/ObjImportAdapter.h"
#include "frame/PeoModelPort.h"
#include "model/Hierarchy.h"
#include "model/PeoLayoutChecker.h"
#include "model/PeoWriter.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"
#include "ui/TexturedMainWindow.h"

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace hf {
namespace {

// With the OBJ road plugged in.
struct MainWindow : test::TexturedMainWindow {
    MainWindow()
        : TexturedMainWindow(true)
    {}
};

TEST(ObjImportMenu, AnObjOpenedWhileAShipIsLoadedIsAddedToIt)
{
    MainWindow m;
    {
        test::TestServices t;
        Ship base;
        base.model.objects = {test::makeObject("hull", 2), test::makeObject("turret", 1)};
        base.model.objects[1].motherKey = 1;
        base.model.materials = {test::makeMaterial(0)};
        base.model.textures = {{"hull", false, nullptr}};
        test::finishTables(base);
        BuildObjectTree(base);
        RecalcHierarchyKeys(base.model, base.objectTree);
        SavePEO(base, t.services, m.folder.path() / "base.peo", true);
    }
    m.folder.write("parts/pod.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng pod\nf 1 2 3\ng fin\nf 3 2 1\n");
    m.t.prompts.files = {m.folder.text() + "base.peo", m.folder.text() + "parts/pod.obj"};
    m.w->mnuFileOpen->trigger();
    m.w->mnuFileOpen->trigger();

    EXPECT_TRUE(m.t.errors.reported.empty())
        << (m.t.errors.reported.empty() ? "" : m.t.errors.reported[0].description);
    EXPECT_EQ(m.w->currentFilePath(), m.folder.text() + "base.peo");
    const ShipModel &model = m.ship.model;
    ASSERT_EQ(model.nObjects, 4);
    EXPECT_EQ(model.objects[2].name, "pod");
    EXPECT_EQ(model.objects[3].motherKey, 1);
    // The OBJ's faces use the plain material added after the ship's own.
    ASSERT_EQ(model.nMaterials, 2);
    EXPECT_EQ(model.objects[2].polygons[0].material, 1);
    EXPECT_EQ(m.w->lblStatus->text(), "Ship loaded");

    // The grown ship saves as a PEO the independent checker accepts.
    ASSERT_TRUE(HierarchyRecalc(m.ship, m.t.services));
    const auto bytes = BuildPEO(m.ship, m.t.services, true);
    const auto checked = test::PeoLayoutChecker::check(bytes, model.nMaterials);
    EXPECT_TRUE(checked.ok()) << checked.report();
    EXPECT_EQ(checked.records.size(), 4u);
}

TEST(ObjImportMenu, AnImportedObjIsLoadedTextured)
{
    test::TestServices t;
    t.prefs.AlwaysShowBackup = false;
    test::ScratchFolder folder;
    MemoryPrefsStore store;
    Ship ship;
    LoadPorts ports = NullLoadPorts();
    auto textures = std::make_shared<LifTexturePort>(ship);
    ports.model = std::make_shared<PeoModelPort>(textures);
    ports.objImport = std::make_shared<ObjImportAdapter>(textures);
    FrameEnvironment env{folder.path(), {}, {}, [] {}};
    env.prefsStore = &store;
    frmHullforge w(ship, t.services, std::move(ports), env);
    textures->setSinks(w.textureSinks());
    w.pipeline().now = [] { return "today"; };
    w.Form_Load();
    t.prompts.asked.clear();

    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    palette[1] = {200, 100, 50, 0};
    test::LifBuilder::Canonical(2, 2, {0, 1, 1, 0}, palette, {}, {})
        .write(folder.path() / "hull.lif");
    folder.write("box.mtl", "newmtl Hull\r\nKd 0.8 0.8 0.8\r\nmap_Kd hull.lif\r\n");
    const std::string obj = folder.write(
        "box.obj", "mtllib box.mtl\r\nv 0 0 0\r\nv 9 0 0\r\nv 0 9 0\r\nvt 0 0\r\nvt 1 0\r\n"
                   "vt 0 1\r\ng hull\r\nusemtl Hull\r\nf 1/1 2/2 3/3\r\ng fin\r\nf 1 3 2\r\n");
    t.prompts.files.push_back(obj);
    w.mnuImportFromObj->trigger();

    EXPECT_TRUE(t.errors.reported.empty())
        << (t.errors.reported.empty() ? "" : t.errors.reported[0].description);
    EXPECT_EQ(w.currentFilePath(), obj);
    ASSERT_EQ(ship.model.nObjects, 2);
    EXPECT_EQ(ship.model.objects[1].name, "fin");
    // The map lay beside the OBJ, which is now the current file: it is copied under a new name.
    ASSERT_EQ(ship.model.textures.size(), 1u);
    EXPECT_EQ(ship.model.textures[0].name, "hull_OBJ");
    EXPECT_TRUE(ship.model.textures[0].lifFound);
    const auto *list = w.findChild<QTreeWidget *>("lstTextures");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "hull_OBJ");
    EXPECT_EQ(w.lblStatus->text(), "Ship loaded");
}

} // namespace
} // namespace hf
