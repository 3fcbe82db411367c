#include "model/MaterialReader.h"

#include "base/BinaryReader.h"
#include "base/Error.h"
#include "base/OptionSwitches.h"
#include "base/Preferences.h"
#include "base/Services.h"
#include "base/TextRoutines.h"
#include "model/PeoReader.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hf {

namespace {

constexpr std::size_t kMaterialRecordSize = 32;
// The log box shows each load's material block after an empty line, as the ship log does.
constexpr const char *kLineBreak = "\r\n";

// The first three bytes as the file stored them, for the preview's material.
PeoColour asStored(PeoColour c)
{
    c.alpha = 0;
    return c;
}

void switchRedBlue(PeoColour &c)
{
    std::swap(c.red, c.blue);
}

// A texture name from the names block: up to its 0 byte or the end of the file.
std::string readTextureName(BinaryReader &reader, std::int32_t nameOffset, std::size_t material)
{
    // Offset 0 would point at the file identifier; it means "no texture" whatever the
    // identifier holds, so a file written with another identifier keeps its untextured
    // materials untextured.
    if (nameOffset == 0)
        return kNoTextureName;
    if (nameOffset < 0 || static_cast<std::size_t>(nameOffset) >= reader.size())
        throw Error("The texture name of material " + std::to_string(material) + " (offset "
                    + std::to_string(nameOffset) + ") lies outside the file");
    // Up to the 0 byte, looked for in at most one byte more than a name may hold, and the name
    // made once (thousands of materials may name one texture).
    BinaryReader at = reader;
    at.seek(static_cast<std::size_t>(nameOffset));
    std::string name = ScanPeoName(at.rest());
    if (name.size() > kPeoMaxNameLength)
        throw Error("The texture name of material " + std::to_string(material) + " is longer than "
                    + std::to_string(kPeoMaxNameLength) + " bytes (it starts \""
                    + ShownName(std::string_view(name).substr(0, kPeoMaxNameLength)) + "\")");
    return name;
}

// A material whose texture name could not be read, and why.
struct BadTextureName {
    std::size_t material;
    std::string why;
};

// Reads the list into the material table. A material whose texture name cannot be read keeps
// its colours and flags, goes without texture and is named in badNames; the materials after it
// are read as usual.
void readMaterials(ShipModel &model, Services &services, BinaryReader &reader, std::int32_t count,
                   std::int32_t listOffset, std::vector<BadTextureName> &badNames)
{
    // An empty material list cannot be made: both header counts 0 fail here, before anything
    // of the material step is done.
    if (count <= 0)
        throw Error("Subscript out of range");
    if (listOffset < 0 || static_cast<std::size_t>(listOffset) > reader.size())
        throw Error("The material list (offset " + std::to_string(listOffset)
                    + ") lies outside the file");
    reader.seek(static_cast<std::size_t>(listOffset));
    reader.require(static_cast<std::size_t>(count), kMaterialRecordSize, "material list");

    model.materials.assign(static_cast<std::size_t>(count), PeoMaterial{});
    model.nMaterials = count;
    services.log.LogLine(count == 1 ? std::string(kLineBreak) + "Loading one material:"
                                    : std::string(kLineBreak) + "Loading " + std::to_string(count)
                                          + " materials:");
    services.progress.SetStatus("Getting materials");
    services.progress.SetProgress(kPrgLoadTextures, 0, count);

    // Each texture once, in the order of first use; found by name without a scan per material.
    std::unordered_map<std::string, std::size_t> textureOf;
    for (std::size_t t = 0; t < model.textures.size(); ++t)
        textureOf.try_emplace(model.textures[t].name, t);
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        PeoMaterial &m = model.materials[i];
        reader.i32(); // name offset, always 0
        const PeoColour ambient = ReadPeoColour(reader);
        const PeoColour diffuse = ReadPeoColour(reader);
        const PeoColour specular = ReadPeoColour(reader);
        m.kAlpha = reader.f32();
        const std::int32_t nameOffset = reader.i32();
        const std::int16_t flags = reader.i16();
        m.fullAmbient = reader.i16();
        reader.u16(); // fill
        reader.u16(); // fill

        m.ambient = ConvertPeoColour(ambient);
        m.diffuse = ConvertPeoColour(diffuse);
        m.specular = ConvertPeoColour(specular);
        m.listPosition = listOffset + 1;
        if (services.switches.chkSwitchClrs) {
            switchRedBlue(m.ambient);
            switchRedBlue(m.diffuse);
            switchRedBlue(m.specular);
        }
        m.rmAmbient = asStored(ambient);
        m.rmSpecular = asStored(specular);

        // A word with its top bit set carries no flag at all.
        if (flags >= 0)
            SetMaterialFlags(m, static_cast<std::uint16_t>(flags));

        std::string name;
        try {
            name = readTextureName(reader, nameOffset, i);
        } catch (const Error &e) {
            // Any texture of the table would be a wrong one: saved, the material would name
            // another material's texture.
            name = kNoTextureName;
            badNames.push_back({i, e.what()});
        }
        const auto [known, added] = textureOf.try_emplace(name, model.textures.size());
        const std::size_t t = known->second;
        if (added)
            model.textures.push_back(PeoTexture{name, false, nullptr});
        m.textureIndex = static_cast<std::int32_t>(t);

        services.log.LogLine("- ' " + ShownName(name) + " '      ( #" + std::to_string(i)
                             + " & texture #" + std::to_string(t) + " )");
        services.progress.SetProgress(kPrgLoadTextures, static_cast<int>(i) + 1, count);
    }
}

