/*
 * Follows mouse input from button numbers to moved scene frames. The first tests drive a bare
 * NavigationState, where BeginDrag notes the start, DragMove turns the travel since then into a
 * rotation or a dolly position, and EndDrag keeps the turn for the next drag and tells a click
 * from a drag. The later ones send the same input through a ScenePreview and read the result from
 * its rotation, dolly and camera frames. Turns add up over drags until a preset or a reset
 * replaces them, so tests that measure one turn start from a known view.
 */
#include "preview/Navigation.h"
#include "preview/PreviewFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

void ExpectQuaternion(const Quaternion &got, const Quaternion &want, const std::string &what)
{
    // Signs must agree too: the negated quaternion stands for the same turn but is not accepted.
    EXPECT_FLOAT_EQ(got.s, want.s) << what;
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

// The angle (radians) a frame is turned by relative to reference.
double TurnAngle(const rm::Frame &frame, const rm::FramePtr &reference)
{
    // The length is divided out because MakeQuaternion does not always give a unit quaternion. The
    // absolute value makes q and -q count as the same turn, so the result lies between 0 and pi,
    // and the cap at 1 keeps a rounding excess from turning acos into NaN.
    const Quaternion q = frame.GetQuaternion(reference);
    const double n =
        std::sqrt(double(q.s) * q.s + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    return 2 * std::acos(std::min(1.0, std::fabs(q.s) / n));
}

TEST(Navigation, ButtonsPerScheme)
{
    // The button is a sum of held buttons, so 3 is left and right together. Schemes other than 0,
    // such as 7 and -1 here, act like scheme 1, and unlisted sums give None.
    const struct {
        int scheme, button;
        DragAction action;
    } cases[] = {
        {0, 1, DragAction::Turn}, {0, 2, DragAction::Zoom},  {0, 3, DragAction::Pan},
        {0, 4, DragAction::None}, {0, 5, DragAction::None},  {1, 2, DragAction::Turn},
        {1, 3, DragAction::Zoom}, {1, 5, DragAction::Pan},   {1, 1, DragAction::None},
        {7, 5, DragAction::Pan},  {-1, 2, DragAction::Turn}, {1, 7, DragAction::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DragActionFor(c.scheme, c.button), c.action) << c.scheme << " " << c.button;
}

TEST(Navigation, AmountsOfEachDrag)
{
    // With an extent of 60, 30 units of vertical travel zoom by one whole extent and sideways
    // travel is ignored. Panning takes 100 vertical units for one extent along X, but 500
    // horizontal units for one along Y: 20 units give 0.2 * 60 / 5 = 2.4, with the sign reversed.
    const double e = 60;
    const Vec3 o{1, 2, 3};
    const struct {
        const char *what;
        int scheme, button, shift;
        float dx, dy;
        DragAction action;
        Quaternion q;
        Vec3 dolly;
    } cases[] = {
        {"turn right", 0, 1, 0, 50, 0, DragAction::Turn, MakeQuaternion(-1, 0, 0), {}},
        {"turn down", 0, 1, 0, 0, 50, DragAction::Turn, MakeQuaternion(0, -1, 0), {}},
        {"turn with Ctrl", 0, 1, 2, 50, 50, DragAction::Turn, MakeQuaternion(-1, -1, 0), {}},
        {"roll with Shift", 0, 1, 1, 50, 50, DragAction::Turn, MakeQuaternion(0, 0, -1), {}},
        {"zoom", 0, 2, 0, 40, 30, DragAction::Zoom, {}, {1, 2, float(3 + e)}},
        {"pan", 0, 3, 0, 20, 100, DragAction::Pan, {}, {float(1 + e), float(2 - 0.2 * e / 5), 3}},
        {"turn, second scheme", 1, 2, 0, 50, 0, DragAction::Turn, MakeQuaternion(-1, 0, 0), {}},
        {"zoom, second scheme", 1, 3, 0, 0, -30, DragAction::Zoom, {}, {1, 2, float(3 - e)}},
        {"pan, second scheme",
         1,
         5,
         0,
         -20,
         0,
         DragAction::Pan,
         {},
         {1, float(2 + 0.2 * e / 5), 3}},
    };
    for (const auto &c : cases) {
        // A new state for each case, since a turn saved by an earlier one would be added to the
        // next.
        NavigationState s;
        BeginDrag(s, 100, 100, o);
        const DragStep step = DragMove(s, c.scheme, c.button, c.shift, 100 + c.dx, 100 + c.dy, e);
        ASSERT_EQ(step.action, c.action) << c.what;
        // A step fills the part that belongs to its action, so the rotation is checked for turns
        // and the dolly position for the other two.
        if (c.action == DragAction::Turn) {
            ExpectQuaternion(step.rotation, c.q, c.what);
        } else {
            EXPECT_NEAR(step.dollyPosition.x, c.dolly.x, 1e-4) << c.what;
            EXPECT_NEAR(step.dollyPosition.y, c.dolly.y, 1e-4) << c.what;
            EXPECT_NEAR(step.dollyPosition.z, c.dolly.z, 1e-4) << c.what;
        }
    }
}

TEST(Navigation, TurnsAddUpOverDragsAndShiftKeepsTheHorizontalTurn)
{
    NavigationState s;
    BeginDrag(s, 0, 0, {});
    DragMove(s, 0, 1, 1, 50, 0, 1); // Shift held: rolls, yet H is tracked
    EXPECT_FALSE(EndDrag(s, 50, 0));
    // Five units of travel count as one unit of turn, so 50 make 10.
    EXPECT_FLOAT_EQ(s.savedTurnH, 10);
    BeginDrag(s, 0, 0, {});
    // The 5 units add 1 to the saved 10 and the 10 vertical units give 2. A tenth of each,
    // negated, makes the angles -1.1 and -0.2.
    const DragStep step = DragMove(s, 0, 1, 0, 5, 10, 1);
    ExpectQuaternion(step.rotation, MakeQuaternion(-1.1f, -0.2f, 0), "from the saved turn");
    // Nothing moves outside a drag.
    EndDrag(s, 5, 10);
    EXPECT_EQ(DragMove(s, 0, 1, 0, 99, 99, 1).action, DragAction::None);
}

TEST(Navigation, AClickIsAReleaseWithoutTravel)
{
    NavigationState s;
    BeginDrag(s, 10.5f, 20, {});
    EXPECT_TRUE(EndDrag(s, 10.5f, 20));
    BeginDrag(s, 10, 20, {});
    // A single unit of travel is enough to make it a drag.
    EXPECT_FALSE(EndDrag(s, 11, 20));
}

TEST(Navigation, PresetViews)
{
    // The angle is a tenth of the horizontal turn but a fifth of the vertical one, because
    // MakeQuaternion halves its first angle and not its second. That is why 7.8 up turns as far as
    // 15.6 sideways, 1.56 radians.
    const struct {
        int index;
        float h, v;
        double angle;
    } cases[] = {{0, 0, 0, 0},        {1, 31.5f, 0, 3.15}, {2, -15.6f, 0, 1.56},
                 {3, 15.6f, 0, 1.56}, {4, 0, 7.8f, 1.56},  {5, 0, -7.8f, 1.56}};
    for (const auto &c : cases) {
        PreviewFixture f;
        // A leftover turn, so that view 0 has something to clear.
        f.preview->navigation.viewTurnH = 3;
        f.preview->view3d_Click(c.index);
        const NavigationState &n = f.preview->navigation;
        EXPECT_FLOAT_EQ(n.viewTurnH, c.h);
        EXPECT_FLOAT_EQ(n.viewTurnV, c.v);
        // The saved turn must follow the view, or the next drag would jump back to where the last
        // one ended.
        EXPECT_FLOAT_EQ(n.savedTurnH, c.h);
        EXPECT_FLOAT_EQ(n.savedTurnV, c.v);
        // A turn beyond a half turn shows as the shorter turn the other way.
        const double shortest = std::min(c.angle, 2 * kPi - c.angle);
        EXPECT_NEAR(TurnAngle(*f.preview->rotationFrame, f.preview->viewRootFrame), shortest, 1e-5)
            << c.index;
    }
    // Any other index keeps the turn it has.
    NavigationState s;
    s.viewTurnH = 4;
    PresetView(s, 9);
    EXPECT_FLOAT_EQ(s.savedTurnH, 4);
}

TEST(Navigation, ResetViewPutsTheCameraInFront)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(boxObject("Hull", {-5, -5, -5}, {5, 5, 5}));
    f.load();
    ScenePreview &p = *f.preview;
    // The view and the camera are moved away first, so the reset has something to undo.
    p.view3d_Click(1);
    p.PlaceCamera(3, 4, 5);
    p.mnuRenderReset_Click();
    const Matrix cam = p.cameraFrame->GetTransform(nullptr);
    // Elements 3, 7 and 11 hold the position. The hull is 10 across and the camera stands at twice
    // that.
    EXPECT_FLOAT_EQ(cam[3], 0);
    EXPECT_FLOAT_EQ(cam[7], 0);
    EXPECT_FLOAT_EQ(cam[11], 20);
    // Looking along -Z (its own +Z), +X up the screen (its own +Y).
    EXPECT_NEAR(cam[2], 0, 1e-6);
    EXPECT_NEAR(cam[10], -1, 1e-6);
    EXPECT_NEAR(cam[1], 1, 1e-6);
    EXPECT_EQ(p.dollyFrame->GetPosition(nullptr), (Vec3{0, 0, 0}));
    EXPECT_NEAR(TurnAngle(*p.rotationFrame, nullptr), 0, 1e-6);
    EXPECT_EQ(p.navigation.savedTurnH, 0);
    EXPECT_GE(f.canvas.renders, 1);

    // A click, then a turning drag, turns from the front view.
    p.view3d_Click(3);
    // The reset has to drop the saved turn of view 3 as well; otherwise the drag below would start
    // from it. The 50 vertical units then give exactly 2 radians.
    p.mnuRenderReset_Click();
    p.RMCanvas1_MouseDown(1, 0, 10, 10);
    p.RMCanvas1_MouseUp(1, 0, 10, 10);
    p.RMCanvas1_MouseDown(1, 0, 10, 10);
    p.RMCanvas1_MouseMove(1, 0, 10, 60);
    EXPECT_NEAR(TurnAngle(*p.rotationFrame, p.viewRootFrame), 2, 1e-5);
}

TEST(Navigation, ResetViewSelectsTheFirstObjectInItsOwnColour)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(boxObject("Hull", {-5, -5, -5}, {5, 5, 5}));
    f.ship.model.objects.push_back(boxObject("Mast", {-1, -1, -1}, {1, 1, 1}));
    f.load();
    // Wireframe is switched on beforehand, so the lit solid quality checked below must come from
    // the reset.
    f.preview->mnuRenderWireframe_Click();
    f.ship.frame.selectedObject = -1;
    f.preview->ShowSelection(0, false);
    f.preview->mnuRenderReset_Click();
    EXPECT_EQ(f.ship.frame.selectedObject, 0);
    EXPECT_EQ(f.rec(0).meshBuilder->GetQuality(), rm::kQualityLitSolid);
    EXPECT_EQ(f.rec(0).meshBuilder->GetFace(0)->GetColor(), rm::PackColor(0, 0, 1));
    EXPECT_TRUE(f.picked.empty()); // the panel is not filled
    // Without a ship nothing is selected.
    PreviewFixture empty;
    empty.preview->mnuRenderReset_Click();
    EXPECT_EQ(empty.ship.frame.selectedObject, -1);
    EXPECT_TRUE(empty.t.errors.reported.empty());
}

TEST(Navigation, ScriptedDragsMoveTheSceneFrames)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(boxObject("Hull", {-30, -30, -30}, {30, 30, 30}));
    f.load();
    ScenePreview &p = *f.preview;
    // Vertical travel turns twice as far as horizontal travel.
    p.RMCanvas1_MouseDown(1, 0, 100, 100);
    p.RMCanvas1_MouseMove(1, 0, 150, 100);
    const double horizontal = TurnAngle(*p.rotationFrame, p.viewRootFrame);
    p.RMCanvas1_MouseUp(1, 0, 150, 100);
    // Clears the turn saved by the first drag, which would otherwise mix into the vertical one.
    p.view3d_Click(0);
    p.RMCanvas1_MouseDown(1, 0, 100, 100);
    p.RMCanvas1_MouseMove(1, 0, 100, 150);
    const double vertical = TurnAngle(*p.rotationFrame, p.viewRootFrame);
    p.RMCanvas1_MouseUp(1, 0, 100, 150);
    EXPECT_NEAR(horizontal, 1, 1e-5);
    EXPECT_NEAR(vertical, 2, 1e-5);
    EXPECT_TRUE(f.picked.empty());

    // Left and right together pan in the first scheme, zoom in the second.
    p.mnuRenderReset_Click();
    p.RMCanvas1_MouseDown(3, 0, 100, 100);
    p.RMCanvas1_MouseMove(3, 0, 100, 200);
    EXPECT_NEAR(p.dollyFrame->GetPosition(p.rotationFrame).x, 60, 1e-4);
    p.RMCanvas1_MouseUp(3, 0, 100, 200);
    // The preference is changed after loading and applies to the next drag. The same two buttons
    // now zoom, and 30 units move the dolly by the extent of 60 along Z only.
    f.t.prefs.MouseControl = 1;
    p.mnuRenderReset_Click();
    p.RMCanvas1_MouseDown(3, 0, 100, 100);
    p.RMCanvas1_MouseMove(3, 0, 100, 130);
    EXPECT_NEAR(p.dollyFrame->GetPosition(p.rotationFrame).z, 60, 1e-4);
    EXPECT_NEAR(p.dollyFrame->GetPosition(p.rotationFrame).x, 0, 1e-6);
}

