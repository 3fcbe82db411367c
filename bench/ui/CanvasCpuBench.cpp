// The CPU the main window costs while its canvas moves, as a share of one core: the sample
// ship's looping animation playing, the spin of its object 0, and the same window left idle;
// and what a question box costs while it waits in the middle of a load.
// The window is the program's own (every subsystem wired as main() wires it) on the sample
// that run.sh opens; the renderer's own threads count, as they do for the user.
// Goals: playback and spin at most 10 % of a core each; the idle window under 2 %; a question
// over a running load next to nothing (under 2 %).
#include "../ShipFiles.h"
#include "UiBenchMain.h"
#include "WindowRig.h"
#include "animation/ui/AnimationsPage.h"
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "frame/FileLog.h"
#include "frame/ui/MainWiring.h"
#include "frame/ui/frmHullforge.h"
#include "model/Hierarchy.h"
#include "model/ObjectTree.h"
#include "model/PeoWriter.h"
#include "platform/ui/QtPrompts.h"
#include "platform/ui/RMCanvas.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace hf;

// The sample ship and its textures, as the sample makers write them.
bool makeSamples(const fs::path &folder)
{
    for (const char *maker : {HF_MAKE_SAMPLE_SHIP, HF_MAKE_SAMPLE_TEXTURES}) {
        QProcess run;
        run.start(maker, {QString::fromStdString(TextFromPath(folder))});
        if (!run.waitForFinished(-1) || run.exitCode() != 0)
            return false;
    }
    return true;
}

void runEventsFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

enum class Motion { None, Playback, Spin };

// Counts the paints of widgets outside the canvas: a tick of the animation timer should
// repaint none of them.
struct PaintCounter : QObject {
    QWidget *canvas = nullptr;
    int paints = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && w != canvas && !canvas->isAncestorOf(w))
                ++paints;
        }
        return false;
    }
};

// The window's CPU over range(0) seconds while `motion` runs, after one second to settle.
void measureWindowCpu(benchmark::State &state, Motion motion)
{
    if (!rig::haveDisplay(state))
        return;
    test::ScratchFolder folder;
    if (!makeSamples(folder.path())) {
        state.SkipWithError("the sample makers failed");
        return;
    }
    rig::Editor editor(folder.path());
    if (!editor.openAndShow(folder.path() / "sample.shp")) {
        state.SkipWithError("the canvas never drew the sample ship");
        return;
    }
    if (motion == Motion::Playback) {
        AnimationsPage &animations = editor.window->animationsPage();
        if (animations.lstAnimations->count() == 0) {
            state.SkipWithError("the sample ship has no animation");
            return;
        }
        // The turret's swing: it loops, so it plays for as long as we measure.
        animations.lstAnimations->setCurrentRow(0);
        animations.cmdPlayAnimation->click();
    } else if (motion == Motion::Spin) {
        auto *spin = editor.window->findChild<QAction *>("mnu3dPreviewSpin");
        if (!spin) {
            state.SkipWithError("the canvas has no spin command");
            return;
        }
        spin->trigger();
    }
    runEventsFor(1);
    const double seconds = static_cast<double>(state.range(0));
    double share = 0;
    double frames = 0;
    int ticks = 0;
    qint64 pixels = 0;
    PaintCounter painted;
    painted.canvas = editor.window->RMCanvas1;
    auto *timer = editor.window->findChild<QTimer *>("Timer1");
    QMetaObject::Connection counting;
    if (timer)
        counting = QObject::connect(timer, &QTimer::timeout, [&] {
            ++ticks;
            pixels += editor.window->RMCanvas1->LastFrameStats().pixelsDrawn;
        });
    for (auto _ : state) {
        const std::uint64_t swapsStart = editor.window->RMCanvas1->SwapCount();
        ticks = 0;
        pixels = 0;
        painted.paints = 0;
        qApp->installEventFilter(&painted);
        const double cpuStart = processCpuSeconds();
        runEventsFor(seconds);
        share = (processCpuSeconds() - cpuStart) / seconds;
        qApp->removeEventFilter(&painted);
        frames = static_cast<double>(editor.window->RMCanvas1->SwapCount() - swapsStart);
    }
    QObject::disconnect(counting);
    state.counters["core_share_percent"] = 100 * share;
    state.counters["frames_per_second"] = frames / seconds;
    // Each tick of the 40 ms timer shows one picture, and repaints nothing else of the window.
    state.counters["frames_per_tick"] = ticks > 0 ? frames / ticks : 0;
    state.counters["other_paints_per_second"] = painted.paints / seconds;
    // The share of the canvas a frame clears and draws over (the frame before each tick).
    const double canvasPixels = double(editor.window->RMCanvas1->width())
                                * editor.window->RMCanvas1->height()
                                * editor.window->RMCanvas1->devicePixelRatio()
                                * editor.window->RMCanvas1->devicePixelRatio();
    state.counters["drawn_share_percent"] = frames > 0 && ticks > 0 && canvasPixels > 0
                                                ? 100 * double(pixels) / ticks / canvasPixels
                                                : 0;
    state.counters["canvas_w"] = editor.window->RMCanvas1->width();
    state.counters["canvas_h"] = editor.window->RMCanvas1->height();
}

