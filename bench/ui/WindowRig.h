#pragma once

// The main window as the program builds it, with its own ports and logs, and the measure of
// one step in it (a hostile file opened, a line logged) against the goal the window benchmarks
// share: under 5 s, and the peak memory under 20 x the file + 64 MB.
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "frame/FileLog.h"
#include "frame/ui/MainWiring.h"
#include "frame/ui/frmHullforge.h"
#include "support/FakeFrame.h"
#include "support/PeakMemory.h"
#include "support/ShipBuilder.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

namespace hf::rig {

inline constexpr std::size_t kMegabyte = 1 << 20;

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

// Makes the files in a scratch folder and returns the one the step works on.
using MakeFiles = std::function<fs::path(const fs::path &folder)>;
using Step = std::function<void(Editor &, const fs::path &file)>;
// The file whose size sets the memory goal, given the folder and the file the step works on;
// by default that file itself.
using SizedFile = std::function<fs::path(const fs::path &folder, const fs::path &file)>;

// Runs the step in a fresh window and reports its time and memory against the goal. The
// memory is the growth of the peak over what was resident when the step began, and the
// process keeps the large blocks an earlier benchmark freed: for a memory figure, run one
// benchmark per process (--benchmark_filter).
inline void Measure(benchmark::State &state, const MakeFiles &make, const Step &step,
                    const SizedFile &sized = {})
{
    if (QGuiApplication::platformName() == "offscreen") {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    test::ScratchFolder folder;
    const fs::path file = make(folder.path());
    const fs::path named = sized ? sized(folder.path(), file) : file;
    std::error_code ec;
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

// Opens the file as File > Open does.
inline void Open(Editor &editor, const fs::path &file)
{
    editor.window->LoadThisFile(TextFromPath(file));
}

} // namespace hf::rig
