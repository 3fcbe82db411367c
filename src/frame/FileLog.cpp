#include "frame/FileLog.h"

#include "base/Preferences.h"

#include <fstream>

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
    const fs::path target =
        WriteLogTarget(programFolder_, currentFile_ ? currentFile_() : std::string());
    if (admits(level)) {
        AppendLine(target, "[" + std::to_string(level) + "] " + text);
        return;
    }
    // A filtered line still leaves the log in existence, as every call opens the file.
    std::ofstream out(target, std::ios::binary | std::ios::app);
    if (!out)
        throw Error("Cannot open for appending " + TextFromPath(target));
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

void FileLog::setYield(std::function<void()> yield)
{
    yield_ = std::move(yield);
}

} // namespace hf
