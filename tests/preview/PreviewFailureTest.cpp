#include "base/ErrorContext.h"
#include "preview/MarkerShapes.h"
#include "preview/PreviewFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

// Each procedure with failure handling shows the error window under its own module, name and
// step text, and leaves.
TEST(PreviewFailure, EachProcedureReportsUnderItsOwnContext)
{
    const struct {
        const char *what;
        std::function<void(ScenePreview &)> call;
        ErrorContext want;
    } cases[] = {
        {"Add3Dobject", [](ScenePreview &p) { p.Add3Dobject(7); }, {"modPeo", "Add3Dobject", "7"}},
        {"ResetPeoObject",
         [](ScenePreview &p) { p.ResetPeoObject(9); },
         {"modPeo", "ResetPeoObject", "9"}},
        {"showObject", [](ScenePreview &p) { p.showObject(9); }, {"modPeo", "showObject", "9"}},
        {"HideObject", [](ScenePreview &p) { p.HideObject(9); }, {"modPeo", "HideObject", "9"}},
        {"ShowLocalAxes",
         [](ScenePreview &p) {
             Object3D frameless;
             frameless.name = "Mast";
             p.ShowLocalAxes(frameless);
         },
         {"modD3D", "ShowLocalAxes", "Mast"}},
        {"TransposeAndRotate",
         [](ScenePreview &p) {
             Object3D frameless;
             p.TransposeAndRotate(frameless, 0, Matrix{});
         },
         {"modD3D", "TransposeAndRotate", ""}},
        {"ResetPreviousObject",
         [](ScenePreview &p) { p.ResetPreviousObject(9); },
         {"frmHullforge", "ResetPreviousObject", "9"}},
        {"spin",
         [](ScenePreview &p) { p.mnu3dPreviewSpin_Click(); },
         {"frmHullforge", "mnu3dPreviewSpin_Click", ""}},
    };
    for (const auto &c : cases) {
        PreviewFixture f; // a scene without a ship: no object has a record
        c.call(*f.preview);
        ASSERT_EQ(f.t.errors.reported.size(), 1u) << c.what;
        const ErrorContext &got = f.t.errors.reported[0].context;
        EXPECT_EQ(got.errModule, c.want.errModule) << c.what;
        EXPECT_EQ(got.errProcedure, c.want.errProcedure) << c.what;
        EXPECT_EQ(got.errStep, c.want.errStep) << c.what;
    }
}

// The mouse handlers record the button, shift and position as their step.
TEST(PreviewFailure, MouseHandlersRecordTheirArguments)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(boxObject("Hull", {-5, -5, -5}, {5, 5, 5}));
    f.load();
    ScenePreview &p = *f.preview;
    p.RMCanvas1_MouseDown(1, 0, 10.5f, 20);
    p.RMCanvas1_MouseMove(1, 1, 12, 30);
    EXPECT_EQ(errorContext().errModule, "frmHullforge");
    EXPECT_EQ(errorContext().errProcedure, "RMCanvas1_MouseMove");
    EXPECT_EQ(errorContext().errStep, "1|1|12|30");
    p.RMCanvas1_MouseUp(4, 2, 12, 30);
    EXPECT_EQ(errorContext().errProcedure, "RMCanvas1_MouseUp");
    EXPECT_EQ(errorContext().errStep, "4|2|12|30");
    EXPECT_TRUE(f.t.errors.reported.empty());
}

class KeyedMarkers : public PreviewMarkerPort {
public:
    std::string MexKeyCaption() const override { return key; }
    bool MarkerColour(const Ship &, int, float rgb[3]) const override
    {
        rgb[0] = 0, rgb[1] = 0, rgb[2] = 255;
        return true;
    }
    std::string key;
};

// Reset View ends the white highlight of the last selected marker; a key without a marker
// fails after the camera is placed and before the selected object and the canvas are redrawn.
TEST(PreviewFailure, ResetViewWithAMarkerKey)
{
    PreviewFixture f;
    KeyedMarkers markers;
    f.preview->Attach(&f.canvas, &f.view, &markers);
    f.ship.model.objects.push_back(boxObject("Hull", {-5, -5, -5}, {5, 5, 5}));
    f.load();
    ScenePreview &p = *f.preview;
    Object3D marker;
    marker.meshBuilder = f.canvas.GetD3DRM().CreateMeshBuilder();
    MexChunk sphere;
    sphere.coneAngle = 1;
    CreateSphere(f.t.services, sphere, marker);
    p.mex3Dobjects.resize(3);
    p.mex3Dobjects[2] = marker;

    const struct {
        const char *key;
        bool recoloured;
    } fine[] = {{"", false}, {"Root", false}, {"g2", true}};
    for (const auto &c : fine) {
        marker.meshBuilder->SetColorRGB(1, 1, 1);
        markers.key = c.key;
        p.mnuRenderReset_Click();
        EXPECT_EQ(marker.meshBuilder->GetFace(0)->GetColor() == rm::PackColor(1, 1, 1),
                  !c.recoloured)
            << c.key;
    }
    EXPECT_TRUE(f.t.errors.reported.empty());

    // A key whose slot no longer exists (the markers were made anew since the click) names
    // nothing to recolour: the reset goes on and the selected object is redrawn.
    markers.key = "g5";
    p.PlaceCamera(0, 0, 3);
    f.rec(0).meshBuilder->SetQuality(rm::kQualitySolid);
    const int renders = f.canvas.renders;
    p.mnuRenderReset_Click();
    EXPECT_TRUE(f.t.errors.reported.empty());
    EXPECT_FLOAT_EQ(p.cameraFrame->GetPosition(nullptr).z, 20);
    EXPECT_FLOAT_EQ(p.dollyFrame->GetPosition(nullptr).z, 0);
    EXPECT_EQ(f.rec(0).meshBuilder->GetQuality(), rm::kQualityLitSolid);
    EXPECT_EQ(f.canvas.renders, renders + 1);
}

} // namespace
} // namespace hf::test
