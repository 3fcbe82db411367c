/*
 * Deletes or counts the keys that fall inside one animation's time range, and finds the model
 * object that uses a given MAD object. The key lists belong to the MAD objects and model objects
 * point at them through animIndex, so dropping a MAD object has to clear both the list and the
 * links. The two range tests differ: deletion compares the stored float times exactly, while
 * counting compares them rounded to thousandths. Indices are checked inside Guarded, so a bad one
 * is reported through Services and the caller gets false or 0.
 */
#include "animation/AnimationModel.h"

#include "base/Error.h"
#include "base/ErrorContext.h"
#include "base/NumberRules.h"

namespace hf {

namespace {

constexpr const char *kModule = "modMad";

// Throws for the Guarded block around the call to report. Valid indices run from 0 to size - 1, so
// an empty table accepts none.
void checkIndex(std::int32_t index, std::size_t size, const char *what)
{
    if (index < 0 || static_cast<std::size_t>(index) >= size)
        throw Error(std::string("Subscript out of range: ") + what + " " + std::to_string(index)
                    + " of " + std::to_string(size));
}

// A time in thousandths, rounded halves to even, as the key counts compare them.
double thousandths(float seconds)
{
    return RoundHalfEven(static_cast<double>(seconds) * 1000.0);
}

} // namespace

bool CheckAllAnimObjects(Ship &ship, Services &services, std::int32_t anim)
{
    return Guarded(services, kModule, "CheckAllAnimObjects", std::to_string(anim), [&] {
        Animations &tables = ship.animation;
        // Without MAD objects there is nothing to delete, so the call succeeds even when anim
        // names no animation.
        if (tables.madObjects.empty())
            return;
        checkIndex(anim, tables.animations.size(), "animation");
        const MadAnimation range = tables.animations[static_cast<std::size_t>(anim)];
        Log &log = services.log;
        for (std::size_t m = 0; m < tables.madObjects.size(); ++m) {
            MadObject &object = tables.madObjects[m];
            log.WriteLog("Object " + object.name, 3);
            std::vector<bool> marked(object.keys.size(), false);
            int count = 0;
            for (std::size_t k = 0; k < object.keys.size(); ++k) {
                const float t = object.keys[k].time;
                // Both ends belong to the range: a key at exactly endTime goes too, and so does a
                // pad whose time lies inside.
                if (range.startTime <= t && t <= range.endTime) {
                    marked[k] = true;
                    ++count;
                }
            }
            log.WriteLog("  Deleted keyframes: " + std::to_string(count), 3);
            // An object that loses no key is left as it is, even when it already holds two keys or
            // fewer.
            if (count == 0)
                continue;
            std::vector<Keyframe> kept;
            kept.reserve(object.keys.size() - static_cast<std::size_t>(count));
            for (std::size_t k = 0; k < object.keys.size(); ++k) {
                if (marked[k])
                    continue;
                if (log.admits(3))
                    log.WriteLog("  keyframe " + std::to_string(k) + " ("
                                     + FloatText(object.keys[k].time) + ") "
                                     + std::to_string(kept.size()),
                                 3);
                kept.push_back(object.keys[k]);
            }
            // The figure logged is the last index left, not the number of keys: 7 kept keys log 6.
            // The signed cast makes an empty list log -1 instead of wrapping round.
            log.WriteLog(
                "Total for object: " + std::to_string(static_cast<long long>(kept.size()) - 1), 3);
            // With only the pads left (or less, when the range took a pad too) the object has
            // nothing to play: it is dropped rather than left with too few keys for its pads.
            if (kept.size() <= 2) {
                log.WriteLog("Deleting object: " + object.name, 3);
                // The slot stays in madObjects, so links to higher indices remain right and just
                // the links to slot m need clearing.
                for (PeoObject &model : ship.model.objects)
                    if (model.animIndex == static_cast<std::int32_t>(m))
                        model.animIndex = -1;
                object.name = kDeletedMadObject;
                object.keys.clear();
            } else {
                object.keys = std::move(kept);
            }
        }
    });
}

std::int32_t GetNoOfKeyframesForAnim(const Animations &tables, Services &services,
                                     std::int32_t madIndex, std::int32_t anim)
{
    std::int32_t count = 0;
    Guarded(services, kModule, "GetNoOfKeyframesForAnim",
            std::to_string(madIndex) + "|" + std::to_string(anim), [&] {
                checkIndex(madIndex, tables.madObjects.size(), "MAD object");
                const MadObject &object = tables.madObjects[static_cast<std::size_t>(madIndex)];
                if (object.keys.empty())
                    return;
                checkIndex(anim, tables.animations.size(), "animation");
                const MadAnimation &a = tables.animations[static_cast<std::size_t>(anim)];
                // Rounding lets a key a hair outside the range count: 0.9996 s becomes 999.6 and
                // then 1000, which matches a start of 1.0 s.
                const double start = thousandths(a.startTime);
                const double end = thousandths(a.endTime);
                for (const Keyframe &k : object.keys) {
                    const double t = thousandths(k.time);
                    if (start <= t && t <= end)
                        ++count;
                }
            });
    return count;
}

std::int32_t GetObjIdxFromMADobjNo(const Ship &ship, Services &services, std::int32_t madIndex)
{
    SetErrorContext(kModule, "GetObjIdxFromMADobjNo", std::to_string(madIndex));
    (void)services;
    for (std::size_t i = 0; i < ship.model.objects.size(); ++i)
        if (ship.model.objects[i].animIndex == madIndex)
            return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace hf
