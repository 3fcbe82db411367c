// Writing and reading a MAD file of 32 animations x 100 objects x 200 keys, and of half as many
// objects (goal: linear, each under 50 ms at full size).
#include "animation/MadFile.h"
#include "base/QuietServices.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace hf;

// Builds the ship in memory: 32 animations whose spans leave a gap of 0.1 between them (0 to 9.9,
// 10 to 19.9, up to 310 to 319.9), then one model object and one MAD object per index, paired by
// name.
Ship animatedShip(int objects, int keys)
{
    Ship ship;
    for (int a = 0; a < 32; ++a)
        ship.animation.animations.push_back(
            {"Anim" + std::to_string(a), float(a) * 10.0f, float(a) * 10.0f + 9.9f, 0});
    for (int o = 0; o < objects; ++o) {
        PeoObject object;
        object.name = "Part" + std::to_string(o);
        // Equals the index of the MAD object pushed in the same pass, so both lists must grow
        // together.
        object.animIndex = o;
        ship.model.objects.push_back(object);
        MadObject mad;
        mad.name = object.name;
        for (int k = 0; k < keys; ++k) {
            const float f = float(k);
            // With 200 keys the first value runs from -1.0 to 317.4, so the keys spread over
            // nearly the whole range of the animations.
            mad.keys.push_back({f * 1.6f - 1.0f, 0, 0, 0, f, f * 0.5f, -f, 0.01f * f, 0.2f, -0.3f});
        }
        ship.animation.madObjects.push_back(std::move(mad));
    }
    return ship;
}

// Both benchmarks use this one path, so each run overwrites the file of the run before.
std::string benchFile()
{
    const fs::path folder = fs::temp_directory_path() / "hf-mad-bench";
    fs::create_directories(folder);
    return (folder / "bench.mad").string();
}

void BM_ExportMad(benchmark::State &state)
{
    QuietServices quiet;
    Ship ship = animatedShip(static_cast<int>(state.range(0)), 200);
    const std::string file = benchFile();
    for (auto _ : state) {
        if (ExportMad(ship, quiet.services, file) != MadWriteResult::Written)
            state.SkipWithError("not written");
    }
    state.SetLabel("32 animations x " + std::to_string(state.range(0)) + " objects x 200 keys");
}

void BM_GetMadInfo(benchmark::State &state)
{
    QuietServices quiet;
    Ship ship = animatedShip(static_cast<int>(state.range(0)), 200);
    const std::string file = benchFile();
    // Written before the timed loop, so reading doesn't depend on BM_ExportMad having run first.
    ExportMad(ship, quiet.services, file);
    for (auto _ : state) {
        // A new ship for each iteration keeps earlier results from piling up; copying the objects
        // into it is part of the measured time.
        Ship read;
        read.model.objects = ship.model.objects;
        if (GetMadInfo(read, quiet.services, file) != MadReadResult::Read)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(read.animation.madObjects.data());
    }
    state.SetLabel("32 animations x " + std::to_string(state.range(0)) + " objects x 200 keys");
}

// From 50 to 100 objects the keys double from 10,000 to 20,000, while the 32 animations stay
// fixed.
BENCHMARK(BM_ExportMad)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetMadInfo)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
