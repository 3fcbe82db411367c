// The deepest hierarchy a geometry file holds, in the main window as the program builds it:
// every object the mother of the next.
#include "frame/ui/frmHullforge.h"

#include "frame/LifTexturePort.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ui/PreviewBinding.h"
#include "model/PeoWriter.h"
#include "model/ui/ObjectsPage.h"
#include "preview/ScenePreview.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/PeakMemory.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"
#include "ui/GlGuard.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace hf {
namespace {

constexpr int kDepth = 32767;

// The chain written by our own writer; each link a triangle across the middle of the view, so
// that a click there meets every level.
void writeChain(const fs::path &file)
{
    test::TestServices t;
    Ship ship;
    ship.model.objects.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i) {
        PeoObject o = test::makeObject("link" + std::to_string(i), 1);
        o.vertices = {{-500, -500, 0, 0, 0}, {500, -500, 0, 0, 0}, {0, 500, 0, 0, 0}};
        o.nVertices = 3;
        o.motherKey = i; // record i is object i - 1; the root's 0 means none
        ship.model.objects.push_back(std::move(o));
    }
    ship.model.materials = {test::makeMaterial(0)};
    ship.model.textures = {{"hull", false, nullptr}};
    test::finishTables(ship);
    SavePEO(ship, t.services, file, false);
}

struct DeepWindow {
    test::TestServices t;
    test::ScratchFolder folder;
    Ship ship;
    std::shared_ptr<ScenePreview> preview = std::make_shared<ScenePreview>(ship, t.services);
    std::unique_ptr<frmHullforge> w;

    DeepWindow()
    {
        t.prefs.AlwaysShowBackup = false;
        LoadPorts ports = NullLoadPorts();
        ports.model = std::make_shared<PeoModelPort>(std::make_shared<LifTexturePort>(ship));
        ports.preview = std::make_shared<ScenePreviewPort>(preview);
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        w = std::make_unique<frmHullforge>(ship, t.services, std::move(ports), env);
        new PreviewBinding(*w, *preview);
        w->Form_Load();
        t.prompts.asked.clear();
    }
};

// The tab shows the whole chain, and a click in the middle, which meets every level, picks
// the deepest object.
TEST(DeepShip, TheObjectsTabShowsAndAPickAnswersAtTheDeepestHierarchy)
{
    DeepWindow d;
    writeChain(d.folder.path() / "deep.peo");
    d.t.prompts.files.push_back(d.folder.text() + "deep.peo");
    d.w->mnuFileOpen->trigger();
    ASSERT_TRUE(d.t.errors.reported.empty()) << d.t.errors.reported[0].description;
    ASSERT_EQ(d.w->lblStatus->text().toStdString(), "Ship loaded");
    d.w->show();
    d.w->SSTab1->setCurrentIndex(2);
    QApplication::processEvents();
    QTreeWidget *tree = d.w->objectsPage().treeHierarchy;
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->topLevelItemCount(), 1);

    const rm::Viewport &viewport = d.preview->canvas().GetViewport();
    const float x = viewport.GetWidth() / 2, y = viewport.GetHeight() / 2;
    // Every link, and the world axes at the root.
    ASSERT_GE(viewport.Pick(x, y).size(), std::size_t{kDepth});
    const std::int64_t growth = test::PeakMemoryGrowth([&] { d.preview->HitTest(x, y); });
    EXPECT_TRUE(d.t.errors.reported.empty());
    EXPECT_EQ(d.ship.frame.selectedObject, kDepth - 1);
    EXPECT_LT(growth, 200 << 20);
}

} // namespace
} // namespace hf
