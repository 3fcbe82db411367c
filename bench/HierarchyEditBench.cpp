// Clone and Delete of a deep sub-tree in the core, with the real preview on a scene that is
// not drawn: a chain of objects, each the mother of the next, object 1 cloned or deleted with
// its whole sub-tree (the copies built and hung under their mothers, the links recalculated).
// Goal: linear in the chain (at most 2.3 times per doubling); the window's own share is in
// bench/ui/DeepChainBench.cpp.
#include "base/QuietServices.h"
#include "frame/ScenePreviewPort.h"
#include "model/Hierarchy.h"
#include "model/ObjectEditing.h"
#include "preview/PreviewFixture.h"
#include "preview/PreviewPorts.h"
#include "preview/ScenePreview.h"
#include "ship/Ship.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"

#include "Fastest.h"
#include "ShipFiles.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace hf;

// A chain of objects of two triangles each in a preview, as a load leaves it.
struct ChainScene {
    QuietServices quiet;
    Ship ship;
    SceneOnlyCanvas canvas{64, 64};
    test::RecordingPreviewView view;
    std::shared_ptr<ScenePreview> preview = std::make_shared<ScenePreview>(ship, quiet.services);
    ScenePreviewPort port{preview};
    NullMarkerPort markers;
    NullAnimationPort animation;
    ObjectPorts ports{port, markers, animation};
    NullObjectNames names;

    explicit ChainScene(int n)
    {
        quiet.log = QuietLog(-1);
        quiet.prefs.CreateGunChunkOnClone = false;
        preview->Attach(&canvas, &view);
        preview->Initialise3Dview();
        ship = bench::chainShip(n, 0.0f);
        preview->SizeObjectViews(n);
        const RecordScope records(ship.model);
        for (int i = 0; i < n; ++i)
            port.Add3Dobject(ship, quiet.services, i);
    }
};

// A fresh chain for every iteration (not timed); change does the command and says whether it
// did its whole job.
template <class Change> void timeOnChains(benchmark::State &state, Change &&change)
{
    const int objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<ChainScene>(objects);
        state.ResumeTiming();
        if (!change(*scene, objects))
            state.SkipWithError("the command did not do its whole job");
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}

// The chain lengths each command runs on, each reported with its fastest repetition.
void chainRuns(benchmark::internal::Benchmark *b)
{
    b->Arg(2000)
        ->Arg(4000)
        ->Arg(15000)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", FastestRepetition);
}

void BM_CloneDeepChainCore(benchmark::State &state)
{
    timeOnChains(state, [](ChainScene &s, int objects) {
        const auto copies = CloneObject(s.ship, s.quiet.services, s.ports, s.names, 1);
        return copies.size() == static_cast<std::size_t>(objects - 1) && s.quiet.errors.count == 0;
    });
}
BENCHMARK(BM_CloneDeepChainCore)->Apply(chainRuns);

void BM_DeleteDeepChainCore(benchmark::State &state)
{
    timeOnChains(state, [](ChainScene &s, int objects) {
        const auto deleted = DeleteObject(s.ship, s.quiet.services, s.ports, s.names, nullptr, 1);
        return deleted.size() == static_cast<std::size_t>(objects - 1) && s.quiet.errors.count == 0;
    });
}
BENCHMARK(BM_DeleteDeepChainCore)->Apply(chainRuns);

} // namespace
