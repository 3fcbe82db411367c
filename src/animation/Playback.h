#pragma once

#include "animation/Animations.h"
#include "base/MathTypes.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Playing an animation in the preview: the keyframe lookups the animation commands share, the
// interpolator keys laid in when playback starts, and the player the 40 ms tick drives.
namespace hf {

class ScenePreview;
struct PlaybackState;
struct Object3D;
struct SmdSequence;
namespace rm {
class FrameInterpolator;
}

// The index of MAD object madIndex's first key whose time, rounded to 3 decimals (halves to
// even), lies in animation anim's range, rounded alike, both ends included; 0 when there is
// none or madIndex is -1. Another index outside its table is shown in the error window (0).
std::int32_t GetAnimStartKeyf(const Animations &tables, Services &services, std::int32_t madIndex,
                              std::int32_t anim);
// The index of the last key with start <= time <= end, compared as plain floats; 0 when there is
// none or madIndex is -1.
std::int32_t GetAnimFinalKeyf(const Animations &tables, Services &services, std::int32_t madIndex,
                              std::int32_t anim);
// Seconds as whole frames of 1/30 s, halves to even; fails beyond the 16-bit range.
float SecondsToFrames(double seconds);

// One key of an object's interpolator: its index (seconds from the animation's start), its
// position and its rotation angles (radians).
struct InterpolatorKey {
    float index = 0;
    Vec3 position;
    Vec3 angles;
    friend bool operator==(const InterpolatorKey &, const InterpolatorKey &) = default;
};

struct InterpolatorPlan {
    std::vector<InterpolatorKey> keys;
    // The last laid-in key's time minus the animation's start: how long the animation plays.
    float length = 0;
};

// The keys of MAD object m in animation a. A step whose turn on one axis reaches half a turn
// is split into sub-keys of at most a quarter turn each (on the first such axis only), so the
// interpolation follows the angles the long way round; a hold key 2 s after the last key keeps
// its pose. An object whose last key in the animation lies before its first has no keys in it.
InterpolatorPlan PlanInterpolator(const Animations &tables, Services &services, std::int32_t m,
                                  std::int32_t a);

// The player of the two Play buttons. Its state is the preview's (shared with the spin) once a
// scene is attached; the time comes from a monotonic clock.
class AnimationPlayback {
public:
    explicit AnimationPlayback(Ship &ship);
    ~AnimationPlayback();

    void attach(ScenePreview *scene);
    ScenePreview *scene() const { return scene_; }

    // Builds and attaches MAD object m's interpolator for animation a; gives it, or nothing
    // when m has no keys in a, no model object, or no frame to move.
    std::shared_ptr<rm::FrameInterpolator> CreateInterpolators(Services &services, std::int32_t m,
                                                               std::int32_t a);
    // Starts animation a on every MAD object (playMode -1); false when no object has a key in it.
    bool PlayAll(Services &services, std::int32_t a);
    // Starts animation a on MAD object m alone; false when m is -1.
    bool PlayObject(Services &services, std::int32_t m, std::int32_t a);
    // An imported SMD sequence in the preview: every node linked to a model object keys that
    // object's interpolator with its own bone, frame by frame (the position relative to the
    // object's parent frame, the bone's preview orientation), in place of any earlier one.
    // animPreviewLength becomes the last frame's time.
    void LaySmdInterpolators(Services &services, const SmdSequence &sequence);
    // Plays what LaySmdInterpolators laid in, as animation 0 on every object, building nothing.
    void PlayLaidInterpolators();
    // Stops; gives the model objects the playback moved.
    std::vector<int> Stop();

    enum class Tick {
        Idle,   // no animation plays (the spin may)
        Played, // the objects moved to the elapsed time: the canvas redraws
        Ended,  // a non-looping animation is past its end: the caller stops it
    };
    // One 40 ms tick. A looping animation wraps round to its start.
    Tick Timer1_Timer();

    bool playingAnimation() const;
    int playMode() const;
    float animPreviewLength = 0;
    // Seconds of a monotonic clock.
    std::function<double()> clock;

private:
    PlaybackState &state() const;
    // The preview record of the model object the playback moves; it must have a frame.
    Object3D &movedRecord(int objIndex) const;
    void attachInterpolator(int objIndex, const std::shared_ptr<rm::FrameInterpolator> &built);
    // Builds m's interpolator and has the tick move it.
    void drive(Services &services, std::int32_t m, std::int32_t a);

    Ship &ship_;
    ScenePreview *scene_ = nullptr;
    std::unique_ptr<PlaybackState> own_;
    // What the tick drives: each model object and the interpolator built for it.
    struct Driven {
        int objIndex;
        std::weak_ptr<rm::FrameInterpolator> interpolator;
    };
    std::vector<Driven> driven_;
    std::vector<int> moved_;
};

} // namespace hf
