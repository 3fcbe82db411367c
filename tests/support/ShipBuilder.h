#pragma once

// Builders for small ship models: objects with a few triangles, materials and textures, set
// up the way a load leaves them (keys as record numbers, counts equal to the lists).

#include "model/Hierarchy.h"
#include "ship/Ship.h"

#include <string>
#include <utility>
#include <vector>

namespace hf::test {

inline Matrix identityMatrix()
{
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

// A fan of n triangles around the first vertex, lifted by z per triangle so the normals vary.
inline PeoObject makeObject(const std::string &name, int triangles = 1, float lift = 0.0f,
                            std::int32_t material = 0)
{
    PeoObject o;
    o.name = name;
    o.flags = 0x12;
    o.matrix = identityMatrix();
    o.vertices.push_back({0, 0, 0, 0, 0});
    for (int i = 0; i <= triangles; ++i)
        o.vertices.push_back({1.0f + static_cast<float>(i), static_cast<float>(i * i) * 0.5f,
                              lift * static_cast<float>(i), 0, 0});
    for (int i = 0; i < triangles; ++i) {
        PeoPolygon p;
        p.vertex0 = 0;
        p.vertex1 = i + 1;
        p.vertex2 = i + 2;
        p.material = material;
        p.s0 = 0.25f * static_cast<float>(i);
        p.t1 = 1.0f;
        p.s2 = 0.5f;
        p.t2 = -0.75f;
        p.flags = static_cast<std::int16_t>(0x8001 - 65536 + i);
        p.flags2 = static_cast<std::int16_t>(i);
        o.polygons.push_back(p);
    }
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    return o;
}

inline PeoMaterial makeMaterial(std::int32_t textureIndex, std::uint8_t shade = 10)
{
    PeoMaterial m;
    m.ambient = {shade, static_cast<std::uint8_t>(shade + 1), static_cast<std::uint8_t>(shade + 2),
                 0};
    m.diffuse = {static_cast<std::uint8_t>(shade + 100), 20, 30, 0};
    m.specular = {255, 254, 253, 0};
    m.textureIndex = textureIndex;
    m.smoothing = true;
    m.twoSided = (shade % 2) == 0;
    m.selfIlluminated = (shade % 3) == 0;
    m.kAlpha = 0.5f;
    m.fullAmbient = 7;
    return m;
}

inline void finishTables(Ship &ship)
{
    ship.model.nObjects = static_cast<std::int32_t>(ship.model.objects.size());
    ship.model.nMaterials = static_cast<std::int32_t>(ship.model.materials.size());
    ship.model.nPublicMaterials = ship.model.nMaterials;
    ship.model.nLocalMaterials = 0;
}

// The tables finished, the tree built and the keys set, as a load leaves a ship.
inline void finishShip(Ship &ship)
{
    finishTables(ship);
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
}

inline void link(PeoObject &o, std::int32_t mother, std::int32_t daughter, std::int32_t sister)
{
    o.motherKey = mother;
    o.daughterKey = daughter;
    o.sisterKey = sister;
}

// Root, Hull (with Wing) and Turret (with GunL and GunR), GunL standing before its mother
// Turret in the table; Turret (object 4) stands 5 along x. The tree and the keys are built.
inline Ship turretShip()
{
    Ship ship;
    const std::vector<std::pair<std::string, int>> objects = {
        {"Root", 0}, {"Hull", 1}, {"Wing", 2}, {"GunL", 5}, {"Turret", 1}, {"GunR", 5}};
    for (const auto &[name, mother] : objects) {
        PeoObject o = makeObject(name, 2, 0.5f);
        o.motherKey = mother;
        ship.model.objects.push_back(o);
    }
    ship.model.objects[4].matrix[3] = 5.0f;
    ship.model.materials = {makeMaterial(0)};
    ship.model.textures = {{"hull", false, nullptr}};
    finishShip(ship);
    return ship;
}

} // namespace hf::test
