// The sample ship that run.sh opens: what the sample maker writes loads through its ship-data
// file in the main window as the program wires it, the marker checks against the ship data
// included, and shows the ship without a single complaint.
#include "frame/ui/frmHullforge.h"

#include "base/MemoryPrefsStore.h"
#include "frame/MadAnimationPort.h"
#include "frame/MexMarkerPort.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ShipDataPort.h"
#include "frame/ui/PreviewBinding.h"
#include "markers/MexShipChecks.h"
#include "model/TexturePort.h"
#include "preview/ScenePreview.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/TestServices.h"

#include <QAction>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>

namespace hf {
namespace {

TEST(SampleShip, OpensThroughItsShipDataWithoutAComplaint)
{
    test::TestServices t;
    t.prefs.AlwaysShowBackup = false;
    test::ScratchFolder folder;
    QProcess maker;
    maker.start(HF_MAKE_SAMPLE_SHIP, {QString::fromStdString(folder.text())});
    ASSERT_TRUE(maker.waitForFinished(-1));
    ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();

    MemoryPrefsStore store;
    Ship ship;
    // Expansion findings go to the load summary; here they are kept to be read.
    std::vector<std::string> notes;
    MexShipChecks checks([&notes](const std::string &text) { notes.push_back(text); });
    LoadPorts ports = NullLoadPorts();
    ports.model = std::make_shared<PeoModelPort>(std::make_shared<NullTexturePort>());
    auto preview = std::make_shared<ScenePreview>(ship, t.services);
    ports.preview = std::make_shared<ScenePreviewPort>(preview);
    auto markers = std::make_shared<MexMarkerPort>(preview, checks);
    ports.markers = std::make_shared<ShipDataPort>(markers);
    auto animation = std::make_shared<MadAnimationPort>();
    ports.animation = animation;
    FrameEnvironment env{folder.path(), {}, {}, [] {}};
    env.prefsStore = &store;
    frmHullforge w(ship, t.services, std::move(ports), env);
    w.pipeline().now = [] { return "today"; };
    markers->setFrameView(&w);
    animation->setView(&w);
    new PreviewBinding(w, *preview);
    w.Form_Load();
    t.prompts.asked.clear(); // a canvas without a display says so at start-up

    t.prompts.files.push_back(folder.text() + "sample.shp");
    w.mnuFileOpen->trigger();

    EXPECT_EQ(w.findChild<QLabel *>("lblStatus")->text(), "Ship loaded");
    EXPECT_EQ(w.currentFilePath(), folder.text() + "sample.peo");
    EXPECT_FALSE(ship.frame.peoOnly);
    for (const auto &e : t.errors.reported)
        ADD_FAILURE() << "error: " << e.description;
    for (const auto &q : t.prompts.asked)
        ADD_FAILURE() << "message: " << q.text;
    for (const std::string &note : notes)
        ADD_FAILURE() << "load summary: " << note;
    // A sample of every marker kind.
    std::set<std::string> kinds;
    for (const MexChunk &c : ship.markers.mexChunks)
        kinds.insert(c.kind);
    EXPECT_EQ(kinds, (std::set<std::string>{"c", "r", "g", "d", "e", "k", "s", "n"}));
    EXPECT_EQ(ship.animation.animations.size(), 2u);
}

} // namespace
} // namespace hf
