#include "frame/FileLog.h"

#include "base/Preferences.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hf {

fs::path WriteLogTarget(const fs::path &programFolder, const std::string &currentFile)
{
    if (currentFile.empty())
        return programFolder / kProgramLogName;
    return PathFromText(BaseName(currentFile) + "log");
}

namespace {

std::string reasonOf(int error)
{
    return std::error_code(error != 0 ? error : EIO, std::generic_category()).message();
}

// Deletes the file at path when there is one; the reason why not otherwise.
std::optional<std::string> deleteOld(const fs::path &path)
{
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found)
        return std::nullopt;
    if (fs::remove(path, ec) || !ec)
        return std::nullopt;
    return "Cannot delete " + TextFromPath(path) + ": " + ec.message();
}

} // namespace

ShipLogStart RestartShipLogFile(const fs::path &beside, bool besideAllowed,
                                const fs::path &fallbackFolder)
{
    std::string refused;
    if (besideAllowed) {
        if (const auto failed = deleteOld(beside)) {
            refused = *failed;
        } else {
            // Made now, so a folder that takes no new file is known before the load begins.
            errno = 0;
            const int fd = ::open(beside.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                return {beside, false};
            }
            refused = "Cannot open for appending " + TextFromPath(beside) + ": " + reasonOf(errno);
        }
    }
    if (fallbackFolder.empty()) {
        if (besideAllowed)
            throw Error(refused);
        return {};
    }
    std::error_code ec;
    fs::create_directories(fallbackFolder, ec);
    const fs::path moved = fallbackFolder / beside.filename();
    if (const auto failed = deleteOld(moved))
        throw Error(*failed);
    return {moved, true};
}

FileLog::FileLog(fs::path programFolder, const Preferences &prefs)
    : programFolder_(std::move(programFolder))
    , prefs_(prefs)
    , watcher_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{}

FileLog::~FileLog()
{
    close(program_);
    close(ship_);
    if (watcher_ >= 0)
        ::close(watcher_);
}

void FileLog::WriteLog(const std::string &text, int level)
{
    try {
        writeLog(text, level);
        // A line that reached its log ends that log's failure: a later one is news again.
        if (!failing_.empty() && admits(level))
            failing_.erase(logInUse());
    } catch (const std::exception &e) {
        failed(logInUse(), e.what());
    }
}

void FileLog::writeLog(const std::string &text, int level)
{
    // The level decides first: a filtered line costs no formatting and no write, only the
    // check that its log exists.
    const bool admitted = admits(level);
    const std::string current = currentFile_ ? currentFile_() : std::string();
    const auto write = [&](Stream &stream, const fs::path &path) {
        ensureOpen(stream, path, admitted);
        if (admitted)
            writeLine(stream, "[" + std::to_string(level) + "] " + text);
    };
    if (current.empty()) {
        write(program_, programLogPath());
        return;
    }
    if (current != lastCurrent_ || lastTarget_.empty()) {
        lastTarget_ = WriteLogTarget(programFolder_, current);
        lastCurrent_ = current;
    }
    const fs::path &target = lastTarget_;
    if (const auto moved = moved_.find(target); moved != moved_.end()) {
        write(ship_, moved->second);
        return;
    }
    try {
        write(ship_, target);
        return;
    } catch (const Error &) {
        // A ship from a folder we may not write (an installed game, a mounted archive) still
        // loads; its log goes to the fallback folder, under the ship's name.
        // Not for a folder that is missing, nor for a log that is there but cannot be
        // written: those are failures of their own, not a read-only place.
        std::error_code ec;
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        if (fallbackFolder_.empty() || !fs::is_directory(folder, ec) || fs::exists(target, ec))
            throw;
    }
    std::error_code ec;
    fs::create_directories(fallbackFolder_, ec);
    const fs::path moved = fallbackFolder_ / target.filename();
    write(ship_, moved);
    moved_[target] = moved;
    if (notice_)
        notice_("The ship's folder cannot be written: its log is " + TextFromPath(moved));
}

ShipLogStart FileLog::RestartShipLog(const std::string &currentFile, bool besideAllowed)
{
    const fs::path target = WriteLogTarget(programFolder_, currentFile);
    ShipLogStart start = RestartShipLogFile(target, besideAllowed, fallbackFolder_);
    if (start.path.empty())
        moved_[target] = programLogPath();
    else if (start.moved)
        moved_[target] = start.path;
    else
        moved_.erase(target);
    return start;
}

fs::path FileLog::ShipLogPath(const fs::path &target) const
{
    const auto moved = moved_.find(target);
    return moved == moved_.end() ? target : moved->second;
}

void FileLog::ensureOpen(Stream &stream, const fs::path &path, bool thorough)
{
    if (stream.fd >= 0 && stream.path == path) {
        // Still the file we hold? A log deleted or renamed since would take every further line
        // into a file no one can see. Unless its watch vouches for it, a line to be written
        // looks the name up; a filtered one, which only keeps the log in existence, asks the
        // open file whether it is deleted.
        if (watchedUnchanged(stream))
            return;
        struct stat held {};
        if (thorough) {
            if (::stat(path.c_str(), &held) == 0 && held.st_dev == stream.device
                && held.st_ino == stream.inode) {
                stream.checkDue = false;
                return;
            }
        } else if (::fstat(stream.fd, &held) == 0 && held.st_nlink > 0) {
            return;
        }
    }
    close(stream);
    errno = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error("Cannot open for appending " + TextFromPath(path) + ": "
                    + std::error_code(errno != 0 ? errno : EIO, std::generic_category()).message());
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int reason = errno;
        ::close(fd);
        throw Error("Cannot open for appending " + TextFromPath(path) + ": "
                    + std::error_code(reason, std::generic_category()).message());
    }
    stream.path = path;
    stream.fd = fd;
    stream.device = static_cast<std::uint64_t>(opened.st_dev);
    stream.inode = static_cast<std::uint64_t>(opened.st_ino);
    watch(stream);
}

