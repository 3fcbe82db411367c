#pragma once

// The main window as the program builds it, with its own ports and logs, and the wait until
// its canvas has drawn an opened ship; and the measure of one step in it (a hostile file
// opened, a line logged) against the goal the window benchmarks share: under 5 s, and the
// peak memory under 20 x the file + 64 MB.
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "frame/FileLog.h"
#include "frame/LifTexturePort.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ui/MainWiring.h"
#include "frame/ui/PreviewBinding.h"
#include "frame/ui/frmHullforge.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/QtPrompts.h"
#include "platform/ui/RMCanvas.h"
#include "preview/ScenePreview.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/PeakMemory.h"
#include "support/ShipBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace hf::rig {

inline constexpr std::size_t kMegabyte = 1 << 20;

// How a benchmark's window differs from the one the program starts with.
struct Setup {
    // Only the geometry reader with its textures and the preview plugged in, the marker
    // points, the animations and the OBJ road left out.
    bool modelAndPreviewOnly = false;
    // The program's own question boxes instead of a quiet No to every question.
    bool asks = false;
    // Error reports printed as they come.
    bool printErrors = false;
    // The log's yield catches up with every event source as the program's does, not with a
    // bare pass of the event loop.
    bool programYield = false;
};

// The main window with its own logs and the program's ports (all of them, unless the setup
// says otherwise), shown and settled.
struct Editor {
    Preferences prefs;
    OptionSwitches switches;
    FileLog log;
    QuietPrompts quietPrompts{MsgResult::No};
    QtPrompts askingPrompts{prefs};
    QuietErrors errors;
    QuietProgress progress;
    Services services;
    Ship ship;
    std::optional<MainWiring> wiring;
    std::shared_ptr<LifTexturePort> textures;
    std::shared_ptr<ScenePreview> preview;
    std::unique_ptr<frmHullforge> window;
    // How long the last openAndShow's LoadThisFile took.
    double loadMilliseconds = 0;

    explicit Editor(const fs::path &folder, const Setup &setup = {})
        : log(folder, prefs)
        , errors(setup.printErrors)
        , services{log,    setup.asks ? static_cast<Prompts &>(askingPrompts) : quietPrompts,
                   errors, progress,
                   prefs,  switches}
    {
        prefs.AlwaysShowBackup = false;
        FrameEnvironment environment;
        environment.programFolder = folder;
        environment.endProcess = [] {};
        if (setup.modelAndPreviewOnly) {
            textures = std::make_shared<LifTexturePort>(ship);
            preview = std::make_shared<ScenePreview>(ship, services);
            LoadPorts ports = NullLoadPorts();
            ports.model = std::make_shared<PeoModelPort>(textures);
            ports.preview = std::make_shared<ScenePreviewPort>(preview);
            window = std::make_unique<frmHullforge>(ship, services, std::move(ports), environment);
            log.setCurrentFileProvider([this] { return window->currentFilePath(); });
            textures->setSinks(window->textureSinks());
            new PreviewBinding(*window, *preview);
        } else {
            wiring.emplace(ship, services, log);
            window = std::make_unique<frmHullforge>(ship, services, wiring->ports(), environment);
            log.setCurrentFileProvider([this] { return window->currentFilePath(); });
            wiring->connect(*window);
        }
        if (setup.programYield)
            log.setYield([] { CatchUpWithEvents(); });
        else
            log.setYield([] { QCoreApplication::processEvents(); });
        window->Form_Load();
        window->show();
        QCoreApplication::processEvents();
    }

    // Opens the file as File > Open does and waits until the canvas has shown a picture of the
    // loaded ship: a picture after the open, so that a ship opened over one already shown
    // waits for its own.
    bool openAndShow(const fs::path &file)
    {
        const RMCanvas &canvas = *window->RMCanvas1;
        const std::uint64_t swaps = canvas.SwapCount();
        QElapsedTimer waited;
        waited.start();
        window->LoadThisFile(TextFromPath(file));
        loadMilliseconds = static_cast<double>(waited.nsecsElapsed()) / 1e6;
        while (waited.elapsed() < 300000) {
            QCoreApplication::processEvents();
            if (canvas.SwapCount() != swaps && canvas.LastFrameStats().trianglesDrawn > 0)
                return true;
        }
        return false;
    }
};

// The window benchmarks measure what the user sees: without a real display they skip.
inline bool haveDisplay(benchmark::State &state)
{
    if (QGuiApplication::platformName() == "offscreen"
        || QGuiApplication::platformName() == "minimal") {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return false;
    }
    return true;
}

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
    if (!haveDisplay(state))
        return;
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
