#pragma once

#include <string>

namespace hf {

// Opens a file in the desktop's text editor (its handler for the file), never through a shell.
// False when nothing could open it; the caller then shows "No text editor found!".
bool OpenInTextEditor(const std::string &pathText);

} // namespace hf
