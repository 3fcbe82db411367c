#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hf {

struct Services;

// What reading a LOD list gives: the current file it chose (empty when it chose none) and the
// mesh paths it added to the LOD file list, relative to the list's folder as the list names them.
struct LodListEntries {
    std::string currentFile;
    std::vector<std::string> added;
};

// The most entries a LOD list adds to the LOD file list. A ship has a handful of levels of
// detail; a list naming more is no LOD list the window could show, and the meshes beyond are
// named as left out instead of listed.
inline constexpr std::size_t kMaxLodListEntries = 10000;

// The folder of a path: its text up to and including its last separator ("\" or "/").
std::string LodListFolder(const std::string &path);

// Reads the LOD list lodFile. With setCurrent, the first listed mesh that exists becomes the
// current file (none does when no listed file exists) and the others are listed; without it,
// every mesh except currentFile (letter case ignored) is listed. A missing list is ignored
// silently; a failure while reading shows the error window and keeps what was gathered so far.
void loadLodFile(Services &services, const std::string &lodFile, bool setCurrent,
                 const std::string &currentFile, LodListEntries &entries);

} // namespace hf
