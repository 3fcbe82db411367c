// The main window as the program builds it, under a real display: opening a generated ship of
// N objects until the canvas has drawn it, Save All beside the core's own save of the same
// ship, and the CPU an idle window costs with a ship loaded.
// Goals: 500 objects shown within 1.5 s, 5,000 within 8 s (ratio at most 12); Save All within
// 1.5 x the core's save plus 100 ms; an idle window under 2 % of a core. Against the same
// ship's load through the pipeline without a window, each in a process of its own: at most
// 10 x for 500 and for 5,000 objects, 5,000 within 3 s and at most 11 x the 500-object time.
#include "../ShipFiles.h"
#include "RendererFloor.h"
#include "UiBenchMain.h"
#include "WindowRig.h"
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "frame/FileLog.h"
#include "frame/LifTexturePort.h"
#include "frame/LoadPipeline.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ui/PreviewBinding.h"
#include "frame/ui/frmHullforge.h"
#include "model/Hierarchy.h"
#include "model/ObjectTree.h"
#include "model/PeoWriter.h"
#include "platform/rm/Frame.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/RMCanvas.h"
#include "preview/ScenePreview.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace {

using namespace hf;

// A ship of n objects of 250 triangles each, three levels deep, written as a PEO.
fs::path writeShip(const fs::path &folder, int n)
{
    Ship ship = bench::branchingShip(n, 250);
    return bench::savePeo(ship, folder / ("ship" + std::to_string(n) + ".peo"));
}

// The window with the program's model and preview ports and the program's log yield.
std::unique_ptr<rig::Editor> makeEditor(const fs::path &folder)
{
    rig::Setup setup;
    setup.modelAndPreviewOnly = true;
    setup.programYield = true;
    return std::make_unique<rig::Editor>(folder, setup);
}

// One object and `materials` materials that all name one texture name of nameBytes bytes,
// laid out field by field (our writer refuses such a name).
fs::path writeManyMaterials(const fs::path &folder, int materials, std::size_t nameBytes)
{
    std::vector<std::uint8_t> bytes(68, 0);
    const auto put = [&](std::size_t at, std::int32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    std::memcpy(bytes.data(), "RMF99ba", 8);
    put(8, 1280);
    put(40, 1);
    bytes.resize(68 + 116, 0);
    const std::size_t list = bytes.size();
    put(24, materials);
    put(32, static_cast<std::int32_t>(list));
    bytes.resize(list + 32 * static_cast<std::size_t>(materials), 0);
    const std::size_t objectName = bytes.size();
    for (char c : std::string("hull"))
        bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0);
    const std::size_t textureName = bytes.size();
    bytes.resize(textureName + nameBytes, 'T');
    bytes.push_back(0);
    for (int m = 0; m < materials; ++m)
        put(list + 32 * static_cast<std::size_t>(m) + 20, static_cast<std::int32_t>(textureName));
    put(68, static_cast<std::int32_t>(objectName));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(bytes.data() + 68 + 52, identity, 64);
    put(16, static_cast<std::int32_t>(bytes.size() - 68));
    const fs::path file = folder / "materials.peo";
    WriteFileAtomically(file, bytes);
    return file;
}

void BM_OpenShipUntilShown(benchmark::State &state)
{
    if (!rig::haveDisplay(state))
        return;
    const int objects = static_cast<int>(state.range(0));
    test::ScratchFolder folder;
    const fs::path file = writeShip(folder.path(), objects);
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = makeEditor(folder.path());
        state.ResumeTiming();
        if (!editor->openAndShow(file))
            state.SkipWithError("the canvas never drew the ship");
        state.counters["load_ms"] = editor->loadMilliseconds;
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}

// The same load through the pipeline with quiet services and ports and the real model port,
// no window: what the window's open is measured against.
// Returns its wall-clock and its CPU milliseconds.
std::pair<double, double> headlessLoadMilliseconds(const fs::path &file)
{
    QuietServices quiet;
    quiet.prefs.AlwaysShowBackup = false;
    test::Trace trace;
    test::FakeFrameView view{trace};
    test::FakeSummary summary;
    Ship ship;
    LoadPorts ports = NullLoadPorts();
    ports.model = std::make_shared<PeoModelPort>(std::make_shared<NullTexturePort>());
    LoadPipeline pipeline{ship, quiet.services, view, summary, ports, file.parent_path()};
    QElapsedTimer timer;
    const double cpuStart = processCpuSeconds();
    timer.start();
    pipeline.LoadThisFile(TextFromPath(file));
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6,
            1000 * (processCpuSeconds() - cpuStart)};
}

