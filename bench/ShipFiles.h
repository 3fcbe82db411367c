#pragma once

// Ships the benchmarks load or build, made by our own builders and writer: the objects given,
// one material on one texture, "hull", and the tables, the object tree and the hierarchy keys
// as a load leaves them.
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "model/Hierarchy.h"
#include "model/ObjectTree.h"
#include "model/PeoWriter.h"
#include "ship/Ship.h"
#include "support/ShipBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace hf::bench {

// The objects with material 0 on the texture "hull", the counts, tree and keys filled in.
inline Ship finishedShip(std::vector<PeoObject> objects)
{
    Ship ship;
    ship.model.objects = std::move(objects);
    ship.model.materials.push_back(test::makeMaterial(0));
    ship.model.textures.push_back({"hull", false, nullptr});
    test::finishTables(ship);
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    return ship;
}

// n objects of `triangles` triangles each, eight daughters to a mother, spread along x.
inline Ship branchingShip(int n, int triangles)
{
    std::vector<PeoObject> objects;
    for (int i = 0; i < n; ++i) {
        PeoObject o = test::makeObject("Object" + std::to_string(i), triangles, 0.01f, 0);
        o.motherKey = i == 0 ? 0 : (i - 1) / 8 + 1;
        o.matrix[3] = static_cast<float>(i % 17);
        objects.push_back(std::move(o));
    }
    return finishedShip(std::move(objects));
}

// A chain of n objects of two triangles each: object i is the mother of object i + 1, each
// standing `step` along x from its mother.
inline Ship chainShip(int n, float step)
{
    std::vector<PeoObject> objects;
    for (int i = 0; i < n; ++i) {
        PeoObject o = test::makeObject("Link" + std::to_string(i), 2, 0.01f, 0);
        o.motherKey = i; // record i is object i - 1
        o.matrix[3] = step;
        objects.push_back(std::move(o));
    }
    return finishedShip(std::move(objects));
}

// One object, "Root", of twelve triangles.
inline Ship oneObjectShip()
{
    return finishedShip({test::makeObject("Root", 12, 0.01f, 0)});
}

// Writes the ship as an expansion PEO with quiet services and returns the file.
inline fs::path savePeo(Ship &ship, const fs::path &file)
{
    QuietServices quiet;
    SavePEO(ship, quiet.services, file, true);
    return file;
}

} // namespace hf::bench
