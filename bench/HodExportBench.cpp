// The HOD export of a modder's largest collision mesh: one object of 32,000 triangles (a
// rippled grid whose shared corners weld, over four textures so that each mesh part stays
// within the format's 32767 vertices). Phase 1 converts it with its collision form, welded
// vertices and SSUB face lists; the goal is under a second.
#include "base/QuietServices.h"
#include "hod/HodCollisionMeshes.h"
#include "hod/HodExportPhases.h"
#include "support/FakeFrame.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace hf;

constexpr int kColumns = 160, kRows = 100; // 2 x 160 x 100 = 32,000 triangles

Ship gridShip()
{
    Ship ship;
    PeoObject o;
    o.name = "hull";
    o.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x) {
            const float z = static_cast<float>(0.3 * std::sin(x * 0.37) * std::cos(y * 0.23));
            o.vertices.push_back({static_cast<float>(x), static_cast<float>(y), z,
                                  static_cast<std::int32_t>(o.vertices.size()), 0});
            o.vertexNormals.push_back({0, 0, 1});
        }
    auto at = [](int x, int y) { return y * (kColumns + 1) + x; };
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const std::int32_t material = (y * 4) / kRows;
            PeoPolygon a{at(x, y), at(x + 1, y), at(x + 1, y + 1), material};
            PeoPolygon b{at(x, y), at(x + 1, y + 1), at(x, y + 1), material};
            o.polygons.push_back(a);
            o.polygons.push_back(b);
        }
    o.maxCorner = {kColumns, kRows, 0.3f};
    o.minCorner = {0, 0, -0.3f};
    o.extent = {kColumns, kRows, 0.6f};
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    o.nVertexNormals = o.nVertices;
    ship.model.objects.push_back(o);
    for (int t = 0; t < 4; ++t) {
        ship.model.textures.push_back({"plate" + std::to_string(t), false, nullptr});
        PeoMaterial m;
        m.textureIndex = t;
        ship.model.materials.push_back(m);
    }
    ship.model.nObjects = 1;
    ship.model.nMaterials = 4;
    return ship;
}

// The collision build alone: welding and face lists of the 32,000 triangles.
void BM_CollisionMesh32000(benchmark::State &state)
{
    test::ScratchFolder folder;
    QuietPrompts prompts(MsgResult::Yes);
    Ship ship = gridShip();
    hod::HodExport hod;
    for (int i = 1; i <= 1; ++i)
        hod::AddObjectToHOD(hod, ship.model, i, 1, folder.path(), prompts);
    hod::SetHODObjectCount(hod, 1);
    for (auto _ : state) {
        hod::BuildCollisionMeshes(hod, ship.model);
        benchmark::DoNotOptimize(hod.hodOut.dtrm.bsrm.front().ssub.lists.data());
    }
    state.counters["triangles"] = static_cast<double>(hod.hodOut.dtrm.bsrm.front().tris.faceCount);
    state.counters["vertices"] = static_cast<double>(hod.hodOut.dtrm.bsrm.front().tris.vectorCount);
}
BENCHMARK(BM_CollisionMesh32000)->Unit(benchmark::kMillisecond);

// The whole of phase 1 on the object: textures, mesh, collision form, hierarchy.
void BM_PhaseOne32000(benchmark::State &state)
{
    test::ScratchFolder folder;
    QuietPrompts prompts(MsgResult::Yes);
    const Ship ship = gridShip();
    hod::HodExport hod;
    for (auto _ : state) {
        if (!hod::RunExportPhase(hod, ship, 1, folder.path(), prompts).finished)
            state.SkipWithError("phase 1 did not finish");
    }
}
BENCHMARK(BM_PhaseOne32000)->Unit(benchmark::kMillisecond);

} // namespace
