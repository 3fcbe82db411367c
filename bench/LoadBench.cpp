// Opening a ship through the load pipeline, headless (no canvas): a generated ship of ten
// objects at full and half polygon count; the time should follow the polygons (ratio about 2).
#include "frame/LoadPipeline.h"
#include "frame/PeoModelPort.h"
#include "model/Hierarchy.h"
#include "model/LodList.h"
#include "model/PeoWriter.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <benchmark/benchmark.h>

namespace {

using namespace hf;

void BM_LoadThroughPipeline(benchmark::State &state)
{
    const int polygonsPerObject = static_cast<int>(state.range(0));
    test::ScratchFolder folder;
    test::TestServices t;
    t.prefs.AlwaysShowBackup = false;
    t.prefs.ObjectSharing = false;
    t.log.logLevel = 1;
    {
        Ship ship;
        for (int i = 0; i < 10; ++i)
            ship.model.objects.push_back(
                test::makeObject("part" + std::to_string(i), polygonsPerObject, 0.01f));
        ship.model.materials = {test::makeMaterial(0)};
        ship.model.textures = {PeoTexture{"hull", false, nullptr}};
        for (int i = 0; i < 10; ++i)
            test::link(ship.model.objects[static_cast<std::size_t>(i)], i == 0 ? 0 : 1,
                       i == 0 ? 2 : 0, (i > 0 && i < 9) ? i + 2 : 0);
        test::finishTables(ship);
        SavePEO(ship, t.services, folder.path() / "big.peo", true);
    }
    test::Trace trace;
    test::FakeFrameView view(trace);
    test::FakeSummary summary;
    LoadPorts ports = NullLoadPorts();
    ports.model = std::make_shared<PeoModelPort>(std::make_shared<NullTexturePort>());
    Ship ship;
    LoadPipeline pipeline(ship, t.services, view, summary, ports, folder.path());
    view.currentFile = (folder.path() / "big.peo").string();
    for (auto _ : state) {
        if (!pipeline.StartProcess())
            state.SkipWithError("the load failed");
        t.log.lines.clear();
        t.log.boxLines.clear();
        trace.clear();
    }
    state.counters["polygons"] = 10.0 * polygonsPerObject;
}
BENCHMARK(BM_LoadThroughPipeline)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);

// A LOD list of 1,000,000 mesh lines (about 28 MB): read in well under 5 s, listing no more
// than the LOD file list holds and naming the rest as left out.
void BM_ReadMillionLineLodList(benchmark::State &state)
{
    test::ScratchFolder folder;
    std::string list;
    for (int i = 0; i < 1000000; ++i)
        list += "pMeshFile lods\\mesh" + std::to_string(i % 600) + ".geo\r\n";
    folder.write("lods/mesh0.peo");
    const std::string lod = folder.write("kav.lod", list);
    test::TestServices t;
    for (auto _ : state) {
        LodListEntries entries;
        loadLodFile(t.services, lod, true, "", entries);
        if (entries.added.size() != kMaxLodListEntries)
            state.SkipWithError("the list was not read up to its limit");
        t.log.lines.clear();
        t.log.boxLines.clear();
    }
    state.counters["bytes"] = static_cast<double>(list.size());
}
BENCHMARK(BM_ReadMillionLineLodList)->Unit(benchmark::kMillisecond);

} // namespace
