/*
 * Finds and reads files on disk for the OBJ import. Both calls resolve the path text with
 * ResolveExisting first, and a path that does not resolve gives false or nothing.
 */
#include "import/ObjFiles.h"

#include "base/Paths.h"

#include <system_error>

namespace hf {

bool DiskObjFiles::Exists(const std::string &pathText)
{
    if (pathText.empty())
        return false;
    const auto found = ResolveExisting(fs::path(), pathText);
    // With an error code, a failed status query gives false instead of throwing.
    std::error_code ec;
    return found && fs::is_regular_file(*found, ec);
}

std::optional<std::string> DiskObjFiles::ReadText(const std::string &pathText)
{
    const auto found = ResolveExisting(fs::path(), pathText);
    if (!found)
        return std::nullopt;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(*found);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace hf
