// Names of a megabyte from hostile files, through the main window as the program builds it: an
// OBJ group, a MAD animation and a MAD object of that length, and a line of that length in the
// log box and the status label (where a LOD-list entry ends up).
// Goal for each: under 5 s, and the peak memory under 20 x the file + 64 MB.
#include "UiBenchMain.h"
#include "animation/MadFile.h"
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "frame/FileLog.h"
#include "frame/ui/MainWiring.h"
#include "frame/ui/frmHullforge.h"
#include "model/Hierarchy.h"
#include "model/ObjectTree.h"
#include "model/PeoWriter.h"
#include "preview/ScenePreview.h"
#include "support/FakeFrame.h"
#include "support/PeakMemory.h"
#include "support/ShipBuilder.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using namespace hf;

constexpr std::size_t kMegabyte = 1 << 20;

// The window with the program's own ports and logs.
struct Editor {
    Preferences prefs;
    OptionSwitches switches;
    FileLog log;
    QuietPrompts prompts{MsgResult::No};
    QuietErrors errors;
    QuietProgress progress;
    Services services{log, prompts, errors, progress, prefs, switches};
    Ship ship;
    MainWiring wiring;
    std::unique_ptr<frmHullforge> window;

    explicit Editor(const fs::path &folder)
        : log(folder, prefs)
        , wiring(ship, services, log)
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
};

// A one-object ship whose MAD file names its animation or its object with `name`.
fs::path writeAnimatedShip(const fs::path &folder, const std::string &animationName,
                           const std::string &objectName)
{
    QuietServices quiet;
    Ship ship;
    ship.model.objects.push_back(test::makeObject("Root", 12, 0.01f, 0));
    ship.model.materials.push_back(test::makeMaterial(0));
    ship.model.textures.push_back({"hull", false, nullptr});
    test::finishTables(ship);
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    const fs::path file = folder / "ship.peo";
    SavePEO(ship, quiet.services, file, true);
    ship.animation.animations.push_back({animationName, 0, 1, 0});
    MadObject object;
    object.name = objectName;
    object.keys.resize(2);
    object.keys[1].time = 1;
    ship.animation.madObjects.push_back(object);
    ship.model.objects[0].animIndex = 0;
    ExportMad(ship, quiet.services, TextFromPath(folder / "ship.mad"));
    return file;
}

fs::path writeObj(const fs::path &folder, const std::string &group)
{
    const fs::path file = folder / "ship.obj";
    WriteFileAtomically(file, "v 0 0 0\nv 1 0 0\nv 0 1 0\ng " + group + "\nf 1 2 3\n");
    return file;
}

// Runs the step in a fresh window and reports its time and memory against the goal.
void measure(benchmark::State &state, const std::function<fs::path(const fs::path &)> &make,
             const std::function<void(Editor &, const fs::path &)> &step)
{
    if (QGuiApplication::platformName() == "offscreen") {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    test::ScratchFolder folder;
    const fs::path file = make(folder.path());
    std::error_code ec;
    // The file that holds the name: the MAD beside a ship, else the file opened.
    const fs::path named =
        fs::exists(folder.path() / "ship.mad") ? folder.path() / "ship.mad" : file;
    const auto fileBytes = named.empty() ? 0 : static_cast<double>(fs::file_size(named, ec));
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<Editor>(folder.path());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t grown = test::PeakMemoryGrowth([&] {
            step(*editor, file);
            QCoreApplication::processEvents();
            editor->window->repaint();
        });
        state.counters["seconds"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["peak_MB"] = static_cast<double>(grown) / kMegabyte;
        state.counters["goal_MB"] = (20 * fileBytes + 64.0 * kMegabyte) / kMegabyte;
        state.counters["file_MB"] = fileBytes / kMegabyte;
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

void open(Editor &editor, const fs::path &file)
{
    editor.window->LoadThisFile(TextFromPath(file));
}

void BM_ObjGroupNameOfAMegabyte(benchmark::State &state)
{
    measure(
        state, [](const fs::path &f) { return writeObj(f, std::string(kMegabyte, 'g')); }, open);
}
BENCHMARK(BM_ObjGroupNameOfAMegabyte)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_MadAnimationNameOfAMegabyte(benchmark::State &state)
{
    measure(
        state,
        [](const fs::path &f) { return writeAnimatedShip(f, std::string(kMegabyte, 'a'), "Root"); },
        open);
}
BENCHMARK(BM_MadAnimationNameOfAMegabyte)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_MadObjectNameOfAMegabyte(benchmark::State &state)
{
    measure(
        state,
        [](const fs::path &f) { return writeAnimatedShip(f, "Turn", std::string(kMegabyte, 'o')); },
        open);
}
BENCHMARK(BM_MadObjectNameOfAMegabyte)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_LogAndStatusLineOfAMegabyte(benchmark::State &state)
{
    measure(
        state, [](const fs::path &) { return fs::path(); },
        [](Editor &editor, const fs::path &) {
            const std::string line = "Adding " + std::string(kMegabyte, 'l');
            editor.window->services().log.LogLine(line);
            editor.window->services().progress.SetStatus(line);
        });
}
BENCHMARK(BM_LogAndStatusLineOfAMegabyte)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
