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
    // The log of the current file stays open between lines; it is opened again only when the
    // current file changes (or the last open failed). So a line the level filters out costs
    // no more than the look at the current file, and still leaves the log in existence.
    std::string current = currentFile_ ? currentFile_() : std::string();
    if (!stream_.is_open() || current != streamFile_) {
        const fs::path target = WriteLogTarget(programFolder_, current);
        stream_.close();
        stream_.clear();
        stream_.open(target, std::ios::binary | std::ios::app);
        if (!stream_) {
            stream_.close();
            throw Error("Cannot open for appending " + TextFromPath(target));
        }
        streamFile_ = std::move(current);
        streamPath_ = target;
    }
    if (!admits(level))
        return;
    const std::string prefix = "[" + std::to_string(level) + "] ";
    stream_.write(prefix.data(), static_cast<std::streamsize>(prefix.size()));
    stream_.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream_.write("\r\n", 2);
    // Flushed per line: nothing is lost when the program ends abruptly.
    stream_.flush();
    if (!stream_) {
        stream_.close();
        throw Error("Cannot write " + TextFromPath(streamPath_));
    }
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
