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

// Paths and files. Paths on this machine are the file system's own: the program holds a path
// as text in its bytes (UTF-8 from the dialogs and the command line), exactly. The game's files
// come from a case-insensitive platform, use "\" and "/" alike and hold CP1252 text: a name
// read from one is converted from CP1252 when it becomes part of a path.
namespace hf {

namespace fs = std::filesystem;

// CP1252 bytes to UTF-8 and back (characters outside CP1252 become '?').
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

// The program's texts hold both: CP1252 names from the game's files and the file system's
// UTF-8 paths. As UTF-8 for a widget, each valid UTF-8 sequence of two or more bytes stays as
// it is (a path's letters) and every other byte is read as CP1252. (A CP1252 text that happens
// to form such a sequence, a capital letter of 0xC2..0xF4 followed by 0x80..0xBF symbols, is
// not a name a modder gives.)
std::string ShownUtf8(std::string_view text);

// A path the program holds as text (a dialog's or the command line's, the status bar's) as a
// filesystem path: its bytes exactly, with "\" taken as a separator.
fs::path PathFromText(std::string_view text);
// A filesystem path as the program's path text, its bytes exactly.
std::string TextFromPath(const fs::path &path);
// A path or name as a game's file holds it (CP1252, "\" or "/") as a filesystem path.
fs::path PathFromGameText(std::string_view text);
// A path's name as a game's file holds it (CP1252; letters outside it become '?').
std::string GameTextFromPath(const fs::path &path);

// True for one plain file name: not empty, no "\" or "/", not "." or "..", no control
// character, no drive colon. Only such a name read from a file may become a file we touch.
bool IsPlainName(std::string_view name);

// An existing file: the exact path first, then each part matched case-insensitively within
// its folder. The text is a path text (a name from a game's file is converted from CP1252
// first, Cp1252ToUtf8); a relative one is taken relative to folder. Nothing when no such file
// exists.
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
// the whole write succeeded, so a failed write never destroys the last good file. The
// temporary is hidden (".name.<number>.tmp"); one that a killed write of the same file left
// behind is taken away by the next write of the file.
void WriteFileAtomically(const fs::path &path, std::span<const std::uint8_t> bytes);
void WriteFileAtomically(const fs::path &path, std::string_view text);
// Appends text and CR LF to a file, creating it when missing.
void AppendLine(const fs::path &path, std::string_view text);
// Copies a file over its target (replacing it, as WriteFileAtomically does). A target made anew
// takes the permissions of the file it copies.
void CopyReplacing(const fs::path &from, const fs::path &to);

// The program folder: the executable's folder when it is writable, otherwise the per-user
// data folder (created when missing).
fs::path ChooseProgramFolder(const fs::path &executableFolder, const fs::path &userDataFolder);

} // namespace hf
