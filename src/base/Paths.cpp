#include "base/Paths.h"

#include "base/Error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace hf {

namespace {

// CP1252 code points of the bytes 0x80..0x9F; 0 marks the five bytes CP1252 leaves undefined
// (kept as the C1 control of the same number).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t cp1252CodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kCp1252High[byte - 0x80] != 0)
        return kCp1252High[byte - 0x80];
    return byte;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char byteForCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == cp || (kCp1252High[i] == 0 && cp == 0x80 + i))
            return static_cast<char>(0x80 + i);
    return '?';
}

// The next code point of UTF-8 text from at (which it advances); a byte that starts no valid
// sequence stands for itself.
char32_t nextCodePoint(std::string_view text, std::size_t &at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > 1 && at + length <= text.size()) {
        char32_t cp = lead & (0x3F >> (length - 1));
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            valid = valid && (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (valid) {
            at += length;
            return cp;
        }
    }
    ++at;
    return lead;
}

// The lower-case letter of a CP1252 letter (as a code point), the code point itself otherwise.
char32_t foldCp1252(char32_t cp)
{
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
        return cp + 0x20;
    switch (cp) {
    case 0x0160: // S caron
    case 0x0152: // OE
    case 0x017D: // Z caron
        return cp + 1;
    case 0x0178: // Y diaeresis
        return 0xFF;
    default:
        return cp;
    }
}

// The name with every CP1252 letter in lower case, as UTF-8.
std::string foldedName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();)
        appendUtf8(out, foldCp1252(nextCodePoint(name, at)));
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (foldCp1252(nextCodePoint(a, i)) != foldCp1252(nextCodePoint(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

std::optional<fs::path> matchInFolder(const fs::path &folder, const std::string &name)
{
    std::error_code ec;
    const fs::path exact = folder / name;
    if (fs::exists(exact, ec))
        return exact;
    const fs::path searched = folder.empty() ? fs::path(".") : folder;
    for (fs::directory_iterator it(searched, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalsIgnoringCase(it->path().filename().string(), name))
            return folder / it->path().filename();
    }
    return std::nullopt;
}

// Failures of file operations end with the system's reason.
[[noreturn]] void failFile(const std::string &what, const fs::path &path, std::error_code reason)
{
    throw Error(what + " " + TextFromPath(path) + ": " + reason.message());
}

// The same with the reason errno holds (a stream that failed without one: an I/O error).
[[noreturn]] void failFile(const std::string &what, const fs::path &path)
{
    const int reason = errno;
    failFile(what, path, std::error_code(reason != 0 ? reason : EIO, std::generic_category()));
}

// A file descriptor closed on every road out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Holds fd instead, closing the one held.
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now; false (errno set) when the close reports a failed write.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The file a path names once its symbolic links are followed; a link to a missing file names
// the file it would create. More than 40 links in a row fail as the system would.
fs::path followLinks(const fs::path &path)
{
    fs::path at = path;
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec)
            return at;
        if (hops == 40)
            failFile("Cannot write", path,
                     std::make_error_code(std::errc::too_many_symbolic_link_levels));
        const fs::path next = fs::read_symlink(at, ec);
        if (ec)
            failFile("Cannot write", path, ec);
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
}

} // namespace

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        appendUtf8(out, cp1252CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t cp = lead;
        std::size_t length = 1;
        if (lead >= 0xF0)
            cp = lead & 0x07, length = 4;
        else if (lead >= 0xE0)
            cp = lead & 0x0F, length = 3;
        else if (lead >= 0xC0)
            cp = lead & 0x1F, length = 2;
        else if (lead >= 0x80) {
            out.push_back('?');
            ++i;
            continue;
        }
        if (i + length > text.size()) {
            out.push_back('?');
            break;
        }
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(length == 1 ? static_cast<char>(lead) : byteForCodePoint(cp));
        i += length;
    }
    return out;
}

std::string ShownUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = at;
        const char32_t cp = nextCodePoint(text, at);
        // Only a sequence that is UTF-8 by the rules (shortest form, no surrogate, at most
        // U+10FFFF) is taken as such.
        const std::size_t length = at - from;
        const bool utf8 = length > 1
                          && (length == 2   ? cp >= 0x80
                              : length == 3 ? cp >= 0x800
                                            : cp >= 0x10000)
                          && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (utf8) {
            out.append(text.substr(from, length));
        } else {
            at = from + 1;
            appendUtf8(out, cp1252CodePoint(static_cast<unsigned char>(text[from])));
        }
    }
    return out;
}

fs::path PathFromText(std::string_view text)
{
    std::string bytes(text);
    for (char &c : bytes)
        if (c == '\\')
            c = '/';
    return fs::path(bytes);
}

std::string TextFromPath(const fs::path &path)
{
    return path.string();
}

fs::path PathFromGameText(std::string_view text)
{
    return PathFromText(Cp1252ToUtf8(text));
}

std::string GameTextFromPath(const fs::path &path)
{
    return Utf8ToCp1252(path.string());
}

bool IsPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 32 || u == 127)
            return false;
    }
    return true;
}

