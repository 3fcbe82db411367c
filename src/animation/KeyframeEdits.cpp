/*
 * Reads and changes key lists for the keyframe panel: it picks the keys to show, converts a key to
 * fields and back, and applies, inserts, deletes, times and copies keys. The edits start from a
 * model object, follow its animIndex to a MAD object in ship.animation and change that list in
 * place, so model objects that share an entry change together. The helpers at the top throw on a
 * bad index and nothing here catches it, which leaves that to the caller. Adding a MAD object can
 * move the table's elements, so references to key lists must be taken after it.
 */
#include "animation/KeyframeEdits.h"

#include "animation/AnimationModel.h"
#include "animation/Playback.h"
#include "base/Error.h"
#include "base/ErrorContext.h"
#include "preview/Math3D.h"

#include <algorithm>

namespace hf {

namespace {

PeoObject &modelObject(Ship &ship, std::int32_t objIndex)
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= ship.model.objects.size())
        throw Error("Subscript out of range: object " + std::to_string(objIndex));
    return ship.model.objects[static_cast<std::size_t>(objIndex)];
}

// The selected object's MAD object; a failure when it has none.
std::int32_t entryOf(Ship &ship, std::int32_t objIndex)
{
    const std::int32_t entry = modelObject(ship, objIndex).animIndex;
    if (entry < 0 || entry >= ship.animation.nMadObjects())
        throw Error("Subscript out of range: object " + std::to_string(objIndex)
                    + " has no animated-object entry");
    return entry;
}

// Does no range check of its own: entry must come from entryOf or have been compared with
// nMadObjects first. The reference is good until madObjects grows.
std::vector<Keyframe> &keysOf(Ship &ship, std::int32_t entry)
{
    return ship.animation.madObjects[static_cast<std::size_t>(entry)].keys;
}

Keyframe &keyAt(std::vector<Keyframe> &keys, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= keys.size())
        throw Error("Subscript out of range: keyframe " + std::to_string(index) + " of "
                    + std::to_string(keys.size()));
    return keys[static_cast<std::size_t>(index)];
}

const MadAnimation &animationAt(const Ship &ship, std::int32_t anim)
{
    if (anim < 0 || static_cast<std::size_t>(anim) >= ship.animation.animations.size())
        throw Error("Subscript out of range: animation " + std::to_string(anim));
    return ship.animation.animations[static_cast<std::size_t>(anim)];
}

} // namespace

PanelKeys FindPanelKeys(const MadObject &object, const MadAnimation &animation)
{
    PanelKeys found;
    for (std::size_t i = 0; i < object.keys.size(); ++i) {
        const float t = object.keys[i].time;
        if (animation.startTime <= t && t <= animation.endTime) {
            const auto index = static_cast<std::int32_t>(i);
            // Zero doubles as "not found yet", so a leading pad inside the range gives way to the
            // next key. With keys 0, 1 and 2 in range, first ends as 1 and last as 2; with key 0
            // alone both stay 0, which any() reads as none.
            if (found.first == 0)
                found.first = index;
            if (index > found.last)
                found.last = index;
        }
    }
    return found;
}

KeyfFields PanelFields(const Keyframe &key)
{
    // The rotations go out in the order x, z, y, so rotZ lands in field 5 and rotY in field 6.
    // KeyframeFromFields must undo the same order, or a trip through the panel would swap the two
    // angles.
    return {key.time,          key.posX,          key.posY,    key.posZ,       Rad2Deg(key.rotX),
            Rad2Deg(key.rotZ), Rad2Deg(key.rotY), key.tension, key.continuity, key.bias};
}

Keyframe KeyframeFromFields(const KeyfFields &f)
{
    Keyframe k;
    k.time = f[0];
    k.posX = f[1];
    k.posY = f[2];
    k.posZ = f[3];
    k.rotX = Deg2Rad(f[4]);
    k.rotY = Deg2Rad(f[6]);
    k.rotZ = Deg2Rad(f[5]);
    k.tension = f[7];
    k.continuity = f[8];
    k.bias = f[9];
    return k;
}

void ApplyKeyframeValues(Services &services, const Keyframe &source, Keyframe &target,
                         const KeyfUse &use)
{
    (void)services;
    SetErrorContext("modMad", "ApplyKeyframeValues", "");
    // The ticked axes (boxes 0..2) of the position (box 3) and of the rotation (box 4).
    const auto copyAxes = [&](float Keyframe::*x, float Keyframe::*y, float Keyframe::*z) {
        // Pointers to members let one loop serve both the position and the rotation, with a
        // running over the X, Y and Z boxes.
        float Keyframe::*const axes[3] = {x, y, z};
        for (std::size_t a = 0; a < 3; ++a)
            if (use[a])
                target.*axes[a] = source.*axes[a];
    };
    // An axis box has no effect by itself. With boxes 0 and 3 ticked just posX is copied; with 0,
    // 3 and 4 ticked posX and rotX are.
    if (use[3])
        copyAxes(&Keyframe::posX, &Keyframe::posY, &Keyframe::posZ);
    if (use[4])
        copyAxes(&Keyframe::rotX, &Keyframe::rotY, &Keyframe::rotZ);
    if (use[7])
        target.tension = source.tension;
    if (use[6])
        target.continuity = source.continuity;
    if (use[5])
        target.bias = source.bias;
    if (use[8])
        target.time = source.time;
}

