#include "model/LodList.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "base/Services.h"
#include "base/TextRoutines.h"

#include <optional>
#include <system_error>
#include <unordered_map>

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
std::string meshPath(const std::string &line, const std::string &folder, FolderLookup &lookup)
{
    // The name the list holds becomes a path beside it.
    const std::size_t blank = line.rfind(' ');
    std::string path = Cp1252ToUtf8(blank == std::string::npos ? line : line.substr(blank + 1));
    if (lookup.Resolve({}, folder + path))
        return path;
    if (path.size() < 4)
        throw Error("The LOD list names a mesh file that does not exist: " + ShownName(path));
    return path.substr(0, path.size() - 4) + ".peo";
}

std::string normalName(std::string text)
{
    for (char &c : text)
        if (c == '\\')
            c = '/';
    return LCase(text);
}

// The same file as the current one: the texts equal without regard to letter case or to "\"
// against "/" (a list names meshes with "\", the current file may be the path found on disk),
// or both naming one existing file.
bool sameFile(const std::string &listed, const std::string &currentNormal,
              const std::optional<fs::path> &current, FolderLookup &lookup,
              std::unordered_map<std::string, bool> &known)
{
    if (normalName(listed) == currentNormal)
        return true;
    if (!current)
        return false;
    const auto a = lookup.Resolve({}, listed);
    if (!a)
        return false;
    // A long list names the same few files over and over: each is compared once.
    const auto [it, added] = known.try_emplace(a->string(), false);
    if (added) {
        std::error_code ec;
        it->second = fs::equivalent(*a, *current, ec);
    }
    return it->second;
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
        // Every folder the list names is listed once for the whole read, however many lines
        // name it.
        FolderLookup lookup;
        const std::string currentNormal = normalName(currentFile);
        const std::optional<fs::path> current =
            setCurrent ? std::nullopt : lookup.Resolve({}, currentFile);
        std::unordered_map<std::string, bool> sameAsCurrent;
        int skipped = 0;
        std::size_t beyondLimit = 0;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string &line = lines[n];
            if (line.size() <= kMeshTag.size() || line.compare(0, kMeshTag.size(), kMeshTag) != 0)
                continue;
            // A line that names no usable file is logged and skipped; the lines after it
            // still count.
            std::string path;
            try {
                path = meshPath(line, folder, lookup);
            } catch (const Error &e) {
                ++skipped;
                services.log.WriteLog("Skipped line " + std::to_string(n + 1) + " of the LOD list "
                                          + lodFile + ": " + e.what(),
                                      1);
                continue;
            }
            // The current file is the first mesh that exists: a listed file that is not there
            // stays an entry and never becomes the ship's file, whose folder gets its log.
            const auto existing = setCurrent && entries.currentFile.empty()
                                      ? lookup.Resolve({}, folder + path)
                                      : std::nullopt;
            std::error_code ec;
            if (existing && fs::is_regular_file(*existing, ec)) {
                entries.currentFile = TextFromPath(*existing);
            } else if (entries.added.size() >= kMaxLodListEntries) {
                ++beyondLimit;
            } else if (setCurrent
                       || !sameFile(folder + path, currentNormal, current, lookup, sameAsCurrent)) {
                entries.added.push_back(path);
            }
        }
        if (beyondLimit > 0)
            services.log.LogLine("The LOD list " + lodFile + " names more meshes than the "
                                 + std::to_string(kMaxLodListEntries) + " a LOD file list holds; "
                                 + std::to_string(beyondLimit)
                                 + (beyondLimit == 1 ? " mesh is" : " meshes are")
                                 + " not listed.");
        if (skipped > 0)
            services.log.LogLine("The LOD list " + lodFile + " has " + std::to_string(skipped)
                                 + (skipped == 1 ? " line" : " lines")
                                 + " naming no mesh file; skipped (see the ship log).");
    });
}

} // namespace hf
