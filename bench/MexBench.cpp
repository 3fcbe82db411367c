// Loading a MEX file of 2,000 markers of every kind with their tree nodes, meshes and shapes
// (goal: under 200 ms), and writing it back. The preview is headless, as in the core tests.
#include "markers/MexFile.h"
#include "preview/PreviewFixture.h"
#include "support/NullPorts.h"

#include <benchmark/benchmark.h>

namespace {

using namespace hf;

// Times loading a MEX file held in memory and writing it back, with no disk access in either loop.
// The constructor builds a two-object ship, fills its marker table and turns that table into the
// bytes of `file`, which the load benchmark then reads again and again. Between loads,
// clearMarkers empties the table, tree and scene, so that each pass starts alike. `ctx` is
// declared after the members it is built from, because members are initialised in declaration
// order.
struct MexBenchShip {
    test::PreviewFixture f;
    GunTable guns;
    NullMexChecks checks;
    MarkerView view;
    MarkerContext ctx{f.ship, f.t.services, *f.preview, guns, checks, view};
    std::vector<std::uint8_t> file;

    explicit MexBenchShip(int markers)
    {
        f.ship.model.objects.push_back(test::boxObject("hull", {-10, -5, -30}, {10, 5, 30}));
        f.ship.model.objects.push_back(test::boxObject("turret", {-2, -1, -2}, {2, 1, 2}));
        // Mother keys are an object's index plus one, with 0 for no mother, so the turret hangs
        // under the hull.
        f.ship.model.objects[1].motherKey = 1;
        f.load();
        f.t.log.logLevel = 1;
        f.t.prefs.NavLightSize = 4;
        // Turreted guns with ship data, so the firing arcs are built as well.
        f.ship.frame.modelFiles.shpFile = "bench.shp";
        Markers &m = f.ship.markers;
        CreateMexTree(m.treeMex);
        m.nMexChunks = markers;
        m.mexChunks.resize(static_cast<std::size_t>(markers));
        const char *kinds = "gdeksn";
        for (int i = 0; i < markers; ++i) {
            MexChunk &c = m.mexChunks[static_cast<std::size_t>(i)];
            // The first two markers are the single "c" and "r"; from there the six letters take
            // turns, so marker 2 is "e" and marker 6 is "g".
            c.kind = i == 0 ? "c" : i == 1 ? "r" : std::string(1, kinds[i % 6]);
            // Names repeat once there are more than 1,000 markers (3 and 1003 are both "Pt3"), but
            // the tree keys "k3" and "d1003" stay distinct.
            c.name = (c.kind == "g" ? "Gun" : "Pt") + std::to_string(i % 1000);
            c.pointName = "Point" + std::to_string(i);
            c.position = {float(i % 17), float(i % 5), float(i % 23)};
            c.direction = {0, 0, 1};
            c.coneAngle = 10;
            c.edgeAngle = 5;
            c.red = 200;
            m.treeMex.AddNode(c.kind + std::to_string(i),
                              c.kind == "c" || c.kind == "r" ? "Root"
                                                             : std::string(1, c.kind[0]) + "Root",
                              c.name);
        }
        file = MexFileBytes(f.ship, f.t.services, true);
        GunArcRecord turret;
        turret.type = 2;
        // This must match the name of the second object above.
        turret.azimuthObject = "turret";
        turret.minTurnAngle = -45;
        turret.maxTurnAngle = 45;
        turret.maxDeclination = 30;
        guns.guns.assign(1000, turret);
    }

    // What the load's clean-up does: the previous markers leave the scene.
    void clearMarkers()
    {
        // Frames are detached before the list is cleared, since the list is what leads to them
        // here.
        for (Object3D &r : f.preview->mex3Dobjects)
            if (r.frame)
                if (const auto parent = r.frame->GetParent())
                    parent->DeleteChild(r.frame);
        f.preview->mex3Dobjects.clear();
        f.ship.markers.eraseTable();
        CreateMexTree(f.ship.markers.treeMex);
        f.t.log.lines.clear();
        f.t.log.boxLines.clear();
        f.t.progress.statuses.clear();
        f.t.progress.panels.clear();
    }
};

void BM_LoadMex(benchmark::State &state)
{
    MexBenchShip s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        s.clearMarkers();
        state.ResumeTiming();
        GetMexInfoFromBytes(s.ctx, s.file, "bench");
        // A load that stops early would pass for a fast one, so the count is checked; reported
        // errors are not cleared between passes, so one failure marks the later passes too.
        if (s.f.ship.markers.nMexChunks != state.range(0) || !s.f.t.errors.reported.empty())
            state.SkipWithError("the read failed");
    }
    state.counters["markers"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadMex)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_WriteMex(benchmark::State &state)
{
    MexBenchShip s(2000);
    // One load before the loop, so its time stays out of the result.
    GetMexInfoFromBytes(s.ctx, s.file, "bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(MexFileBytes(s.f.ship, s.f.t.services, true));
}
BENCHMARK(BM_WriteMex)->Unit(benchmark::kMillisecond);

} // namespace
