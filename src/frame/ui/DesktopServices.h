#pragma once

// Plain desktop services (message boxes, file dialogs, an error box) and a ship of their own,
// so the main window runs before a start procedure wires the program's real services (file
// logs, stored preferences, the error window).

#include "frame/OptionSwitches.h"
#include "frame/Preferences.h"
#include "frame/Services.h"
#include "frame/Ship.h"

#include <memory>

namespace hf {

struct DesktopServices {
    DesktopServices();
    ~DesktopServices();
    Ship ship;
    Preferences prefs;
    OptionSwitches switches;
    std::unique_ptr<Log> log;
    std::unique_ptr<Prompts> prompts;
    std::unique_ptr<ErrorReporter> errors;
    std::unique_ptr<Progress> progress;
    Services services;
};

} // namespace hf
