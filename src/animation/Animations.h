#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The ship's keyframe animations: named time ranges, and the animated (MAD) objects, each with
// one keyframe list that every animation shares. An animation's keyframes on an object are the
// keyframes whose time lies in its range. A model object reaches its MAD object through its
// animIndex.
namespace hf {

// The name that marks a dropped MAD object: it keeps its slot so no animIndex shifts.
inline constexpr const char *kDeletedMadObject = "**DELETED**";
// Animation masks are 32 bits wide: bit i stands for animation i.
inline constexpr int kMaxMaskedAnimations = 32;

struct MadAnimation {
    std::string name;
    float startTime = 0;   // seconds
    float endTime = 0;     // seconds
    std::uint8_t loop = 0; // 0 plays once, any other value loops
    friend bool operator==(const MadAnimation &, const MadAnimation &) = default;
};

// One key: its time (seconds), the spline parameters, the position relative to the object's
// parent frame and the rotation angles (radians).
struct Keyframe {
    float time = 0;
    float tension = 0;
    float continuity = 0;
    float bias = 0;
    float posX = 0;
    float posY = 0;
    float posZ = 0;
    float rotX = 0;
    float rotY = 0;
    float rotZ = 0;
    friend bool operator==(const Keyframe &, const Keyframe &) = default;
};

// One animated object. The first and the last key are pads (see CalcDuplicates), so a live
// object has at least two keys, in ascending time order.
struct MadObject {
    std::string name;           // the animated model object's name, or kDeletedMadObject
    std::uint32_t animBits = 0; // the mask as read; the writer recomputes it
    std::vector<Keyframe> keys;
    std::int32_t keyCount() const { return static_cast<std::int32_t>(keys.size()); }
    bool dropped() const { return name == kDeletedMadObject; }
    friend bool operator==(const MadObject &, const MadObject &) = default;
};

struct Animations {
    std::vector<MadAnimation> animations;
    std::vector<MadObject> madObjects;
    std::int32_t nMadObjects() const { return static_cast<std::int32_t>(madObjects.size()); }
    void clear()
    {
        animations.clear();
        madObjects.clear();
    }
    friend bool operator==(const Animations &, const Animations &) = default;
};

} // namespace hf
