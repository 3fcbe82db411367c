// Save All of a ship of 10 objects with 6,000 polygons each: hierarchy keys, normals, the PEO
// file written through its temporary file (goal: well under 100 ms).
#include "base/QuietServices.h"
#include "frame/SaveCommands.h"
#include "model/Hierarchy.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace hf;

// A strip of triangles over a grid of (columns + 1) x 2 vertices per row.
PeoObject gridObject(int index, int polygons)
{
    PeoObject o;
    o.name = "Part" + std::to_string(index);
    o.matrix[0] = o.matrix[5] = o.matrix[10] = o.matrix[15] = 1;
    const int columns = 100;
    // A cell holds two triangles, so 6,000 polygons give 30 rows of 100 cells and 31 x 101 = 3,131
    // vertices. The division rounds down: a count that is no multiple of 200 yields fewer polygons
    // than asked.
    const int rows = polygons / (2 * columns);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            o.vertices.push_back({float(c), float(r), float((c * r + index) % 7) * 0.1f, 0, 0});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Corners of one cell: at row 1, column 2 they are a = 103, b = 104, d = 204 and e =
            // 205. The triangles a-b-d and b-e-d share the edge b-d and wind the same way, which
            // keeps their normals on one side.
            const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            PeoPolygon p;
            p.vertex0 = a, p.vertex1 = b, p.vertex2 = d;
            o.polygons.push_back(p);
            p.vertex0 = b, p.vertex1 = e, p.vertex2 = d;
            o.polygons.push_back(p);
        }
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    // Part 0 is the root and the other parts are its direct children.
    o.motherKey = index == 0 ? 0 : 1;
    return o;
}

void BM_SaveAllTenObjectsOf6000Polygons(benchmark::State &state)
{
    QuietServices quiet;
    quiet.log = QuietLog(-1);
    Services &services = quiet.services;

    Ship ship;
    for (int i = 0; i < 10; ++i)
        ship.model.objects.push_back(gridObject(i, 6000));
    // The counts are fields apart from the lists and have to be kept equal to their sizes by hand.
    ship.model.nObjects = 10;
    ship.model.materials.resize(1);
    ship.model.nMaterials = ship.model.nPublicMaterials = 1;
    ship.model.textures = {{"hull", false, nullptr}};
    // Built only now, as the tree comes from the objects and their mother keys.
    BuildObjectTree(ship);

    const fs::path folder = fs::temp_directory_path() / "hf-save-bench";
    fs::create_directories(folder);
    test::Trace trace;
    test::FakeFrameView frame(trace);
    frame.currentFile = (folder / "ship.peo").string();
    NullMarkerPort markers;
    NullAnimationPort animation;
    SaveCommands saves(ship, services, frame, markers, animation);
    for (auto _ : state) {
        const SaveResult result = saves.mnuSaveAll_Click(state.range(0) != 0);
        if (result.written.empty())
            state.SkipWithError("the PEO file was not written");
    }
    // With an error code, a failed clean-up does not throw.
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_SaveAllTenObjectsOf6000Polygons)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
