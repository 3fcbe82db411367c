#include "frame/FileLog.h"

#include "base/Preferences.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace hf {

fs::path WriteLogTarget(const fs::path &programFolder, const std::string &currentFile)
{
    if (currentFile.empty())
        return programFolder / kProgramLogName;
    return PathFromText(BaseName(currentFile) + "log");
}

FileLog::FileLog(fs::path programFolder, const Preferences &prefs)
    : programFolder_(std::move(programFolder))
    , prefs_(prefs)
{}

void FileLog::WriteLog(const std::string &text, int level)
{
    const std::string current = currentFile_ ? currentFile_() : std::string();
    const fs::path target = WriteLogTarget(programFolder_, current);
    // A filtered line still leaves the log in existence, as every call opens the file.
    const std::string line = "[" + std::to_string(level) + "] " + text;
    if (current.empty()) {
        append(target, admits(level) ? &line : nullptr);
        return;
    }
    if (const auto moved = moved_.find(target); moved != moved_.end()) {
        append(moved->second, admits(level) ? &line : nullptr);
        return;
    }
    try {
        append(target, admits(level) ? &line : nullptr);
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
    append(moved, admits(level) ? &line : nullptr);
    moved_[target] = moved;
    if (notice_)
        notice_("The ship's folder cannot be written: its log is " + TextFromPath(moved));
}

fs::path FileLog::ShipLogPath(const fs::path &target) const
{
    const auto moved = moved_.find(target);
    return moved == moved_.end() ? target : moved->second;
}

void FileLog::append(const fs::path &target, const std::string *line)
{
    if (line) {
        AppendLine(target, *line);
        return;
    }
    errno = 0;
    std::ofstream out(target, std::ios::binary | std::ios::app);
    if (!out)
        throw Error("Cannot open for appending " + TextFromPath(target) + ": "
                    + std::error_code(errno != 0 ? errno : EIO, std::generic_category()).message());
}

void FileLog::WriteMainLog(const std::string &text)
{
    AppendLine(programLogPath(), text);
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

void FileLog::setYield(std::function<void()> yield)
{
    yield_ = std::move(yield);
}

} // namespace hf
