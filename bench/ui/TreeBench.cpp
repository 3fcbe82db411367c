// The object tree and the object list for a ship of 500 objects, built as a load builds them
// (goal: well under 100 ms).
#include "UiBenchMain.h"
#include "base/QuietServices.h"
#include "frame/ui/frmHullforge.h"
#include "model/ui/ObjectsPage.h"
#include "ship/Ship.h"
#include "support/NullPorts.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace hf;

void BM_ObjectTreeAndListOf500Objects(benchmark::State &state)
{
    QuietServices quiet;
    quiet.log = QuietLog(-1);
    Services &services = quiet.services;
    Ship ship;
    // A hierarchy several levels deep: object i hangs under object i / 4.
    for (int i = 0; i < 500; ++i) {
        PeoObject o;
        o.name = "Object" + std::to_string(i);
        o.motherKey = i == 0 ? 0 : i / 4 + 1;
        ship.model.objects.push_back(o);
    }
    ship.model.nObjects = 500;
    FrameEnvironment environment;
    environment.programFolder = fs::temp_directory_path(); // never the working folder
    frmHullforge window(ship, services, NullLoadPorts(), environment);
    window.Form_Load();
    for (auto _ : state) {
        window.objectsPage().CreateObjectTree();
        benchmark::DoNotOptimize(window.objectsPage().treeHierarchy->topLevelItemCount());
    }
    if (window.objectsPage().treeNode(499) == nullptr)
        state.SkipWithError("the tree is incomplete");
}
BENCHMARK(BM_ObjectTreeAndListOf500Objects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
