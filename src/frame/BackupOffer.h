#pragma once

#include "base/Services.h"

#include <string>
#include <string_view>

namespace hf {

// The file's name: the part of the path after its last separator ("\" or "/").
std::string FileNameOf(std::string_view path);
// The file's folder with its final separator, "" when the path names none.
std::string FolderOf(std::string_view path);
// The backup of a file: "Backup of " + its name, in its own folder.
std::string BackupNameOf(std::string_view path);

// Offers a backup copy of the file when none exists. True when a backup exists afterwards:
// it existed, or the user said Yes and the copy succeeded. A failed copy is reported in the
// error window and gives false.
bool CheckForBackup(Services &services, const std::string &file);

} // namespace hf
