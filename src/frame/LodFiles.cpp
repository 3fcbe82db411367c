/*
 * Turns the names in a LOD file list into paths and tells whether two names, or a file and a
 * folder, belong together. Entries are plain text in which either slash may occur. SameLodFile
 * also serves LodEntryFromList, which uses it to see whether a list sits in the LOD path folder.
 */
#include "frame/LodFiles.h"

#include "base/NumberRules.h"
#include "base/Paths.h"

#include <cctype>
#include <system_error>

namespace hf {

namespace {

std::string normal(std::string text)
{
    for (char &c : text)
        if (c == '\\')
            c = '/';
    return LCase(text);
}

} // namespace

bool IsFullLodPath(const std::string &entry)
{
    if (entry.empty())
        return false;
    if (entry[0] == '/' || entry[0] == '\\')
        return true;
    // The cast is needed because isalpha is undefined for negative char values, which accented
    // letters can give.
    return entry.size() >= 2 && std::isalpha(static_cast<unsigned char>(entry[0]))
           && entry[1] == ':';
}

std::string LodEntryPath(const std::string &lodPath, const std::string &entry)
{
    // The two are joined as they stand, so lodPath must bring its own trailing separator: "ships/"
    // and "a.peo" give "ships/a.peo".
    return IsFullLodPath(entry) ? entry : lodPath + entry;
}

std::string LodEntryFromList(const std::string &lodPath, const std::string &listFolder,
                             const std::string &mesh)
{
    if (IsFullLodPath(mesh) || SameLodFile(lodPath, listFolder))
        return mesh;
    return listFolder + mesh;
}

bool LiesInFolder(const std::string &file, const std::string &folder)
{
    std::error_code ec;
    fs::path home = fs::weakly_canonical(PathFromText(folder.empty() ? "." : folder), ec);
    if (ec)
        return false;
    // Drops a trailing separator, so that "ships/" and "ships" compare alike.
    if (home.filename().empty())
        home = home.parent_path();
    const fs::path target = fs::weakly_canonical(PathFromText(file), ec);
    if (ec)
        return false;
    const fs::path inside = target.lexically_relative(home);
    // A file outside gives a path such as "../other/a.peo", one on another root an empty path, and
    // the folder itself "."; all three are refused.
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

bool SameLodFile(const std::string &a, const std::string &b)
{
    // The text comparison comes first so that names of files that do not exist can still match.
    if (normal(a) == normal(b))
        return true;
    const auto first = ResolveExisting({}, a);
    const auto second = ResolveExisting({}, b);
    std::error_code ec;
    return first && second && fs::equivalent(*first, *second, ec);
}

std::string LodApplyMessage(int patched, const std::vector<LodApplySkip> &skipped)
{
    std::string text = kLodApplyDone;
    if (patched == 0 && skipped.empty())
        return text;
    text +=
        "\r\n\r\n" + std::to_string(patched) + (patched == 1 ? " file" : " files") + " patched.";
    for (const LodApplySkip &skip : skipped)
        text += "\r\nSkipped " + skip.file + ": " + skip.reason + ".";
    return text;
}

} // namespace hf
