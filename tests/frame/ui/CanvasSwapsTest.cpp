// The main window as the program wires it draws through OpenGL only on its canvas: a ship's
// load shows it with a few buffer swaps, and a status label's repaint swaps nothing.
#include "frame/ui/MainWiring.h"

#include "base/Paths.h"
#include "frame/FileLog.h"
#include "frame/ui/frmHullforge.h"
#include "model/Hierarchy.h"
#include "model/ObjectTree.h"
#include "model/PeoWriter.h"
#include "platform/ui/RMCanvas.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"
#include "ui/GlGuard.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace hf {
namespace {

// Counts the paints a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop for a while, so that every repaint and drawing asked for is done.
void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QTest::qWait(20);
}

TEST(CanvasSwaps, ALoadSwapsAFewTimesAndALabelChangeNever)
{
    HF_REQUIRE_GL();
    test::TestServices t;
    t.prefs.AlwaysShowBackup = false;
    test::ScratchFolder folder;
    Ship ship;
    FileLog log(folder.path(), t.prefs);
    MainWiring wiring(ship, t.services, log);
    frmHullforge window(ship, t.services, wiring.ports(),
                        FrameEnvironment{folder.path(), {}, {}, [] {}});
    wiring.connect(window);
    window.pipeline().now = [] { return "today"; };
    window.Form_Load();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    RMCanvas &canvas = *window.RMCanvas1;
    if (!canvas.IsDrawing())
        HF_GL_UNAVAILABLE(canvas.ErrorText());
    settle();

    // A ship of 40 objects: the load reports and logs each one as it goes.
    Ship made;
    for (int i = 0; i < 40; ++i) {
        PeoObject o = test::makeObject("Object" + std::to_string(i), 12, 0.5f);
        o.motherKey = i == 0 ? 0 : 1;
        made.model.objects.push_back(o);
    }
    made.model.materials = {test::makeMaterial(0)};
    made.model.textures = {{"hull", false, nullptr}};
    test::finishTables(made);
    BuildObjectTree(made);
    RecalcHierarchyKeys(made.model, made.objectTree);
    const std::string file = folder.text() + "ship.peo";
    SavePEO(made, t.services, PathFromText(file), false);

    const std::uint64_t beforeLoad = canvas.SwapCount();
    window.LoadThisFile(file);
    settle();
    ASSERT_TRUE(window.pipeline().shipLoaded());
    // The canvas does not draw while the load runs; the loaded ship is drawn once when it
    // ends, and once more at most should the surface be exposed again meanwhile (the
    // window's layout settling after the load).
    const std::uint64_t loadSwaps = canvas.SwapCount() - beforeLoad;
    EXPECT_GE(loadSwaps, 1u);
    EXPECT_LE(loadSwaps, 2u);
    EXPECT_GT(canvas.LastFrameStats().trianglesDrawn, 0);

    PaintCounter painted;
    window.lblStatus->installEventFilter(&painted);
    const std::uint64_t beforeLabel = canvas.SwapCount();
    for (const char *text : {"Reading the ship", "Ship loaded"}) {
        window.lblStatus->setText(text);
        settle();
    }
    window.lblStatus->removeEventFilter(&painted);
    ASSERT_GE(painted.paints, 2) << "the label was not repainted";
    EXPECT_EQ(canvas.SwapCount(), beforeLabel);
}

} // namespace
} // namespace hf
