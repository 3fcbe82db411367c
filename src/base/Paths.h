#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Paths and files as the game's files name them: "\" and "/" alike, names from a
// case-insensitive platform, raw 8-bit (CP1252) text.
namespace hf {

namespace fs = std::filesystem;

// CP1252 bytes to UTF-8 and back (characters outside CP1252 become '?').
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

// A path held as 8-bit text (as the game files and the status bar hold it) as a filesystem
// path, with "\" taken as a separator.
fs::path PathFromText(std::string_view text);
// A filesystem path as the program's 8-bit text.
std::string TextFromPath(const fs::path &path);

// True for one plain file name: not empty, no "\" or "/", not "." or "..", no control
// character, no drive colon. Only such a name read from a file may become a file we touch.
bool IsPlainName(std::string_view name);

// An existing file: the exact path first, then each part matched case-insensitively within
// its folder. A relative text is taken relative to folder. Nothing when no such file exists.
std::optional<fs::path> ResolveExisting(const fs::path &folder, std::string_view text);

// ResolveExisting for many names in few folders, as a list file names them: each folder is
// listed once, on its first use, and its listing kept for the lookup's lifetime (a file made
// meanwhile is not seen).
class FolderLookup {
public:
    std::optional<fs::path> Resolve(const fs::path &folder, std::string_view text);

private:
    struct Listing {
        bool listed = false;                                 // false: the folder cannot be read
        std::unordered_set<std::string> names;               // as on disk
        std::unordered_map<std::string, std::string> folded; // first name of each folded form
    };
    const Listing &listingOf(const fs::path &folder);
    std::optional<fs::path> resolve(const fs::path &folder, std::string_view text);

    std::unordered_map<std::string, Listing> listings_;
    // Answers by folder and text: a long list names the same few files again and again.
    std::unordered_map<std::string, std::optional<fs::path>> answers_;
};

// The base of a path: its text up to and including its last "." ("" when it has none, so that
// its companions are then bare names in the current directory).
std::string BaseName(std::string_view pathText);

// Reads a whole plain file; fails with hf::Error naming the file, also for a folder or a pipe.
std::vector<std::uint8_t> ReadFileBytes(const fs::path &path);

// A whole file's bytes in a buffer that is never filled before the read (a vector zero-fills
// its bytes first, which costs as much again for a large file).
class FileBuffer {
public:
    FileBuffer() = default;
    FileBuffer(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size)
        : bytes_(std::move(bytes))
        , size_(size)
    {}
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), size_}; }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};
// ReadFileBytes into a FileBuffer, with the same checks and messages.
FileBuffer ReadFileBuffer(const fs::path &path);
// Writes a file through a temporary file beside it that is renamed over the target only when
// the whole write succeeded, so a failed write never destroys the last good file.
void WriteFileAtomically(const fs::path &path, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const fs::path &path, std::string_view text);
// Appends text and CR LF to a file, creating it when missing.
void AppendLine(const fs::path &path, std::string_view text);
// Copies a file over its target (replacing it).
void CopyReplacing(const fs::path &from, const fs::path &to);

// The program folder: the executable's folder when it is writable, otherwise the per-user
// data folder (created when missing).
fs::path ChooseProgramFolder(const fs::path &executableFolder, const fs::path &userDataFolder);

} // namespace hf