bool FileLog::watchedUnchanged(Stream &stream)
{
    if (stream.watch < 0)
        return false;
    // The queue holds what happened to the watched files since the last line: an empty one
    // (the usual case) costs one read that finds nothing.
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = ::read(watcher_, events, sizeof events);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0) {
            program_.checkDue = ship_.checkDue = true; // a queue that fails vouches for nothing
            break;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event{};
            std::memcpy(&event, events + at, sizeof event);
            at += static_cast<ssize_t>(sizeof event + event.len);
            for (Stream *s : {&program_, &ship_}) {
                // wd -1: the queue overflowed and lost events.
                if (event.wd != s->watch && event.wd != -1)
                    continue;
                s->checkDue = true;
                if (event.mask & IN_IGNORED)
                    s->watch = -1; // the system dropped the watch: the name is looked up again
            }
        }
    }
    return !stream.checkDue;
}

void FileLog::watch(Stream &stream)
{
    stream.watch = -1;
    stream.checkDue = true;
    if (watcher_ < 0)
        return;
    const int wd = ::inotify_add_watch(watcher_, stream.path.c_str(),
                                       IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_DONT_FOLLOW);
    if (wd < 0)
        return;
    // A link is looked up each line: a watch on it would miss its target deleted, and one on
    // the target would miss the link pointed elsewhere. Looked at after the watch began, so
    // nothing done to the file in between goes unseen.
    struct stat named {};
    const bool held = ::lstat(stream.path.c_str(), &named) == 0 && S_ISREG(named.st_mode)
                      && static_cast<std::uint64_t>(named.st_dev) == stream.device
                      && static_cast<std::uint64_t>(named.st_ino) == stream.inode;
    stream.watch = wd;
    if (held)
        stream.checkDue = false;
    else
        unwatch(stream);
}

void FileLog::unwatch(Stream &stream)
{
    if (stream.watch < 0)
        return;
    // The two logs can be one file, and then share its watch.
    const Stream &other = &stream == &program_ ? ship_ : program_;
    if (other.watch != stream.watch)
        ::inotify_rm_watch(watcher_, stream.watch);
    stream.watch = -1;
    stream.checkDue = true;
}

void FileLog::close(Stream &stream)
{
    unwatch(stream);
    if (stream.fd >= 0)
        ::close(stream.fd);
    stream.fd = -1;
}

void FileLog::writeLine(Stream &stream, std::string_view text)
{
    // The line and its end in one write, straight to the file: nothing waits in a buffer.
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text).append("\r\n");
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(stream.fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int reason = n < 0 ? errno : EIO;
            const fs::path path = stream.path;
            close(stream); // the next line opens it anew
            throw Error("Cannot write " + TextFromPath(path) + ": "
                        + std::error_code(reason, std::generic_category()).message());
        }
        done += static_cast<std::size_t>(n);
    }
}

void FileLog::WriteMainLog(const std::string &text)
{
    try {
        ensureOpen(program_, programLogPath(), true);
        writeLine(program_, text);
        if (!failing_.empty())
            failing_.erase(programLogPath());
    } catch (const std::exception &e) {
        failed(programLogPath(), e.what());
    }
}

fs::path FileLog::logInUse() const
{
    const std::string current = currentFile_ ? currentFile_() : std::string();
    return current.empty() ? programLogPath() : WriteLogTarget(programFolder_, current);
}

void FileLog::failed(const fs::path &log, const std::string &reason)
{
    ++writeFailures_;
    // Once per spell: a full disk fails every line after the first, and one window about it
    // is news while a hundred are an obstacle. Marked before the report, which may well log.
    if (failing_.insert(log).second && failureSink_)
        failureSink_(reason);
}

void FileLog::LogLine(const std::string &text)
{
    if (lineSink_)
        lineSink_(text);
    WriteLog(text, 1);
    if (yield_)
        yield_();
}

bool FileLog::admits(int level) const
{
    return level <= prefs_.LogLevel;
}

void FileLog::setCurrentFileProvider(std::function<std::string()> provider)
{
    currentFile_ = std::move(provider);
}

void FileLog::setLineSink(std::function<void(const std::string &)> sink)
{
    lineSink_ = std::move(sink);
}

void FileLog::setFallbackFolder(fs::path folder)
{
    fallbackFolder_ = std::move(folder);
}

void FileLog::setNoticeSink(std::function<void(const std::string &)> sink)
{
    notice_ = std::move(sink);
}

void FileLog::setFailureSink(std::function<void(const std::string &)> sink)
{
    failureSink_ = std::move(sink);
}

void FileLog::setYield(std::function<void()> yield)
{
    yield_ = std::move(yield);
}

} // namespace hf
