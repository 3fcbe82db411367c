// Feeds arbitrary bytes to the PEO reader as a file, through the entry the window opens a ship
// with. Any outcome but a crash, a hang or an unbounded allocation is fine: the reader reports
// bad input as a failure.
#include "FuzzFolder.h"
#include "base/OptionSwitches.h"
#include "base/Preferences.h"
#include "base/QuietServices.h"
#include "model/PeoReader.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// Cycles through its answers so every road of the shared-object question is taken.
class AlternatingPrompts : public hf::QuietPrompts {
public:
    hf::MsgResult MsgBox(const std::string &, hf::MsgButtons, hf::MsgIcon,
                         const std::string &) override
    {
        static constexpr hf::MsgResult kAnswers[] = {
            hf::MsgResult::Yes, hf::MsgResult::No, hf::MsgResult::YesToAll, hf::MsgResult::NoToAll};
        return kAnswers[next_++ % 4];
    }

private:
    unsigned next_ = 0;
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
    static const hf::fuzz::FuzzFolder folder("hf-peofuzz");
    hf::importPEO(ship, services, port, folder.write("input.peo", data, size));
    return 0;
}
