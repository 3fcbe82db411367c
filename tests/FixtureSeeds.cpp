// The fixtures the tests build are the fuzz targets' best seeds: when HF_FUZZ_SEEDS names a
// folder, every file a test removes is first copied there under a name made of a hash of its
// bytes and its extension (tests/fuzz/make_corpus.sh sorts them by extension into the seed
// folders of the targets). Without HF_FUZZ_SEEDS the removal calls pass straight through.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr off_t kLargestSeed = 1 << 20;

const char *seedFolder()
{
    static const char *folder = [] {
        const char *text = std::getenv("HF_FUZZ_SEEDS");
        return text && *text ? text : nullptr;
    }();
    return folder;
}

// The lower-case extension of path's last component with its dot, or "" when it has none.
std::string extensionOf(const char *path)
{
    const char *name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    const char *dot = std::strrchr(name, '.');
    if (!dot || dot == name)
        return {};
    std::string ext(dot);
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Copies the regular file at (dir, path) into the seed folder; any failure just skips it.
void keep(int dir, const char *path)
{
    const char *folder = seedFolder();
    if (!folder || !path)
        return;
    const int in = ::openat(dir, path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return;
    struct stat info {};
    std::string bytes;
    if (::fstat(in, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
        && info.st_size <= kLargestSeed) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        if (::read(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            bytes.clear();
    }
    ::close(in);
    if (bytes.empty())
        return;
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    const std::string target = std::string(folder) + "/" + name + extensionOf(path);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0)
        return; // already kept, or no folder
    [[maybe_unused]] const ssize_t written = ::write(out, bytes.data(), bytes.size());
    ::close(out);
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int unlink(const char *path)
{
    static const auto real = next<int (*)(const char *)>("unlink");
    keep(AT_FDCWD, path);
    return real(path);
}

extern "C" int unlinkat(int dir, const char *path, int flags)
{
    static const auto real = next<int (*)(int, const char *, int)>("unlinkat");
    if ((flags & AT_REMOVEDIR) == 0)
        keep(dir, path);
    return real(dir, path, flags);
}

extern "C" int remove(const char *path)
{
    static const auto real = next<int (*)(const char *)>("remove");
    keep(AT_FDCWD, path);
    return real(path);
}
