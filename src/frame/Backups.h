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
    NoBackup, // neither the current file nor its marker file has a backup: the user is told
    Failed,   // a backup could not be copied back: reported, nothing changed
    Restored, // the current file, its marker file or both were restored
};

// Backup > "&Load": restores the current file and the marker file beside it (the base +
// "mex") from their backups, each where it has one. The animation file is left alone. A
// failed marker restore is reported and the current file stays restored.
RevertOutcome RevertToBackups(Services &services, const std::string &currentFile);

} // namespace hf
