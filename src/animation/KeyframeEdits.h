#pragma once

#include "base/Services.h"
#include "ship/Ship.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The keyframe panel's model side: which keys of an object it shows, the fields it shows them
// in, and its edits (Apply in three modes, Insert, Delete, Auto, Copy).
namespace hf {

// The keys of one MAD object inside one animation as the panel shows them: elements first to
// last, compared exactly. The leading pad never counts as the first key; first and last both 0
// mean none.
struct PanelKeys {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool any() const { return first != 0 || last != 0; }
    std::int32_t count() const { return last - first + 1; }
};
PanelKeys FindPanelKeys(const MadObject &object, const MadAnimation &animation);

// The panel's ten fields: 0 time, 1-3 position x, y, z, 4 rotation x, 5 rotation z, 6 rotation
// y (degrees), 7 tension, 8 continuity, 9 bias.
using KeyfFields = std::array<float, 10>;
KeyfFields PanelFields(const Keyframe &key);
Keyframe KeyframeFromFields(const KeyfFields &fields);

// The panel's nine check boxes: 0-2 the components X, Y, Z; 3 "Position"; 4 "Rotation";
// 5 "Bias"; 6 "Cont."; 7 "Tens."; 8 "Time".
using KeyfUse = std::array<bool, 9>;
inline constexpr KeyfUse kAllKeyfUse = {true, true, true, true, true, true, true, true, true};

// Copies the ticked fields of source into target.
void ApplyKeyframeValues(Services &services, const Keyframe &source, Keyframe &target,
                         const KeyfUse &use);

// The entries of cmbApplyKeyframeType.
enum class ApplyKeyframeMode {
    CurrentKeyframe = 0,
    CurrentKeyAllObjects = 1,
    AllKeysCurrentObject = 2
};

// "Apply to:" with the panel's keyframe K at the slider's index v: mode 0 replaces keyframe v
// of the selected object whole; mode 1 gives keyframe v of every object whose list goes on
// past v the ticked fields (never a trailing pad); mode 2 gives every key of the selected
// object in animation anim the ticked fields. True when the selected object is to be posed at
// K (modes 0 and 2). Fails (hf::Error) without a selected object with an entry in modes 0, 2.
bool ApplyKeyframe(Ship &ship, Services &services, int mode, std::int32_t selectedObject,
                   std::int32_t v, std::int32_t anim, const Keyframe &K, const KeyfUse &use);

// "Insert keyframe" in animation anim for the selected object (which gets an entry when it has
// none): at the shown keyframe when the panel shows one, else after the object's keys of the
// earlier animations; a list of three becomes a fresh track at the object's own position. The
// new key takes the animation's start time. Gives its index.
std::int32_t InsertKeyframe(Ship &ship, Services &services, std::int32_t selectedObject,
                            std::int32_t anim, std::optional<std::int32_t> shownKey);

// "Delete keyframe" on keyframe v of the selected object's entry. A list of two keys or fewer is
// emptied only on the user's Yes; gives whether the list is empty afterwards.
enum class DeleteKeyframeResult { Deleted, Emptied, Kept };
DeleteKeyframeResult DeleteKeyframe(Ship &ship, Services &services, std::int32_t selectedObject,
                                    std::int32_t v);

// "Auto": keyframe v's time from its place among the animation's keys of the object, spread
// evenly over the animation's length from the first key's time; the first key stays where it
// is. Gives the new time.
float AutoKeyframeTime(Ship &ship, Services &services, std::int32_t selectedObject,
                       std::int32_t anim, std::int32_t v);

// "Copy all keys to:": the first model object named targetName gets a copy of the selected
// object's whole key list (an entry is made for it when it has none). False when no model
// object has that name.
bool CopyAllKeys(Ship &ship, std::int32_t selectedObject, const std::string &targetName);

} // namespace hf
