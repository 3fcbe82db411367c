// The CPU the main window costs while its canvas moves, as a share of one core: the sample
// ship's looping animation playing, the spin of its object 0, and the same window left idle.
// The window is the program's own (every subsystem wired as main() wires it) on the sample
// that run.sh opens; the renderer's own threads count, as they do for the user.
// Goals: playback and spin at most 10 % of a core each; the idle window under 2 %.
#include "UiBenchMain.h"
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "frame/FileLog.h"
#include "frame/ui/MainWiring.h"
#include "frame/ui/frmHullforge.h"
#include "animation/ui/AnimationsPage.h"
#include "platform/ui/RMCanvas.h"
#include "support/FakeFrame.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace hf;

bool haveDisplay(benchmark::State &state)
{
    if (QGuiApplication::platformName() == "offscreen"
        || QGuiApplication::platformName() == "minimal") {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return false;
    }
    return true;
}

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

// The main window as the program starts it, with quiet prompts and error reports.
struct Editor {
    Preferences prefs;
    OptionSwitches switches;
    FileLog log;
    QuietPrompts prompts{MsgResult::No};
    QuietErrors errors;
    QuietProgress progress;
    Services services{log, prompts, errors, progress, prefs, switches};
    Ship ship;
    MainWiring wiring{ship, services, log};
    std::unique_ptr<frmHullforge> window;

    explicit Editor(const fs::path &folder)
        : log(folder, prefs)
    {
        prefs.AlwaysShowBackup = false;
        FrameEnvironment environment;
        environment.programFolder = folder;
        environment.endProcess = [] {};
        window = std::make_unique<frmHullforge>(ship, services, wiring.ports(), environment);
        log.setCurrentFileProvider([this] { return window->currentFilePath(); });
        wiring.connect(*window);
        log.setYield([] { QCoreApplication::processEvents(); });
        window->Form_Load();
        window->show();
        QCoreApplication::processEvents();
    }

    // Opens the file and waits until the canvas has drawn the loaded ship.
    bool openAndShow(const fs::path &file)
    {
        window->LoadThisFile(TextFromPath(file));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            QCoreApplication::processEvents();
            if (window->RMCanvas1->LastFrameStats().trianglesDrawn > 0)
                return true;
        }
        return false;
    }
};

void runEventsFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

enum class Motion { None, Playback, Spin };

// The window's CPU over range(0) seconds while `motion` runs, after one second to settle.
void measureWindowCpu(benchmark::State &state, Motion motion)
{
    if (!haveDisplay(state))
        return;
    test::ScratchFolder folder;
    if (!makeSamples(folder.path())) {
        state.SkipWithError("the sample makers failed");
        return;
    }
    Editor editor(folder.path());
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
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        runEventsFor(seconds);
        share = (processCpuSeconds() - cpuStart) / seconds;
    }
    state.counters["core_share_percent"] = 100 * share;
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

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
