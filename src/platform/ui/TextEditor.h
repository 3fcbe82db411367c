#pragma once

#include <string>

namespace hf {

// Opens a file in the desktop's text editor (its handler for the file), never through a shell.
// False when nothing could open it (no handler for its type, or no launcher); the caller then
// shows "No text editor found!".
bool OpenInTextEditor(const std::string &pathText);

// True when the desktop names an installed application for the file's type, a type it derives
// from, or plain text (the freedesktop associations and application caches; always true
// elsewhere). For the text files this program writes.
bool HasDesktopHandler(const std::string &pathText);

} // namespace hf
