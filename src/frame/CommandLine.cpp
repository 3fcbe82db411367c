#include "frame/CommandLine.h"

namespace hf {

std::string CommandLineText(int argc, const char *const *argv)
{
    std::string text;
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

} // namespace hf