std::optional<fs::path> ResolveExisting(const fs::path &folder, std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const fs::path wanted = PathFromText(text);
    std::error_code ec;
    const fs::path full = wanted.is_absolute() ? wanted : folder / wanted;
    if (fs::exists(full, ec))
        return full;
    fs::path at = wanted.is_absolute() ? wanted.root_path() : folder;
    for (const fs::path &part : wanted.relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            at /= "..";
            continue;
        }
        auto match = matchInFolder(at, name);
        if (!match)
            return std::nullopt;
        at = *match;
    }
    if (!fs::exists(at, ec))
        return std::nullopt;
    return at;
}

const FolderLookup::Listing &FolderLookup::listingOf(const fs::path &folder)
{
    const auto [it, added] = listings_.try_emplace(folder.string());
    Listing &listing = it->second;
    if (!added)
        return listing;
    std::error_code ec;
    const fs::path searched = folder.empty() ? fs::path(".") : folder;
    fs::directory_iterator entries(searched, ec);
    listing.listed = !ec;
    for (fs::directory_iterator end; !ec && entries != end; entries.increment(ec)) {
        std::string name = entries->path().filename().string();
        listing.folded.try_emplace(foldedName(name), name);
        listing.names.insert(std::move(name));
    }
    return listing;
}

std::optional<fs::path> FolderLookup::Resolve(const fs::path &folder, std::string_view text)
{
    std::string key = folder.string();
    key.push_back('\0');
    key.append(text);
    const auto [it, added] = answers_.try_emplace(std::move(key));
    if (added)
        it->second = resolve(folder, text);
    return it->second;
}

std::optional<fs::path> FolderLookup::resolve(const fs::path &folder, std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const fs::path wanted = PathFromText(text);
    fs::path at = wanted.is_absolute() ? wanted.root_path() : folder;
    for (const fs::path &part : wanted.relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            at /= "..";
            continue;
        }
        const Listing &listing = listingOf(at);
        std::error_code ec;
        if (!listing.listed) {
            // A folder we may pass but not list: only the exact name can be found.
            if (!fs::exists(at / name, ec))
                return std::nullopt;
            at /= name;
        } else if (listing.names.count(name) != 0) {
            at /= name;
        } else if (const auto match = listing.folded.find(foldedName(name));
                   match != listing.folded.end()) {
            at /= match->second;
        } else {
            return std::nullopt;
        }
    }
    return at;
}

std::string BaseName(std::string_view pathText)
{
    const std::size_t dot = pathText.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return std::string(pathText.substr(0, dot + 1));
}

namespace {

// Opens a plain file for reading and gives its size; allocate(size) returns where the bytes
// go. Only a plain file: a folder opens as a stream whose end lies at the largest offset (a
// read would ask for that much memory), and a pipe would wait for a writer. A name read from
// a file may well name either.
template <class Allocate> void readWholeFile(const fs::path &path, Allocate &&allocate)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec)
        failFile("Cannot open", path, ec);
    if (fs::is_directory(status))
        failFile("Cannot open", path, std::make_error_code(std::errc::is_a_directory));
    if (!fs::is_regular_file(status))
        throw Error("Cannot open " + TextFromPath(path) + ": not a plain file");
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failFile("Cannot open", path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        failFile("Cannot open", path);
    if (info.st_size < 0)
        failFile("Cannot read", path);
    const auto size = static_cast<std::size_t>(info.st_size);
    std::uint8_t *to = allocate(size);
    for (std::size_t done = 0; done < size;) {
        const ::ssize_t got = ::read(fd, to + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        // A file that shrank under the read ends early: that is a failed read, too.
        if (got <= 0)
            failFile("Cannot read", path);
        done += static_cast<std::size_t>(got);
    }
}

} // namespace

std::vector<std::uint8_t> ReadFileBytes(const fs::path &path)
{
    std::vector<std::uint8_t> bytes;
    readWholeFile(path, [&](std::size_t size) {
        bytes.resize(size);
        return bytes.data();
    });
    return bytes;
}

FileBuffer ReadFileBuffer(const fs::path &path)
{
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t length = 0;
    readWholeFile(path, [&](std::size_t size) {
        bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        length = size;
        return bytes.get();
    });
    return FileBuffer(std::move(bytes), length);
}

