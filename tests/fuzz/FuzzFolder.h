#pragma once

// The private folder a fuzz target writes its files in: made under the temporary folder with
// a name no other process can guess or share, and removed with everything in it when the
// object goes. Held as a function-local static, it goes when the fuzzer ends its run.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace hf::fuzz {

class FuzzFolder {
public:
    explicit FuzzFolder(const std::string &prefix)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder like " + pattern);
        path_ = pattern;
    }
    FuzzFolder(const FuzzFolder &) = delete;
    FuzzFolder &operator=(const FuzzFolder &) = delete;
    ~FuzzFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    const std::filesystem::path &path() const { return path_; }

    // Empties the folder, so that what one input wrote is gone before the next.
    void clear() const
    {
        for (const auto &entry : std::filesystem::directory_iterator(path_))
            std::filesystem::remove_all(entry.path());
    }

    // Puts the bytes into the named file of the folder. A plain write: the atomic writer's sync
    // to disk would slow every input to a crawl.
    std::filesystem::path write(const std::string &name, const std::uint8_t *data,
                                std::size_t size) const
    {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
        return file;
    }

private:
    std::filesystem::path path_;
};

} // namespace hf::fuzz
