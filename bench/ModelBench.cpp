// Speed goals of the ship model, each a ratio within one run: the normals of 65,534 polygons
// take at most 5 ms and at most 2.2 times those of half as many (the two worked out in turn,
// BM_NormalsScaling); reading a PEO costs at most three times a plain read of its bytes; a
// save costs at most twice the atomic write of the same bytes plus the normals; the object
// tree and the deletion of a sub-tree grow linearly with the objects (at most 2.3 times per
// doubling). Run with repetitions, each goal benchmark reports its fastest repetition ("_min")
// beside the median.
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "model/Hierarchy.h"
#include "model/Normals.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"
#include "support/FakeFrame.h"

#include "Fastest.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

namespace {

using namespace hf;

// The reader's level-1 lines are formatted (as at the default log level) but go nowhere; the
// shared-object question is answered No.
struct Quiet : QuietServices {};

// Every file of the run lives here; the folder goes when the program ends.
const fs::path &benchFolder()
{
    static const test::ScratchFolder folder;
    return folder.path();
}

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
        const fs::path path = benchFolder() / ("ship_" + std::to_string(full) + ".peo");
        SavePEO(ship, q.services, path, true);
        found = files.emplace(full, path).first;
    }
    return found->second;
}

// The normals as a save works them out: the face normals, then the vertex normals.
void workOutNormals(PeoObject &o)
{
    RedoFaceNormals(o);
    CalculateVertexNormals(o);
    benchmark::DoNotOptimize(o.vertexNormals.data());
}