bool ApplyKeyframe(Ship &ship, Services &services, int mode, std::int32_t selectedObject,
                   std::int32_t v, std::int32_t anim, const Keyframe &K, const KeyfUse &use)
{
    switch (static_cast<ApplyKeyframeMode>(mode)) {
    case ApplyKeyframeMode::CurrentKeyframe: {
        const std::int32_t entry = entryOf(ship, selectedObject);
        // The key is replaced whole, its time and the fields of unticked boxes included: use plays
        // no part in this mode.
        keyAt(keysOf(ship, entry), v) = K;
        return true;
    }
    case ApplyKeyframeMode::CurrentKeyAllObjects:
        // A negative v must be turned away before the cast below: -1 would become the largest
        // size_t, adding 1 would wrap it to 0, and the size test would pass.
        if (v < 0)
            return false;
        for (const PeoObject &object : ship.model.objects) {
            const std::int32_t entry = object.animIndex;
            if (entry < 0 || entry >= ship.animation.nMadObjects())
                continue;
            // Model objects sharing an entry bring the same list here more than once, which does
            // no harm because the copy gives the same result again. A dropped object's empty list
            // fails the size test.
            std::vector<Keyframe> &keys = keysOf(ship, entry);
            // Only a key with one after it: the trailing pad is never changed.
            if (static_cast<std::size_t>(v) + 1 < keys.size())
                ApplyKeyframeValues(services, K, keys[static_cast<std::size_t>(v)], use);
        }
        return false;
    case ApplyKeyframeMode::AllKeysCurrentObject: {
        const std::int32_t entry = entryOf(ship, selectedObject);
        // Called for its range check alone, so that a bad animation index throws before a key has
        // been changed.
        animationAt(ship, anim);
        const std::int32_t first = GetAnimStartKeyf(ship.animation, services, entry, anim);
        const std::int32_t last = GetAnimFinalKeyf(ship.animation, services, entry, anim);
        std::vector<Keyframe> &keys = keysOf(ship, entry);
        // Both ends are included. With the "Time" box ticked, the keys in this span all take K's
        // time.
        for (std::int32_t i = first; i <= last; ++i)
            ApplyKeyframeValues(services, K, keyAt(keys, i), use);
        return true;
    }
    }
    return false;
}

std::int32_t InsertKeyframe(Ship &ship, Services &services, std::int32_t selectedObject,
                            std::int32_t anim, std::optional<std::int32_t> shownKey)
{
    const float s = animationAt(ship, anim).startTime;
    PeoObject &object = modelObject(ship, selectedObject);
    Animations &tables = ship.animation;
    // The place after the object's keys of the earlier animations, counted before the new
    // element (time 0) is appended: counted with them it would land past the end pad.
    std::int32_t after = 1;
    // The loop runs through anim itself. With 2 keys in animation 0 and 3 in animation 1, an
    // insertion in animation 1 gets 1 + 2 + 3 = 6, the 1 standing for the leading pad.
    if (object.animIndex >= 0 && object.animIndex < tables.nMadObjects())
        for (std::int32_t j = 0; j <= anim; ++j)
            after += GetNoOfKeyframesForAnim(tables, services, object.animIndex, j);
    // An object without a usable entry, or with an emptied one, starts with three zeroed elements:
    // leading pad, the new key and end pad. Otherwise one element is appended to make room for the
    // shift below.
    if (object.animIndex < 0 || object.animIndex >= tables.nMadObjects()) {
        MadObject added;
        added.name = object.name;
        tables.madObjects.push_back(added);
        object.animIndex = tables.nMadObjects() - 1;
        tables.madObjects.back().keys.assign(3, Keyframe{});
    } else if (keysOf(ship, object.animIndex).empty()) {
        keysOf(ship, object.animIndex).assign(3, Keyframe{});
    } else {
        keysOf(ship, object.animIndex).push_back(Keyframe{});
    }
    const std::int32_t e = object.animIndex;
    // Taken after the branches above, since both a new MAD object and an appended key can move the
    // storage a reference points into.
    std::vector<Keyframe> &keys = keysOf(ship, e);
    const auto n = static_cast<std::int32_t>(keys.size()) - 1;

    // Index 1 is the first place after the leading pad. It stands for animation 0 and for a list
    // of three when the panel shows no key.
    std::int32_t p = 1;
    if (shownKey)
        p = *shownKey;
    else if (anim != 0 && keys.size() > 3)
        p = after;
    // The counts include pads that fall in a range: never past the element just appended.
    p = std::clamp(p, 0, n);

    // Also reached when a list of two has just grown to three, so the pads get their times here in
    // that case too. The end pad's huge time keeps it behind the real key; BuildMad later
    // recomputes both pads of the objects it writes.
    if (p <= 1 && keys.size() == 3) {
        keys[0].time = -1.0f;
        keys[1].posX = object.matrix[3];
        keys[1].posY = object.matrix[7];
        keys[1].posZ = object.matrix[11];
        keys[2].time = 9999999.0f;
    } else {
        // Copies from the back so that no key is overwritten before it has moved. With n = 4 and p
        // = 2, key 3 goes to 4 and key 2 to 3; element 2 still holds the old key's values, which
        // the new key therefore inherits apart from its time. With p = n nothing moves and the
        // appended zero element is the new key.
        for (std::int32_t j = n - 1; j >= p; --j)
            keys[static_cast<std::size_t>(j + 1)] = keys[static_cast<std::size_t>(j)];
    }
    keys[static_cast<std::size_t>(p)].time = s;
    return p;
}

