// make_sample_ship OUTDIR: writes OUTDIR/sample.peo (expansion edition) and
// OUTDIR/sample_1026.peo (base game) with our own PEO writer: a hull with two turrets, each
// with a barrel, and a bridge; two materials, one of them textured "sample_hull". Each sample
// gets its backup beside it.
#include "base/QuietServices.h"
#include "ship/Ship.h"
#include "model/PeoWriter.h"
#include "base/Paths.h"
#include "frame/Backups.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

using namespace hf;

Matrix translation(float x, float y, float z)
{
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    m[3] = x;
    m[7] = y;
    m[11] = z;
    return m;
}

// A closed prism of `sides` sides along z, sx by sy across and sz long (half sizes), centred on
// the origin: 2 x sides vertices and 4 x sides - 4 triangles, every face turned outwards.
// Different side counts give the parts different list sizes, so a load does not take them for
// copies of each other.
PeoObject prism(const std::string &name, int sides, float sx, float sy, float sz,
                std::int32_t material)
{
    PeoObject o;
    o.name = name;
    constexpr double kPi = 3.14159265358979;
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k < sides; ++k) {
            const double angle = kPi / sides + 2 * kPi * k / sides;
            o.vertices.push_back({static_cast<float>(sx * std::cos(angle)),
                                  static_cast<float>(sy * std::sin(angle)), end ? sz : -sz, 0, 0});
        }
    auto add = [&](int a, int b, int c, float sa, float ta, float sb, float tb, float sc,
                   float tc) {
        const PeoVertex &v0 = o.vertices[a], &v1 = o.vertices[b], &v2 = o.vertices[c];
        const double ux = v1.x - v0.x, uy = v1.y - v0.y, uz = v1.z - v0.z;
        const double wx = v2.x - v0.x, wy = v2.y - v0.y, wz = v2.z - v0.z;
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        const double outward =
            nx * (v0.x + v1.x + v2.x) + ny * (v0.y + v1.y + v2.y) + nz * (v0.z + v1.z + v2.z);
        PeoPolygon p{a, b, c, material, 0, 0, 0, sa, ta, sb, tb, sc, tc, 0};
        if (outward < 0) {
            std::swap(p.vertex1, p.vertex2);
            std::swap(p.s1, p.s2);
            std::swap(p.t1, p.t2);
        }
        o.polygons.push_back(p);
    };
    for (int k = 0; k < sides; ++k) {
        const int next = (k + 1) % sides;
        const float s0 = static_cast<float>(k) / sides, s1 = static_cast<float>(k + 1) / sides;
        add(k, next, sides + next, s0, 0, s1, 0, s1, 1);
        add(k, sides + next, sides + k, s0, 0, s1, 1, s0, 1);
    }
    for (int end = 0; end < 2; ++end)
        for (int k = 1; k + 1 < sides; ++k)
            add(end * sides, end * sides + k, end * sides + k + 1, 0.5f, 0.5f, 0, 1, 1, 1);
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    o.matrix = translation(0, 0, 0);
    return o;
}

Ship sampleShip()
{
    Ship ship;
    auto &o = ship.model.objects;
    o.push_back(prism("hull", 8, 10, 4, 30, 0));             // record 1
    o.push_back(prism("turret_front", 4, 4, 2, 4, 1));       // 2
    o.push_back(prism("barrel_front", 6, 0.7f, 0.7f, 5, 1)); // 3
    o.push_back(prism("turret_rear", 4, 4, 2, 4, 1));        // 4
    o.push_back(prism("barrel_rear", 6, 0.7f, 0.7f, 5, 1));  // 5
    o.push_back(prism("bridge", 5, 5, 4, 6, 0));             // 6
    o[1].matrix = translation(0, 5, 14);
    o[2].matrix = translation(0, 0.5f, 8);
    o[3].matrix = translation(0, 5, -14);
    o[4].matrix = translation(0, 0.5f, 8);
    o[5].matrix = translation(0, 7, 0);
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

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_sample_ship OUTDIR\n";
        return 2;
    }
    QuietServices quiet;
    quiet.errors = QuietErrors(true);
    Services &services = quiet.services;
    try {
        const fs::path out = argv[1];
        fs::create_directories(out);
        Ship expansion = sampleShip();
        SavePEO(expansion, services, out / "sample.peo", true);
        Ship base = sampleShip();
        SavePEO(base, services, out / "sample_1026.peo", false);

        // The samples come with their backups ("Backup of " + name, beside the file, as
        // File > Backup makes them), so that a first run opens on the ship rather than on the
        // offer to back it up. Made last, from every sample file written above.
        for (const char *name : {"sample.peo", "sample_1026.peo", "sample.mex", "sample.mad"}) {
            const fs::path file = out / name;
            if (fs::is_regular_file(file))
                CreateBackup(TextFromPath(file));
        }
    } catch (const std::exception &e) {
        std::cerr << "make_sample_ship: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
