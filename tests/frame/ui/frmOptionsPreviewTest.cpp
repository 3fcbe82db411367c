#include "frame/ui/frmHullforge.h"
#include "frame/ui/frmOptions.h"
#include "platform/ui/RMCanvas.h"
#include "preview/PreviewFixture.h"
#include "preview/ScenePreviewPort.h"
#include "preview/ui/PreviewBinding.h"
#include "support/FakeFrame.h"

#include <gtest/gtest.h>

namespace hf::test {
namespace {

// A new selection colour chosen in the options dialog shows on the selected object's mesh at
// once, before OK; the other objects keep theirs.
TEST(frmOptionsPreview, ANewSelectionColourRecoloursTheSelectedMeshAtOnce)
{
    TestServices t;
    t.prefs.AlwaysShowBackup = false;
    FakePorts fakes;
    Ship ship;
    ScratchFolder folder;
    auto preview = std::make_shared<ScenePreview>(ship, t.services);
    LoadPorts ports = fakes.ports();
    ports.preview = std::make_shared<ScenePreviewPort>(preview);
    frmHullforge w(ship, t.services, std::move(ports),
                   FrameEnvironment{folder.path(), {}, {}, [] {}});
    w.pipeline().now = [] { return "today"; };
    new PreviewBinding(w, *preview);
    w.Form_Load();

    ship.model.objects.push_back(boxObject("hull", {-1, -1, -1}, {1, 1, 1}));
    ship.model.objects.push_back(boxObject("turret", {-1, -1, -1}, {1, 1, 1}));
    ship.model.objects[1].motherKey = 1;
    finishTables(ship);
    fakes.model->names = {"hull", "turret"};
    fakes.panels->children[0].push_back(1);
    w.LoadThisFile(folder.text() + "ship.peo");
    ASSERT_TRUE(w.pipeline().shipLoaded());
    ASSERT_EQ(preview->peo3Dobjects.size(), 2u);
    ship.frame.selectedObject = 1;
    const rm::Color before = preview->peo3Dobjects[0].meshBuilder->GetFace(0)->GetColor();

    frmOptions &options = w.options();
    options.setColourChooser([](std::uint32_t) { return std::optional<std::uint32_t>(0x00FF00u); });
    options.picSelectColour_Click();
    const rm::Color now = preview->peo3Dobjects[1].meshBuilder->GetFace(0)->GetColor();
    EXPECT_EQ(rm::GetRed(now), 0);
    EXPECT_EQ(rm::GetGreen(now), 255);
    EXPECT_EQ(rm::GetBlue(now), 0);
    EXPECT_EQ(preview->peo3Dobjects[0].meshBuilder->GetFace(0)->GetColor(), before);

    // Without a selection nothing is recoloured.
    ship.frame.selectedObject = -1;
    options.setColourChooser([](std::uint32_t) { return std::optional<std::uint32_t>(0x0000FFu); });
    options.picSelectColour_Click();
    EXPECT_EQ(preview->peo3Dobjects[1].meshBuilder->GetFace(0)->GetColor(), now);
}

} // namespace
} // namespace hf::test
