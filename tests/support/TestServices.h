/*
 * Lets a test run a core operation with no user, log file or window, and then look at what it
 * asked and reported. The test first fills the public queues of ScriptedPrompts; each prompt takes
 * the front of its queue, or a fixed reply once that queue is empty, so an unscripted prompt never
 * blocks. The recorders append to public vectors in call order and nothing here clears them, so a
 * second operation on the same object adds to the first one's records. TestServices builds one of
 * each and hands them, with preferences and switches, to a Services.
 */
#pragma once

// Scripted stand-ins for the world outside the core: a log that records its lines, prompts that
// give queued answers (and record the questions), an error reporter that records failures.

#include "base/OptionSwitches.h"
#include "base/Preferences.h"
#include "base/Services.h"
#include "frame/HullforgePrefs.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hf::test {

struct LoggedLine {
    std::string text;
    int level;
};

class RecordingLog : public Log {
public:
    // Stores a line of any level; the threshold is answered only through admits(), so a line above
    // logLevel still lands in lines when the caller writes it without asking.
    void WriteLog(const std::string &text, int level) override
    {
        if (losing)
            ++failures;
        else
            lines.push_back({text, level});
    }
    void WriteMainLog(const std::string &text) override { mainLines.push_back(text); }
    void LogLine(const std::string &text) override
    {
        // The box copy is kept even while losing is set; only the WriteLog part then counts as a
        // failure.
        boxLines.push_back(text);
        WriteLog(text, 1);
    }
    bool admits(int level) const override { return level <= logLevel; }
    std::uint64_t WriteFailures() const override { return failures; }

    int logLevel = 3;
    // While set, every WriteLog line is lost, as on a full disk.
    bool losing = false;
    std::uint64_t failures = 0;
    std::vector<LoggedLine> lines;
    std::vector<std::string> mainLines;
    std::vector<std::string> boxLines;
};

struct AskedQuestion {
    std::string text;
    MsgButtons buttons;
    MsgIcon icon;
    std::string title;
};

class ScriptedPrompts : public Prompts {
public:
    MsgResult MsgBox(const std::string &text, MsgButtons buttons, MsgIcon icon,
                     const std::string &title) override
    {
        asked.push_back({text, buttons, icon, title});
        // With no answer queued, the three yes/no forms get No and every other set of buttons gets
        // OK, so a test that needs a Yes must queue it.
        if (answers.empty())
            return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel
                           || buttons == MsgButtons::YesNoToAll
                       ? MsgResult::No
                       : MsgResult::OK;
        const MsgResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::string InputBox(const std::string &prompt, const std::string &,
                         const std::string &) override
    {
        inputPrompts.push_back(prompt);
        if (inputs.empty())
            return {};
        std::string answer = inputs.front();
        inputs.pop_front();
        return answer;
    }
    // Open and save dialogs draw from the one files queue, so names are queued in the order the
    // dialogs will appear.
    std::optional<std::string> OpenFileName(const FileChoice &choice) override
    {
        fileChoices.push_back(choice);
        return nextFile();
    }
    std::optional<std::string> SaveFileName(const FileChoice &choice) override
    {
        fileChoices.push_back(choice);
        return nextFile();
    }
    // The filter the user leaves selected comes from selectedFilters, else the one offered.
    std::optional<std::pair<std::string, int>>
    OpenFileNameAndFilter(const FileChoice &choice) override
    {
        auto name = OpenFileName(choice);
        int filter = choice.filterIndex;
        // The filter leaves its queue even when the dialog is cancelled, so a cancelled dialog
        // needs an entry too if later ones are to line up.
        if (!selectedFilters.empty()) {
            filter = selectedFilters.front();
            selectedFilters.pop_front();
        }
        if (!name)
            return std::nullopt;
        return std::pair{std::move(*name), filter};
    }

    std::deque<MsgResult> answers;
    std::deque<std::string> inputs;
    std::deque<std::optional<std::string>> files;
    std::deque<int> selectedFilters;
    std::vector<AskedQuestion> asked;
    std::vector<std::string> inputPrompts;
    std::vector<FileChoice> fileChoices;

private:
    std::optional<std::string> nextFile()
    {
        // An empty queue counts as a cancelled dialog, and so does a queued nullopt, which also
        // uses up its place.
        if (files.empty())
            return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }
};

struct ReportedError {
    std::string description;
    ErrorContext context;
};

class RecordingErrorReporter : public ErrorReporter {
public:
    void ReportError(const std::string &description) override
    {
        // The context is stored at the moment of the report, so what runs afterwards does not
        // change the entry.
        reported.push_back({description, errorContext()});
    }
    std::vector<ReportedError> reported;
};

// Each reported error with where it arose: "description [module.procedure step]".
inline std::vector<std::string> ErrorsWithContext(const RecordingErrorReporter &errors)
{
    std::vector<std::string> texts;
    for (const auto &e : errors.reported)
        texts.push_back(e.description + " [" + e.context.errModule + "." + e.context.errProcedure
                        + " " + e.context.errStep + "]");
    return texts;
}

class RecordingProgress : public Progress {
public:
    void SetBusy(bool value) override { busy = value; }
    void SetStatus(const std::string &text) override { statuses.push_back(text); }
    void SetProgress(int, int, int) override {}
    void SetStatus2(const std::string &text) override { statuses2.push_back(text); }
    void SetStatusPanel(int panel, const std::string &text) override
    {
        panels.push_back({panel, text});
    }
    void SetObjectCount(int count) override { objectCounts.push_back(count); }
    bool busy = false;
    std::vector<int> objectCounts;
    std::vector<std::string> statuses;
    std::vector<std::string> statuses2;
    std::vector<std::pair<int, std::string>> panels;
};

// Everything a core operation takes, with default preferences of a first start.
struct TestServices {
    RecordingLog log;
    ScriptedPrompts prompts;
    RecordingErrorReporter errors;
    RecordingProgress progress;
    Preferences prefs = defaultPrefs();
    OptionSwitches switches;
    // Must stay below the other members: they are initialised in order of declaration, and all six
    // have to exist before they are passed on here.
    Services services{log, prompts, errors, progress, prefs, switches};

    static Preferences defaultPrefs()
    {
        Preferences p = DefaultPreferences();
        p.info = MakeAppInfo(2, 0, 2);
        return p;
    }
};

} // namespace hf::test