void BM_SampleIdleCpu(benchmark::State &state)
{
    measureWindowCpu(state, Motion::None);
}
void BM_SamplePlaybackCpu(benchmark::State &state)
{
    measureWindowCpu(state, Motion::Playback);
}
void BM_SampleSpinCpu(benchmark::State &state)
{
    measureWindowCpu(state, Motion::Spin);
}
BENCHMARK(BM_SampleIdleCpu)->Arg(5)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SamplePlaybackCpu)->Arg(5)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SampleSpinCpu)->Arg(5)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A ship of n objects with the same lists: with object sharing on, the load asks whether the
// second may share the first's.
fs::path writeTwins(const fs::path &folder, int n)
{
    std::vector<PeoObject> objects;
    for (int i = 0; i < n; ++i) {
        PeoObject o = test::makeObject("Twin" + std::to_string(i), 250, 0.01f, 0);
        o.motherKey = i == 0 ? 0 : 1;
        objects.push_back(std::move(o));
    }
    Ship ship = bench::finishedShip(std::move(objects));
    return bench::savePeo(ship, folder / "twins.peo");
}

// The process's CPU over range(0) seconds while the load's sharing question waits (after a
// second to settle), then No to All.
void BM_QuestionDuringLoadCpu(benchmark::State &state)
{
    if (!rig::haveDisplay(state))
        return;
    test::ScratchFolder folder;
    const fs::path file = writeTwins(folder.path(), 200);
    rig::Setup asking;
    asking.asks = true;
    rig::Editor editor(folder.path(), asking);
    editor.prefs.ObjectSharing = true;
    const double seconds = static_cast<double>(state.range(0));
    double share = -1;
    int phase = 0;
    double cpuStart = 0;
    QElapsedTimer since;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (phase == 0) {
            phase = 1;
            since.start();
        } else if (phase == 1 && since.elapsed() >= 1000) {
            phase = 2;
            cpuStart = processCpuSeconds();
            since.start();
        } else if (phase == 2 && static_cast<double>(since.elapsed()) >= seconds * 1000) {
            share = (processCpuSeconds() - cpuStart) / (static_cast<double>(since.elapsed()) / 1000);
            phase = 3;
            if (QAbstractButton *no = box->button(QMessageBox::NoToAll))
                no->click();
            else
                box->reject();
        } else if (phase == 3) {
            box->reject(); // any later question
        }
    });
    watcher.start(100);
    for (auto _ : state)
        editor.window->LoadThisFile(TextFromPath(file));
    watcher.stop();
    if (share < 0) {
        state.SkipWithError("the load asked no question");
        return;
    }
    state.counters["core_share_percent"] = 100 * share;
}
BENCHMARK(BM_QuestionDuringLoadCpu)->Arg(5)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
