#pragma once

#include "base/Paths.h"
#include "base/Services.h"

#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace hf {

struct Preferences;

// The name of the program log in the program folder.
inline constexpr const char *kProgramLogName = "hullforge.log";

// Where a WriteLog line goes: the ship log base + "log" of the current file, or the program log
// while no file is open. A current path without a "." gives the bare name "log", which lands
// in the current directory.
fs::path WriteLogTarget(const fs::path &programFolder, const std::string &currentFile);

// The program log and the ship logs as plain files. Every line opens and closes its file, so
// nothing is lost when the program ends abruptly. A ship log that cannot be made beside its
// ship is made in the fallback folder instead; other write failures throw hf::Error and reach
// the caller's failure handler.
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
    // Where a ship log goes when the ship's own folder cannot take it (a read-only place such
    // as an installed game): this folder, under the ship's name. The notice sink shows, once
    // per ship log, where it went (the main window's log box).
    void setFallbackFolder(fs::path folder);
    void setNoticeSink(std::function<void(const std::string &)> sink);
    // The file a line for this ship log goes to: the log itself, or where it was moved.
    fs::path ShipLogPath(const fs::path &target) const;

    const fs::path &programFolder() const { return programFolder_; }
    fs::path programLogPath() const { return programFolder_ / kProgramLogName; }

private:
    fs::path programFolder_;
    const Preferences &prefs_;
    std::function<std::string()> currentFile_;
    std::function<void(const std::string &)> lineSink_;
    std::function<void()> yield_;
    fs::path fallbackFolder_;
    std::function<void(const std::string &)> notice_;
    std::map<fs::path, fs::path> moved_; // ship logs that could not be made, and where they went

    void append(const fs::path &target, const std::string *line);
};

} // namespace hf
