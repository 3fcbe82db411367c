#include "frame/ScenePreviewPort.h"
#include "frame/ui/PreviewBinding.h"
#include "frame/ui/frmHullforge.h"
#include "frame/ui/frmOptions.h"
#include "platform/ui/RMCanvas.h"
#include "preview/PreviewFixture.h"
#include "support/FakeFrame.h"
#include "textures/ui/TexturesPage.h"
#include "textures/ui/frmTexscope.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

#include <deque>

#include <gtest/gtest.h>

namespace hf::test {
namespace {

// The main window with the real preview bound, and a loaded ship of a hull and a turret.
struct OptionsWindow {
    TestServices t;
    FakePorts fakes;
    Ship ship;
    ScratchFolder folder;
    std::shared_ptr<ScenePreview> preview;
    std::unique_ptr<frmHullforge> w;
    PreviewBinding *binding = nullptr;

    OptionsWindow()
    {
        t.prefs.AlwaysShowBackup = false;
        preview = std::make_shared<ScenePreview>(ship, t.services);
        LoadPorts ports = fakes.ports();
        ports.preview = std::make_shared<ScenePreviewPort>(preview);
        w = std::make_unique<frmHullforge>(ship, t.services, std::move(ports),
                                           FrameEnvironment{folder.path(), {}, {}, [] {}});
        w->pipeline().now = [] { return "today"; };
        binding = new PreviewBinding(*w, *preview);
        w->Form_Load();
        ship.model.objects.push_back(boxObject("hull", {-1, -1, -1}, {1, 1, 1}));
        ship.model.objects.push_back(boxObject("turret", {-1, -1, -1}, {1, 1, 1}));
        ship.model.objects[1].motherKey = 1;
        finishTables(ship);
        fakes.model->names = {"hull", "turret"};
        fakes.panels->children[0].push_back(1);
        w->LoadThisFile(folder.write("ship.peo"));
    }
    rm::Frame &frame(int k) { return *preview->peo3Dobjects[std::size_t(k)].frame; }
};

// A new selection colour chosen in the options dialog shows on the selected object's mesh at
// once, before OK; the other objects keep theirs.
TEST(frmOptionsPreview, ANewSelectionColourRecoloursTheSelectedMeshAtOnce)
{
    OptionsWindow x;
    ASSERT_TRUE(x.w->pipeline().shipLoaded());
    auto &views = x.preview->peo3Dobjects;
    ASSERT_EQ(views.size(), 2u);
    x.ship.frame.selectedObject = 1;
    const rm::Color before = views[0].meshBuilder->GetFace(0)->GetColor();

    frmOptions &options = x.w->options();
    options.setColourChooser([](std::uint32_t) { return std::optional<std::uint32_t>(0x00FF00u); });
    options.picSelectColour_Click();
    const rm::Color now = views[1].meshBuilder->GetFace(0)->GetColor();
    EXPECT_EQ(rm::GetRed(now), 0);
    EXPECT_EQ(rm::GetGreen(now), 255);
    EXPECT_EQ(rm::GetBlue(now), 0);
    EXPECT_EQ(views[0].meshBuilder->GetFace(0)->GetColor(), before);

    // Without a selection nothing is recoloured.
    x.ship.frame.selectedObject = -1;
    options.setColourChooser([](std::uint32_t) { return std::optional<std::uint32_t>(0x0000FFu); });
    options.picSelectColour_Click();
    EXPECT_EQ(views[1].meshBuilder->GetFace(0)->GetColor(), now);
}

// OK gives the texture viewer's team swatches the dialog's team colours.
TEST(frmOptionsPreview, OkShowsTheTeamColoursInTheTextureViewer)
{
    OptionsWindow x;
    frmTexscope &viewer = x.w->texturesPage().texscope();
    frmOptions &options = x.w->options();
    std::deque<std::uint32_t> answers = {0x0000C0u, 0x00C000u};
    options.setColourChooser([&](std::uint32_t) -> std::optional<std::uint32_t> {
        const std::uint32_t c = answers.front();
        answers.pop_front();
        return c;
    });
    options.picTeam0_Click();
    options.picTeam1_Click();
    options.cmdOK_Click();
    auto colour = [&](const char *name) {
        return viewer.findChild<QLabel *>(name)->palette().color(QPalette::Window);
    };
    EXPECT_EQ(colour("picTeam0"), QColor(0xC0, 0, 0));
    EXPECT_EQ(colour("picTeam1"), QColor(0, 0xC0, 0));
}

// OK with the normals switches on gives the first object one cone per vertex and one per
// polygon, each display once per run, and shows the view as a wireframe in the menu.
TEST(frmOptionsPreview, OkWithTheNormalsSwitchesBuildsEachDisplayOnceOnTheFirstObject)
{
    OptionsWindow x;
    ASSERT_TRUE(x.w->pipeline().shipLoaded());
    const std::size_t hullChildren = x.frame(0).GetChildren().size();
    const std::size_t turretChildren = x.frame(1).GetChildren().size();
    frmOptions &options = x.w->options();
    options.chkShowVisibleVertNormals->setChecked(true);
    options.chkShowVisibleFaceNorms->setChecked(true);
    options.cmdOK_Click();
    EXPECT_TRUE(x.t.errors.reported.empty());
    EXPECT_FALSE(x.w->mnuRenderFlat->isChecked());
    EXPECT_TRUE(x.w->mnuRenderWireframe->isChecked());
    // The tick is the render mode: a deselected object takes the lit wireframe look.
    x.preview->ResetPreviousObject(1);
    EXPECT_EQ(x.preview->peo3Dobjects[1].meshBuilder->GetQuality(), rm::kQualityLitWireframe);

    const NormalsDisplay &d = x.binding->normalsDisplay();
    ASSERT_TRUE(d.vertexNormalsBuilt);
    ASSERT_TRUE(d.faceNormalsBuilt);
    const PeoObject &hull = x.ship.model.objects[0];
    EXPECT_EQ(d.vertexNormalsFrame->GetVisuals().size(), hull.vertices.size());
    EXPECT_EQ(d.faceNormalsFrame->GetVisuals().size(), hull.polygons.size());
    EXPECT_EQ(d.vertexNormalsMesh->GetQuality(), rm::kQualityWireframe);
    EXPECT_GT(d.faceNormalsMesh->GetFaceCount(), 0);
    EXPECT_EQ(x.frame(0).GetChildren().size(), hullChildren + 2);
    EXPECT_EQ(x.frame(1).GetChildren().size(), turretChildren);

    options.cmdOK_Click();
    EXPECT_EQ(d.vertexNormalsFrame->GetVisuals().size(), hull.vertices.size());
    EXPECT_EQ(x.frame(0).GetChildren().size(), hullChildren + 2);
}

} // namespace
} // namespace hf::test
