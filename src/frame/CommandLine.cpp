/*
 * Joins the arguments into one path text, then anchors it to the start folder when it is relative.
 */
#include "frame/CommandLine.h"

namespace hf {

std::string CommandLineText(int argc, const char *const *argv)
{
    std::string text;
    // Stops early at a null argument; "my" and "ship.peo" give "my ship.peo".
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

std::string CommandLineFile(const std::string &text, const fs::path &startFolder)
{
    if (text.empty())
        return text;
    const fs::path path = PathFromText(text);
    return path.is_absolute() ? text : TextFromPath(startFolder / path);
}

} // namespace hf
