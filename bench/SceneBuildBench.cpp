// Building the preview's scene headless: one mesh per model object of a ship shaped like the one
// the window's open benchmark loads (objects of 250 triangles, eight daughters to a mother).
// Reports the time of the meshes' build and the heap the built scene holds.
#include "base/QuietServices.h"
#include "model/Hierarchy.h"
#include "preview/ScenePreview.h"
#include "ship/Ship.h"
#include "support/ShipBuilder.h"

#include "ShipFiles.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

using namespace hf;

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_BuildShipScene(benchmark::State &state)
{
    const int objects = static_cast<int>(state.range(0));
    const int triangles = 250;
    Ship ship = bench::branchingShip(objects, triangles);
    QuietServices quiet;
    double heldBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto preview = std::make_unique<ScenePreview>(ship, quiet.services);
        preview->Initialise3Dview();
        preview->SizeObjectViews(objects);
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        {
            // As the load pipeline builds the objects: mothers found by one numbering.
            const RecordScope records(ship.model);
            for (int i = 0; i < objects; ++i)
                preview->Add3Dobject(i);
        }
        state.PauseTiming();
        heldBytes = static_cast<double>(heapInUse() - before);
        if (!preview->peo3Dobjects.back().meshBuilder)
            state.SkipWithError("the last object has no mesh");
        preview.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["triangles"] = static_cast<double>(objects) * triangles;
    state.counters["scene_MB"] = heldBytes / 1e6;
    state.counters["bytes_per_triangle"] = heldBytes / (static_cast<double>(objects) * triangles);
}
BENCHMARK(BM_BuildShipScene)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
