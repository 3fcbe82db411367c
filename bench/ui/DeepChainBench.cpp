// Clone and Delete of a deep sub-tree as the user runs them in the main window, under a real
// display: a ship whose objects form one chain (each the mother of the next) is opened, object 1
// is selected in the tree, and the Objects page's button is pressed; the time runs from the
// press until the command is done: the copies or deletions, the links, the tree widget, the
// preview's frames and the log lines.
// Goal: both grow linearly with the chain and stay under 2 s at 15,000 objects.
#include "../ShipFiles.h"
#include "UiBenchMain.h"
#include "WindowRig.h"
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
    Ship ship = bench::chainShip(n, 1.0f);
    return bench::savePeo(ship, folder / ("chain" + std::to_string(n) + ".peo"));
}

// Selects the object in the Objects page's tree as a click on it does.
void select(rig::Editor &editor, int object)
{
    ObjectsPage &page = editor.window->objectsPage();
    page.treeHierarchy->setCurrentItem(page.treeNode(object));
    page.treeHierarchy_NodeClick(page.treeNode(object));
}

// Opens a fresh chain of range(0) objects for every iteration (not timed), selects object 1
// and times one press of the button; check says whether the command did its whole job. The
// log level is the window's preference: at 0 the ship log takes none of the progress lines,
// at the program's default 1 every one.
template <class Check>
void timePress(benchmark::State &state, QPushButton *ObjectsPage::*button, Check &&check,
               int logLevel = 0)
{
    if (!rig::haveDisplay(state))
        return;
    const int objects = static_cast<int>(state.range(0));
    test::ScratchFolder folder;
    const fs::path file = writeChain(folder.path(), objects);
    for (auto _ : state) {
        state.PauseTiming();
        rig::Setup setup;
        setup.modelAndPreviewOnly = true;
        setup.printErrors = true;
        auto editor = std::make_unique<rig::Editor>(folder.path(), setup);
        editor->prefs.LogLevel = logLevel;
        editor->window->LoadThisFile(TextFromPath(file));
        QCoreApplication::processEvents();
        select(*editor, 1);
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

bool cloned(rig::Editor &editor, int objects)
{
    return editor.ship.objectTree.size() == 2 * objects - 1
           && editor.window->objectsPage().treeNode(2 * objects - 2) != nullptr;
}

void BM_CloneDeepChain(benchmark::State &state)
{
    timePress(state, &ObjectsPage::cmdCloneObject, cloned);
}
BENCHMARK(BM_CloneDeepChain)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(15000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same with the program's default log level: each of the clone's lines also goes to the
// ship log.
void BM_CloneDeepChainLogged(benchmark::State &state)
{
    timePress(state, &ObjectsPage::cmdCloneObject, cloned, 1);
}
BENCHMARK(BM_CloneDeepChainLogged)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(15000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_DeleteDeepChain(benchmark::State &state)
{
    timePress(state, &ObjectsPage::cmdDeleteObject, [](rig::Editor &editor, int) {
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
