// Feeds arbitrary bytes to the PEO reader as the contents of a file. Any outcome but a crash,
// a hang or an unbounded allocation is fine: the reader reports bad input as a failure.
#include "frame/OptionSwitches.h"
#include "frame/Preferences.h"
#include "frame/Services.h"
#include "frame/Ship.h"
#include "model/PeoReader.h"
#include "model/TexturePort.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

class QuietLog : public hf::Log {
public:
    void WriteLog(const std::string &, int) override {}
    void WriteMainLog(const std::string &) override {}
    void LogLine(const std::string &) override {}
    bool admits(int level) const override { return level <= 3; }
};

class NoPrompts : public hf::Prompts {
public:
    hf::MsgResult MsgBox(const std::string &, hf::MsgButtons, hf::MsgIcon,
                         const std::string &) override {
        // Alternate answers so both roads of the shared-object question are taken.
        yes_ = !yes_;
        return yes_ ? hf::MsgResult::Yes : hf::MsgResult::No;
    }
    std::string InputBox(const std::string &, const std::string &, const std::string &) override {
        return {};
    }
    std::optional<std::string> OpenFileName(const hf::FileChoice &) override { return {}; }
    std::optional<std::string> SaveFileName(const hf::FileChoice &) override { return {}; }

private:
    bool yes_ = false;
};

class NoErrors : public hf::ErrorReporter {
public:
    void ReportError(const std::string &) override {}
};

class NoProgress : public hf::Progress {
public:
    void SetBusy(bool) override {}
    void SetStatus(const std::string &) override {}
    void SetProgress(int, int, int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    QuietLog log;
    NoPrompts prompts;
    NoErrors errors;
    NoProgress progress;
    hf::Preferences prefs;
    prefs.ObjectSharing = (size % 2) == 0;
    hf::OptionSwitches switches;
    hf::Services services{log, prompts, errors, progress, prefs, switches};
    hf::NullTexturePort port;
    hf::Ship ship;
    hf::importPEO(ship, services, port, std::span<const std::uint8_t>(data, size),
                  "/fuzz/input.peo");
    return 0;
}
