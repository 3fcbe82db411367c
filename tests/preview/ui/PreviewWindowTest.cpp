#include "frame/ScenePreviewPort.h"
#include "frame/ui/PreviewBinding.h"
#include "frame/ui/frmHullforge.h"
#include "model/ui/ObjectsPage.h"
#include "platform/ui/RMCanvas.h"
#include "preview/PreviewFixture.h"
#include "support/FakeFrame.h"
#include "ui/GlGuard.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

// The main window with the real preview on its canvas; the model, tree and other neighbours
// are fakes, and the ship's tables are filled by the test before it loads.
struct PreviewWindow {
    TestServices t;
    FakePorts fakes;
    Ship ship;
    ScratchFolder folder;
    std::shared_ptr<ScenePreview> preview;
    std::unique_ptr<frmHullforge> w;
    std::vector<int> picked;

    PreviewWindow()
    {
        t.prefs.AlwaysShowBackup = false;
        t.prefs.RenderBackground = 2; // grey, told apart from what the ship draws
        preview = std::make_shared<ScenePreview>(ship, t.services);
        LoadPorts ports = fakes.ports();
        ports.preview = std::make_shared<ScenePreviewPort>(preview);
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        w = std::make_unique<frmHullforge>(ship, t.services, std::move(ports), env);
        w->pipeline().now = [] { return "today"; };
        new PreviewBinding(*w, *preview);
        w->Form_Load();
        w->resize(1000, 700);
    }

