#pragma once

#include "base/Error.h"
#include "base/ErrorContext.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace hf {

struct Preferences;
struct OptionSwitches;

// How the core writes its logs. The file side lives in FileLog; the UI adds the log box.
class Log {
public:
    virtual ~Log() = default;
    // Appends "[level] text" to the ship log (or the program log while no file is open) when
    // level does not exceed the LogLevel preference.
    virtual void WriteLog(const std::string &text, int level) = 0;
    // Appends the raw text to the program log.
    virtual void WriteMainLog(const std::string &text) = 0;
    // Shows the text in the main window's log box, logs it at level 1 and lets the window
    // repaint.
    virtual void LogLine(const std::string &text) = 0;
    // False when WriteLog would drop a line of this level; lets hot loops skip formatting.
    virtual bool admits(int level) const { return level <= 3; }
    // How many lines could not be written so far. A log never fails its caller; a command
    // that must say its lines were lost compares the count before and after.
    virtual std::uint64_t WriteFailures() const { return 0; }
};

// Message box buttons, icons and answers, numbered as the callers know them.
enum class MsgButtons {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    // Yes, "Yes to All", No, "No to All": one question of a series the user may answer for
    // every one still to come.
    YesNoToAll = 100
};
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgResult {
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    YesToAll = 100,
    NoToAll = 101
};

// A file dialog request. filter is in the "Text|*.ext|Other|*.a;*.b" form, filterIndex 1-based.
// initialDir and fileName, like the chosen name, are path texts: the file system's bytes.
struct FileChoice {
    std::string title;
    std::string filter;
    int filterIndex = 1;
    std::string initialDir;
    std::string fileName;
};

// The questions the core asks the user. An empty title means the program title.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual MsgResult MsgBox(const std::string &text, MsgButtons buttons = MsgButtons::OK,
                             MsgIcon icon = MsgIcon::None, const std::string &title = {}) = 0;
    // The typed text, or "" when the user cancels (as the input box always did).
    virtual std::string InputBox(const std::string &prompt, const std::string &title = {},
                                 const std::string &defaultText = {}) = 0;
    // The chosen path, or nothing when the dialog was cancelled. Accepting a choice makes its
    // folder the current directory.
    virtual std::optional<std::string> OpenFileName(const FileChoice &choice) = 0;
    virtual std::optional<std::string> SaveFileName(const FileChoice &choice) = 0;
    // As OpenFileName, with the 1-based index of the filter selected as the dialog closed (a
    // dialog that cannot tell keeps the index it was opened with).
    virtual std::optional<std::pair<std::string, int>>
    OpenFileNameAndFilter(const FileChoice &choice)
    {
        auto name = OpenFileName(choice);
        if (!name)
            return std::nullopt;
        return std::pair{std::move(*name), choice.filterIndex};
    }
};

// Shows a run-time failure together with the current error context (the error window).
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void ReportError(const std::string &description) = 0;
};

// Progress bars and status labels of long operations.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void SetBusy(bool busy) = 0;
    virtual void SetStatus(const std::string &text) = 0;
    virtual void SetProgress(int bar, int value, int maximum) = 0;
    // The second status label (lblStatus2): the part of a long operation at hand.
    virtual void SetStatus2(const std::string & /*text*/) {}
    // A panel of the main window's status bar, counted from 1 (panel 2 shows the edition).
    virtual void SetStatusPanel(int /*panel*/, const std::string & /*text*/) {}
    // The object count label (lblNoOfObjs): nObjects, deleted objects included.
    virtual void SetObjectCount(int /*count*/) {}
};

// The busy state for the length of a scope: the window's commands wait, the canvas draws once
// at the end, and the progress lines are shown in batches.
struct BusyWhile {
    explicit BusyWhile(Progress &progress)
        : progress(progress)
    {
        progress.SetBusy(true);
    }
    ~BusyWhile() { progress.SetBusy(false); }
    BusyWhile(const BusyWhile &) = delete;
    BusyWhile &operator=(const BusyWhile &) = delete;
    Progress &progress;
};

// Everything the core needs of the world outside it, handed to every operation.
struct Services {
    Log &log;
    Prompts &prompts;
    ErrorReporter &errors;
    Progress &progress;
    Preferences &prefs;
    OptionSwitches &switches;
};

// The shared failure handler: records the error context, runs the body and, when it throws,
// shows the failure in the error window and returns false so that the caller carries on. The
// window names this handler's procedure and step: the inner steps the body ran have recorded
// contexts of their own, which say nothing about what failed.
template <class Body>
bool Guarded(Services &services, const std::string &module, const std::string &procedure,
             const std::string &step, Body &&body)
{
    SetErrorContext(module, procedure, step);
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::bad_alloc &) {
        SetErrorContext(module, procedure, step);
        services.errors.ReportError("Out of memory");
    } catch (const std::exception &e) {
        SetErrorContext(module, procedure, step);
        services.errors.ReportError(e.what());
    }
    return false;
}

} // namespace hf