namespace {

// The atomic writer's temporary for a file: hidden, beside it, with a random number of its
// own: "." + name + "." + decimal number + ".tmp".
fs::path temporaryFor(const fs::path &folder, const std::string &name, std::uint64_t token)
{
    return folder / ("." + name + "." + std::to_string(token) + ".tmp");
}

// True when entry is the name of a temporary of the file name (as temporaryFor makes them):
// nothing else ever counts as ours.
bool isTemporaryOf(std::string_view entry, std::string_view name)
{
    constexpr std::string_view kEnd = ".tmp";
    const std::size_t head = name.size() + 2; // "." + name + "."
    if (entry.size() <= head + kEnd.size() || entry[0] != '.'
        || entry.substr(1, name.size()) != name || entry[head - 1] != '.' || !entry.ends_with(kEnd))
        return false;
    const std::string_view number = entry.substr(head, entry.size() - head - kEnd.size());
    return number.size() <= 20 && std::all_of(number.begin(), number.end(), [](char c) {
               return c >= '0' && c <= '9';
           });
}

// A save killed half-way leaves its temporary beside the file, as large as the file: the next
// write of the same file takes it away. A writer holds a lock on its temporary for as long as it
// writes it (the system drops the lock of a process that ends), so one that can be locked is
// no one's any more. Only plain files of our naming, never through a link.
void removeStaleTemporaries(const fs::path &folder, const std::string &name)
{
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
        const fs::path path = entries->path();
        if (!isTemporaryOf(path.filename().string(), name))
            continue;
        FileDescriptor held(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (held.get() < 0 || ::fstat(held.get(), &opened) != 0 || !S_ISREG(opened.st_mode)
            || ::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file the name leads to: then it goes.
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino)
            ::unlink(path.c_str());
    }
}

// The atomic write; a file made anew gets modeWhenNew (less the creation mask).
void writeAtomically(const fs::path &path, std::span<const std::uint8_t> bytes, mode_t modeWhenNew)
{
    // Through a symbolic link the file it points at is replaced; the link stays a link.
    const fs::path target = followLinks(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    // The rename would replace a read-only file as readily as any other (and the superuser
    // may write it anyway): the file's own write bits decide, as they do for a direct write.
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    if (replacing && (existing.st_mode & kWriteBits) == 0)
        throw Error("Cannot write " + TextFromPath(path) + ": the file is read-only");
    // The new file has the mode of the one it replaces from its creation on, so its contents
    // are never readable by more users than the old file's were.
    const mode_t mode = replacing ? (existing.st_mode & 07777) : modeWhenNew;
    removeStaleTemporaries(folder, name);
    // A fresh draw for every write: no generator state is shared between writes (or threads).
    std::random_device device;
    fs::path temporary;
    FileDescriptor out(-1);
    for (int attempt = 0;; ++attempt) {
        const std::uint64_t token = std::uint64_t{device()} << 32 | device();
        temporary = temporaryFor(folder, name, token);
        out.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (out.get() < 0)
            failFile("Cannot write", path);
        // Locked while it is written, so another writer of the file sees it is not stale. One
        // that took it for stale in the moment before the lock has unlinked it: make another.
        struct stat made {};
        if (::flock(out.get(), LOCK_EX) != 0 || ::fstat(out.get(), &made) != 0 || made.st_nlink > 0
            || attempt == 3)
            break;
    }
    bool created = true;
    const auto fail = [&](std::error_code reason) {
        if (created) {
            out.close();
            ::unlink(temporary.c_str());
        }
        failFile("Cannot write", path, reason);
    };
    const auto lastError = [] { return std::error_code(errno, std::generic_category()); };
    if (replacing) {
        // The creation mask may have taken bits away; the owner is kept where we may keep it.
        if (::fchmod(out.get(), existing.st_mode & 07777) != 0)
            fail(lastError());
        [[maybe_unused]] const int ignored = ::fchown(out.get(), existing.st_uid, existing.st_gid);
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(out.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? lastError() : std::make_error_code(std::errc::io_error));
        done += static_cast<std::size_t>(n);
    }
    // On the disk before the rename: a power cut after it must find the new contents, not an
    // empty file.
    if (::fsync(out.get()) != 0)
        fail(lastError());
    if (!out.close()) {
        const std::error_code reason = lastError();
        ::unlink(temporary.c_str());
        created = false;
        fail(reason);
    }
    created = false;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::error_code reason = lastError();
        ::unlink(temporary.c_str());
        failFile("Cannot replace", path, reason);
    }
    // And the rename itself on the disk. File systems that cannot sync a folder say so with
    // EINVAL; the file is in place then as far as they can tell.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0 && ::fsync(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
        failFile("Cannot write", path);
}

} // namespace

void WriteFileAtomically(const fs::path &path, std::span<const std::uint8_t> bytes)
{
    writeAtomically(path, bytes, 0666);
}

void WriteFileAtomically(const fs::path &path, std::string_view text)
{
    WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

void AppendLine(const fs::path &path, std::string_view text)
{
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out)
        failFile("Cannot open for appending", path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.write("\r\n", 2);
    out.flush();
    if (!out)
        failFile("Cannot write", path);
}

void CopyReplacing(const fs::path &from, const fs::path &to)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(from);
    // A copy made anew is readable by no more users than the file it copies, and its owner may
    // replace it (a safety copy of a read-only file is made again at the next save).
    struct stat source {};
    const mode_t mode =
        (::stat(from.c_str(), &source) == 0 ? (source.st_mode & 0777) : 0) | S_IRUSR | S_IWUSR;
    writeAtomically(to, bytes, mode);
}

fs::path ChooseProgramFolder(const fs::path &executableFolder, const fs::path &userDataFolder)
{
    if (!executableFolder.empty() && access(executableFolder.c_str(), W_OK) == 0)
        return executableFolder;
    std::error_code ec;
    fs::create_directories(userDataFolder, ec);
    return userDataFolder;
}

} // namespace hf
