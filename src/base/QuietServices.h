#pragma once

// Services for programs without a window (the sample makers, benchmarks, fuzz targets): logs go
// nowhere, questions get one fixed answer, failures are dropped or printed.

#include "base/OptionSwitches.h"
#include "base/Preferences.h"
#include "base/Services.h"

#include <cstdio>

namespace hf {

class QuietLog : public Log {
public:
    explicit QuietLog(int admitted = 1)
        : admitted_(admitted)
    {}
    void WriteLog(const std::string &, int) override {}
    void WriteMainLog(const std::string &) override {}
    void LogLine(const std::string &) override {}
    bool admits(int level) const override { return level <= admitted_; }

private:
    int admitted_;
};

// Answers every message box with `answer` (for a question; a plain message gets OK) and
// cancels every other dialog.
class QuietPrompts : public Prompts {
public:
    explicit QuietPrompts(MsgResult answer = MsgResult::No)
        : answer_(answer)
    {}
    MsgResult MsgBox(const std::string &, MsgButtons buttons, MsgIcon, const std::string &) override
    {
        return buttons == MsgButtons::OK ? MsgResult::OK : answer_;
    }
    std::string InputBox(const std::string &, const std::string &, const std::string &) override
    {
        return {};
    }
    std::optional<std::string> OpenFileName(const FileChoice &) override { return {}; }
    std::optional<std::string> SaveFileName(const FileChoice &) override { return {}; }

protected:
    MsgResult answer_;
};

class QuietErrors : public ErrorReporter {
public:
    explicit QuietErrors(bool print = false)
        : print_(print)
    {}
    void ReportError(const std::string &description) override
    {
        ++count;
        if (print_)
            std::fprintf(stderr, "%s\n", description.c_str());
    }
    int count = 0;

private:
    bool print_;
};

class QuietProgress : public Progress {
public:
    void SetBusy(bool) override {}
    void SetStatus(const std::string &) override {}
    void SetProgress(int, int, int) override {}
};

struct QuietServices {
    QuietLog log;
    QuietPrompts prompts;
    QuietErrors errors;
    QuietProgress progress;
    Preferences prefs;
    OptionSwitches switches;
    Services services{log, prompts, errors, progress, prefs, switches};
};

} // namespace hf
