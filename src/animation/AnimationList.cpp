/*
 * Edits the animation table and the MAD objects' key lists together, both held in ship.animation.
 * The last key of a key list serves as an end pad behind the real keys, so adding pushes it later
 * in time, and cloning overwrites it with the first copy and writes a new one behind the last.
 * Cloning reads its start time from the target's table entry, so that entry must exist before keys
 * are copied, while the end time comes in as an argument, such as the one the prompt loop returns.
 * Deleting has the objects' keys checked first and only then closes the gap in the table.
 */
#include "animation/AnimationList.h"

#include "animation/AnimationModel.h"
#include "animation/Playback.h"
#include "base/Error.h"
#include "base/ErrorContext.h"
#include "base/NumberRules.h"

#include <algorithm>
#include <unordered_set>

namespace hf {

std::optional<std::int32_t> AddAnimation(Ship &ship)
{
    Animations &tables = ship.animation;
    const std::size_t n = tables.animations.size();
    if (n >= static_cast<std::size_t>(kMaxAnimations))
        return std::nullopt;
    // Starting from 0 makes an empty table give a start of 0. With a latest end of 2.0 the new
    // range is about 2.033 to 4.033, and the end pads go to about 5.033.
    float latest = 0;
    for (const MadAnimation &a : tables.animations)
        latest = std::max(latest, a.endTime);
    MadAnimation added;
    added.name = "Animation_#" + std::to_string(n + 1);
    // One frame after the latest end, so the new range meets no earlier one.
    added.startTime = latest == 0 ? 0.0f : static_cast<float>(double{latest} + 0.03333334);
    added.endTime = added.startTime + 2.0f;
    added.loop = 0;
    for (MadObject &object : tables.madObjects)
        if (!object.keys.empty())
            object.keys.back().time = added.endTime + 1.0f;
    tables.animations.push_back(added);
    return static_cast<std::int32_t>(n);
}

void DeleteAnimation(Ship &ship, Services &services, std::int32_t s)
{
    auto &animations = ship.animation.animations;
    const auto n = static_cast<std::int32_t>(animations.size());
    if (s < 0 || s >= n)
        throw Error("Subscript out of range: animation " + std::to_string(s));
    // Only the last animation gets this line, because the loop below has no moves to log for it.
    if (s == n - 1)
        services.log.WriteLog("Deleting animation: " + animations[static_cast<std::size_t>(s)].name,
                              3);
    // Runs while entry s is still in place, since it is handed that index. On false the table
    // stays as it was.
    if (!CheckAllAnimObjects(ship, services, s))
        return;
    // With n = 4 and s = 1, entry 2 moves to 1 and 3 to 2; pop_back then drops the leftover copy
    // at 3.
    for (std::int32_t i = s; i <= n - 2; ++i) {
        services.log.WriteLog(animations[static_cast<std::size_t>(i + 1)].name + " -> "
                                  + animations[static_cast<std::size_t>(i)].name,
                              3);
        animations[static_cast<std::size_t>(i)] = animations[static_cast<std::size_t>(i + 1)];
    }
    animations.pop_back();
}

std::optional<float> AskCloneEndTime(Services &services, float start, float duration, bool reverse)
{
    const std::string prompt =
        "Type an end time for this anim.\n\n(The start time is " + FloatText(start)
        + " and the duration\n  of the anim to be cloned is " + FloatText(duration) + " ).";
    const std::string answerDefault = FloatText(start + duration);
    const int limit = reverse ? 11 : 12;
    int invalid = 0;
    for (;;) {
        const std::string answer =
            services.prompts.InputBox(prompt, "Animation end time", answerDefault);
        const std::optional<double> number = StrictNumber(answer);
        if (!number) {
            // The answer that reaches the limit returns at once, without another message. Numbers
            // that are too early don't count towards it, nor do they reset the count.
            if (++invalid >= limit)
                return std::nullopt;
            services.prompts.MsgBox("Please enter a valid number.");
            continue;
        }
        const float end = static_cast<float>(*number);
        // Compared after narrowing to float, so an end that rounds to the start is refused; the
        // negated form refuses NaN too.
        if (!(end > start)) {
            services.prompts.MsgBox(
                "This is no good, if you can't handle it, stick to the default.");
            continue;
        }
        return end;
    }
}

void CloneAnimationKeys(Ship &ship, Services &services, std::int32_t src, std::int32_t t, float end,
                        bool reverse)
{
    Animations &tables = ship.animation;
    if (src < 0 || t < 0 || static_cast<std::size_t>(src) >= tables.animations.size()
        || static_cast<std::size_t>(t) >= tables.animations.size())
        throw Error("Subscript out of range: animation");
    const MadAnimation source = tables.animations[static_cast<std::size_t>(src)];
    const float s = tables.animations[static_cast<std::size_t>(t)].startTime;
    const float e = end;
    const float d = source.endTime - source.startTime;
    // A 2 s source cloned onto 5 to 9 gives a scale of 2. A source of zero or negative length
    // keeps its key spacing, which also avoids dividing by zero.
    const double scale = d > 0 ? (double{e} - s) / d : 1.0;
    std::unordered_set<std::int32_t> done;
    for (const PeoObject &model : ship.model.objects) {
        const std::int32_t m = model.animIndex;
        if (m < 0 || m >= tables.nMadObjects() || !done.insert(m).second)
            continue;
        if (GetNoOfKeyframesForAnim(tables, services, m, src) <= 0)
            continue;
        const std::int32_t first = GetAnimStartKeyf(tables, services, m, src);
        const std::int32_t final = GetAnimFinalKeyf(tables, services, m, src);
        // A key a hair past the end counts for the rounded lookups only: then there is nothing
        // to copy, and the list must not shrink.
        if (final < first)
            continue;
        std::vector<Keyframe> &keys = tables.madObjects[static_cast<std::size_t>(m)].keys;
        const std::size_t q = static_cast<std::size_t>(final - first + 1);
        // Index of the end pad, where the copies begin. With 10 keys and 3 to copy, p is 9, the
        // copies fill 9 to 11 and the new pad is 12. The list stays in time order only if
        // animation t starts after the keys already there.
        const std::size_t p = keys.size() - 1;
        // The range may hold the end pad, which the copies overwrite: copy from a snapshot.
        const std::vector<Keyframe> copied(keys.begin() + first, keys.begin() + final + 1);
        keys.resize(p + q + 1);
        // Offsets count from the first copied key, not from the source's start time, so a forward
        // clone of several keys begins exactly at s.
        const float t0 = copied.front().time;
        for (std::size_t i = 0; i < q; ++i) {
            const float f = SecondsToFrames(double{copied[i].time - t0} * scale) * 0.033333335f;
            Keyframe copy = copied[i];
            // The last source key is set exactly to e, or to s when reversed, so frame rounding
            // can't push it off the range's edge. A single key counts as last too.
            const bool last = i + 1 == q;
            if (reverse)
                copy.time = last ? s : e - f;
            else
                copy.time = last ? e : s + f;
            // Reversed copies are filled from the back so that times still rise: source keys at 2,
            // 3 and 4 cloned onto 6 to 10 get about 10, 8 and 6, stored as 6, 8, 10.
            keys[reverse ? p + q - 1 - i : p + i] = copy;
        }
        keys[p + q] = keys[p + q - 1];
        keys[p + q].time = keys[p + q - 1].time + 1.0f;
    }
}

} // namespace hf
