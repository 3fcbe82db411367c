// The duplicate-vertex search and merge beside meshoptimizer's exact weld, on an input where
// both find the same vertices: a torus of 5,610 positions written unwelded, three vertices per
// triangle, 32,766 vertices in all (the format's limit), as an exporter that splits every
// corner leaves it. Goal: ours within 3 x the weld, both for the search alone
// (MarkDuplicateVertices beside meshopt_generateVertexRemap) and for the merge with the
// buffers rewritten (MergeDuplicateVertices beside the remap and the two buffer rewrites).
// Read the "_min" rows of a run with short interleaved repetitions.
#include "model/DuplicateVertices.h"
#include "model/ShipModel.h"

#include "Fastest.h"

#include <benchmark/benchmark.h>

#ifdef HF_YARDSTICK_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace hf;

constexpr int kRows = 55, kCols = 102; // 5,610 positions
constexpr int kTriangles = 10'922;     // 32,766 corners

// Radii 20 and 8: neighbouring positions lie more than 0.2 apart on some axis, so the
// closeness weld and the exact weld find the same 5,610 vertices.
PeoObject unweldedTorus()
{
    std::vector<PeoVertex> grid;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const double u = 2 * M_PI * r / kRows, v = 2 * M_PI * c / kCols;
            grid.push_back({static_cast<float>((20 + 8 * std::cos(v)) * std::cos(u)),
                            static_cast<float>((20 + 8 * std::cos(v)) * std::sin(u)),
                            static_cast<float>(8 * std::sin(v)), 0, 0});
        }
    const auto at = [&](int r, int c) { return grid[((r % kRows) * kCols) + c % kCols]; };
    PeoObject o;
    o.name = "unwelded";
    // Every 37th cell of the grid is left out until the count is met: each position keeps
    // some of its four cells.
    int skipped = 0;
    for (int t = 0; static_cast<int>(o.polygons.size()) < kTriangles; ++t) {
        const int cell = t / 2, r = cell / kCols, c = cell % kCols;
        if (cell % 37 == 36 && skipped < kRows * kCols * 2 - kTriangles) {
            skipped += 1;
            ++t;
            continue;
        }
        const PeoVertex corners[3] = {at(r, c), t % 2 ? at(r + 1, c + 1) : at(r + 1, c),
                                      t % 2 ? at(r, c + 1) : at(r + 1, c + 1)};
        PeoPolygon p{};
        const auto first = static_cast<std::int32_t>(o.vertices.size());
        p.vertex0 = first;
        p.vertex1 = first + 1;
        p.vertex2 = first + 2;
        for (const PeoVertex &v : corners)
            o.vertices.push_back(v);
        o.polygons.push_back(p);
    }
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    return o;
}

const PeoObject &soup()
{
    static const PeoObject object = unweldedTorus();
    return object;
}

void BM_WeldMarkDuplicateVertices(benchmark::State &state)
{
    const PeoObject &o = soup();
    std::int64_t unique = 0;
    for (auto _ : state) {
        const std::vector<std::int32_t> marks = MarkDuplicateVertices(o.vertices);
        benchmark::DoNotOptimize(marks.data());
        unique = 0;
        for (const std::int32_t m : marks)
            unique += m == 0;
    }
    state.counters["vertices"] = static_cast<double>(o.vertices.size());
    state.counters["unique"] = static_cast<double>(unique);
}
BENCHMARK(BM_WeldMarkDuplicateVertices)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

void BM_WeldMergeDuplicateVertices(benchmark::State &state)
{
    const PeoObject &source = soup();
    std::int64_t unique = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PeoObject o = source;
        state.ResumeTiming();
        MergeDuplicateVertices(o);
        benchmark::DoNotOptimize(o.vertices.data());
        benchmark::DoNotOptimize(o.polygons.data());
        unique = o.nVertices;
    }
    state.counters["unique"] = static_cast<double>(unique);
}
BENCHMARK(BM_WeldMergeDuplicateVertices)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

#ifdef HF_YARDSTICK_MESHOPTIMIZER

// The same corners as a plain index list, as meshoptimizer takes them.
std::vector<unsigned> cornersOf(const PeoObject &o)
{
    std::vector<unsigned> indices;
    for (const PeoPolygon &p : o.polygons)
        for (const std::int32_t v : {p.vertex0, p.vertex1, p.vertex2})
            indices.push_back(static_cast<unsigned>(v));
    return indices;
}

// The vertex records whole (normal and work are 0 throughout), as ours compare positions.
void BM_WeldMeshoptVertexRemap(benchmark::State &state)
{
    const PeoObject &o = soup();
    const std::vector<unsigned> indices = cornersOf(o);
    std::size_t unique = 0;
    for (auto _ : state) {
        std::vector<unsigned> remap(o.vertices.size());
        unique =
            meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(),
                                        o.vertices.data(), o.vertices.size(), sizeof(PeoVertex));
        benchmark::DoNotOptimize(remap.data());
    }
    state.counters["unique"] = static_cast<double>(unique);
}
BENCHMARK(BM_WeldMeshoptVertexRemap)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

void BM_WeldMeshoptRemapBuffers(benchmark::State &state)
{
    const PeoObject &o = soup();
    const std::vector<unsigned> source = cornersOf(o);
    std::size_t unique = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<unsigned> indices = source;
        state.ResumeTiming();
        std::vector<unsigned> remap(o.vertices.size());
        unique =
            meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(),
                                        o.vertices.data(), o.vertices.size(), sizeof(PeoVertex));
        std::vector<PeoVertex> vertices(unique);
        meshopt_remapVertexBuffer(vertices.data(), o.vertices.data(), o.vertices.size(),
                                  sizeof(PeoVertex), remap.data());
        meshopt_remapIndexBuffer(indices.data(), indices.data(), indices.size(), remap.data());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["unique"] = static_cast<double>(unique);
}
BENCHMARK(BM_WeldMeshoptRemapBuffers)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", FastestRepetition);

#endif

} // namespace
