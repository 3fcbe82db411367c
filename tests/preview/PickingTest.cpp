#include "preview/PreviewFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

// Seen from the front (camera at (0, 0, 20) looking along -Z, +X up the screen, +Y to the
// right) in a 640 x 480 view: a hull in the middle, a bridge in front of it (its daughter), a
// gun on the hull to the right and another gun of the same name, a root object, to the left.
struct PickScene : PreviewFixture {
    static constexpr float kRightGun = 394, kLeftGun = 246, kMiddle = 320, kRow = 240;

    PickScene()
    {
        auto &o = ship.model.objects;
        o.push_back(boxObject("Hull", {-5, -1, -5}, {5, 1, 5}));
        o.push_back(boxObject("Gun", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
        o.push_back(boxObject("Gun", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
        o.push_back(boxObject("Bridge", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
        o[1].motherKey = 1;
        o[1].matrix = translated(0, 3, 0);
        o[2].matrix = translated(0, -3, 0);
        o[3].motherKey = 1;
        o[3].matrix = translated(0, 0, 6);
        load();
        preview->onObjectPicked = [this](int k) {
            picked.push_back(k);
            preview->ShowSelection(k, false);
        };
    }

    void click(float x, float y, int button = 1)
    {
        preview->RMCanvas1_MouseDown(button, 0, x, y);
        preview->RMCanvas1_MouseUp(button, 0, x, y);
    }
};

// The camera stands at twice the extent: the back clip plane goes with it, so a ship of any
// size the format holds shows and answers a click in the middle of the view.
TEST(Picking, AShipOfAnySizeIsInsideTheClipPlanes)
{
    for (const float half : {0.5f, 500.0f, 6250.0f, 10000.0f, 1e6f, 1e15f}) {
        PreviewFixture f;
        f.ship.model.objects.push_back(
            boxObject("Hull", {-half, -half, -half}, {half, half, half}));
        f.load();
        f.preview->HitTest(320, 240);
        EXPECT_EQ(f.picked, std::vector<int>{0}) << half;
        const rm::Viewport &viewport = f.canvas.GetViewport();
        EXPECT_GE(viewport.GetBack(), 25000) << half;
        EXPECT_GE(viewport.GetBack(), 10 * f.ship.frame.modelExtent) << half;
    }
}

// A large ship followed by a small one: the planes come back, and a small ship keeps a front
// plane close enough to zoom in on it.
TEST(Picking, TheClipPlanesComeBackForASmallerShip)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(boxObject("Hull", {-1e5f, -1e5f, -1e5f}, {1e5f, 1e5f, 1e5f}));
    f.load();
    EXPECT_GT(f.canvas.GetViewport().GetBack(), 25000);
    f.preview->DetachObjectFrames(1);
    f.preview->EraseObjectViews();
    f.ship.model.objects = {boxObject("Hull", {-1, -1, -1}, {1, 1, 1})};
    f.load();
    EXPECT_EQ(f.canvas.GetViewport().GetBack(), 25000);
    EXPECT_EQ(f.canvas.GetViewport().GetFront(), 1);
}

TEST(Picking, AClickSelectsTheObjectByItsFrameNotItsName)
{
    PickScene f;
    ASSERT_DOUBLE_EQ(f.ship.frame.modelExtent, 10);
    f.click(PickScene::kLeftGun, PickScene::kRow);
    EXPECT_EQ(f.picked, std::vector<int>{2});
    EXPECT_EQ(f.ship.frame.selectedObject, 2);
    EXPECT_EQ(f.view.keyCaption, "o2");
    EXPECT_EQ(f.view.selectionCaption, "Selected object: Gun (X: 0 Y: -3 Z: 0)");
    EXPECT_TRUE(f.view.buttonsEnabled);
    EXPECT_EQ(f.view.selectedNode, 2);
    EXPECT_EQ(f.view.tabs[0], 2);
    EXPECT_EQ(f.view.tabs[1], 1);

    f.click(PickScene::kRightGun, PickScene::kRow);
    EXPECT_EQ(f.picked, (std::vector<int>{2, 1}));
    EXPECT_EQ(f.view.selectionCaption, "Selected object: Gun (X: 0 Y: 3 Z: 0)");
    // The previous gun has its own look back and no axes; the new one carries them.
    EXPECT_EQ(f.rec(2).meshBuilder->GetFace(0)->GetColor(), rm::PackColor(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(f.rec(2).meshBuilder->GetQuality(), rm::kQualityLitSolid);
    EXPECT_EQ(f.rec(2).frame->GetVisuals().size(), 1u);
    EXPECT_EQ(f.preview->localAxesCarrier(), f.rec(1).frame);
}

TEST(Picking, TheDeepestObjectFrameWins)
{
    PickScene f;
    // Under the middle lie the bridge and, behind it, the hull it hangs under.
    const auto picks = f.canvas.GetViewport().Pick(PickScene::kMiddle, PickScene::kRow);
    int objectMeshes = 0;
    for (const auto &pick : picks)
        objectMeshes += pick.visual == f.rec(0).meshBuilder || pick.visual == f.rec(3).meshBuilder;
    ASSERT_EQ(objectMeshes, 2);
    f.click(PickScene::kMiddle, PickScene::kRow);
    EXPECT_EQ(f.ship.frame.selectedObject, 3);
    // Just beside the bridge only the hull is hit.
    f.click(PickScene::kMiddle + 30, PickScene::kRow);
    EXPECT_EQ(f.ship.frame.selectedObject, 0);
}

TEST(Picking, AClickOnTheBackgroundSelectsNothing)
{
    PickScene f;
    f.click(PickScene::kLeftGun, PickScene::kRow);
    f.click(10, 10);
    EXPECT_EQ(f.picked, std::vector<int>{2});
    EXPECT_EQ(f.ship.frame.selectedObject, -1);
    EXPECT_EQ(f.view.keyCaption, "");
    EXPECT_EQ(f.view.selectionCaption, "Nothing selected");
    EXPECT_FALSE(f.view.buttonsEnabled);
    EXPECT_EQ(f.rec(2).meshBuilder->GetFace(0)->GetColor(), rm::PackColor(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(f.preview->localAxesCarrier(), nullptr);
}

TEST(Picking, ADragOrAnotherButtonPicksNothing)
{
    PickScene f;
    f.preview->RMCanvas1_MouseDown(1, 0, PickScene::kLeftGun, PickScene::kRow);
    f.preview->RMCanvas1_MouseUp(1, 0, PickScene::kLeftGun + 1, PickScene::kRow);
    f.click(PickScene::kLeftGun, PickScene::kRow, 4);
    EXPECT_TRUE(f.picked.empty());
}

TEST(Picking, TheTabsTurnOnlyFromTheFirstPages)
{
    const struct {
        int main, objects;
        int wantMain, wantObjects;
    } cases[] = {{0, 0, 2, 1}, {4, 0, 2, 1}, {5, 0, 5, 0}, {7, 0, 7, 0}, {2, 2, 2, 2}};
    for (const auto &c : cases) {
        PickScene f;
        f.view.tabs[0] = c.main;
        f.view.tabs[1] = c.objects;
        f.click(PickScene::kLeftGun, PickScene::kRow);
        EXPECT_EQ(f.view.tabs[0], c.wantMain) << c.main;
        EXPECT_EQ(f.view.tabs[1], c.wantObjects) << c.main;
    }
}

TEST(Picking, TheSpinTurnsObjectZeroAndRepeats)
{
    PickScene f;
    double now = 1000;
    f.preview->clock = [&] { return now; };
    const rm::FramePtr root = f.rec(0).frame;
    const auto rotationAt = [&](double t) {
        now = 1000 + t;
        f.preview->Timer1_Timer(true);
        return root->GetTransform(f.preview->modelFrame);
    };
    f.preview->mnu3dPreviewSpin_Click();
    EXPECT_EQ(f.view.spinCaption, "Stop Spin");
    EXPECT_EQ(f.preview->playback.playing, 1);
    EXPECT_EQ(f.preview->playback.playMode, -2);
    EXPECT_EQ(f.preview->playback.playAnimation, -2);
    EXPECT_EQ(f.preview->spinInterpolator->GetQuaternionKeyCount(), 9u);

    // A half turn about X at 0, none at 1, a quarter turn either way in between: a full turn
    // one way in the first two seconds, back in the next two.
    const Matrix m0 = rotationAt(0), m05 = rotationAt(0.5), m1 = rotationAt(1);
    const Matrix m15 = rotationAt(1.5), m25 = rotationAt(2.5), m85 = rotationAt(8.5);
    EXPECT_NEAR(m0[5], -1, 1e-5);
    EXPECT_NEAR(m0[10], -1, 1e-5);
    EXPECT_NEAR(m1[5], 1, 1e-5);
    EXPECT_NEAR(m05[5], 0, 1e-5);
    EXPECT_NEAR(std::fabs(m05[6]), 1, 1e-5);
    EXPECT_NEAR(m15[6], -m05[6], 1e-5); // the other way round
    EXPECT_NEAR(m25[6], m15[6], 1e-5);  // and the way back passes the same point
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m85[i], m05[i], 1e-5) << i;
    EXPECT_FLOAT_EQ(m05[3], 0); // no position keys: it stays where its matrix put it

    f.preview->mnu3dPreviewSpin_Click();
    EXPECT_EQ(f.view.spinCaption, "Spin Object");
    EXPECT_EQ(f.preview->playback.playing, 0);
    const Matrix stopped = rotationAt(3.3);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(stopped[i], m85[i], 1e-6) << i;
}

} // namespace
} // namespace hf::test
