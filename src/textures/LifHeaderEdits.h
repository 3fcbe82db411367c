#pragma once

#include "base/Paths.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hf {

struct PeoTexture;
struct Services;
struct Ship;
class TextureListView;

// The value of a header box: the number its text starts with, rounded to a whole number
// (halves to even); "Overflow" outside the 32-bit range.
std::int32_t HeaderBoxValue(const std::string &text);

// Writes 32-bit little-endian values at byte offsets of a LiF file, changing no other byte;
// the file is replaced through a temporary. A file too short to hold a field, or missing,
// fails with hf::Error before anything is written.
void PatchLifFields(const fs::path &path,
                    const std::vector<std::pair<std::size_t, std::int32_t>> &fields);

// "Save changes": the three header boxes into name + ".LiF" in folder, flags at offset 12,
// palCRC at 24, imgCRC at 28. False (the error window told why) when nothing was written.
bool SaveLifHeaderBoxes(Services &services, const fs::path &folder, const std::string &name,
                        const std::string &txtLifFlags, const std::string &txtPalCRC,
                        const std::string &txtImgCRC);

// "Apply to all LIFs": the "Palette CRC:" box at offset 24 of the LiF file of every texture
// whose file was found when it was loaded; texture i's file is named by row i + 1 of the list.
// Stops at the first failure (the error window shows it); files written before stay written.
bool ApplyPalCRCToAll(Services &services, const fs::path &folder,
                      const std::vector<PeoTexture> &textures, const TextureListView &rows,
                      const std::string &txtPalCRC);

// What renaming a texture did.
struct TextureRenameResult {
    bool taken = false;      // the rename went ahead (else the row keeps its old name)
    bool headerRead = false; // the new name's LiF header was read
};

// Renames the texture oldName to newName: when no newName + ".LiF" exists in folder, the old
// file is copied to the new name and, unless the user keeps both, the old one deleted; every
// texture record of the old name takes the new one; then the new file's header is read. An
// empty new name cancels; names that are not one plain file name are refused.
TextureRenameResult RenameTexture(Ship &ship, Services &services, const fs::path &folder,
                                  const std::string &oldName, const std::string &newName,
                                  int cancel = 0);

} // namespace hf