    // Loads the ship built in `ship` through the window's own pipeline.
    void load()
    {
        finishTables(ship);
        fakes.model->names.clear();
        for (const auto &o : ship.model.objects)
            fakes.model->names.push_back(o.name);
        // The tree order: each object below its mother (roots below the first object).
        for (int i = 1; i < ship.model.nObjects; ++i)
            fakes.panels->children[std::max(ship.model.objects[i].motherKey - 1, 0)].push_back(i);
        w->LoadThisFile(folder.write("ship.peo"));
        auto pick = preview->onObjectPicked;
        preview->onObjectPicked = [this, pick](int k) {
            picked.push_back(k);
            pick(k);
        };
        ASSERT_TRUE(w->pipeline().shipLoaded());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    RMCanvas &canvas() { return *w->RMCanvas1; }
    QWidget *glView() { return canvas().findChild<QWidget *>("RMCanvasView"); }

    QImage draw()
    {
        QImage img = canvas().GrabFramebuffer();
        EXPECT_FALSE(img.isNull());
        return img.convertToFormat(QImage::Format_RGB32);
    }
    static QRgb at(const QImage &img, double x, double y)
    {
        const double dpr = img.devicePixelRatio();
        return img.pixel(int(std::floor(x * dpr)), int(std::floor(y * dpr)));
    }
    QPointF centre() { return {canvas().width() / 2.0, canvas().height() / 2.0}; }

    // Real mouse events on the canvas's drawing surface.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF p)
    {
        QWidget *target = glView();
        QMouseEvent e(type, p, target->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void drag(Qt::MouseButton button, QPointF from, QPointF to)
    {
        mouse(QEvent::MouseButtonPress, button, button, from);
        mouse(QEvent::MouseMove, Qt::NoButton, button, (from + to) / 2);
        mouse(QEvent::MouseMove, Qt::NoButton, button, to);
        mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, to);
    }
    void click(QPointF p) { drag(Qt::LeftButton, p, p); }
};

double TurnAngle(const rm::Frame &frame, const rm::FramePtr &reference)
{
    const Quaternion q = frame.GetQuaternion(reference);
    const double n =
        std::sqrt(double(q.s) * q.s + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    return 2 * std::acos(std::min(1.0, std::fabs(q.s) / n));
}

// A sample-like ship: a hull, a bridge on it and two turrets, each its own object.
void sampleLikeShip(Ship &ship, std::shared_ptr<const Image32> texture = nullptr)
{
    auto &o = ship.model.objects;
    o.push_back(boxObject("hull", {-10, -3, -30}, {10, 3, 30}, 0));
    o.push_back(boxObject("turret", {-2, -1, -2}, {2, 1, 2}, 1));
    o.push_back(boxObject("turret", {-2, -1, -2}, {2, 1, 2}, 1));
    o.push_back(boxObject("bridge", {-3, -2, -3}, {3, 2, 3}, 1));
    for (int i = 1; i < 4; ++i)
        o[i].motherKey = 1;
    o[1].matrix = translated(4, 0, 20);
    o[2].matrix = translated(4, 0, -20);
    o[3].matrix = translated(0, 0, 32); // at the front, nearest to the camera
    ship.model.materials.push_back(makeMaterial(0, 1));
    ship.model.materials.push_back(makeMaterial(1, 1));
    ship.model.textures.push_back({"sample_hull", texture != nullptr, texture});
    ship.model.textures.push_back({"RMF99ba", false, nullptr});
}

TEST(PreviewWindow, TheLoadedShipShowsOnTheCanvas)
{
    HF_REQUIRE_GL();
    PreviewWindow win;
    sampleLikeShip(win.ship);
    win.load();
    EXPECT_TRUE(win.canvas().IsDrawing());
    EXPECT_EQ(win.preview->peo3Dobjects[1].frame->GetParent(), win.preview->peo3Dobjects[0].frame);
    const QImage img = win.draw();
    const QRgb background = PreviewWindow::at(img, 3, 3);
    EXPECT_EQ(qRed(background), 127);
    EXPECT_EQ(qGreen(background), 127);
    const QPointF c = win.centre();
    EXPECT_NE(PreviewWindow::at(img, c.x(), c.y()), background);
    EXPECT_GT(win.canvas().LastFrameStats().trianglesDrawn, 4 * 12);
}

// A ship far larger than the ordinary ones is drawn, not cut away by the back clip plane.
TEST(PreviewWindow, AVeryLargeShipShowsOnTheCanvas)
{
    HF_REQUIRE_GL();
    for (const float half : {10000.0f, 1e6f}) {
        PreviewWindow win;
        win.ship.model.objects.push_back(
            boxObject("hull", {-half, -half / 4, -half / 2}, {half, half / 4, half / 2}));
        win.load();
        const QImage img = win.draw();
        const QRgb background = PreviewWindow::at(img, 3, 3);
        const QPointF c = win.centre();
        EXPECT_NE(PreviewWindow::at(img, c.x(), c.y()), background) << half;
        EXPECT_GT(win.canvas().LastFrameStats().trianglesDrawn, 0) << half;
    }
}

TEST(PreviewWindow, ScriptedDragsTurnAndZoomByTheirAmounts)
{
    HF_REQUIRE_GL();
    PreviewWindow win;
    sampleLikeShip(win.ship);
    win.load();
    ScenePreview &p = *win.preview;
    const QPointF c = win.centre();
    const QImage before = win.draw();
    // 50 pixels down with the left button: a turn of 2 radians.
    win.drag(Qt::LeftButton, c, c + QPointF(0, 50));
    EXPECT_NEAR(TurnAngle(*p.rotationFrame, p.viewRootFrame), 2, 1e-4);
    EXPECT_FLOAT_EQ(p.navigation.savedTurnV, 10);
    EXPECT_TRUE(win.picked.empty());
    EXPECT_NE(win.draw(), before);

    // 30 pixels down with the right button: the camera backs off by the model's extent.
    p.mnuRenderReset_Click();
    win.drag(Qt::RightButton, c, c + QPointF(0, 30));
    EXPECT_NEAR(p.dollyFrame->GetPosition(p.rotationFrame).z, 60, 1e-3);
    // The render menu's Reset View puts it back.
    win.w->mnuRenderReset->trigger();
    EXPECT_NEAR(p.cameraFrame->GetPosition(nullptr).z, 120, 1e-3);
    EXPECT_NEAR(p.dollyFrame->GetPosition(nullptr).z, 0, 1e-6);
    // And the preset buttons turn the view.
    win.w->view3d[4]->click();
    EXPECT_FLOAT_EQ(p.navigation.viewTurnV, 7.8f);
}

TEST(PreviewWindow, AClickPicksTheObjectUnderTheMouseOrNothing)
{
    HF_REQUIRE_GL();
    PreviewWindow win;
    sampleLikeShip(win.ship);
    win.load();
    const QPointF c = win.centre();
    // The camera looks at the hull from the front; the bridge stands on it, nearer.
    win.click(c + QPointF(4, 4));
    ASSERT_EQ(win.picked, std::vector<int>{3});
    EXPECT_EQ(win.ship.frame.selectedObject, 3);
    EXPECT_EQ(win.w->objectsPage().lblKey->text(), "o3");
    EXPECT_EQ(win.w->Dx_Label1->text(), "Selected object: bridge (X: 0 Y: 0 Z: 32)");
    EXPECT_EQ(win.w->SSTab1->currentIndex(), 2);
    // The pick selects the object's node in the tree (found by its key, not its position).
    ASSERT_NE(win.w->objectsPage().treeNode(3), nullptr);
    EXPECT_EQ(win.w->objectsPage().treeHierarchy->currentItem(), win.w->objectsPage().treeNode(3));
    // The selection carries the local axes.
    EXPECT_EQ(win.preview->localAxesCarrier(), win.preview->peo3Dobjects[3].frame);

    win.click({4, 4});
    EXPECT_EQ(win.picked, std::vector<int>{3});
    EXPECT_EQ(win.ship.frame.selectedObject, -1);
    EXPECT_EQ(win.w->Dx_Label1->text(), "Nothing selected");
    EXPECT_EQ(win.preview->localAxesCarrier(), nullptr);
}

TEST(PreviewWindow, ATexturedObjectShowsItsTexture)
{
    HF_REQUIRE_GL();
    PreviewWindow win;
    sampleLikeShip(win.ship, std::make_shared<Image32>(8, 8, 0xFF00FF00u));
    // Only the hull: its front face fills the middle of the view.
    win.ship.model.objects.resize(1);
    win.load();
    const QPointF c = win.centre();
    QImage img = win.draw();
    QRgb pixel = PreviewWindow::at(img, c.x() + 5, c.y() + 5);
    EXPECT_GT(qGreen(pixel), 60);
    EXPECT_LT(qRed(pixel), 20);
    EXPECT_LT(qBlue(pixel), 20); // not the object's own blue
    // Wireframe shows the background through the face.
    win.w->mnuRenderWireframe->trigger();
    EXPECT_TRUE(win.w->mnuRenderWireframe->isChecked());
    EXPECT_FALSE(win.w->mnuRenderFlat->isChecked());
    img = win.draw();
    pixel = PreviewWindow::at(img, c.x() + 7, c.y() + 7);
    EXPECT_EQ(qRed(pixel), 127);
}

} // namespace
} // namespace hf::test
