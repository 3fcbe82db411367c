#pragma once

// An SMD sequence imported as an animation of the loaded ship: each bone named like a model
// object becomes a MAD object with one keyframe per frame. The import runs in two steps so
// that every question is asked before anything changes: PrepareSmdImport reads and converts
// the sequence and asks its questions, ApplySmdImport writes the tables.

#include "animation/SmdSequence.h"
#include "base/Paths.h"
#include "base/Services.h"

#include <optional>

namespace hf {

struct Ship;

inline constexpr const char *kSmdImportTitle = "Milkshape SMD sequence file import";

// Reads the file, converts every bone rotation (asking, for each one that does not convert
// cleanly, whether to go on), moves the root's translation onto its only child, resets the
// root, matches the bones to model objects by name (object 0 never) and asks whether to go on
// when not every bone matched. Nothing when the import ends early: too many animations
// (listedAnimations + 1 would pass 32), no ship loaded, no such file, a No, or a failure shown
// in the error window. The ship is not changed.
std::optional<SmdSequence> PrepareSmdImport(const Ship &ship, Services &services,
                                            const fs::path &file, int listedAnimations);

// Makes the sequence animation number `listedAnimations` (keeping the entries before it),
// replaces every MAD object with those of the matched bones, links their model objects (every
// other object's animIndex is cleared first) and fills their keyframes with the pads. The
// sequence's frame times and MAD indexes are updated as the keyframes take them, for the
// preview's interpolators. False after a failure shown in the error window.
bool ApplySmdImport(Ship &ship, Services &services, SmdSequence &sequence, int listedAnimations);

} // namespace hf
