#pragma once

#include <string>
#include <vector>

namespace hf {

// The "Add to File List" dialog: its filter and the filter that reads the chosen file as a
// LOD list instead of listing it.
inline constexpr const char *kLodAddFilter =
    "All Files (*.*)|*.*|Geometry Files (*.peo)|*.peo|Grenmarch LOD files (*.lod)|*.lod";
inline constexpr int kLodListFilter = 3;
inline constexpr const char *kLodApplyDone = "Apply matrix/Hierarchy operation completed!";

// A listed file the apply command left as it was, and why.
struct LodApplySkip {
    std::string file;
    std::string reason;
};

// The apply command's end message: the completion line, how many files were patched, and
// each file skipped with its reason.
std::string LodApplyMessage(int patched, const std::vector<LodApplySkip> &skipped);

// A path that names its own root ("/x", "\x", "C:\x"), as the file dialog returns them.
bool IsFullLodPath(const std::string &entry);

// The file an entry of the LOD file list stands for: a full path stands for itself, anything
// else is relative to the LOD path (the folder of the SHP file the ship was opened through).
std::string LodEntryPath(const std::string &lodPath, const std::string &entry);

// The entry for a mesh that a LOD list in listFolder names (relative to that folder). A list
// in the LOD path folder keeps the mesh as it names it, so that the entries read the same as
// those of the ship's own list; a list elsewhere gives the full path, which stays right
// whatever the LOD path is.
std::string LodEntryFromList(const std::string &lodPath, const std::string &listFolder,
                             const std::string &mesh);

// The file lies in the folder or in a folder below it, once both are resolved (links and
// ".." followed). A file a list names may be read wherever it lies; only one lying in the
// folder of the file the user opened may have files written, made or deleted beside it.
bool LiesInFolder(const std::string &file, const std::string &folder);

// Both texts name one file: equal without regard to letter case or "\" against "/", or both
// naming one existing file.
bool SameLodFile(const std::string &a, const std::string &b);

} // namespace hf
