#pragma once

// A disk of its own for one test: a tiny tmpfs mounted on a scratch folder, to be filled up, so
// a test meets a full disk as the user does. Mounting takes the superuser (the tests run as
// root, here and in CI); mounted() says whether it worked. The mount and the folder go away
// with the object.

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace hf::test {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes)
    {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path()
                / ("hf-disk-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ =
            ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path &path() const { return path_; }

    // Takes every free block: a filler file grows until the disk is full, then each file named
    // grows into the room left in its last block (where a short line still fits).
    void fill(std::initializer_list<std::filesystem::path> topUp = {}) const
    {
        fillUp(path_ / "filler");
        for (const auto &file : topUp)
            fillUp(file);
    }

private:
    static void fillUp(const std::filesystem::path &file)
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        const std::string block(4096, '#');
        for (std::size_t size = block.size(); size > 0;) {
            const ssize_t n = ::write(fd, block.data(), size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                size /= 2; // the disk has less room than this: try with less
        }
        ::close(fd);
    }

    std::filesystem::path path_;
    bool mounted_ = false;
};

} // namespace hf::test