// Opening ships of 500 and 5,000 objects in the window until the canvas has drawn them, each
// beside its headless load, all in one process. The ratios until "Ship loaded" (the load
// returned) show what of the open comes before the first picture, and the renderer's floor
// what of it no window on this renderer can undercut. The goals are read from
// BM_OpenShipAgainstHeadlessFromStart, whose steps each start afresh: here the headless load
// of the smaller ship finds memory the set-up gave back, so its ratio runs high.
void BM_OpenShipAgainstHeadless(benchmark::State &state)
{
    if (!rig::haveDisplay(state))
        return;
    test::ScratchFolder folder;
    const int sizes[] = {500, 5000};
    std::map<int, fs::path> files;
    for (int n : sizes)
        files[n] = writeShip(folder.path(), n);
    // Wall-clock and CPU (all threads) milliseconds; on a shared machine the CPU ratio is the
    // steadier of the two.
    std::map<int, std::pair<double, double>> shown;
    // Until the load returned ("Ship loaded"), before the first picture.
    std::map<int, double> loaded;
    std::map<int, std::pair<double, double>> headless;
    // The window's start, which readies the canvas (its context and programs) before any
    // ship is opened, and the programs the first picture of each ship still had to build.
    std::map<int, double> started;
    std::map<int, int> programsBuilt;
    // The renderer alone taking in the same triangles (see RendererFloor.h): of the open
    // until the first picture, the part no window on this renderer can undercut.
    std::map<int, double> floor;
    std::map<int, std::vector<float>> positions;
    for (int n : sizes)
        positions[n] = bench::shipTrianglePositions(bench::branchingShip(n, 250));
    for (auto _ : state) {
        for (int n : sizes) {
            headless[n] = headlessLoadMilliseconds(files[n]);
            QElapsedTimer start;
            start.start();
            auto editor = makeEditor(folder.path());
            started[n] = static_cast<double>(start.nsecsElapsed()) / 1e6;
            QElapsedTimer timer;
            const double cpuStart = processCpuSeconds();
            timer.start();
            if (!editor->openAndShow(files[n]))
                state.SkipWithError("the canvas never drew the ship");
            shown[n] = {static_cast<double>(timer.nsecsElapsed()) / 1e6,
                        1000 * (processCpuSeconds() - cpuStart)};
            loaded[n] = editor->loadMilliseconds;
            programsBuilt[n] = editor->window->RMCanvas1->LastFrameStats().programsBuilt;
            floor[n] =
                bench::rendererFloorMilliseconds(positions[n], editor->window->RMCanvas1->size());
        }
    }
    for (int n : sizes) {
        const std::string size = std::to_string(n);
        state.counters["window_" + size + "_ms"] = shown[n].first;
        state.counters["headless_" + size + "_ms"] = headless[n].first;
        state.counters["ratio_" + size] = shown[n].first / headless[n].first;
        state.counters["cpu_ratio_" + size] = shown[n].second / headless[n].second;
        state.counters["loaded_" + size + "_ms"] = loaded[n];
        state.counters["ratio_loaded_" + size] = loaded[n] / headless[n].first;
        state.counters["window_start_" + size + "_ms"] = started[n];
        state.counters["first_picture_programs_" + size] = programsBuilt[n];
        state.counters["renderer_floor_" + size + "_ms"] = floor[n];
        state.counters["floor_ratio_" + size] = floor[n] / headless[n].first;
        state.counters["window_over_floor_" + size] = shown[n].first / floor[n];
    }
    state.counters["growth_5000_over_500"] = shown[5000].first / shown[500].first;
}
BENCHMARK(BM_OpenShipAgainstHeadless)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One step of an open measured in a process of its own, which this program runs as itself
// with the step and the file in its environment: as a modder's open comes right after the
// program's start, its memory is the process's first, and no earlier step has left any
// behind for it to use again.
constexpr const char *kStepVariable = "HF_OPEN_BENCH_STEP";
constexpr const char *kFileVariable = "HF_OPEN_BENCH_FILE";

