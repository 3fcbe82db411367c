// Speed goals of the ship model: the normals, the PEO reader and the writer stay near-linear
// up to the format's 16-bit limits (each runs at full and half size: the time ratio should be
// about 2), and reading a PEO costs at most ten times a plain read of its bytes.
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "ship/Ship.h"
#include "model/Normals.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

using namespace hf;

// The reader's level-1 lines are formatted (as at the default log level) but go nowhere; the
// shared-object question is answered No.
struct Quiet : QuietServices {};

// A torus of rows x cols vertices and 2 x rows x cols triangles: 151 x 217 gives 32,767
// vertices and 65,534 polygons, 127 x 129 about half of that.
Ship torusShip(int rows, int cols)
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
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            PeoPolygon a{at(r, c), at(r + 1, c), at(r + 1, c + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            PeoPolygon b{at(r, c), at(r + 1, c + 1), at(r, c + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            o.polygons.push_back(a);
            o.polygons.push_back(b);
        }
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    ship.model.objects.push_back(std::move(o));
    ship.model.materials.emplace_back();
    ship.model.textures.push_back({kNoTextureName, false, nullptr});
    ship.model.nObjects = 1;
    ship.model.nMaterials = 1;
    ship.model.nPublicMaterials = 1;
    return ship;
}

Ship &shipOfSize(int full)
{
    static std::map<int, Ship> ships;
    auto found = ships.find(full);
    if (found == ships.end())
        found = ships.emplace(full, full ? torusShip(151, 217) : torusShip(127, 129)).first;
    return found->second;
}

fs::path fileOfSize(int full)
{
    static std::map<int, fs::path> files;
    auto found = files.find(full);
    if (found == files.end()) {
        Quiet q;
        Ship ship = shipOfSize(full);
        const fs::path path =
            fs::temp_directory_path()
            / ("hf_bench_" + std::to_string(::getpid()) + "_" + std::to_string(full) + ".peo");
        SavePEO(ship, q.services, path, true);
        found = files.emplace(full, path).first;
    }
    return found->second;
}

void BM_Normals(benchmark::State &state)
{
    Ship ship = shipOfSize(static_cast<int>(state.range(0)));
    PeoObject &o = ship.model.objects[0];
    for (auto _ : state) {
        RedoFaceNormals(o);
        CalculateVertexNormals(o);
        benchmark::DoNotOptimize(o.vertexNormals.data());
    }
    state.counters["polygons"] = static_cast<double>(o.polygons.size());
    state.counters["faceNormals"] = o.nFaceNormals;
}
BENCHMARK(BM_Normals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_importPEO(benchmark::State &state)
{
    const fs::path path = fileOfSize(static_cast<int>(state.range(0)));
    Quiet q;
    NullTexturePort port;
    for (auto _ : state) {
        Ship ship;
        benchmark::DoNotOptimize(importPEO(ship, q.services, port, path));
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(BM_importPEO)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State &state)
{
    const fs::path path = fileOfSize(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto bytes = ReadFileBytes(path);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SavePEO(benchmark::State &state)
{
    Ship ship = shipOfSize(static_cast<int>(state.range(0)));
    const fs::path path =
        fs::temp_directory_path() / ("hf_bench_save_" + std::to_string(::getpid()) + ".peo");
    Quiet q;
    for (auto _ : state)
        SavePEO(ship, q.services, path, true);
    fs::remove(path);
}
BENCHMARK(BM_SavePEO)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
