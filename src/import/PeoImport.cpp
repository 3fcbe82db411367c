#include "import/PeoImport.h"

#include "base/BinaryReader.h"
#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/OptionSwitches.h"
#include "base/Preferences.h"
#include "base/Services.h"
#include "base/TextRoutines.h"
#include "model/Hierarchy.h"
#include "model/MaterialReader.h"
#include "model/ModelFaults.h"
#include "model/PeoReader.h"
#include "model/TexturePort.h"
#include "preview/Math3D.h"
#include "ship/Ship.h"
#include "ship/SubsystemPorts.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

namespace hf {

namespace {

constexpr std::size_t kMaterialRecordSize = 32;
// The model keeps objects and materials within the format's 16-bit counts.
constexpr std::int32_t kMaxEntries = 32767;

std::string str(std::int64_t v)
{
    return std::to_string(v);
}

// A zero-terminated name at a 0-based offset of the file, at most kPeoMaxNameLength bytes.
std::string nameAt(std::span<const std::uint8_t> bytes, std::int32_t offset,
                   const std::string &what)
{
    if (offset < 0 || static_cast<std::size_t>(offset) >= bytes.size())
        throw Error("The name of " + what + " (offset " + str(offset) + ") lies outside the file");
    std::string name = ScanPeoName(bytes.subspan(static_cast<std::size_t>(offset)));
    if (name.size() > kPeoMaxNameLength)
        throw Error("The name of " + what + " is longer than " + str(kPeoMaxNameLength) + " bytes");
    return name;
}

void requireHeader(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < static_cast<std::size_t>(kPeoHeaderSize))
        throw Error("The file is too short for a PEO header: " + str(bytes.size()) + " of "
                    + str(kPeoHeaderSize) + " bytes");
}

// The 1-based read position the list readers take for a 0-based list offset.
std::int32_t listPosition(std::int32_t offset, const char *list, const std::string &object)
{
    if (offset < 0 || offset == std::numeric_limits<std::int32_t>::max())
        throw Error("The " + std::string(list) + " list of object '" + ShownName(object)
                    + "' (offset " + str(offset) + ") lies outside the file");
    return offset + 1;
}

// The file's base name: its name without folder, up to its last ".".
std::string fileBaseName(const std::string &filePath)
{
    const std::size_t sep = filePath.find_last_of("\\/");
    std::string name = sep == std::string::npos ? filePath : filePath.substr(sep + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void swapRedBlue(PeoColour &c)
{
    std::swap(c.red, c.blue);
}

// The new texture of an imported material enters the ship: its LiF file is copied beside the
// ship under the ship's name for it, loaded and listed; the drawing stays in memory.
void placeNewTexture(PeoImportTarget &target, const FileMaterial &fm, std::int32_t index,
                     const std::string &filePath)
{
    Services &services = target.services;
    TexturePort &port = target.textures;
    PeoTexture &texture = target.ship.model.textures[static_cast<std::size_t>(index)];
    texture.lifFound = false;
    const std::string &shipName = texture.name;
    if (!fm.hasTexture) {
        port.AddTextureRow(shipName, nullptr);
        port.AddThumbnail(shipName, fs::path(), nullptr);
        return;
    }
    // Names from the file become file names only when they are plain names; anything else
    // counts as missing and is never looked up or written.
    if (!IsPlainName(fm.textureName) || !IsPlainName(shipName)) {
        port.AddTextureRow(shipName, nullptr);
        port.AddThumbnail(shipName, fs::path(), nullptr);
        return;
    }
    const fs::path fileFolder = ModelFolderFromPath(filePath);
    const fs::path shipFolder = ModelFolderFromPath(target.shipPath);
    const std::optional<fs::path> source =
        ResolveExisting(fileFolder, Cp1252ToUtf8(fm.textureName + ".LiF"));
    std::error_code ec;
    if (!source || !fs::is_regular_file(*source, ec)) {
        port.AddTextureRow(shipName, nullptr);
        port.AddThumbnail(shipName, fileFolder / PathFromGameText(shipName + ".LiF"), nullptr);
        return;
    }
    const fs::path copy = shipFolder / PathFromGameText(shipName + ".LiF");
    try {
        CopyReplacing(*source, copy);
    } catch (const std::exception &e) {
        // Without its copy beside the ship the texture would be lost at the next load: it is
        // listed as missing, and the import goes on.
        services.errors.ReportError(e.what());
        port.AddTextureRow(shipName, nullptr);
        port.AddThumbnail(shipName, copy, nullptr);
        return;
    }
    const std::optional<LoadedTexture> loaded =
        port.LoadTexture(*source, services.prefs.DrawTeamColours, services);
    port.AddTextureRow(shipName, loaded ? &*loaded : nullptr);
    if (!loaded)
        return;
    port.AddThumbnail(shipName, copy, &*loaded);
    services.log.WriteLog("  -> LiF texture " + str(index) + " as " + TextFromPath(copy), 3);
    texture.image = loaded->image;
    texture.lifFound = true;
}

// GetMaterialFromFile: the ship material made from material k of the file, its texture found
// among the ship's by name or appended.
PeoMaterial GetMaterialFromFile(PeoImportTarget &target, const FileMaterial &fm, std::int32_t k,
                                const std::string &filePath)
{
    SetErrorContext("modPeo", "GetMaterialFromFile", str(k) + "|" + filePath);
    ShipModel &model = target.ship.model;
    Log &log = target.services.log;
    log.LogLine("Getting material " + str(k) + ":");
    PeoMaterial material = fm.material;
    const std::string name =
        fm.hasTexture ? ImportTextureName(filePath, fm.textureName) : std::string(kNoTextureName);
    const auto found = std::find_if(model.textures.begin(), model.textures.end(),
                                    [&](const PeoTexture &t) { return t.name == name; });
    const bool isNew = found == model.textures.end();
    const auto index = static_cast<std::int32_t>(found - model.textures.begin());
    if (isNew)
        model.textures.push_back(PeoTexture{name, false, nullptr});
    material.textureIndex = index;
    log.LogLine("- Material: " + str(model.nMaterials - 1) + " name: "
                + ShownName(fm.hasTexture ? fm.textureName : name) + " textureNo: " + str(index));
    log.LogLine("- Texture: " + ShownName(name));
    if (isNew)
        placeNewTexture(target, fm, index, filePath);
    return material;
}

} // namespace

void ImportPeoObjects(PeoImportSource &source, std::span<const std::uint8_t> bytes)
{
    source.clear();
    requireHeader(bytes);
    BinaryReader reader(bytes);
    reader.skip(8);
    const std::int32_t version = reader.i32();
    reader.seek(40);
    const std::int32_t count = reader.i32();
    if (version == kPeoVersion1026)
        source.isExpansion = false;
    else if (version == kPeoVersion1280)
        source.isExpansion = true;
    const std::int32_t recordSize = source.isExpansion ? kPeoRecordSize1280 : kPeoRecordSize1026;
    if (count <= 0)
        throw Error("The file holds no objects (its header names " + str(count) + ")");
    // The ship model, like the file's readers, holds at most 32767 objects.
    if (count > kMaxEntries)
        throw Error("The file header names " + str(count) + " objects, more than the "
                    + str(kMaxEntries) + " a PEO file can hold");
    reader.seek(static_cast<std::size_t>(kPeoHeaderSize));
    if (static_cast<std::int64_t>(count)
        > static_cast<std::int64_t>(reader.remaining()) / recordSize)
        throw Error("The file header names " + str(count) + " objects of " + str(recordSize)
                    + " bytes, but the file is only " + str(bytes.size()) + " bytes long");

    std::vector<PeoFileObject> records(static_cast<std::size_t>(count));
    std::vector<std::int32_t> parents(static_cast<std::size_t>(count), 0);
    for (std::int32_t i = 0; i < count; ++i) {
        PeoFileObject &r = records[static_cast<std::size_t>(i)];
        r = ReadObjectRecord(reader, source.isExpansion);
        r.name = nameAt(bytes, r.nameOffset, "object " + str(i));
        // A mother offset between two records names the nearer one, as the key is stored
        // into a whole number; one that names no record is reported with the tree.
        parents[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
            RoundHalfEven(ConvertOffsetToKey(r.motherOffset, source.isExpansion)));
    }
    source.records = std::move(records);
    source.parentKeys = std::move(parents);
}

ImportTree CreateHeirachy(const PeoImportSource &source)
{
    const int n = static_cast<int>(source.records.size());
    ImportTree tree;
    tree.parent.assign(static_cast<std::size_t>(n), std::nullopt);
    tree.children.assign(static_cast<std::size_t>(n), {});
    const auto key = [&](int i) { return source.parentKeys[static_cast<std::size_t>(i)]; };
    // First every record with a parent under the first record, the others at the top.
    for (int i = 0; i < n; ++i) {
        if (key(i) != 0 && i > 0) {
            tree.parent[static_cast<std::size_t>(i)] = 0;
            tree.children[0].push_back(i);
        } else {
            tree.topLevel.push_back(i);
        }
    }
    // Then, from the first record to the last, each moves under its own parent as its last
    // child, as the main window's tree is built: children list in record order there too.
    // A record whose parent is the first record is already in place.
    for (int i = 0; i < n; ++i) {
        const std::int32_t k = key(i);
        if (k == 0 || (k == 1 && i > 0))
            continue;
        const std::string name = "object " + str(i) + " '"
                                 + ShownName(source.records[static_cast<std::size_t>(i)].name)
                                 + "'";
        if (k < 1 || k > n) {
            tree.failure = "The parent of " + name + " is no object record of the file";
            return tree;
        }
        const int to = k - 1;
        for (std::optional<int> up = to; up; up = tree.parent[static_cast<std::size_t>(*up)]) {
            if (*up == i) {
                tree.failure = "The parent of " + name + " lies below it in the file's hierarchy";
                return tree;
            }
        }
        std::vector<int> &from =
            tree.parent[static_cast<std::size_t>(i)]
                ? tree.children[static_cast<std::size_t>(*tree.parent[static_cast<std::size_t>(i)])]
                : tree.topLevel;
        from.erase(std::find(from.begin(), from.end(), i));
        tree.parent[static_cast<std::size_t>(i)] = to;
        tree.children[static_cast<std::size_t>(to)].push_back(i);
    }
    return tree;
}

std::string ImportNodeKey(int record)
{
    return "o" + std::to_string(record);
}

std::optional<int> ImportRecordOfKey(const std::string &key, const PeoImportSource &source)
{
    if (key.size() < 2 || key[0] != 'o' || key.size() > 11)
        return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9')
            return std::nullopt;
        value = value * 10 + (key[i] - '0');
    }
    if (value >= static_cast<std::int64_t>(source.records.size()))
        return std::nullopt;
    return static_cast<int>(value);
}

FileMaterial ReadFileMaterial(std::span<const std::uint8_t> bytes, std::int32_t k)
{
    requireHeader(bytes);
    BinaryReader reader(bytes);
    reader.seek(24);
    const std::int32_t publicCount = reader.i32();
    const std::int32_t localCount = reader.i32();
    const std::int32_t publicOffset = reader.i32();
    const std::int32_t localOffset = reader.i32();
    const bool usePublic = publicCount != 0;
    const std::int32_t count = usePublic ? publicCount : localCount;
    const std::int32_t listOffset = usePublic ? publicOffset : localOffset;
    if (k < 0 || k >= count)
        throw Error("The object uses material " + str(k) + ", but the file's "
                    + (usePublic ? "public" : "local") + " material list holds "
                    + str(std::max<std::int32_t>(count, 0))
                    + " materials (the PEO repair tool corrects the counts of a damaged file)");
    const std::int64_t at = std::int64_t{listOffset} + std::int64_t{k} * kMaterialRecordSize;
    if (listOffset < 0
        || at + static_cast<std::int64_t>(kMaterialRecordSize)
               > static_cast<std::int64_t>(bytes.size()))
        throw Error("Material " + str(k) + " of the file (offset " + str(at)
                    + ") lies outside the file");
    reader.seek(static_cast<std::size_t>(at));

    FileMaterial fm;
    PeoMaterial &m = fm.material;
    reader.i32(); // name offset
    const PeoColour ambient = ReadPeoColour(reader);
    const PeoColour diffuse = ReadPeoColour(reader);
    const PeoColour specular = ReadPeoColour(reader);
    m.kAlpha = reader.f32();
    const std::int32_t textureOffset = reader.i32();
    const std::uint16_t flags = reader.u16();
    m.fullAmbient = reader.i16();
    m.ambient = ConvertPeoColour(ambient);
    m.diffuse = ConvertPeoColour(diffuse);
    m.specular = ConvertPeoColour(specular);
    m.rmAmbient = {ambient.red, ambient.green, ambient.blue, 0};
    m.rmSpecular = {specular.red, specular.green, specular.blue, 0};
    SetMaterialFlags(m, flags);
    m.listPosition = listOffset + 1;
    // Offset 0 would point at the file identifier: as for the PEO reader, it means no texture.
    fm.hasTexture = textureOffset != 0;
    if (fm.hasTexture)
        fm.textureName = nameAt(bytes, textureOffset, "the texture of material " + str(k));
    return fm;
}

std::string ImportTextureName(const std::string &filePath, const std::string &textureName)
{
    return fileBaseName(filePath) + textureName;
}

void UpdateImportMaterialCounts(ShipModel &model, Services &services, PeoImportView &view)
{
    const std::int32_t p = model.nPublicMaterials;
    const std::int32_t l = model.nLocalMaterials;
    const std::int32_t all = model.nMaterials;
    // The list in use counts every material the ship now has, whatever it counted before: a
    // count that drifted from the table (or both lists counted at once) would otherwise be
    // written into the next save and point the reader past the material list.
    if (p < 0 || l < 0) {
        services.prompts.MsgBox("There's something seriously wrong with the material counts,\r\n"
                                "Hullforge will try to fix this. Please check the material "
                                "counts in the <Materials>-tab.");
        model.nLocalMaterials = all;
        model.nPublicMaterials = 0;
        view.SetLocalBox(all);
        view.SetPublicBox(0);
    } else if (p > 0 && l == 0) {
        model.nPublicMaterials = all;
        view.SetPublicBox(all);
    } else if (p == 0) {
        model.nLocalMaterials = all;
        view.SetLocalBox(all);
    } else {
        model.nLocalMaterials = all;
        model.nPublicMaterials = 0;
        view.SetLocalBox(all);
        view.SetPublicBox(0);
    }
}

std::optional<std::string> ImportRefusal(const Ship &ship, const std::string &shipPath)
{
    if (shipPath.empty() || ship.model.objects.empty() || !ship.objectTree.Contains(0))
        return std::string("Please load a ship first: the objects are imported into the ship "
                           "that is loaded.");
    return std::nullopt;
}

bool loadObject(PeoImportTarget &target, std::span<const std::uint8_t> bytes,
                const PeoImportSource &source, const std::string &filePath, int recordIndex)
{
    Ship &ship = target.ship;
    Services &services = target.services;
    ShipModel &model = ship.model;
    bool added = false;
    Guarded(services, "frmImport", "loadObject", str(recordIndex), [&] {
        if (recordIndex < 0 || static_cast<std::size_t>(recordIndex) >= source.records.size())
            throw Error("Subscript out of range");
        const PeoFileObject &r = source.records[static_cast<std::size_t>(recordIndex)];
        const auto n = static_cast<std::int32_t>(model.objects.size());
        if (n >= kMaxEntries)
            throw Error("The ship holds " + str(kMaxEntries) + " objects; no more can be added");

        // The object is read into a ship of its own first, at the index it will have, so
        // that nothing of the loaded ship changes unless the whole object could be read.
        Ship scratch;
        scratch.model.objects.resize(static_cast<std::size_t>(n) + 1);
        PeoObject &o = scratch.model.objects.back();
        o.nFaceNormals = r.nFaceNormals;
        o.nVertexNormals = r.nVertexNormals;
        o.nPolygons = r.nPolygons;
        o.nVertices = r.nVertices;
        BinaryReader reader(bytes);
        if (!GetVertices(scratch, services, reader, listPosition(r.vertexOffset, "vertex", r.name),
                         r.nVertices, n)
            || !GetFaceNormals(scratch, services, reader,
                               listPosition(r.normalOffset, "normal", r.name), r.nFaceNormals, n)
            || !GetVertNormals(scratch, services, reader,
                               listPosition(r.normalOffset, "normal", r.name), r.nVertexNormals, n)
            || !GetFaces(scratch, services, reader,
                         listPosition(r.polygonOffset, "polygon", r.name), r.nPolygons, n))
            return; // the list reader has said why
        o.name = r.name;
        o.matrix = TransposeMatrix(r.matrix);
        o.flags = r.flags;
        o.animIndex = -1;
        o.sharedWith = -1;
        o.motherKey = 1;
        if (o.polygons.empty())
            throw Error("Object '" + ShownName(o.name)
                        + "' has no polygons and so no material; it cannot be imported");
        const std::vector<std::string> faults = ModelFaults(scratch.model);
        if (!faults.empty())
            throw Error("The object cannot be imported: " + faults.front());

        // The distinct material numbers in order of first use, each with its new index.
        std::vector<std::int32_t> numbers;
        std::unordered_map<std::int32_t, std::int32_t> newIndex;
        const auto firstNew = static_cast<std::int32_t>(model.materials.size());
        for (const PeoPolygon &p : o.polygons)
            if (newIndex
                    .try_emplace(p.material, firstNew + static_cast<std::int32_t>(numbers.size()))
                    .second)
                numbers.push_back(p.material);
        const auto m = static_cast<std::int32_t>(numbers.size());
        services.log.WriteMainLog("^^ " + str(m));
        if (std::int64_t{firstNew} + m > kMaxEntries)
            throw Error("The ship holds " + str(firstNew) + " materials; the object's " + str(m)
                        + " would exceed the limit of " + str(kMaxEntries));
        std::vector<FileMaterial> read;
        read.reserve(numbers.size());
        for (const std::int32_t k : numbers)
            read.push_back(ReadFileMaterial(bytes, k));
        for (PeoPolygon &p : o.polygons) {
            p.material = newIndex.at(p.material);
            p.work = 0;
        }

        // From here on the ship changes.
        SetErrorContext("frmImport", "loadObject", str(recordIndex));
        for (std::size_t i = 0; i < read.size(); ++i) {
            PeoMaterial material = GetMaterialFromFile(target, read[i], numbers[i], filePath);
            if (services.switches.chkSwitchClrs) {
                swapRedBlue(material.ambient);
                swapRedBlue(material.diffuse);
                swapRedBlue(material.specular);
            }
            model.materials.push_back(material);
            target.view.AddMaterialName(
                model.textures[static_cast<std::size_t>(material.textureIndex)].name);
            model.nMaterials = static_cast<std::int32_t>(model.materials.size());
            UpdateImportMaterialCounts(model, services, target.view);
        }
        const std::string name = o.name;
        model.objects.push_back(std::move(o));
        model.nObjects = static_cast<std::int32_t>(model.objects.size());
        added = true;

        // The object exists from here on: a failure of its preview is shown, and it still
        // gets its node, so no object is left outside the tree.
        Guarded(services, "frmImport", "loadObject", str(recordIndex), [&] {
            target.preview.GrowObjectViews(ship, n + 1);
            target.preview.SetObjectViewName(ship, n, name);
            target.preview.Add3Dobject(ship, services, n);
        });
        ship.objectTree.AddNode(n, name, 0);
        ship.objectTree.SetChecked(n, true);
        target.view.AddObjectNode(n, name);
        HierarchyRecalc(ship, services);
    });
    return added;
}

bool ImportCheckedObjects(PeoImportTarget &target, const PeoImportSource &source,
                          const std::string &filePath, const std::vector<int> &records)
{
    Services &services = target.services;
    if (const auto refusal = ImportRefusal(target.ship, target.shipPath)) {
        services.prompts.MsgBox(*refusal, MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    return Guarded(services, "frmImport", "cmdImport_Click", "", [&] {
        const FileBuffer file = ReadFileBuffer(PathFromText(filePath));
        // The records may all name the same lists: the import turns no more list bytes into
        // objects than a load of the file may, and stops where the budget ends (the objects
        // before stay imported).
        PeoListBudget budget(file.bytes().size());
        for (const int record : records) {
            if (record >= 0 && static_cast<std::size_t>(record) < source.records.size()) {
                const PeoFileObject &r = source.records[static_cast<std::size_t>(record)];
                const std::string object = "object '" + ShownName(r.name) + "'";
                const struct {
                    const char *list;
                    std::int32_t count;
                    std::int64_t recordSize;
                } lists[] = {{"vertex", r.nVertices, 16},
                             {"face normal", r.nFaceNormals, 16},
                             {"vertex normal", r.nVertexNormals, 16},
                             {"polygon", r.nPolygons, 40}};
                for (const auto &l : lists)
                    if (!budget.take(l.count, l.recordSize))
                        budget.fail(l.list, object);
            }
            loadObject(target, file.bytes(), source, filePath, record);
        }
        target.textures.SetThumbnailCaption(
            str(static_cast<std::int64_t>(target.ship.model.textures.size())) + " textures loaded");
    });
}

} // namespace hf
