// The main window as the program wires it draws through OpenGL only on its canvas: a ship's
// load shows it with a few buffer swaps, and a status label's repaint swaps nothing.
#include "frame/ui/MainWiring.h"

#include "base/Paths.h"
#include "frame/FileLog.h"
#include "frame/ui/frmHullforge.h"
#include "model/ui/ObjectsPage.h"
#include "model/Hierarchy.h"
#include "model/ObjectTree.h"
#include "model/PeoWriter.h"
#include "platform/ui/RMCanvas.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"
#include "ui/GlGuard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace hf {
namespace {

// Counts the events of one type an object receives.
struct EventCounter : QObject {
    explicit EventCounter(QEvent::Type type)
        : type(type)
    {}
    QEvent::Type type;
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == type)
            ++count;
        return false;
    }
};

// The canvas's own drawing surface: another window passing over it (tests may share one
// display) takes its picture, and the exposure that follows rightly draws it again.
QWindow *canvasSurface()
{
    for (QWindow *w : QGuiApplication::allWindows())
        if (w->objectName() == "RMCanvasSurface")
            return w;
    return nullptr;
}

// Runs the event loop for a while, so that every repaint and drawing asked for is done.
void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QTest::qWait(20);
}

// The window as the program wires it, shown, with a counter of its canvas's exposures.
struct WiredWindow {
    test::TestServices t;
    test::ScratchFolder folder;
    Ship ship;
    FileLog log{folder.path(), t.prefs};
    MainWiring wiring{ship, t.services, log};
    frmHullforge window{ship, t.services, wiring.ports(),
                        FrameEnvironment{folder.path(), {}, {}, [] {}}};
    EventCounter exposed{QEvent::Expose};
    QWindow *surface = nullptr;

    WiredWindow()
    {
        t.prefs.AlwaysShowBackup = false;
        wiring.connect(window);
        window.pipeline().now = [] { return "today"; };
        window.Form_Load();
        window.show();
    }
    ~WiredWindow()
    {
        if (surface)
            surface->removeEventFilter(&exposed);
    }
    // False when the window could not be shown; the canvas may still have no OpenGL.
    bool Shown()
    {
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        settle();
        surface = canvasSurface();
        if (surface)
            surface->installEventFilter(&exposed);
        return surface != nullptr;
    }
    RMCanvas &canvas() { return *window.RMCanvas1; }

    // Writes the ship into the window's folder and loads it.
    void Load(Ship &made)
    {
        made.model.materials = {test::makeMaterial(0)};
        made.model.textures = {{"hull", false, nullptr}};
        test::finishShip(made);
        const std::string file = folder.text() + "ship.peo";
        SavePEO(made, t.services, PathFromText(file), false);
        window.LoadThisFile(file);
        settle();
    }
    // Runs the step and gives the swaps it caused beyond one per exposure.
    template <typename Step> std::uint64_t SwapsBeyondExposures(Step step)
    {
        const std::uint64_t before = canvas().SwapCount();
        exposed.count = 0;
        step();
        settle();
        const std::uint64_t swaps = canvas().SwapCount() - before;
        return swaps > std::uint64_t(exposed.count) ? swaps - std::uint64_t(exposed.count) : 0;
    }
};

TEST(CanvasSwaps, ALoadSwapsAFewTimesAndALabelChangeNever)
{
    HF_REQUIRE_GL();
    WiredWindow w;
    ASSERT_TRUE(w.Shown());
    if (!w.canvas().IsDrawing())
        HF_GL_UNAVAILABLE(w.canvas().ErrorText());
    frmHullforge &window = w.window;
    RMCanvas &canvas = w.canvas();
    EventCounter &exposed = w.exposed;

    // A ship of 40 objects: the load reports and logs each one as it goes.
    Ship made;
    for (int i = 0; i < 40; ++i) {
        PeoObject o = test::makeObject("Object" + std::to_string(i), 12, 0.5f);
        o.motherKey = i == 0 ? 0 : 1;
        made.model.objects.push_back(o);
    }

    const std::uint64_t beforeLoad = canvas.SwapCount();
    exposed.count = 0;
    w.Load(made);
    ASSERT_TRUE(window.pipeline().shipLoaded());
    // The canvas does not draw while the load runs, however often the load lets the window
    // catch up: the loaded ship is drawn once when it ends, and once more at most should the
    // window's layout settle after the load (besides a redraw per exposure).
    const std::uint64_t loadSwaps = canvas.SwapCount() - beforeLoad;
    EXPECT_GE(loadSwaps, 1u);
    EXPECT_LE(loadSwaps, 2u + std::uint64_t(exposed.count));
    EXPECT_GT(canvas.LastFrameStats().trianglesDrawn, 0);

    EventCounter painted(QEvent::Paint);
    window.lblStatus->installEventFilter(&painted);
    const std::uint64_t beforeLabel = canvas.SwapCount();
    exposed.count = 0;
    for (const char *text : {"Reading the ship", "Ship loaded"}) {
        window.lblStatus->setText(text);
        settle();
    }
    window.lblStatus->removeEventFilter(&painted);
    ASSERT_GE(painted.count, 2) << "the label was not repainted";
    EXPECT_LE(canvas.SwapCount() - beforeLabel, std::uint64_t(exposed.count));
}

// Clone and Delete of a deep chain change the scene once per object: the canvas draws the
// result, not each step the commands let the window catch up at.
TEST(CanvasSwaps, CloneAndDeleteOfADeepChainDrawTheResultOnce)
{
    HF_REQUIRE_GL();
    WiredWindow w;
    ASSERT_TRUE(w.Shown());
    if (!w.canvas().IsDrawing())
        HF_GL_UNAVAILABLE(w.canvas().ErrorText());
    Ship made;
    for (int i = 0; i < 1500; ++i) { // Link0 (the root) to Link1499, each the mother of the next
        PeoObject o = test::makeObject("Link" + std::to_string(i), 2, 0.5f);
        o.motherKey = i;
        made.model.objects.push_back(o);
    }
    w.Load(made);
    ASSERT_TRUE(w.window.pipeline().shipLoaded());
    w.ship.frame.selectedObject = 1;
    ObjectsPage &objects = w.window.objectsPage();
    EXPECT_LE(w.SwapsBeyondExposures([&] { objects.cmdCloneObject->click(); }), 2u);
    EXPECT_EQ(w.ship.model.objects.size(), 2999u);
    w.ship.frame.selectedObject = 1;
    EXPECT_LE(w.SwapsBeyondExposures([&] { objects.cmdDeleteObject->click(); }), 2u);
    EXPECT_TRUE(w.ship.model.objects[1499].deleted());
    EXPECT_TRUE(w.t.errors.reported.empty());
}

} // namespace
} // namespace hf
