// make_sample_ship OUTDIR: writes OUTDIR/sample.peo (expansion edition) and
// OUTDIR/sample_1026.peo (base game) with our own PEO writer: a hull with two turrets, each
// with a barrel, and a bridge; two materials, one of them textured "sample_hull". Beside them
// the ship's data for opening it the way the game names it: sample_lod1.peo (a coarser level of
// detail), the LOD list sample.lod naming both meshes, the ship-data file sample.shp (one gun of
// each type, navigation lights, dock and salvage points, all agreeing with the marker file) and
// sample.mad with two animations;
// and beside each PEO file its MEX file (sample.mex, sample_1026.mex) with a marker of every
// kind, named as the ship-data file names them. Each sample
// gets its backup beside it.
#include "animation/MadFile.h"
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "markers/MexFile.h"
#include "model/PeoWriter.h"
#include "ship/Ship.h"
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

// coarse: the lower level of detail, with fewer sides to every part.
Ship sampleShip(bool coarse = false)
{
    Ship ship;
    auto &o = ship.model.objects;
    const int round = coarse ? 4 : 6;
    o.push_back(prism("hull", coarse ? 6 : 8, 10, 4, 30, 0));    // record 1
    o.push_back(prism("turret_front", 4, 4, 2, 4, 1));           // 2
    o.push_back(prism("barrel_front", round, 0.7f, 0.7f, 5, 1)); // 3
    o.push_back(prism("turret_rear", 4, 4, 2, 4, 1));            // 4
    o.push_back(prism("barrel_rear", round, 0.7f, 0.7f, 5, 1));  // 5
    o.push_back(prism("bridge", coarse ? 4 : 5, 5, 4, 6, 0));    // 6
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

// The sample's marker points, one or more of every kind, written with our own MEX writer in
// the edition of the PEO file they go with.
void writeSampleMex(Services &services, const fs::path &file, bool isExpansion)
{
    Ship ship;
    Markers &m = ship.markers;
    CreateMexTree(m.treeMex);
    const auto add = [&](const char *kind, const std::string &name, Vec3 position, Vec3 direction,
                         float cone, float edge, const std::string &pointName = {}) {
        const int slot = static_cast<int>(m.mexChunks.size());
        MexChunk c;
        c.kind = kind;
        c.name = name;
        c.position = position;
        c.direction = direction;
        c.coneAngle = cone;
        c.edgeAngle = edge;
        c.pointName = pointName;
        m.mexChunks.push_back(c);
        const std::string key = kind + std::to_string(slot);
        if (c.kind == "c")
            m.treeMex.AddNode(key, MexTree::kRootKey, "Collision Sphere");
        else if (c.kind == "r")
            m.treeMex.AddNode(key, MexTree::kRootKey, "Bounding box");
        else
            m.treeMex.AddNode(key, std::string(kind) + "Root", name);
        return slot;
    };
    add("c", "Col0", {0, 0, 0}, {}, 32, 0);
    m.mexChunks.back().level = 1;
    add("r", "Rct0", {-10, -4, -30}, {20, 15, 60}, 0, 0);
    add("g", "Gun0", {0, 5.5f, 22}, {0, 0, 1}, 10, 5);
    add("g", "Gun1", {0, 5.5f, -6}, {0, 0, 1}, 10, 5);
    add("g", "Gun2", {6, 0, 20}, {0, 0, 1}, 10, 5);
    add("g", "Gun3", {-6, 0, -20}, {0, 0, -1}, 10, 5);
    add("d", "Dmg0", {9, 0, 10}, {1, 0, 0}, 15, 5);
    add("d", "Dmg1", {-9, 0, -10}, {-1, 0, 0}, 15, 5);
    add("e", "Eng0", {4, 0, -31}, {0, 0, -1}, 20, 5);
    add("e", "Eng1", {-4, 0, -31}, {0, 0, -1}, 20, 5);
    add("k", "Dok0", {0, -4, 0}, {0, -1, 0}, 30, 5, "Dock0");
    add("k", "Dok1", {0, -4, -15}, {0, -1, 0}, 30, 5, "Dock1");
    add("s", "Sal0", {0, 4, -20}, {0, 1, 0}, 25, 5, "Salvage0");
    add("s", "Sal1", {0, 4, 25}, {0, 1, 0}, 25, 5, "Salvage1");
    add("n", "Nav0", {10, 0, 0}, {}, 0, 0, "NavLight0");
    m.mexChunks.back().red = 255;
    add("n", "Nav1", {-10, 0, 0}, {}, 0, 0, "NavLight1");
    m.mexChunks.back().green = 255;
    m.nMexChunks = static_cast<std::int32_t>(m.mexChunks.size());
    WriteFileAtomically(file, MexFileBytes(ship, services, isExpansion));
}

// The ship-data file: the LOD list, the marker file, one gun of each type (the front turret
// turns and recoils), two navigation lights, and the two dock and two salvage points of the
// marker file. The sample is an expansion ship, which lists its salvage points among its dock
// points with a salvage type; the SalvagePoint lines name them once more for the base game's
// reading. Its first load shows the ship without a complaint.
const char *const kSampleShp = "; Hullforge sample ship\r\n"
                               "LODFile                 sample.lod\r\n"
                               "pMexData                sample.mex\r\n"
                               "NUMBER_OF_GUNS          4\r\n"
                               "NUMBER_OF_NAV_LIGHTS    2\r\n"
                               "NUMBER_OF_SALVAGE_POINTS 2\r\n"
                               "NUMBER_OF_DOCK_POINTS   4\r\n"
                               "\r\n"
                               "GUN 0\r\n"
                               "{\r\n"
                               "Type                                GUN_NewGimble\r\n"
                               "BarrelLength                        5.00\r\n"
                               "RecoilLength                        1.50\r\n"
                               "minturnangle                        -120\r\n"
                               "maxturnangle                        120\r\n"
                               "mindeclination                      -5\r\n"
                               "maxdeclination                      60\r\n"
                               "}\r\n"
                               "GUN 1\r\n"
                               "{\r\n"
                               "Type                                GUN_Gimble\r\n"
                               "BarrelLength                        2.00\r\n"
                               "RecoilLength                        0.00\r\n"
                               "}\r\n"
                               "GUN 2\r\n"
                               "{\r\n"
                               "Type                                GUN_MissileLauncher\r\n"
                               "BarrelLength                        1.00\r\n"
                               "RecoilLength                        0.00\r\n"
                               "}\r\n"
                               "GUN 3\r\n"
                               "{\r\n"
                               "Type                                GUN_MineLauncher\r\n"
                               "BarrelLength                        0.50\r\n"
                               "RecoilLength                        0.00\r\n"
                               "}\r\n"
                               "\r\n"
                               "BindGun turret_front GUN0,azimuth\r\n"
                               "BindGun barrel_front GUN0,declination,recoil\r\n"
                               "NavLight                NavLight0\r\n"
                               "NavLight                NavLight1\r\n"
                               "DockPoint               Dock0,dpt_Launch\r\n"
                               "DockPoint               Dock1,dpt_Launch\r\n"
                               "DockPoint               Salvage0,dpt_SalvageLatch\r\n"
                               "DockPoint               Salvage1,dpt_Salvage\r\n"
                               "SalvagePoint            Salvage0,Latch\r\n"
                               "SalvagePoint            Salvage1,Latch\r\n";

const char *const kSampleLod = "pMeshFile sample.peo\r\npMeshFile sample_lod1.peo\r\n";

Keyframe keyAt(float time, float posY, float posZ, float rotY)
{
    Keyframe k;
    k.time = time;
    k.posY = posY;
    k.posZ = posZ;
    k.rotY = rotY;
    return k;
}

// Two animations: the front turret swings to one side and back, then its barrel recoils.
// Every object's first and last keys are the pads the writer fills in.
void animate(Ship &ship)
{
    ship.animation.animations = {{"Turret_Swing", 0.0f, 2.0f, 1},
                                 {"Barrel_Recoil", 2.0333333f, 4.0333333f, 0}};
    MadObject turret;
    turret.name = "turret_front";
    turret.keys = {keyAt(-1, 5, 14, 0), keyAt(0, 5, 14, 0), keyAt(1, 5, 14, 0.7853982f),
                   keyAt(2, 5, 14, 0), keyAt(3, 5, 14, 0)};
    MadObject barrel;
    barrel.name = "barrel_front";
    barrel.keys = {keyAt(-1, 0.5f, 8, 0), keyAt(2.0333333f, 0.5f, 8, 0), keyAt(2.2f, 0.5f, 6.5f, 0),
                   keyAt(4.0333333f, 0.5f, 8, 0), keyAt(5.0333333f, 0.5f, 8, 0)};
    ship.animation.madObjects = {turret, barrel};
    ship.model.objects[1].animIndex = 0;
    ship.model.objects[2].animIndex = 1;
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
        Ship coarse = sampleShip(true);
        SavePEO(coarse, services, out / "sample_lod1.peo", true);
        WriteFileAtomically(out / "sample.lod", std::string_view(kSampleLod));
        WriteFileAtomically(out / "sample.shp", std::string_view(kSampleShp));
        animate(expansion);
        if (ExportMad(expansion, services, TextFromPath(out / "sample.mad"))
            != MadWriteResult::Written)
            throw Error("sample.mad was not written");
        writeSampleMex(services, out / "sample.mex", true);
        writeSampleMex(services, out / "sample_1026.mex", false);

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
