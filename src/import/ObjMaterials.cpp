/*
 * Makes ship materials and textures from the OBJ materials that have a LiF map. For each one
 * ConvertObjMaterials adds a material and a texture slot, has placeTexture copy the map to the
 * target folder, and loads the copy under the name it got there. Only after that loop can it tell
 * which face groups still lack a ship material, and it adds one plain material for them. The
 * public and local counts are set last, from the final table size.
 */
#include "import/ObjMaterials.h"

#include "base/NumberRules.h"
#include "base/Paths.h"
#include "base/Preferences.h"
#include "base/Services.h"
#include "import/ObjText.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"

#include <cmath>

namespace hf {

namespace {

// Keeps the trailing separator, so a file name can be appended directly: "ships/a.peo" gives
// "ships/". A path without a separator gives an empty folder.
std::string folderOf(const std::string &path)
{
    const std::size_t sep = objtext::LastSeparator(path);
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

PeoColour colourBytes(const ObjColour &c)
{
    return PeoColour{ObjColourByte(c.r), ObjColourByte(c.g), ObjColourByte(c.b), 0};
}

bool existsIn(const std::string &folder, const std::string &name)
{
    std::error_code ec;
    // An empty folder text stands for the current directory.
    const auto found = ResolveExisting(PathFromText(folder.empty() ? "." : folder), name);
    return found && fs::is_regular_file(*found, ec);
}

// Cuts the last four characters as the extension: "hull.lif" becomes "hull_OBJ.LiF". A name
// shorter than four characters is dropped whole, leaving "_OBJ.LiF".
std::string objName(const std::string &lifName)
{
    return lifName.substr(0, lifName.size() >= 4 ? lifName.size() - 4 : 0) + "_OBJ.LiF";
}

// Copies the map beside the ship and gives the name it has there.
std::string placeTexture(const std::string &source, std::string lifName,
                         const std::string &targetFolder, bool shipPathSet)
{
    const bool taken = existsIn(targetFolder, lifName);
    if (taken) {
        // Compares the normalised path texts without asking the disk, so two spellings of one
        // folder count as different. With a ship path set, a taken name is replaced even in the
        // same folder, and "hull.lif" is copied to "hull_OBJ.LiF".
        const bool sameFolder = PathFromText(folderOf(source)).lexically_normal()
                                == PathFromText(targetFolder).lexically_normal();
        // Beside the OBJ itself the map already lies where it belongs.
        if (!shipPathSet && sameFolder)
            return lifName;
        lifName = objName(lifName);
    }
    const auto from = ResolveExisting(fs::path(), source);
    if (!from)
        throw Error("The diffuse map " + source + " no longer exists");
    CopyReplacing(*from, PathFromText(targetFolder + lifName));
    return lifName;
}

} // namespace

std::uint8_t ObjColourByte(float component)
{
    // Half to even makes 0.5, scaled to 127.5, come out as 128.
    const double scaled = RoundHalfEven(static_cast<double>(component) * 255.0);
    if (!(scaled >= 0)) // negative or not a number
        return 0;
    // The clamp has to come before the cast, since converting a double outside the byte range is
    // undefined. Infinity ends up as 255.
    return scaled > 255 ? 255 : static_cast<std::uint8_t>(scaled);
}

std::int32_t ConvertObjMaterials(Ship &ship, Services &services, TexturePort &textures,
                                 ObjModel &model, const std::string &objFolder,
                                 const std::string &shipPath)
{
    ShipModel &m = ship.model;
    for (ObjMaterial &om : model.objMaterials) {
        // Such a material keeps peoMaterial -1, which later sends its faces to the plain material.
        if (!om.hasLif)
            continue;
        if (m.nMaterials >= 32767)
            throw Error("The ship holds 32767 materials; no more can be added");
        // The next free texture slot: an existing texture is never taken over.
        const auto t = static_cast<std::int32_t>(m.textures.size());
        PeoMaterial material;
        material.ambient = colourBytes(om.Ka);
        material.diffuse = colourBytes(om.Kd);
        material.specular = colourBytes(om.Ks);
        material.rmAmbient = material.ambient;
        material.rmSpecular = material.specular;
        material.textureIndex = t;
        material.baseColor = true;
        // 0xAB00 is 43776, above the int16_t maximum; the cast keeps the bits and stores -21760.
        material.fullAmbient = static_cast<std::int16_t>(0xAB00);
        // Material and texture slot are both added before any file is touched, so textureIndex
        // refers to an existing slot even if a later step throws.
        m.materials.push_back(material);
        m.nMaterials = static_cast<std::int32_t>(m.materials.size());
        m.textures.emplace_back();
        om.texIndex = t;
        om.peoMaterial = m.nMaterials - 1;

        const std::string &source = om.Kd.map;
        const std::size_t sep = objtext::LastSeparator(source);
        std::string lifName = sep == std::string::npos ? source : source.substr(sep + 1);
        // The name is about to be joined to the target folder as a file to write, so it is checked
        // before placeTexture runs.
        if (!IsPlainName(lifName))
            throw Error("The diffuse map " + source + " has no usable file name");
        const bool shipPathSet = !shipPath.empty();
        const std::string target = shipPathSet ? folderOf(shipPath) : objFolder;
        // The name may change here; the texture name and the load path below must use the returned
        // one.
        lifName = placeTexture(source, lifName, target, shipPathSet);

        PeoTexture &texture = m.textures[static_cast<std::size_t>(t)];
        // The ship's tables hold the name as its own files do.
        texture.name =
            Utf8ToCp1252(lifName.substr(0, lifName.size() >= 4 ? lifName.size() - 4 : 0));
        const fs::path lifPath = PathFromText(target + lifName);
        std::optional<LoadedTexture> loaded =
            textures.LoadTexture(lifPath, services.prefs.DrawTeamColours, services);
        texture.lifFound = loaded.has_value();
        // A map that fails to load is no error: the material and the named texture stay, with
        // lifFound false and no image.
        if (!loaded)
            continue;
        textures.AddTextureRow(texture.name, &*loaded);
        textures.AddThumbnail(texture.name, lifPath, &*loaded);
        services.log.WriteLog(
            "  -> LiF texture " + std::to_string(t) + " as " + TextFromPath(lifPath), 3);
        texture.image = loaded->image;
    }
    // Faces whose material made no ship material still need one to point at.
    std::int32_t plain = -1;
    // Has to match the test in faceGroupMaterial. If this one let a group through that the other
    // rejects, its polygons would get material -1. Face groups without faces need no material.
    auto unusable = [&](const ObjFaceGroup &fg) {
        if (fg.faces.empty())
            return false;
        return fg.materialIndex < 1 || fg.materialIndex > model.nObjMaterials()
               || model.objMaterials[static_cast<std::size_t>(fg.materialIndex - 1)].peoMaterial
                      < 0;
    };
    bool needPlain = false;
    for (const ObjGroup &g : model.groups)
        for (const ObjFaceGroup &fg : g.faceGroups)
            needPlain = needPlain || unusable(fg);
    if (needPlain) {
        if (m.nMaterials >= 32767)
            throw Error("The ship holds 32767 materials; no more can be added");
        // Reuses a texture slot that already has the no-texture name and appends one only when
        // there is none.
        std::size_t t = 0;
        while (t < m.textures.size() && m.textures[t].name != kNoTextureName)
            ++t;
        if (t == m.textures.size())
            m.textures.push_back(PeoTexture{kNoTextureName, false, nullptr});
        PeoMaterial material;
        material.ambient = material.diffuse = PeoColour{192, 192, 192, 0};
        material.rmAmbient = material.ambient;
        material.textureIndex = static_cast<std::int32_t>(t);
        m.materials.push_back(material);
        m.nMaterials = static_cast<std::int32_t>(m.materials.size());
        plain = m.nMaterials - 1;
    }
    // A ship with only public materials stays all public: 4 public plus 2 new gives 6. In the last
    // case, with both kinds or neither, the whole table counts as local.
    if (m.nPublicMaterials > 0 && m.nLocalMaterials == 0) {
        m.nPublicMaterials = m.nMaterials;
    } else if (m.nPublicMaterials == 0 && m.nLocalMaterials > 0) {
        m.nLocalMaterials = m.nMaterials;
    } else {
        m.nLocalMaterials = m.nMaterials;
        m.nPublicMaterials = 0;
    }
    return plain;
}

} // namespace hf
