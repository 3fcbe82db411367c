#include "model/LodList.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "base/Services.h"

#include <string_view>

namespace hf {

namespace {

constexpr std::string_view kMeshTag = "pMeshFile";

std::vector<std::string> splitLines(const std::vector<std::uint8_t> &bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The path a mesh line names, with ".geo" (or any ending) turned into ".peo" when the file
// does not exist as named.
std::string meshPath(const std::string &line, const std::string &folder)
{
    const std::size_t blank = line.rfind(' ');
    std::string path = blank == std::string::npos ? line : line.substr(blank + 1);
    if (ResolveExisting({}, folder + path))
        return path;
    if (path.size() < 4)
        throw Error("The LOD list names a mesh file that does not exist: " + path);
    return path.substr(0, path.size() - 4) + ".peo";
}

// The same file as the current one: the texts equal without regard to letter case or to "\"
// against "/" (a list names meshes with "\", the current file may be the path found on disk),
// or both naming one existing file.
bool sameFile(const std::string &listed, const std::string &currentFile)
{
    auto normal = [](std::string text) {
        for (char &c : text)
            if (c == '\\')
                c = '/';
        return LCase(text);
    };
    if (normal(listed) == normal(currentFile))
        return true;
    const auto a = ResolveExisting({}, listed);
    const auto b = ResolveExisting({}, currentFile);
    std::error_code ec;
    return a && b && fs::equivalent(*a, *b, ec);
}

} // namespace

std::string LodListFolder(const std::string &path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

void loadLodFile(Services &services, const std::string &lodFile, bool setCurrent,
                 const std::string &currentFile, LodListEntries &entries)
{
    const auto found = ResolveExisting({}, lodFile);
    if (!found)
        return;
    Guarded(services, "modPeo", "loadLodFile", lodFile + "|" + BoolText(setCurrent), [&] {
        const std::string folder = LodListFolder(lodFile);
        const auto lines = splitLines(ReadFileBytes(*found));
        if (lines.empty())
            throw Error("Input past end of file");
        int meshNumber = 0;
        for (const std::string &line : lines) {
            if (line.size() <= kMeshTag.size() || line.compare(0, kMeshTag.size(), kMeshTag) != 0)
                continue;
            ++meshNumber;
            const std::string path = meshPath(line, folder);
            if (setCurrent && meshNumber == 1) {
                const auto existing = ResolveExisting({}, folder + path);
                entries.currentFile = existing ? TextFromPath(*existing) : folder + path;
            } else if (setCurrent || !sameFile(folder + path, currentFile)) {
                entries.added.push_back(path);
            }
        }
    });
}

} // namespace hf
