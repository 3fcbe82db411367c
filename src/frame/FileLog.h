#pragma once

#include "base/Paths.h"
#include "base/Services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace hf {

struct Preferences;

// The name of the program log in the program folder.
inline constexpr const char *kProgramLogName = "hullforge.log";

// Where a WriteLog line goes: the ship log base + "log" of the current file, or the program log
// while no file is open. A current path without a "." gives the bare name "log", which lands
// in the current directory.
fs::path WriteLogTarget(const fs::path &programFolder, const std::string &currentFile);

// How a load's ship log was started: the file its lines go to ("" when the load keeps no ship
// log of its own and its lines go where the log sends lines without one), and whether that
// file is in the fallback folder instead of beside the ship.
struct ShipLogStart {
    fs::path path;
    bool moved = false;
};

// Starts a load's ship log afresh. Beside the ship (the log at `beside`, an old one deleted)
// when besideAllowed and the ship's folder takes it: the old log can be deleted and a new one
// made. Otherwise in fallbackFolder under the log's own name, an old one there deleted. Without
// a fallback folder a log that may not go beside the ship is none ({}), and one the ship's
// folder refuses fails with hf::Error.
ShipLogStart RestartShipLogFile(const fs::path &beside, bool besideAllowed,
                                const fs::path &fallbackFolder);

// Where the load pipeline starts each load's ship log.
class ShipLogPort {
public:
    virtual ~ShipLogPort() = default;
    // besideAllowed: the ship's file exists and lies in the folder of the file the user opened,
    // so its log may be deleted and made beside it.
    virtual ShipLogStart RestartShipLog(const std::string &currentFile, bool besideAllowed) = 0;
};

// The program log and the ship logs as plain files. The program log and the current ship log
// each stay open; every line goes to the file at once, so nothing is lost when the program ends
// abruptly. A log deleted or renamed while open (a reload deletes the ship log, backups move
// files) is noticed on the next line and made anew. A ship log that cannot be made beside its
// ship is made in the fallback folder instead. Where the system can watch a log file, a line
// asks the watch whether anything happened to the file instead of looking its name up. No
// line ever fails its caller: a log that
// cannot be written (a full disk, a folder gone) is reported once through the failure sink,
// under the caller's error context, and the line is lost; the next line tries again, and a
// line that gets through makes the next failure of that log news again.
class FileLog : public Log {
public:
    FileLog(fs::path programFolder, const Preferences &prefs);
    ~FileLog() override;
    FileLog(const FileLog &) = delete;
    FileLog &operator=(const FileLog &) = delete;

    void WriteLog(const std::string &text, int level) override;
    void WriteMainLog(const std::string &text) override;
    void LogLine(const std::string &text) override;
    bool admits(int level) const override;
    std::uint64_t WriteFailures() const override { return writeFailures_; }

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
    // Receives the reason when a log starts failing (the error window).
    void setFailureSink(std::function<void(const std::string &)> sink);
    // The file a line for this ship log goes to: the log itself, or where it was moved.
    fs::path ShipLogPath(const fs::path &target) const;
    // Starts the ship log of currentFile for a load (RestartShipLogFile with the fallback
    // folder); its lines go where it was started until the next restart. Without a ship log of
    // its own, they go to the program log.
    ShipLogStart RestartShipLog(const std::string &currentFile, bool besideAllowed);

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
    std::function<void(const std::string &)> failureSink_;
    std::set<fs::path> failing_; // logs whose failure has been reported and not yet ended
    std::uint64_t writeFailures_ = 0;

    // A log file open for appending, and which file it is, to tell when the name no longer
    // leads to it. The watch (-1 for none) reports the file deleted, renamed or replaced;
    // until it reports something the name is known to lead to the file.
    struct Stream {
        fs::path path;
        int fd = -1;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        int watch = -1;
        bool checkDue = true;
    };
    Stream program_;
    Stream ship_;
    // The file-change queue the watches report to; -1 where the system has none to give.
    int watcher_ = -1;
    // The last current file and its log, so an unchanged file costs no path work.
    std::string lastCurrent_;
    fs::path lastTarget_;

    // WriteLog itself, which throws hf::Error when the line cannot be written.
    void writeLog(const std::string &text, int level);
    // The log a WriteLog line goes to now (before any move to the fallback folder).
    fs::path logInUse() const;
    // Counts a lost line and reports its log's failure unless it is already reported.
    void failed(const fs::path &log, const std::string &reason);
    // The stream open on path, opened (the file made) when it is not. Thorough: checked to be
    // the file the name leads to now, not only a file still in existence.
    void ensureOpen(Stream &stream, const fs::path &path, bool thorough);
    // Whether the stream's watch has reported nothing since its file was last found at its name.
    bool watchedUnchanged(Stream &stream);
    // Watches the file the stream just opened, when the name leads straight to it.
    void watch(Stream &stream);
    void unwatch(Stream &stream);
    // Closes the stream's file and drops its watch; the next line opens the file anew.
    void close(Stream &stream);
    void writeLine(Stream &stream, std::string_view text);
};

// The ship-log port on a FileLog: each load's log starts where the FileLog then writes it.
class FileShipLog : public ShipLogPort {
public:
    explicit FileShipLog(FileLog &log)
        : log_(log)
    {}
    ShipLogStart RestartShipLog(const std::string &currentFile, bool besideAllowed) override
    {
        return log_.RestartShipLog(currentFile, besideAllowed);
    }

private:
    FileLog &log_;
};

} // namespace hf
