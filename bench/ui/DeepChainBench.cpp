// Clone and Delete of a deep sub-tree as the user runs them in the main window, under a real
// display: a ship whose objects form one chain (each the mother of the next) is opened, object 1
// is selected in the tree, and the Objects page's button is pressed; the time runs from the
// press until the command is done: the copies or deletions, the links, the tree widget, the
// preview's frames and the log lines.
// Goal: both grow linearly with the chain and stay under 2 s at 15,000 objects.
#include "UiBenchMain.h"
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "frame/FileLog.h"
#include "frame/LifTexturePort.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ui/PreviewBinding.h"
#include "frame/ui/frmHullforge.h"
#include "model/Hierarchy.h"
#include "model/ObjectTree.h"
#include "model/PeoWriter.h"
#include "model/ui/ObjectsPage.h"
#include "preview/ScenePreview.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace hf;

// A chain of n objects of two triangles each, written as a PEO: object i is the mother of
// object i + 1.
fs::path writeChain(const fs::path &folder, int n)
{
    QuietServices quiet;
    Ship ship;
    for (int i = 0; i < n; ++i) {
        PeoObject o = test::makeObject("Link" + std::to_string(i), 2, 0.01f, 0);
        o.motherKey = i; // record i is object i - 1
        o.matrix[3] = 1.0f;
        ship.model.objects.push_back(o);
    }
    ship.model.materials.push_back(test::makeMaterial(0));
    ship.model.textures.push_back({"hull", false, nullptr});
    test::finishTables(ship);
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    const fs::path file = folder / ("chain" + std::to_string(n) + ".peo");
    SavePEO(ship, quiet.services, file, true);
    return file;
}

// The window with the program's own ports, log file and preview.
struct Editor {
    Preferences prefs;
    OptionSwitches switches;
    FileLog log;
    QuietPrompts prompts{MsgResult::No};
    QuietErrors errors{true};
    QuietProgress progress;
    Services services{log, prompts, errors, progress, prefs, switches};
    Ship ship;
    std::shared_ptr<LifTexturePort> textures = std::make_shared<LifTexturePort>(ship);
    std::shared_ptr<ScenePreview> preview = std::make_shared<ScenePreview>(ship, services);
    std::unique_ptr<frmHullforge> window;

    explicit Editor(const fs::path &folder)
        : log(folder, prefs)
    {
        prefs.AlwaysShowBackup = false;
        LoadPorts ports = NullLoadPorts();
        ports.model = std::make_shared<PeoModelPort>(textures);
        ports.preview = std::make_shared<ScenePreviewPort>(preview);
        FrameEnvironment environment;
        environment.programFolder = folder;
        environment.endProcess = [] {};
        window = std::make_unique<frmHullforge>(ship, services, std::move(ports), environment);
        log.setCurrentFileProvider([this] { return window->currentFilePath(); });
        textures->setSinks(window->textureSinks());
        new PreviewBinding(*window, *preview);
        log.setYield([] { QCoreApplication::processEvents(); });
        window->Form_Load();
        window->show();
        QCoreApplication::processEvents();
    }

    void select(int object)
    {
        ObjectsPage &page = window->objectsPage();
        page.treeHierarchy->setCurrentItem(page.treeNode(object));
        page.treeHierarchy_NodeClick(page.treeNode(object));
    }
};

bool haveDisplay(benchmark::State &state)
{
    if (QGuiApplication::platformName() == "offscreen"
        || QGuiApplication::platformName() == "minimal") {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return false;
    }
    return true;
}

// Opens a fresh chain of range(0) objects for every iteration (not timed), selects object 1
// and times one press of the button; check says whether the command did its whole job.
template <class Check>
void timePress(benchmark::State &state, QPushButton *ObjectsPage::*button, Check &&check)
{
    if (!haveDisplay(state))
        return;
    const int objects = static_cast<int>(state.range(0));
    test::ScratchFolder folder;
    const fs::path file = writeChain(folder.path(), objects);
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<Editor>(folder.path());
        editor->window->LoadThisFile(TextFromPath(file));
        QCoreApplication::processEvents();
        editor->select(1);
        state.ResumeTiming();
        (editor->window->objectsPage().*button)->click();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (editor->errors.count > 0)
            state.SkipWithError("the command reported an error");
        else if (!check(*editor, objects))
            state.SkipWithError("the command did not do its whole job");
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}

void BM_CloneDeepChain(benchmark::State &state)
{
    timePress(state, &ObjectsPage::cmdCloneObject, [](Editor &editor, int objects) {
        return editor.ship.objectTree.size() == 2 * objects - 1
               && editor.window->objectsPage().treeNode(2 * objects - 2) != nullptr;
    });
}
BENCHMARK(BM_CloneDeepChain)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(15000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_DeleteDeepChain(benchmark::State &state)
{
    timePress(state, &ObjectsPage::cmdDeleteObject, [](Editor &editor, int) {
        return editor.ship.objectTree.size() == 1
               && editor.window->objectsPage().treeHierarchy->topLevelItem(0)->childCount() == 0;
    });
}
BENCHMARK(BM_DeleteDeepChain)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(15000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