// The whole picture of the ship shown drawn once more, every buffer already built (the
// background changed, which no mesh depends on): what the renderer alone costs for this
// picture, in milliseconds until it is swapped.
double pictureAgainMilliseconds(RMCanvas &canvas)
{
    const rm::FramePtr scene = canvas.GetScene();
    const rm::Color background = scene->GetSceneBackground();
    scene->SetSceneBackground(background ^ 0x010101u);
    QElapsedTimer timer;
    timer.start();
    canvas.Render();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    scene->SetSceneBackground(background);
    return ms;
}

// The step the variables name, run and printed as "<ms until shown> <ms until loaded> <ms of
// the picture drawn again>" (the headless load prints its one figure twice, and 0); false
// when none is named.
bool runOpenStepIfAsked()
{
    const char *step = std::getenv(kStepVariable);
    const char *file = std::getenv(kFileVariable);
    if (!step || !file)
        return false;
    const fs::path path = PathFromText(file);
    if (std::string(step) == "headless") {
        const double ms = headlessLoadMilliseconds(path).first;
        std::printf("%f %f 0\n", ms, ms);
    } else {
        test::ScratchFolder folder;
        auto editor = makeEditor(folder.path());
        QElapsedTimer timer;
        timer.start();
        const bool shown = editor->openAndShow(path);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const double again = shown ? pictureAgainMilliseconds(*editor->window->RMCanvas1) : 0;
        std::printf("%f %f %f\n", shown ? ms : -1.0, editor->loadMilliseconds, again);
    }
    std::fflush(stdout);
    return true;
}

// What a step in a process of its own printed.
struct StepFigures {
    double shown = -1;
    double loaded = -1;
    double pictureAgain = 0;
};

// The step in a fresh process: its figures, or none when it failed.
std::optional<StepFigures> openStepInFreshProcess(const std::string &step, const fs::path &file)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kStepVariable, QString::fromStdString(step));
    environment.insert(kFileVariable, QString::fromStdString(TextFromPath(file)));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return std::nullopt;
    StepFigures f;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &f.shown,
                    &f.loaded, &f.pictureAgain)
            != 3
        || f.shown < 0)
        return std::nullopt;
    return f;
}