DeleteKeyframeResult DeleteKeyframe(Ship &ship, Services &services, std::int32_t selectedObject,
                                    std::int32_t v)
{
    const std::int32_t entry = entryOf(ship, selectedObject);
    std::vector<Keyframe> &keys = keysOf(ship, entry);
    // Two elements or fewer cannot hold a key between two pads, so the whole list goes and v is
    // not looked at.
    if (keys.size() <= 2) {
        if (services.prompts.MsgBox("There's only one keyframe left, delete it?", MsgButtons::YesNo,
                                    MsgIcon::None, "Animation Keyframe Removal")
            != MsgResult::Yes)
            return DeleteKeyframeResult::Kept;
        // The MAD object and the link to it stay. InsertKeyframe recognises the empty list and
        // fills it with three new elements.
        keys.clear();
        return DeleteKeyframeResult::Emptied;
    }
    // Checks v before the erase, because erasing outside the vector is undefined behaviour.
    keyAt(keys, v);
    keys.erase(keys.begin() + v);
    return DeleteKeyframeResult::Deleted;
}

float AutoKeyframeTime(Ship &ship, Services &services, std::int32_t selectedObject,
                       std::int32_t anim, std::int32_t v)
{
    const MadAnimation &a = animationAt(ship, anim);
    // N keys span N - 1 equal gaps. For a 3 second animation with N = 4, first = 1 and v = 3, the
    // step is 3 / 3 = 1 and d is 2; with the first key at 0.5 s the new time is 2.5 s.
    const float D = a.endTime - a.startTime;
    const std::int32_t e = entryOf(ship, selectedObject);
    const std::int32_t N = GetNoOfKeyframesForAnim(ship.animation, services, e, anim);
    const std::int32_t first = GetAnimStartKeyf(ship.animation, services, e, anim);
    std::vector<Keyframe> &keys = keysOf(ship, e);
    Keyframe &key = keyAt(keys, v);
    // Read before key.time is written, and needed even when v is the first key, where adding d = 0
    // leaves the time unchanged.
    const float firstTime = keyAt(keys, first).time;
    float d = 0;
    // The first key stays where it is, whenever its animation starts.
    if (v != first) {
        // One key leaves no gap to divide the length by, so this is raised as an error before the
        // division could put an infinite or undefined time in the key.
        if (N <= 1)
            throw Error("Division by zero");
        d = static_cast<float>(v - first) * (D / static_cast<float>(N - 1));
    }
    key.time = d + firstTime;
    return key.time;
}

bool CopyAllKeys(Ship &ship, std::int32_t selectedObject, const std::string &targetName)
{
    const std::int32_t source = entryOf(ship, selectedObject);
    PeoObject *target = nullptr;
    // The name must match exactly, and the search stops at the first match, so later objects of
    // the same name are not considered.
    for (PeoObject &object : ship.model.objects)
        if (object.name == targetName) {
            target = &object;
            break;
        }
    if (!target)
        return false;
    Animations &tables = ship.animation;
    // Through a copy: the target may be the source itself.
    const std::vector<Keyframe> keys = tables.madObjects[static_cast<std::size_t>(source)].keys;
    // The push_back may move the MAD objects, which is a second reason for holding the source keys
    // in a copy. The new entry takes the target's name, by which a saved file links it again.
    if (target->animIndex < 0 || target->animIndex >= tables.nMadObjects()) {
        MadObject added;
        added.name = target->name;
        tables.madObjects.push_back(added);
        target->animIndex = tables.nMadObjects() - 1;
    }
    // Replaces the target's former keys, pads included. An entry that other model objects share
    // changes for them as well.
    tables.madObjects[static_cast<std::size_t>(target->animIndex)].keys = keys;
    return true;
}

} // namespace hf