// ResolveExisting for a texture's plain file name: the exact name first, and only when it is
// missing a case-insensitive match in the model's folder, whose listing serves every texture
// of the model. Listed afresh for each texture, a folder of many files made each missing or
// differently cased texture cost as much as reading the whole model.
std::optional<fs::path> textureFile(FolderLookup &folder, const fs::path &modelFolder,
                                    const std::string &fileName)
{
    const fs::path exact = modelFolder / PathFromText(fileName);
    std::error_code ec;
    if (fs::exists(exact, ec))
        return exact;
    return folder.Resolve(modelFolder, fileName);
}

void loadTextures(ShipModel &model, Services &services, TexturePort &port,
                  const fs::path &modelFolder)
{
    services.progress.SetStatus("Getting Textures");
    const int total = static_cast<int>(model.textures.size());
    if (total > 0)
        services.progress.SetProgress(kPrgLoadTextures, 0, total);
    FolderLookup folder;
    for (int k = 0; k < total; ++k) {
        PeoTexture &texture = model.textures[static_cast<std::size_t>(k)];
        const std::string fileName = texture.name + ".LiF";
        services.progress.SetStatus("Getting Texture " + ShownName(texture.name) + ".LiF");

        // Only a plain name may name a file: anything else counts as not found and is never
        // looked up, so a name from a hostile file cannot reach outside the model's folder.
        const bool plain = IsPlainName(texture.name);
        const std::optional<fs::path> found =
            plain ? textureFile(folder, modelFolder, Cp1252ToUtf8(fileName)) : std::nullopt;
        if (found) {
            const std::optional<LoadedTexture> loaded =
                port.LoadTexture(*found, services.prefs.DrawTeamColours, services);
            port.AddTextureRow(texture.name, loaded ? &*loaded : nullptr);
            if (loaded) {
                port.AddThumbnail(texture.name, *found, &*loaded);
                services.log.WriteLog(
                    "  -> LiF texture " + std::to_string(k) + " as " + TextFromPath(*found), 3);
                texture.image = loaded->image;
                texture.lifFound = true;
            }
        } else {
            port.AddTextureRow(texture.name, nullptr);
            port.AddThumbnail(texture.name,
                              plain ? modelFolder / PathFromGameText(fileName) : fs::path(),
                              nullptr);
            texture.lifFound = false;
        }
        services.progress.SetProgress(kPrgLoadTextures, k + 1, total);
    }
    port.SetThumbnailCaption(std::to_string(total) + " textures loaded");
}

} // namespace

PeoColour ReadPeoColour(BinaryReader &reader)
{
    PeoColour c;
    c.red = reader.u8();
    c.green = reader.u8();
    c.blue = reader.u8();
    c.alpha = reader.u8();
    return c;
}

void SetMaterialFlags(PeoMaterial &m, std::uint16_t flags)
{
    m.smoothing = (flags & 2) != 0;
    m.flatShaded = (flags & 4) != 0;
    m.twoSided = (flags & 8) != 0;
    m.baseColor = (flags & 16) != 0;
    m.stripeColor = (flags & 32) != 0;
    m.selfIlluminated = (flags & 64) != 0;
    m.rmEmissive = m.selfIlluminated;
}

fs::path ModelFolderFromPath(std::string_view modelPath)
{
    const std::size_t cut = modelPath.find_last_of("\\/");
    if (cut == std::string_view::npos)
        return {};
    return PathFromText(modelPath.substr(0, cut + 1));
}

PeoColour ConvertPeoColour(PeoColour colour)
{
    if (colour.alpha != 0)
        return {colour.blue, colour.green, colour.red, 0};
    return {colour.red, colour.green, colour.blue, 0};
}

bool GetMaterials(Ship &ship, Services &services, TexturePort &textures, BinaryReader &reader,
                  const fs::path &modelFolder, std::int32_t count, std::int32_t listOffset)
{
    const std::size_t remembered = reader.pos();
    ShipModel &model = ship.model;
    std::vector<BadTextureName> badNames;
    bool listRead = false;
    Guarded(services, "modPeo", "GetMaterials",
            std::to_string(count) + "|" + std::to_string(listOffset), [&] {
                readMaterials(model, services, reader, count, listOffset, badNames);
                listRead = true;
                loadTextures(model, services, textures, modelFolder);
                // One error window for the lot, on the first: a hostile file may hold
                // thousands. The damaged lists name every one.
                if (!badNames.empty())
                    throw Error(badNames.front().why);
            });
    // Back where the object records continue, also after a failure.
    reader.seek(remembered);

    // What could not be read makes the ship a damaged one: saved over its file, it would lose
    // the materials or name the wrong textures.
    if (!listRead) {
        model.materials.clear();
        model.nMaterials = 0;
        model.textures.clear();
        model.damagedLists.push_back("The material list could not be read; it is left empty.");
        return false;
    }
    // One note for the list, however many names: a hostile file may hold thousands.
    if (badNames.size() == 1) {
        model.damagedLists.push_back("The texture name of material "
                                     + std::to_string(badNames.front().material)
                                     + " could not be read; the material is left without "
                                       "texture.");
    } else if (badNames.size() > 1) {
        constexpr std::size_t kNamed = 10;
        std::string which;
        for (std::size_t k = 0; k < badNames.size() && k < kNamed; ++k)
            which += (k == 0 ? "" : ", ") + std::to_string(badNames[k].material);
        if (badNames.size() > kNamed)
            which += " and " + std::to_string(badNames.size() - kNamed) + " more";
        model.damagedLists.push_back("The texture names of " + std::to_string(badNames.size())
                                     + " materials (" + which
                                     + ") could not be read; they are left without texture.");
    }
    return badNames.empty();
}

} // namespace hf
