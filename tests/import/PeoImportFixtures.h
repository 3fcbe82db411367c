#pragma once

// The two files of a PEO object import, written by our own PEO writer: a second file with a
// small hierarchy whose objects share a textured material and use an untextured one, and a
// loaded ship to import into. Shared by the core and the window tests.

#include "base/Paths.h"
#include "import/PeoImport.h"
#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "ship/SubsystemPorts.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hf::test {

// Loads any existing plain file as a 4 x 2 texture and records what the texture road was asked.
class RecordingTextures : public TexturePort {
public:
    std::optional<LoadedTexture> LoadTexture(const fs::path &lifPath, bool, Services &) override
    {
        loads.push_back(lifPath);
        std::error_code ec;
        if (!fs::is_regular_file(lifPath, ec))
            return std::nullopt;
        LoadedTexture t;
        t.width = 4;
        t.height = 2;
        t.flags = 50;
        t.image = std::make_shared<const Image32>();
        return t;
    }
    void AddTextureRow(const std::string &name, const LoadedTexture *loaded) override
    {
        rows.push_back(name + (loaded ? " 4x2" : ""));
    }
    void AddThumbnail(const std::string &name, const fs::path &path,
                      const LoadedTexture *loaded) override
    {
        thumbs.push_back(name + (loaded ? " drawn " : " blank ") + path.filename().string());
    }
    void SetThumbnailCaption(const std::string &text) override { caption = text; }
    std::vector<fs::path> loads;
    std::vector<std::string> rows, thumbs;
    std::string caption;
};

class RecordingImportView : public PeoImportView {
public:
    void AddMaterialName(const std::string &name) override { materialNames.push_back(name); }
    void SetPublicBox(std::int32_t count) override { publicBox = count; }
    void SetLocalBox(std::int32_t count) override { localBox = count; }
    void AddObjectNode(int objIndex, const std::string &name) override
    {
        nodes.push_back(std::to_string(objIndex) + " " + name);
    }
    std::vector<std::string> materialNames, nodes;
    int publicBox = -1, localBox = -1;
};

inline PeoObject withMaterials(PeoObject o, const std::vector<std::int32_t> &materials)
{
    for (std::size_t i = 0; i < o.polygons.size(); ++i)
        o.polygons[i].material = materials[i % materials.size()];
    return o;
}

// "base2" (root, material 0), "turret" under it (materials 1 and 0), "barrel" under the turret
// (material 2, untextured); textures "hull", "gun".
inline Ship secondShip()
{
    Ship ship;
    PeoObject base = makeObject("base2", 2, 0.5f, 0);
    PeoObject turret = withMaterials(makeObject("turret", 3, 0.25f), {1, 0, 1});
    turret.matrix[3] = 5.0f;
    turret.matrix[7] = -2.0f;
    turret.matrix[1] = 0.5f; // not symmetric, so a missed transpose shows
    PeoObject barrel = makeObject("barrel", 1, 1.0f, 2);
    barrel.flags = 0x40;
    link(base, 0, 2, 0);
    link(turret, 1, 3, 0);
    link(barrel, 2, 0, 0);
    ship.model.objects = {base, turret, barrel};
    ship.model.materials = {makeMaterial(0, 10), makeMaterial(1, 40), makeMaterial(2, 70)};
    ship.model.textures = {PeoTexture{"hull", false, nullptr}, PeoTexture{"gun", false, nullptr},
                           PeoTexture{kNoTextureName, false, nullptr}};
    finishTables(ship);
    return ship;
}

inline Ship loadedShipModel()
{
    Ship ship;
    ship.model.objects = {makeObject("hullroot", 2, 0.0f, 0)};
    ship.model.materials = {makeMaterial(0, 20)};
    ship.model.textures = {PeoTexture{"shiptex", false, nullptr}};
    finishTables(ship);
    return ship;
}

// The folders and files of one import: folder/second/second.peo with hull.LiF beside it (gun
// has no file), and the loaded ship folder/ship/ship.peo, read as a load reads it.
struct ImportScene {
    explicit ImportScene(const fs::path &root, bool secondExpansion, bool shipExpansion = false)
        : folder(root)
    {
        fs::create_directories(folder / "second");
        fs::create_directories(folder / "ship");
        secondPath = (folder / "second" / "second.peo").string();
        shipPath = (folder / "ship" / "ship.peo").string();
        Ship second = secondShip();
        SavePEO(second, ts.services, secondPath, secondExpansion);
        std::ofstream(folder / "second" / "hull.LiF") << "hull texture";
        Ship made = loadedShipModel();
        SavePEO(made, ts.services, shipPath, shipExpansion);
        NullTexturePort none;
        importPEO(ship, ts.services, none, fs::path(shipPath));
        BuildObjectTree(ship);
        // What the second file holds, as our reader reads it.
        importPEO(reference, ts.services, none, fs::path(secondPath));
        bytes = ReadFileBytes(secondPath);
        ts.log.lines.clear();
        ts.log.boxLines.clear();
    }

    PeoImportTarget target()
    {
        return PeoImportTarget{ship, ts.services, textures, preview, view, shipPath};
    }

    fs::path folder;
    std::string secondPath, shipPath;
    TestServices ts;
    Ship ship, reference;
    std::vector<std::uint8_t> bytes;
    RecordingTextures textures;
    NullPreviewPort preview;
    RecordingImportView view;
};

} // namespace hf::test
