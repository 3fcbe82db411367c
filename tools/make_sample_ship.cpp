// make_sample_ship OUTDIR: writes OUTDIR/sample.peo (expansion edition) and
// OUTDIR/sample_1026.peo (base game) with our own PEO writer: a hull with two turrets, each
// with a barrel, and a bridge; two materials, one of them textured "sample_hull".
#include "frame/Error.h"
#include "frame/OptionSwitches.h"
#include "frame/Preferences.h"
#include "frame/Services.h"
#include "frame/Ship.h"
#include "model/PeoWriter.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

using namespace hf;

class ConsoleLog : public Log {
public:
    void WriteLog(const std::string &, int) override {}
    void WriteMainLog(const std::string &) override {}
    void LogLine(const std::string &) override {}
};
class NoPrompts : public Prompts {
public:
    MsgResult MsgBox(const std::string &, MsgButtons, MsgIcon, const std::string &) override {
        return MsgResult::OK;
    }
    std::string InputBox(const std::string &, const std::string &, const std::string &) override {
        return {};
    }
    std::optional<std::string> OpenFileName(const FileChoice &) override { return {}; }
    std::optional<std::string> SaveFileName(const FileChoice &) override { return {}; }
};
class PrintErrors : public ErrorReporter {
public:
    void ReportError(const std::string &text) override { std::cerr << text << "\n"; }
};
class NoProgress : public Progress {
public:
    void SetBusy(bool) override {}
    void SetStatus(const std::string &) override {}
    void SetProgress(int, int, int) override {}
};

Matrix translation(float x, float y, float z) {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    m[3] = x;
    m[7] = y;
    m[11] = z;
    return m;
}

// A closed box of 12 triangles, textured per face, centred on the origin.
PeoObject box(const std::string &name, float sx, float sy, float sz, std::int32_t material) {
    PeoObject o;
    o.name = name;
    for (int k = 0; k < 8; ++k)
        o.vertices.push_back({(k & 1) ? sx : -sx, (k & 2) ? sy : -sy, (k & 4) ? sz : -sz, 0, 0});
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &f : faces) {
        PeoPolygon a{f[0], f[1], f[2], material, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0};
        PeoPolygon b{f[0], f[2], f[3], material, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0};
        o.polygons.push_back(a);
        o.polygons.push_back(b);
    }
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    o.matrix = translation(0, 0, 0);
    return o;
}

Ship sampleShip() {
    Ship ship;
    auto &o = ship.model.objects;
    o.push_back(box("hull", 10, 3, 30, 0));             // record 1
    o.push_back(box("turret_front", 2, 1, 2, 1));       // 2
    o.push_back(box("barrel_front", 0.3f, 0.3f, 3, 1)); // 3
    o.push_back(box("turret_rear", 2, 1, 2, 1));        // 4
    o.push_back(box("barrel_rear", 0.3f, 0.3f, 3, 1));  // 5
    o.push_back(box("bridge", 3, 2, 4, 0));             // 6
    o[1].matrix = translation(0, 4, 15);
    o[2].matrix = translation(0, 0.5f, 4);
    o[3].matrix = translation(0, 4, -15);
    o[4].matrix = translation(0, 0.5f, 4);
    o[5].matrix = translation(0, 5, 0);
    o[3].sharedWith = 1; // the rear turret is the front one's twin
    o[4].sharedWith = 2;
    auto link = [&](int i, int m, int d, int s) {
        o[i].motherKey = m;
        o[i].daughterKey = d;
        o[i].sisterKey = s;
    };
    link(0, 0, 2, 0);
    link(1, 1, 3, 4);
    link(2, 2, 0, 0);
    link(3, 1, 5, 6);
    link(4, 4, 0, 0);
    link(5, 1, 0, 0);
    PeoMaterial hull;
    hull.ambient = {60, 60, 70, 0};
    hull.diffuse = {180, 180, 190, 0};
    hull.specular = {255, 255, 255, 0};
    hull.kAlpha = 1;
    hull.smoothing = hull.baseColor = true;
    hull.textureIndex = 1;
    PeoMaterial metal = hull;
    metal.diffuse = {90, 90, 100, 0};
    metal.baseColor = false;
    metal.stripeColor = true;
    metal.textureIndex = 0;
    ship.model.materials = {hull, metal};
    ship.model.textures = {{kNoTextureName, false, nullptr}, {"sample_hull", false, nullptr}};
    ship.model.nObjects = static_cast<std::int32_t>(o.size());
    ship.model.nMaterials = 2;
    ship.model.nPublicMaterials = 2;
    return ship;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sample_ship OUTDIR\n";
        return 2;
    }
    ConsoleLog log;
    NoPrompts prompts;
    PrintErrors errors;
    NoProgress progress;
    Preferences prefs;
    OptionSwitches switches;
    Services services{log, prompts, errors, progress, prefs, switches};
    try {
        const fs::path out = argv[1];
        fs::create_directories(out);
        Ship expansion = sampleShip();
        SavePEO(expansion, services, out / "sample.peo", true);
        Ship base = sampleShip();
        SavePEO(base, services, out / "sample_1026.peo", false);
    } catch (const std::exception &e) {
        std::cerr << "make_sample_ship: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