TEST(Navigation, TheRightClickPopupNeedsASelectionAndNoTravel)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(boxObject("Hull", {-5, -5, -5}, {5, 5, 5}));
    f.load();
    ScenePreview &p = *f.preview;
    // Chooses a menu entry while the popup is being shown, so the tabs checked below are set by
    // that entry.
    f.view.onPopup = [&] { p.mnu3dPreviewMatrix_Click(); };
    p.RMCanvas1_MouseDown(2, 0, 30, 30);
    p.RMCanvas1_MouseUp(2, 0, 30, 31);
    EXPECT_TRUE(f.view.popups.empty());
    p.RMCanvas1_MouseDown(2, 0, 30, 30);
    p.RMCanvas1_MouseUp(2, 0, 30, 30);
    ASSERT_EQ(f.view.popups.size(), 1u); // Reset View selected object 0
    EXPECT_EQ(f.view.tabs[0], 2);
    EXPECT_EQ(f.view.tabs[1], 1);
    // The same click without a selection must not add a second popup.
    f.ship.frame.selectedObject = -1;
    p.RMCanvas1_MouseDown(2, 0, 30, 30);
    p.RMCanvas1_MouseUp(2, 0, 30, 30);
    EXPECT_EQ(f.view.popups.size(), 1u);

    p.mnu3dPreviewHeirachy_Click();
    EXPECT_EQ(f.view.tabs[1], 0);
    p.mnu3dPreviewKeyframes_Click();
    EXPECT_EQ(f.view.tabs[0], 2);
    EXPECT_EQ(f.view.tabs[1], 2);
}

} // namespace
} // namespace hf::test
