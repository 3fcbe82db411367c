// Names of a megabyte from hostile files, through the main window as the program builds it: an
// OBJ group, a MAD animation and a MAD object of that length, and a line of that length in the
// log box and the status label (where a LOD-list entry ends up).
// Goal for each: under 5 s, and the peak memory under 20 x the file + 64 MB.
#include "../ShipFiles.h"
#include "UiBenchMain.h"
#include "WindowRig.h"
#include "animation/MadFile.h"
#include "preview/ScenePreview.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace hf;
using namespace hf::rig;

// A one-object ship whose MAD file names its animation or its object with `name`.
fs::path writeAnimatedShip(const fs::path &folder, const std::string &animationName,
                           const std::string &objectName)
{
    QuietServices quiet;
    Ship ship = bench::oneObjectShip();
    const fs::path file = bench::savePeo(ship, folder / "ship.peo");
    ship.animation.animations.push_back({animationName, 0, 1, 0});
    MadObject object;
    object.name = objectName;
    object.keys.resize(2);
    object.keys[1].time = 1;
    ship.animation.madObjects.push_back(object);
    ship.model.objects[0].animIndex = 0;
    ExportMad(ship, quiet.services, TextFromPath(folder / "ship.mad"));
    return file;
}

fs::path writeObj(const fs::path &folder, const std::string &group)
{
    const fs::path file = folder / "ship.obj";
    WriteFileAtomically(file, "v 0 0 0\nv 1 0 0\nv 0 1 0\ng " + group + "\nf 1 2 3\n");
    return file;
}

// The file that holds the name: the MAD beside a ship, else the file opened.
fs::path namedFile(const fs::path &folder, const fs::path &file)
{
    return fs::exists(folder / "ship.mad") ? folder / "ship.mad" : file;
}

void measure(benchmark::State &state, const MakeFiles &make, const Step &step)
{
    Measure(state, make, step, namedFile);
}

void BM_ObjGroupNameOfAMegabyte(benchmark::State &state)
{
    measure(
        state, [](const fs::path &f) { return writeObj(f, std::string(kMegabyte, 'g')); }, Open);
}
BENCHMARK(BM_ObjGroupNameOfAMegabyte)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_MadAnimationNameOfAMegabyte(benchmark::State &state)
{
    measure(
        state,
        [](const fs::path &f) { return writeAnimatedShip(f, std::string(kMegabyte, 'a'), "Root"); },
        Open);
}
BENCHMARK(BM_MadAnimationNameOfAMegabyte)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_MadObjectNameOfAMegabyte(benchmark::State &state)
{
    measure(
        state,
        [](const fs::path &f) { return writeAnimatedShip(f, "Turn", std::string(kMegabyte, 'o')); },
        Open);
}
BENCHMARK(BM_MadObjectNameOfAMegabyte)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_LogAndStatusLineOfAMegabyte(benchmark::State &state)
{
    measure(
        state, [](const fs::path &) { return fs::path(); },
        [](Editor &editor, const fs::path &) {
            const std::string line = "Adding " + std::string(kMegabyte, 'l');
            editor.window->services().log.LogLine(line);
            editor.window->services().progress.SetStatus(line);
        });
}
BENCHMARK(BM_LogAndStatusLineOfAMegabyte)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
