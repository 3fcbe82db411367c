#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <optional>
#include <string>

// Two tools over whole key lists: the readable dump of every key, and the scaling of key
// positions with the model.
namespace hf {

// The dump's file in the program folder.
inline constexpr const char *kKeyframeDumpName = "keyframes.tmp";

// The dump of one model object's key list, every element with its pads (CR LF line ends).
std::string KeyframeDumpText(const std::string &objectName, const MadObject &entry);

// Appends the dump of every animated model object with keys to "keyframes.tmp" in the folder
// (created when missing, never emptied); objects written before a failure stay. Gives the
// file's path, which the caller opens in the text editor even when nothing was written;
// nothing after a failure, which is shown in the error window.
std::optional<fs::path> DumpAllKeyframes(Ship &ship, Services &services,
                                         const fs::path &programFolder);

// Multiplies every key position (pads included) of MAD object entry by factor. An entry that
// names no MAD object is shown in the error window and changes nothing; false then.
bool ScaleMADkeyfPos(Ship &ship, Services &services, int entry, float factor);

} // namespace hf
