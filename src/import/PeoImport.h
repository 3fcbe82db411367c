#pragma once

#include "base/Paths.h"
#include "model/ShipModel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Appending chosen objects of a second PEO file to the loaded ship: the file's object records
// and their hierarchy as the import window shows them, and the import of one object with its
// materials and textures.
namespace hf {

struct Ship;
struct Services;
class BinaryReader;
class PreviewPort;
class TexturePort;

// What the import keeps of the file chosen last: its object records in file order, the parent
// of each as a 1-based record number (0 = none), and whether the file is in the expansion's
// format (kept as it was for a version that is neither 1026 nor 1280).
struct PeoImportSource {
    std::vector<PeoFileObject> records;
    std::vector<std::int32_t> parentKeys;
    bool isExpansion = false;

    void clear()
    {
        records.clear();
        parentKeys.clear();
    }
};

// Reads the header and every object record with its name into source. Every count, offset and
// name is checked against the file first; throws hf::Error with a clear message otherwise (a
// file with no objects too), leaving the records empty.
void ImportPeoObjects(PeoImportSource &source, std::span<const std::uint8_t> bytes);

// The import window's tree: record r's node has the key "o" + r and the record's name. A
// record with a parent sits under the node of that parent record, the others at the top.
// children and topLevel hold the nodes in the order they show.
struct ImportTree {
    std::vector<std::optional<int>> parent;
    std::vector<std::vector<int>> children;
    std::vector<int> topLevel;
    // The first parent key that names no record or would put a node below itself; the nodes
    // from there on keep their first place (under the first record).
    std::optional<std::string> failure;
};
ImportTree CreateHeirachy(const PeoImportSource &source);

// The window's key of a record's node, and the record a key names (nothing for a key that is
// not "o" followed by a record number of the source).
std::string ImportNodeKey(int record);
std::optional<int> ImportRecordOfKey(const std::string &key, const PeoImportSource &source);

// What the import changes in the main window beyond the model tables: the material list, the
// two material-count boxes, and the object-name lists with the object tree's widget (the tree
// itself, ship.objectTree, is changed by the import).
class PeoImportView {
public:
    virtual ~PeoImportView() = default;
    virtual void AddMaterialName(const std::string &name) = 0; // lstMaterial
    virtual void SetPublicBox(std::int32_t count) = 0;         // txtPublic
    virtual void SetLocalBox(std::int32_t count) = 0;          // txtLocal
    // Object objIndex has been added to ship.objectTree under the root, ticked.
    virtual void AddObjectNode(int objIndex, const std::string &name) = 0;
};

// One material record of the file as read, before it becomes a ship material.
struct FileMaterial {
    PeoMaterial material;    // colours, flags, kAlpha, FullAmbient and the list position
    bool hasTexture = false; // false for a texture-name offset of 0
    std::string textureName; // as the file stores it
};

// Reads material k (from 0) of the file's list in use (the public list when its count is not
// 0, else the local one). Fails with a clear message when k lies outside that list or the
// file, or the texture name outside the file.
FileMaterial ReadFileMaterial(std::span<const std::uint8_t> bytes, std::int32_t k);

// The ship's name for a texture of the file: the file's base name (between its last separator
// and its last ".") followed by the texture's name.
std::string ImportTextureName(const std::string &filePath, const std::string &textureName);

// The header counts after one more material, and the boxes that show them: the list in use
// (public when only it is counted, else local) counts every material of the ship.
void UpdateImportMaterialCounts(ShipModel &model, Services &services, PeoImportView &view);

// Why an import cannot start: no ship is loaded (no current file or no root object).
std::optional<std::string> ImportRefusal(const Ship &ship, const std::string &shipPath);

// Everything one import works with.
struct PeoImportTarget {
    Ship &ship;
    Services &services;
    TexturePort &textures;
    PreviewPort &preview;
    PeoImportView &view;
    std::string shipPath; // the current file (status-bar panel 1)
};

// Appends record recordIndex of source as a new object under the ship's root, with a new
// material per material number its polygons use and a new texture per texture name not yet in
// the ship (its LiF file copied beside the ship). Everything is read and checked before the
// ship changes; a failure is shown in the error window and leaves the ship as it was. True
// when the object was added.
bool loadObject(PeoImportTarget &target, std::span<const std::uint8_t> bytes,
                const PeoImportSource &source, const std::string &filePath, int recordIndex);

// The import button: the records in order, each through loadObject, then the thumbnail
// strip's caption. Refused (with a message, nothing changed) while no ship is loaded; the
// result says whether the import ran.
bool ImportCheckedObjects(PeoImportTarget &target, const PeoImportSource &source,
                          const std::string &filePath, const std::vector<int> &records);

} // namespace hf
