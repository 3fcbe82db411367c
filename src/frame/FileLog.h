#pragma once

#include "base/Paths.h"
#include "base/Services.h"

#include <fstream>
#include <functional>
#include <string>

namespace hf {

struct Preferences;

// The name of the program log in the program folder.
inline constexpr const char *kProgramLogName = "hullforge.log";

// Where a WriteLog line goes: the ship log base + "log" of the current file, or the program log
// while no file is open. A current path without a "." gives the bare name "log", which lands
// in the current directory.
fs::path WriteLogTarget(const fs::path &programFolder, const std::string &currentFile);

// The program log and the ship logs as plain files. The log of the current file stays open and
// every line is flushed as it is written, so nothing is lost when the program ends abruptly.
// Write failures throw hf::Error and reach the caller's failure handler.
class FileLog : public Log {
public:
    FileLog(fs::path programFolder, const Preferences &prefs);

    void WriteLog(const std::string &text, int level) override;
    void WriteMainLog(const std::string &text) override;
    void LogLine(const std::string &text) override;
    bool admits(int level) const override;

    // The path of the current file (the main window shows it in its status bar); "" while no
    // file is open.
    void setCurrentFileProvider(std::function<std::string()> provider);
    // Receives every LogLine text (the main window's log box).
    void setLineSink(std::function<void(const std::string &)> sink);
    // Runs after every LogLine so the window repaints and handles user events.
    void setYield(std::function<void()> yield);

    const fs::path &programFolder() const { return programFolder_; }
    fs::path programLogPath() const { return programFolder_ / kProgramLogName; }

private:
    fs::path programFolder_;
    const Preferences &prefs_;
    std::function<std::string()> currentFile_;
    std::function<void(const std::string &)> lineSink_;
    std::function<void()> yield_;
    std::ofstream stream_;   // the WriteLog target of streamFile_, while open
    std::string streamFile_; // the current file the open log belongs to
    fs::path streamPath_;
};

} // namespace hf
