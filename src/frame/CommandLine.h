#pragma once

#include <string>

namespace hf {

// The text after the program name, as the program is given it: the arguments joined by one
// blank each, every character kept (quotes included). The editor takes no options, so the
// whole text is one file path; "" when nothing follows the program name. Read it before the
// toolkit takes its own options out of the argument list.
std::string CommandLineText(int argc, const char *const *argv);

} // namespace hf
