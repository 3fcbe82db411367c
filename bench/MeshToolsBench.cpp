// Speed goals of the mesh tools: on an object at the format's limits (32,767 vertices and
// 65,534 polygons) each tool finishes in under 100 ms, and on the half-size object (16,383
// and 32,766) it takes about half as long. Each runs on a fresh copy of the ship.
#include "base/QuietServices.h"
#include "model/ClosedMesh.h"
#include "model/DuplicateVertices.h"
#include "model/Hierarchy.h"
#include "model/LodReduction.h"
#include "model/LooseEnds.h"
#include "ship/Ship.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>

namespace {

using namespace hf;

// A torus of rows x cols vertices and 2 x rows x cols triangles (151 x 217 is the full size,
// 127 x 129 the half). With holes, a share of the triangles is dropped (leaving open edges,
// holes, loose ends and orphans) and made up for by polygons naming one well-used vertex
// three times, so the counts stay.
Ship torusShip(int rows, int cols, bool holes)
{
    Ship ship;
    PeoObject o;
    o.name = "torus";
    o.matrix[0] = o.matrix[5] = o.matrix[10] = o.matrix[15] = 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double u = 2 * M_PI * r / rows, v = 2 * M_PI * c / cols;
            o.vertices.push_back({static_cast<float>((10 + 3 * std::cos(v)) * std::cos(u)),
                                  static_cast<float>((10 + 3 * std::cos(v)) * std::sin(u)),
                                  static_cast<float>(3 * std::sin(v)), 0, 0});
        }
    auto at = [&](int r, int c) { return ((r + rows) % rows) * cols + (c + cols) % cols; };
    std::mt19937 rng(7);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            PeoPolygon a{at(r, c), at(r + 1, c), at(r + 1, c + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            PeoPolygon b{at(r, c), at(r + 1, c + 1), at(r, c + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            for (PeoPolygon p : {a, b}) {
                if (holes && rng() % 10 < 4)
                    p = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                o.polygons.push_back(p);
            }
        }
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const PeoVertex &v : o.vertices) {
        const float c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    o.minCorner = {lo[0], lo[1], lo[2]};
    o.maxCorner = {hi[0], hi[1], hi[2]};
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    ship.model.objects.push_back(std::move(o));
    ship.model.materials.emplace_back();
    ship.model.textures.push_back({kNoTextureName, false, nullptr});
    ship.model.nObjects = 1;
    ship.model.nMaterials = 1;
    ship.model.nPublicMaterials = 1;
    BuildObjectTree(ship);
    return ship;
}

const Ship &shipOf(bool full, bool holes)
{
    static std::map<std::pair<bool, bool>, Ship> ships;
    auto found = ships.find({full, holes});
    if (found == ships.end())
        found = ships
                    .emplace(std::pair{full, holes},
                             full ? torusShip(151, 217, holes) : torusShip(127, 129, holes))
                    .first;
    return found->second;
}

template <class Tool> void run(benchmark::State &state, bool holes, Tool &&tool)
{
    const Ship &source = shipOf(state.range(0) != 0, holes);
    QuietServices q;
    for (auto _ : state) {
        state.PauseTiming();
        Ship ship = source;
        state.ResumeTiming();
        tool(ship, q.services);
        benchmark::DoNotOptimize(ship.model.objects[0].vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(source.model.objects[0].vertices.size());
    state.counters["polygons"] = static_cast<double>(source.model.objects[0].polygons.size());
}

void BM_RemoveDuplicateVertices(benchmark::State &state)
{
    run(state, false, [](Ship &ship, Services &s) { RemoveDuplicateVertices(ship, s, true); });
}
BENCHMARK(BM_RemoveDuplicateVertices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheckDuplicateVertices(benchmark::State &state)
{
    run(state, false, [](Ship &ship, Services &s) { RemoveDuplicateVertices(ship, s, false); });
}
BENCHMARK(BM_CheckDuplicateVertices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RemPolyOverhead(benchmark::State &state)
{
    run(state, true, [](Ship &ship, Services &s) { RemPolyOverhead(ship, s); });
}
BENCHMARK(BM_RemPolyOverhead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MakeLOD1(benchmark::State &state)
{
    run(state, false, [](Ship &ship, Services &s) { MakeLOD(ship, s, 1, {}); });
}
BENCHMARK(BM_MakeLOD1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MakeLOD4Symmetric(benchmark::State &state)
{
    LodSymmetry all;
    all.xy = all.yz = all.xz = true;
    run(state, false, [&](Ship &ship, Services &s) { MakeLOD(ship, s, 4, all); });
}
BENCHMARK(BM_MakeLOD4Symmetric)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheckClosedMesh(benchmark::State &state)
{
    run(state, true, [](Ship &ship, Services &s) { CheckClosedMesh(ship, s); });
}
BENCHMARK(BM_CheckClosedMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FixMesh(benchmark::State &state)
{
    run(state, true, [](Ship &ship, Services &s) { FixMesh(ship, s); });
}
BENCHMARK(BM_FixMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
