#pragma once

#include "base/Paths.h"

#include <string>

namespace hf {

// The text after the program name, as the program is given it: the arguments joined by one
// blank each, every character kept (quotes included). The editor takes no options, so the
// whole text is one file path; "" when nothing follows the program name. Read it before the
// toolkit takes its own options out of the argument list.
std::string CommandLineText(int argc, const char *const *argv);

// The file the command line names, taken against the folder the program starts in: a
// relative path still names the same file once a dialog has moved the current folder, and
// the ship's companion files are found beside it. "" stays "".
std::string CommandLineFile(const std::string &text, const fs::path &startFolder);

} // namespace hf
