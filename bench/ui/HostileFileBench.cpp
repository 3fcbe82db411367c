// Files of more records than the window's tables hold, opened in the main window as the
// program builds it: an OBJ of 40,000 groups (refused at the group too many, with the groups
// before it kept) and a ship whose MEX file holds 32,767 collision spheres.
// Goal for each: under 5 s, and the peak memory under 20 x the file + 64 MB.
#include "../ShipFiles.h"
#include "UiBenchMain.h"
#include "WindowRig.h"
#include "base/BinaryWriter.h"
#include "markers/MexFile.h"

#include <benchmark/benchmark.h>

namespace {

using namespace hf;
using namespace hf::rig;

// Opens the file as File > Open does and waits until the canvas has drawn it: the drawing's
// memory counts as well as the reading's.
void OpenAndDraw(Editor &editor, const fs::path &file)
{
    editor.openAndShow(file);
}

// Groups of one face each, every one bound to a material of a library that exists.
fs::path writeObjOfGroups(const fs::path &folder, int groups)
{
    WriteFileAtomically(folder / "ship.mtl", std::string_view("newmtl hull\nKd 1 1 1\n"));
    std::string text = "mtllib ship.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int g = 1; g <= groups; ++g)
        text += "g part" + std::to_string(g) + "\nusemtl hull\nf 1 2 3\n";
    const fs::path file = folder / "ship.obj";
    WriteFileAtomically(file, text);
    return file;
}

void BM_ObjOf40000Groups(benchmark::State &state)
{
    Measure(
        state, [](const fs::path &f) { return writeObjOfGroups(f, 40000); }, OpenAndDraw);
}
BENCHMARK(BM_ObjOf40000Groups)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A one-object ship beside a base-game MEX file of `spheres` collision spheres.
fs::path writeShipWithSpheres(const fs::path &folder, int spheres)
{
    Ship ship = bench::oneObjectShip();
    const fs::path file = bench::savePeo(ship, folder / "ship.peo");

    BinaryWriter w;
    w.fixedString("MEX", 8);
    w.i16(kMexEdition258);
    w.i16(static_cast<std::int16_t>(spheres));
    for (int i = 0; i < spheres; ++i) {
        w.fixedString("Col", 4);
        w.fixedString("Col" + std::to_string(i % 10000), 8);
        w.i32(20);
        w.i32(i % 3);
        w.f32(static_cast<float>(i % 17));
        w.f32(static_cast<float>(i % 5));
        w.f32(static_cast<float>(i % 23));
        w.f32(1.5f);
    }
    WriteFileAtomically(folder / "ship.mex", w.bytes());
    return file;
}

void BM_MexOf32767Spheres(benchmark::State &state)
{
    Measure(
        state, [](const fs::path &f) { return writeShipWithSpheres(f, 32767); }, OpenAndDraw,
        [](const fs::path &folder, const fs::path &) { return folder / "ship.mex"; });
}
BENCHMARK(BM_MexOf32767Spheres)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
