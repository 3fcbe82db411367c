#pragma once

// An existing folder made read-only for the life of the object, the way a mod on a read-only
// mount or a shared folder is. The superuser ignores permission bits, so for it the folder is
// bind-mounted read-only onto itself (and unmounted again); any other user gets the folder's
// permission bits taken away (and given back). Where neither works, ready() is false and
// reason() says why.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/mount.h>
#include <unistd.h>

namespace hf::test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
        namespace fs = std::filesystem;
        if (::geteuid() != 0) {
            std::error_code ec;
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec, ec);
            if (ec)
                reason_ =
                    "cannot take the write permission of " + folder_.string() + ": " + ec.message();
            else
                mode_ = Mode::Permissions;
            return;
        }
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            reason_ = "the superuser writes into any folder, and this process cannot mount one "
                      "read-only: "
                      + std::string(std::strerror(errno));
            return;
        }
        if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
            != 0) {
            reason_ = "cannot remount a folder read-only: " + std::string(std::strerror(errno));
            ::umount2(folder_.c_str(), MNT_DETACH);
            return;
        }
        mode_ = Mode::Mount;
    }
    ~ReadOnlyFolder() { release(); }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool ready() const { return mode_ != Mode::None; }
    const std::string &reason() const { return reason_; }

    // Writable again.
    void release()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (mode_ == Mode::Mount)
            ::umount2(folder_.c_str(), MNT_DETACH);
        else if (mode_ == Mode::Permissions)
            fs::permissions(folder_, fs::perms::owner_all, ec);
        mode_ = Mode::None;
    }

private:
    enum class Mode { None, Mount, Permissions };
    std::filesystem::path folder_;
    Mode mode_ = Mode::None;
    std::string reason_;
};

} // namespace hf::test
