/*
 * Builds backup names by cutting a path text after its last separator, and offers to make a
 * missing backup. The check, the question and the copy run in one Guarded body, whose outcome
 * reaches the caller through a captured flag.
 */
#include "frame/BackupOffer.h"

#include "base/Paths.h"

#include <system_error>

namespace hf {

namespace {

std::size_t lastSeparator(std::string_view path)
{
    return path.find_last_of("\\/");
}

} // namespace

std::string FileNameOf(std::string_view path)
{
    const std::size_t at = lastSeparator(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string FolderOf(std::string_view path)
{
    const std::size_t at = lastSeparator(path);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string BackupNameOf(std::string_view path)
{
    // "ships/a.peo" gives "ships/Backup of a.peo"; a bare "a.peo" gives "Backup of a.peo".
    return FolderOf(path) + "Backup of " + FileNameOf(path);
}

bool CheckForBackup(Services &services, const std::string &file)
{
    bool backedUp = false;
    Guarded(services, "modGeneric", "CheckForBackup", file, [&] {
        const std::string backup = BackupNameOf(file);
        std::error_code ec;
        // With ec, a failed lookup counts as no backup and leads to the question instead of
        // throwing.
        if (fs::is_regular_file(PathFromText(backup), ec)) {
            backedUp = true;
            return;
        }
        const std::string question = "No backup of " + FileNameOf(file) + " exists!\n"
                                     + "It is HIGHLY recommend that you backup now.\n"
                                     + "       Backup?";
        if (services.prompts.MsgBox(question, MsgButtons::YesNo) != MsgResult::Yes)
            return;
        CopyReplacing(PathFromText(file), PathFromText(backup));
        // Reached only when the copy did not throw, so a failed one leaves false.
        backedUp = true;
    });
    return backedUp;
}

} // namespace hf
