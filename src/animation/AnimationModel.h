#pragma once

#include "base/Services.h"
#include "ship/Ship.h"

#include <cstdint>

// The routines of the animation model that the animation commands, playback and the keyframe
// panel share.
namespace hf {

// Removes the keys that lie in animation `anim` from every MAD object. An object left with its
// pads alone (or less) is dropped: it keeps its slot under kDeletedMadObject, with no keys, and
// no model object links to it any more. Reports its own failures; false after one.
bool CheckAllAnimObjects(Ship &ship, Services &services, std::int32_t anim);

// The number of keys of MAD object madIndex whose time, rounded to 3 decimals (halves to even),
// lies in animation anim's range, both ends included and rounded alike. 0 after a failure (an
// index outside its table), which is shown in the error window.
std::int32_t GetNoOfKeyframesForAnim(const Animations &tables, Services &services,
                                     std::int32_t madIndex, std::int32_t anim);

// The first model object that links to MAD object madIndex, -1 when none does.
std::int32_t GetObjIdxFromMADobjNo(const Ship &ship, Services &services, std::int32_t madIndex);

} // namespace hf