// The goals' ratios as a modder meets them: each open and each headless load of the same
// file in a process of its own, started as the program starts, so that each pays for the
// memory it takes. In one process (BM_OpenShipAgainstHeadless) the headless load of the
// smaller ship runs in memory the benchmark's own set-up used and gave back, and the window
// after it does not: there it has next to no page to fault in, and its figure is a fraction
// of what the same load costs after a start. The best of three of each, taken in turn.
// Beside them, the same picture drawn again with every buffer built: the part of the open
// the renderer spends on the picture itself, which no work of the window's can take off.
void BM_OpenShipAgainstHeadlessFromStart(benchmark::State &state)
{
    if (!rig::haveDisplay(state))
        return;
    test::ScratchFolder folder;
    const int sizes[] = {500, 5000};
    constexpr int kRounds = 3;
    std::map<int, double> shown, loaded, headless, pictureAgain;
    for (auto _ : state) {
        for (int n : sizes) {
            const fs::path file = writeShip(folder.path(), n);
            shown[n] = loaded[n] = headless[n] = pictureAgain[n] =
                std::numeric_limits<double>::max();
            for (int round = 0; round < kRounds; ++round) {
                const auto alone = openStepInFreshProcess("headless", file);
                const auto window = openStepInFreshProcess("window", file);
                if (!alone || !window) {
                    state.SkipWithError("a step in its own process failed");
                    return;
                }
                headless[n] = std::min(headless[n], alone->shown);
                shown[n] = std::min(shown[n], window->shown);
                loaded[n] = std::min(loaded[n], window->loaded);
                pictureAgain[n] = std::min(pictureAgain[n], window->pictureAgain);
            }
        }
    }
    for (int n : sizes) {
        const std::string size = std::to_string(n);
        state.counters["window_" + size + "_ms"] = shown[n];
        state.counters["loaded_" + size + "_ms"] = loaded[n];
        state.counters["headless_" + size + "_ms"] = headless[n];
        state.counters["ratio_" + size] = shown[n] / headless[n]; // goal: at most 10
        state.counters["ratio_loaded_" + size] = loaded[n] / headless[n];
        state.counters["picture_again_" + size + "_ms"] = pictureAgain[n];
        state.counters["picture_again_ratio_" + size] = pictureAgain[n] / headless[n];
    }
    state.counters["growth_5000_over_500"] = shown[5000] / shown[500]; // at most 11
    state.counters["goal_5000_ms"] = 3000;
}
BENCHMARK(BM_OpenShipAgainstHeadlessFromStart)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Goal: 32,767 materials on one 1 MB texture name open (as a damaged ship, the name being
// longer than any a PEO may hold) within 5 s and 20 x the file + 64 MB of memory.
void BM_OpenManyMaterialsOnOneTextureName(benchmark::State &state)
{
    if (!rig::haveDisplay(state))
        return;
    test::ScratchFolder folder;
    const fs::path file = writeManyMaterials(folder.path(), 32767, std::size_t{1} << 20);
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = makeEditor(folder.path());
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        // The load summary of a damaged ship is modal: it is closed as soon as it shows.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(10);
        state.ResumeTiming();
        editor->window->LoadThisFile(TextFromPath(file));
        QCoreApplication::processEvents();
        state.PauseTiming();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        state.counters["peak_mb"] = static_cast<double>(after.ru_maxrss) / 1024.0;
        // What the open added to the window's peak, against the goal's bound.
        state.counters["open_peak_growth_mb"] =
            static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0;
        const double fileMb = static_cast<double>(fs::file_size(file)) / (1 << 20);
        state.counters["file_mb"] = fileMb;
        state.counters["goal_mb"] = 20 * fileMb + 64;
        state.counters["goal_ms"] = 5000;
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenManyMaterialsOnOneTextureName)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK(BM_OpenShipUntilShown)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The same ship opened again in the window that shows it, until the canvas has drawn it anew:
// the second ship of a session, as File > Open or Reload brings it.
void BM_ReopenShipUntilShown(benchmark::State &state)
{
    if (!rig::haveDisplay(state))
        return;
    const int objects = static_cast<int>(state.range(0));
    test::ScratchFolder folder;
    const fs::path file = writeShip(folder.path(), objects);
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = makeEditor(folder.path());
        if (!editor->openAndShow(file))
            state.SkipWithError("the canvas never drew the ship");
        state.ResumeTiming();
        if (!editor->openAndShow(file))
            state.SkipWithError("the canvas never drew the ship again");
        state.counters["load_ms"] = editor->loadMilliseconds;
        state.PauseTiming();
        state.counters["buffers_made"] = editor->window->RMCanvas1->LastFrameStats().buffersMade;
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_ReopenShipUntilShown)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Save All through the window against the core's SavePEO of the same ship, in one run.
void BM_SaveAllAgainstCore(benchmark::State &state)
{
    if (!rig::haveDisplay(state))
        return;
    test::ScratchFolder folder;
    const fs::path file = writeShip(folder.path(), static_cast<int>(state.range(0)));
    const auto editorHeld = makeEditor(folder.path());
    rig::Editor &editor = *editorHeld;
    if (!editor.openAndShow(file)) {
        state.SkipWithError("the canvas never drew the ship");
        return;
    }
    double windowSeconds = 0;
    double coreSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        editor.window->mnuSaveAll->trigger();
        windowSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QuietServices quiet;
        start = std::chrono::steady_clock::now();
        SavePEO(editor.ship, quiet.services, folder.path() / "core.peo", true);
        coreSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = 1000 * windowSeconds / n;
    state.counters["core_ms"] = 1000 * coreSeconds / n;
    state.counters["goal_ms"] = 1000 * 1.5 * coreSeconds / n + 100;
}
BENCHMARK(BM_SaveAllAgainstCore)->Arg(6)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// CPU time of a window with a ship loaded and nothing changing, as a share of one core.
void BM_IdleWindowCpu(benchmark::State &state)
{
    if (!rig::haveDisplay(state))
        return;
    test::ScratchFolder folder;
    const fs::path file = writeShip(folder.path(), 6);
    const auto editorHeld = makeEditor(folder.path());
    rig::Editor &editor = *editorHeld;
    if (!editor.openAndShow(file)) {
        state.SkipWithError("the canvas never drew the ship");
        return;
    }
    const double seconds = static_cast<double>(state.range(0));
    double share = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        QEventLoop idle;
        QTimer::singleShot(static_cast<int>(seconds * 1000), &idle, &QEventLoop::quit);
        idle.exec();
        share = (processCpuSeconds() - cpuStart) / seconds;
    }
    state.counters["core_share_percent"] = 100 * share;
}
BENCHMARK(BM_IdleWindowCpu)->Arg(10)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (std::getenv(kStepVariable))
        return RunWindowStep(argc, argv, runOpenStepIfAsked);
    return RunWindowBenchmarks(argc, argv);
}