void BM_Normals(benchmark::State &state)
{
    Ship ship = shipOfSize(static_cast<int>(state.range(0)));
    PeoObject &o = ship.model.objects[0];
    for (auto _ : state)
        workOutNormals(o);
    state.counters["polygons"] = static_cast<double>(o.polygons.size());
    state.counters["faceNormals"] = o.nFaceNormals;
}
BENCHMARK(BM_Normals)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// The normals of the half and the full torus one after the other in every iteration, so that
// both meet the same host and the same caches; "ratio" is the full object's time over the
// half's. Run on its own, as in BM_Normals, each size finds its own lists in the cache from
// its previous call, which the half object's (about 4.7 MB) fit far better than the full
// one's (8.3 MB); a save works out one object after another and meets neither so.
void BM_NormalsScaling(benchmark::State &state)
{
    Ship half = shipOfSize(0), full = shipOfSize(1);
    using Clock = std::chrono::steady_clock;
    const auto normalsTime = [](PeoObject &o) {
        const Clock::time_point start = Clock::now();
        workOutNormals(o);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double halfTime = 0, fullTime = 0;
    for (auto _ : state) {
        halfTime += normalsTime(half.model.objects[0]);
        fullTime += normalsTime(full.model.objects[0]);
    }
    state.counters["ratio"] = fullTime / halfTime;
}
BENCHMARK(BM_NormalsScaling)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// The grouping step of RedoFaceNormals alone, on the torus's face normals.
void BM_GroupNormals(benchmark::State &state)
{
    const PeoObject &o = shipOfSize(static_cast<int>(state.range(0))).model.objects[0];
    std::vector<Vec3> normals(o.polygons.size());
    for (std::size_t j = 0; j < normals.size(); ++j)
        normals[j] = CalcFaceNormal(o, static_cast<std::int32_t>(j));
    std::vector<Vec3> stored;
    for (auto _ : state) {
        const std::vector<std::int32_t> indices = GroupNormals(normals, stored);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["normals"] = static_cast<double>(normals.size());
    state.counters["stored"] = static_cast<double>(stored.size());
}
BENCHMARK(BM_GroupNormals)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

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
BENCHMARK(BM_importPEO)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

void BM_PlainRead(benchmark::State &state)
{
    const fs::path path = fileOfSize(static_cast<int>(state.range(0)));
    // The file's bytes read into memory and nothing more (the read importPEO starts with).
    for (auto _ : state) {
        const FileBuffer bytes = ReadFileBuffer(path);
        benchmark::DoNotOptimize(bytes.bytes().data());
    }
}
BENCHMARK(BM_PlainRead)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// A ship of 30 textures, 15 of them files whose names differ in case, opened alone in its
// folder (0) and among 1,000 other files (1): the folder is listed once for all its textures.
fs::path texturedShipAmong(int otherFiles)
{
    const fs::path folder = benchFolder() / ("among_" + std::to_string(otherFiles));
    fs::create_directories(folder);
    for (int i = 0; i < otherFiles; ++i)
        WriteFileAtomically(folder / ("other_" + std::to_string(i) + ".peo"),
                            std::span<const std::uint8_t>());
    for (int i = 0; i < 15; ++i)
        WriteFileAtomically(folder / ("TEX" + std::to_string(i) + ".LIF"),
                            std::span<const std::uint8_t>());
    Ship ship = torusShip(3, 5);
    ShipModel &model = ship.model;
    model.materials.assign(30, PeoMaterial{});
    model.textures.clear();
    for (int k = 0; k < 30; ++k) {
        model.materials[static_cast<std::size_t>(k)].textureIndex = k;
        model.textures.push_back({"tex" + std::to_string(k), false, nullptr});
        model.objects[0].polygons[static_cast<std::size_t>(k)].material = k;
    }
    model.nMaterials = model.nPublicMaterials = 30;
    Quiet q;
    const fs::path path = folder / "ship.peo";
    SavePEO(ship, q.services, path, true);
    return path;
}

void BM_importPEOAmongFiles(benchmark::State &state)
{
    const fs::path path = texturedShipAmong(state.range(0) ? 1000 : 0);
    Quiet q;
    NullTexturePort port;
    for (auto _ : state) {
        Ship ship;
        benchmark::DoNotOptimize(importPEO(ship, q.services, port, path));
    }
}
BENCHMARK(BM_importPEOAmongFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SavePEO(benchmark::State &state)
{
    Ship ship = shipOfSize(static_cast<int>(state.range(0)));
    const fs::path path = benchFolder() / "saved.peo";
    Quiet q;
    for (auto _ : state)
        SavePEO(ship, q.services, path, true);
    fs::remove(path);
}
BENCHMARK(BM_SavePEO)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// The bytes of the save above through the atomic writer alone: the save's own work is what
// it takes beyond this and the normals.
void BM_AtomicWrite(benchmark::State &state)
{
    const std::vector<std::uint8_t> bytes =
        ReadFileBytes(fileOfSize(static_cast<int>(state.range(0))));
    const fs::path path = benchFolder() / "written.peo";
    for (auto _ : state)
        WriteFileAtomically(path, bytes);
    fs::remove(path);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_AtomicWrite)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// A ship of count objects in three equal sub-trees under object 0: object i belongs to sub-tree
// (i - 1) % 3 and, inside it, hangs four to a node, so the tree is a few levels deep and
// deleting the sub-tree of object 1 takes a third of the ship at every size. Every eighth
// object shares the lists of the one before it (which lies in another sub-tree).
Ship treeShip(int count)
{
    Ship ship;
    ship.model.objects.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        PeoObject &o = ship.model.objects[static_cast<std::size_t>(i)];
        o.name = "Object" + std::to_string(i);
        const int local = (i - 1) / 3, subtree = (i - 1) % 3;
        const int mother = local == 0 ? 0 : 3 * ((local - 1) / 4) + subtree + 1;
        o.motherKey = i == 0 ? 0 : mother + 1;
        if (i % 8 == 7)
            o.sharedWith = i - 1;
    }
    ship.model.nObjects = count;
    return ship;
}

void BM_ObjectTree(benchmark::State &state)
{
    const Ship ship = treeShip(static_cast<int>(state.range(0)));
    std::vector<ObjectTree::BuildEntry> entries;
    for (const PeoObject &o : ship.model.objects)
        entries.push_back({o.name, o.motherKey});
    ObjectTree tree;
    for (auto _ : state) {
        tree.BuildFromMotherKeys(entries);
        benchmark::DoNotOptimize(tree.size());
    }
    state.counters["objects"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_ObjectTree)
    ->RangeMultiplier(2)
    ->Range(1 << 10, 1 << 15)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// Times change on a fresh copy of the ship of count objects (the copy is not timed); the
// counters say how many objects the change took out of the tree.
template <class Change> void timeOnCopies(benchmark::State &state, Change &&change)
{
    Ship ship = treeShip(static_cast<int>(state.range(0)));
    BuildObjectTree(ship);
    Quiet q;
    std::size_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Ship copy = ship;
        state.ResumeTiming();
        if (!change(copy, q.services))
            state.SkipWithError("the deletion failed");
        state.PauseTiming();
        removed = static_cast<std::size_t>(ship.objectTree.size() - copy.objectTree.size());
        copy = Ship();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(ship.model.objects.size());
    state.counters["deleted"] = static_cast<double>(removed);
}

// Deleting the sub-tree of object 1 (a third of the ship) as the delete command does: every
// node, children first, each handing its list sharing on, then the keys recalculated.
void BM_DeleteSubtree(benchmark::State &state)
{
    timeOnCopies(state, [](Ship &copy, Services &services) {
        return RecursiveNodeDelete(copy, services, 1) && HierarchyRecalc(copy, services);
    });
}
BENCHMARK(BM_DeleteSubtree)
    ->RangeMultiplier(2)
    ->Range(1 << 11, 1 << 14)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

// Removing object 1 after it lost its polygons: its children move up to its mother, its
// sharing moves on and the keys are recalculated.
void BM_RemoveEmptiedObject(benchmark::State &state)
{
    timeOnCopies(state,
                 [](Ship &copy, Services &services) { return remLowPolObject(copy, services, 1); });
}
BENCHMARK(BM_RemoveEmptiedObject)
    ->RangeMultiplier(2)
    ->Range(1 << 11, 1 << 14)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

} // namespace
