/*
 * Copies files to their backups and back, and reverts the current file together with its marker
 * file. RevertToBackups looks for both backups before it changes anything, then restores the
 * current file first and the marker second, each under its own Guarded so that their failures are
 * judged apart.
 */
#include "frame/Backups.h"

#include "base/Paths.h"
#include "frame/BackupOffer.h"

#include <system_error>

namespace hf {

namespace {

bool backupExists(const std::string &file)
{
    std::error_code ec;
    return fs::is_regular_file(PathFromText(BackupNameOf(file)), ec);
}

// The marker file of the current one: base + "mex", matched case-insensitively so that a
// "SHIP.MEX" beside "ship.peo" is the one restored. Empty when the current file has no base.
std::string markerFileOf(const std::string &currentFile)
{
    const std::string base = BaseName(currentFile);
    if (base.empty())
        return {};
    // "ship.peo" has the base "ship.", which gives "ship.mex".
    const std::string wanted = base + "mex";
    if (auto found = ResolveExisting(PathFromText(FolderOf(currentFile)), wanted))
        return TextFromPath(*found);
    // Returned though no such file was found: a deleted marker can still have a backup to restore.
    return wanted;
}

} // namespace

void CreateBackup(const std::string &file)
{
    CopyReplacing(PathFromText(file), PathFromText(BackupNameOf(file)));
}

bool RestoreBackup(const std::string &file)
{
    if (!backupExists(file))
        return false;
    CopyReplacing(PathFromText(BackupNameOf(file)), PathFromText(file));
    return true;
}

RevertOutcome RevertToBackups(Services &services, const std::string &currentFile)
{
    const std::string marker = currentFile.empty() ? std::string() : markerFileOf(currentFile);
    const bool fileBackup = !currentFile.empty() && backupExists(currentFile);
    const bool markerBackup = !marker.empty() && backupExists(marker);
    if (!fileBackup && !markerBackup) {
        services.prompts.MsgBox("No backup of " + FileNameOf(currentFile) + " exists!",
                                MsgButtons::OK, MsgIcon::Exclamation);
        return RevertOutcome::NoBackup;
    }
    // A failure here returns before the marker is touched.
    if (fileBackup && !Guarded(services, "frmHullforge", "RestoreBackup", currentFile, [&] {
            RestoreBackup(currentFile);
        }))
        return RevertOutcome::Failed;
    // Failed only when the marker had the sole backup: with fileBackup true the current file is
    // already restored, and the result stays Restored.
    if (markerBackup
        && !Guarded(services, "frmHullforge", "RestoreBackup", marker,
                    [&] { RestoreBackup(marker); })
        && !fileBackup)
        return RevertOutcome::Failed;
    return RevertOutcome::Restored;
}

} // namespace hf
