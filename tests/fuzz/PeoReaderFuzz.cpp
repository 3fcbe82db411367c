// Feeds arbitrary bytes to the PEO reader as the contents of a file. Any outcome but a crash,
// a hang or an unbounded allocation is fine: the reader reports bad input as a failure.
#include "base/OptionSwitches.h"
#include "base/Preferences.h"
#include "base/QuietServices.h"
#include "ship/Ship.h"
#include "model/PeoReader.h"
#include "model/TexturePort.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// Alternates its answers so both roads of the shared-object question are taken.
class AlternatingPrompts : public hf::QuietPrompts {
public:
    hf::MsgResult MsgBox(const std::string &, hf::MsgButtons, hf::MsgIcon,
                         const std::string &) override
    {
        yes_ = !yes_;
        return yes_ ? hf::MsgResult::Yes : hf::MsgResult::No;
    }

private:
    bool yes_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    hf::QuietLog log(3);
    AlternatingPrompts prompts;
    hf::QuietErrors errors;
    hf::QuietProgress progress;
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
