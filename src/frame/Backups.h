#pragma once

#include "base/Services.h"

#include <string>

namespace hf {

// Copies the file to its backup name ("Backup of " + its name, in its own folder), replacing
// an older backup. Throws hf::Error when the file cannot be read or the backup written; the
// older backup then stays as it was.
void CreateBackup(const std::string &file);

// Copies the file's backup over the file when the backup exists; true when it did. Without a
// backup nothing changes. A failed copy throws and leaves the file as it was.
bool RestoreBackup(const std::string &file);

enum class RevertOutcome {
    NoBackup, // the current file has no backup: the user is told, nothing changed
    Failed,   // its backup could not be copied back: reported, nothing changed
    Restored, // the current file was restored (its marker file too when that had a backup)
};

// Backup > "&Load": restores the current file and the marker file beside it (the base +
// "mex") from their backups. The animation file is left alone. A marker file without a backup
// stays as it is; a failed marker restore is reported and the current file stays restored.
RevertOutcome RevertToBackups(Services &services, const std::string &currentFile);

} // namespace hf
