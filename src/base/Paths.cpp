#include "base/Paths.h"

#include "base/Error.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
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

[[noreturn]] void failFile(const std::string &what, const fs::path &path)
{
    throw Error(what + " " + TextFromPath(path));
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

fs::path PathFromText(std::string_view text)
{
    std::string utf8 = Cp1252ToUtf8(text);
    for (char &c : utf8)
        if (c == '\\')
            c = '/';
    return fs::path(utf8);
}

std::string TextFromPath(const fs::path &path)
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
    if (!fs::is_regular_file(path, ec))
        failFile("Cannot open", path);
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

void WriteFileAtomically(const fs::path &path, std::span<const std::uint8_t> bytes)
{
    // A fresh draw for every write: no generator state is shared between writes (or threads).
    std::random_device device;
    const std::uint64_t token = std::uint64_t{device()} << 32 | device();
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const fs::path temporary =
        folder / ("." + path.filename().string() + "." + std::to_string(token) + ".tmp");
    // The rename would replace a read-only file as readily as any other (and the superuser
    // may write it anyway): the file's own write bits decide, as they do for a direct write.
    std::error_code statusError;
    const fs::file_status existing = fs::status(path, statusError);
    const bool replacing = !statusError && fs::is_regular_file(existing);
    constexpr fs::perms kWriteBits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (replacing && (existing.permissions() & kWriteBits) == fs::perms::none)
        throw Error("Cannot write " + TextFromPath(path) + ": the file is read-only");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            failFile("Cannot write", path);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            failFile("Cannot write", path);
        }
    }
    std::error_code ec;
    // The new file keeps the permissions of the one it replaces.
    if (replacing)
        fs::permissions(temporary, existing.permissions() & fs::perms::mask, ec);
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        failFile("Cannot replace", path);
    }
}

void WriteFileAtomically(const fs::path &path, std::string_view text)
{
    WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

void AppendLine(const fs::path &path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out)
        failFile("Cannot open for appending", path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.write("\r\n", 2);
    if (!out)
        failFile("Cannot write", path);
}

void CopyReplacing(const fs::path &from, const fs::path &to)
{
    WriteFileAtomically(to, ReadFileBytes(from));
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
