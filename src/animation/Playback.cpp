/*
 * Turns keyframe tables and SMD sequences into per-object interpolators and advances them from a
 * timer. An animation is first planned as plain keys, then laid onto the scene's frames, and each
 * timer tick sets the laid interpolators to the time elapsed since the start. Laying has to come
 * before ticking, because it fills the list of driven objects and the preview length that the tick
 * reads. The play state is the attached scene's, or a private one while no scene is attached.
 * Without a scene no interpolator is built, yet the play state can still run.
 */
#include "animation/Playback.h"

#include "animation/AnimationModel.h"
#include "animation/SmdSequence.h"
#include "base/Error.h"
#include "base/ErrorContext.h"
#include "base/NumberRules.h"
#include "platform/rm/FrameInterpolator.h"
#include "preview/Math3D.h"
#include "preview/ScenePreview.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace hf {

namespace {

const MadObject &madObject(const Animations &tables, std::int32_t madIndex)
{
    if (madIndex < 0 || madIndex >= tables.nMadObjects())
        throw Error("Subscript out of range: MAD object " + std::to_string(madIndex) + " of "
                    + std::to_string(tables.nMadObjects()));
    return tables.madObjects[static_cast<std::size_t>(madIndex)];
}

const MadAnimation &animation(const Animations &tables, std::int32_t anim)
{
    if (anim < 0 || static_cast<std::size_t>(anim) >= tables.animations.size())
        throw Error("Subscript out of range: animation " + std::to_string(anim) + " of "
                    + std::to_string(tables.animations.size()));
    return tables.animations[static_cast<std::size_t>(anim)];
}

// Rounds to whole milliseconds, so that float noise at an animation's edge doesn't decide whether
// a key belongs to it: 1.0004 s and 1.0 s both become 1000.
double thousandths(float seconds)
{
    return RoundHalfEven(static_cast<double>(seconds) * 1000.0);
}

std::string step(std::int32_t m, std::int32_t a)
{
    return std::to_string(m) + "|" + std::to_string(a);
}

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Index of the first key inside the animation, both ends included, compared in whole milliseconds.
// The result is 0 both when key 0 matches and when nothing does, so callers check the key count
// first.
std::int32_t GetAnimStartKeyf(const Animations &tables, Services &services, std::int32_t madIndex,
                              std::int32_t anim)
{
    std::int32_t found = 0;
    Guarded(services, "frmHullforge", "GetAnimStartKeyf", step(madIndex, anim), [&] {
        if (madIndex == -1)
            return;
        const MadObject &object = madObject(tables, madIndex);
        const MadAnimation &a = animation(tables, anim);
        const double start = thousandths(a.startTime), end = thousandths(a.endTime);
        for (std::size_t k = 0; k < object.keys.size(); ++k) {
            const double t = thousandths(object.keys[k].time);
            if (start <= t && t <= end) {
                found = static_cast<std::int32_t>(k);
                return;
            }
        }
    });
    return found;
}

// Keeps overwriting the result, so the last matching key in table order wins. It compares the raw
// floats, not milliseconds: with an end time of 1.0, a key at 1.0004 is inside for
// GetAnimStartKeyf but outside here. As there, 0 also stands for no match.
std::int32_t GetAnimFinalKeyf(const Animations &tables, Services &services, std::int32_t madIndex,
                              std::int32_t anim)
{
    std::int32_t found = 0;
    Guarded(services, "modMad", "GetAnimFinalKeyf", step(madIndex, anim), [&] {
        if (madIndex == -1)
            return;
        const MadObject &object = madObject(tables, madIndex);
        const MadAnimation &a = animation(tables, anim);
        for (std::size_t k = 0; k < object.keys.size(); ++k) {
            const float t = object.keys[k].time;
            if (a.startTime <= t && t <= a.endTime)
                found = static_cast<std::int32_t>(k);
        }
    });
    return found;
}

// Frame number at 30 per second, with ties going to the even number: 0.05 s is 1.5 frames and
// gives 2. The result must fit 16 bits, so 1100 s (33000 frames) throws.
float SecondsToFrames(double seconds)
{
    const double frames = RoundHalfEven(seconds * 30.0);
    // Written as a negated range test so that NaN, which fails every comparison, throws too.
    if (!(frames >= std::numeric_limits<std::int16_t>::min()
          && frames <= std::numeric_limits<std::int16_t>::max()))
        throw Error("Overflow");
    return static_cast<float>(frames);
}

// Lists the keys an interpolator needs, timed from the animation's start. The plan stays empty
// when there are no keys to play. A turn of half a circle or more between neighbouring keys is
// split into sub-keys, since a slerp takes the shorter way round and would lose the direction.
InterpolatorPlan PlanInterpolator(const Animations &tables, Services &services, std::int32_t m,
                                  std::int32_t a)
{
    InterpolatorPlan plan;
    if (GetNoOfKeyframesForAnim(tables, services, m, a) == 0)
        return plan;
    const std::int32_t first = GetAnimStartKeyf(tables, services, m, a);
    const std::int32_t last = GetAnimFinalKeyf(tables, services, m, a);
    // The two searches treat the animation's edges differently, so the last index can come out
    // below the first.
    if (last < first)
        return plan;
    const std::vector<Keyframe> &keys = madObject(tables, m).keys;
    const float s = animation(tables, a).startTime;
    auto anglesOf = [](const Keyframe &k) { return Vec3{k.rotX, k.rotY, k.rotZ}; };
    for (std::int32_t k = first; k <= last; ++k) {
        const Keyframe &key = keys[static_cast<std::size_t>(k)];
        const Vec3 position{key.posX, key.posY, key.posZ};
        const float index = key.time - s;
        // Ends up as the last real key's offset; the hold key added after the loop isn't counted.
        plan.length = index;
        int axis = -1;
        float delta = 0;
        // Key 0 has no predecessor. For a later first key, the one before it is compared even
        // though it lies outside the animation.
        if (k > 0) {
            const Keyframe &before = keys[static_cast<std::size_t>(k - 1)];
            const float steps[3] = {key.rotX - before.rotX, key.rotY - before.rotY,
                                    key.rotZ - before.rotZ};
            // The first axis in x, y, z order with a large enough step is the one subdivided; the
            // other two angles keep this key's values in every sub-key.
            for (int i = 0; i < 3 && axis < 0; ++i)
                if (std::fabs(steps[i]) >= kPi32) {
                    axis = i;
                    delta = steps[i];
                }
        }
        if (axis < 0) {
            plan.keys.push_back({index, position, anglesOf(key)});
            continue;
        }
        // Quarter turns at most: the slerp between sub-keys then turns the way the angles do.
        const Keyframe &before = keys[static_cast<std::size_t>(k - 1)];
        // A step of 4 rad gives ceil(4 / 1.571) = 3 sub-keys of 1.333 rad each. With the keys 0.3
        // s apart, they lie 0.1 s from one another.
        const int n = static_cast<int>(std::ceil(std::fabs(double{delta}) / (kPi / 2)));
        const float dt = (key.time - before.time) / static_cast<float>(n);
        const float dA = delta / static_cast<float>(n);
        const float rot[3] = {key.rotX, key.rotY, key.rotZ};
        for (int j = 1; j <= n; ++j) {
            Vec3 angles = anglesOf(key);
            // Counts back from the key, so the last sub-key (j = n) subtracts nothing and lands
            // exactly on the key's own angle and time.
            const float turned = rot[axis] - static_cast<float>(n - j) * dA;
            (axis == 0 ? angles.x : axis == 1 ? angles.y : angles.z) = turned;
            plan.keys.push_back({index - static_cast<float>(n - j) * dt, position, angles});
        }
    }
    const Keyframe &hold = keys[static_cast<std::size_t>(last)];
    // Repeats the final pose 2 s later, so an index slightly past the last key still falls between
    // two equal poses.
    plan.keys.push_back({hold.time - s + 2.0f, {hold.posX, hold.posY, hold.posZ}, anglesOf(hold)});
    return plan;
}

AnimationPlayback::AnimationPlayback(Ship &ship)
    : clock(monotonicSeconds)
    , ship_(ship)
    , own_(std::make_unique<PlaybackState>())
{
    own_->playMode = -1;
    own_->playAnimation = -1;
}

AnimationPlayback::~AnimationPlayback() = default;

// The scene is not owned; null detaches it. The play state isn't copied across, so from here on
// state() refers to a different record.
void AnimationPlayback::attach(ScenePreview *scene)
{
    scene_ = scene;
}

PlaybackState &AnimationPlayback::state() const
{
    return scene_ ? scene_->playback : *own_;
}

// Mode -2 marks a playback that is not an animation; the timer leaves it alone as well.
bool AnimationPlayback::playingAnimation() const
{
    const PlaybackState &s = state();
    return s.playing == 1 && s.playMode != -2;
}

int AnimationPlayback::playMode() const
{
    return state().playMode;
}

// Uses scene_ unchecked: callers make sure a scene is attached before they come here.
Object3D &AnimationPlayback::movedRecord(int objIndex) const
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= scene_->peo3Dobjects.size())
        throw Error("Subscript out of range: object " + std::to_string(objIndex));
    Object3D &record = scene_->peo3Dobjects[static_cast<std::size_t>(objIndex)];
    if (!record.frame)
        throw Error("Object variable or With block variable not set");
    return record;
}

void AnimationPlayback::attachInterpolator(int objIndex,
                                           const std::shared_ptr<rm::FrameInterpolator> &built)
{
    // Validated first, so a bad index or a missing frame throws before the earlier interpolator is
    // detached.
    const Object3D &record = movedRecord(objIndex);
    // In place of any earlier one.
    std::shared_ptr<rm::FrameInterpolator> &attached = scene_->objectInterpolator(objIndex);
    if (attached)
        attached->DetachObject(record.frame);
    // The reference points into the scene, so this assignment stores the interpolator there and
    // keeps it alive; driven_ only locks it when needed.
    attached = built;
    built->AttachObject(record.frame);
}

// Gives null when the object has no keys in the animation, no linked model object, no scene or an
// empty plan. The result is assigned last, so a build that breaks off midway also gives null.
std::shared_ptr<rm::FrameInterpolator>
AnimationPlayback::CreateInterpolators(Services &services, std::int32_t m, std::int32_t a)
{
    if (GetNoOfKeyframesForAnim(ship_.animation, services, m, a) == 0)
        return nullptr;
    const std::int32_t obj = GetObjIdxFromMADobjNo(ship_, services, m);
    if (obj == -1)
        return nullptr;
    std::shared_ptr<rm::FrameInterpolator> built;
    Guarded(services, "modMad", "CreateInterpolators", step(m, a), [&] {
        const InterpolatorPlan plan = PlanInterpolator(ship_.animation, services, m, a);
        // Set again because planning runs guarded searches that name their own procedures.
        SetErrorContext("modMad", "CreateInterpolators", step(m, a));
        if (plan.keys.empty() || !scene_)
            return;
        Object3D &record = movedRecord(obj);
        std::shared_ptr<rm::FrameInterpolator> interpolator =
            scene_->canvas().GetD3DRM().CreateInterpolator();
        const rm::FramePtr reference = record.frame->GetParent();
        for (const InterpolatorKey &key : plan.keys) {
            // The index comes first: position and rotation are stored at the interpolator's
            // current index. Both are relative to the frame's parent.
            interpolator->SetIndex(key.index);
            interpolator->SetPosition(reference, key.position.x, key.position.y, key.position.z);
            interpolator->SetQuaternion(reference, EulerToQuaternion(key.angles));
        }
        // Each object built overwrites this, so after PlayAll it holds the length of the last one.
        animPreviewLength = plan.length;
        attachInterpolator(obj, interpolator);
        built = interpolator;
    });
    return built;
}

void AnimationPlayback::drive(Services &services, std::int32_t m, std::int32_t a)
{
    const std::shared_ptr<rm::FrameInterpolator> built = CreateInterpolators(services, m, a);
    if (!built)
        return;
    // Goes in before driven_, which takes its object index from moved_.back(). Objects with one
    // key are listed here too, so Stop reports them.
    moved_.push_back(GetObjIdxFromMADobjNo(ship_, services, m));
    // An object with a single key in the animation stands still at it.
    if (GetNoOfKeyframesForAnim(ship_.animation, services, m, a) > 1)
        driven_.push_back({moved_.back(), built});
}

// Counts keys over all objects before touching anything: when there are none, it returns false and
// a running playback goes on undisturbed.
bool AnimationPlayback::PlayAll(Services &services, std::int32_t a)
{
    Animations &tables = ship_.animation;
    std::int32_t total = 0;
    for (std::int32_t m = 0; m < tables.nMadObjects(); ++m)
        total += GetNoOfKeyframesForAnim(tables, services, m, a);
    if (total == 0)
        return false;
    driven_.clear();
    moved_.clear();
    for (std::int32_t m = 0; m < tables.nMadObjects(); ++m)
        drive(services, m, a);
    PlaybackState &s = state();
    s.playing = 1;
    s.playMode = -1;
    s.playAnimation = a;
    // Read after the interpolators are built, so the time spent building isn't played.
    s.playStart = clock();
    return true;
}

// Plays one object, whose index becomes the play mode. Except for index -1, playback starts and
// true is returned even if no interpolator could be built.
bool AnimationPlayback::PlayObject(Services &services, std::int32_t m, std::int32_t a)
{
    if (m == -1)
        return false;
    driven_.clear();
    moved_.clear();
    drive(services, m, a);
    PlaybackState &s = state();
    s.playing = 1;
    s.playMode = m;
    s.playAnimation = a;
    s.playStart = clock();
    return true;
}

// Lays one interpolator per linked node, skipping node 0, but doesn't start the clock;
// PlayLaidInterpolators does that afterwards. A frame with too few bones throws from at().
void AnimationPlayback::LaySmdInterpolators(Services &services, const SmdSequence &sequence)
{
    Guarded(services, "modSmd", "getSMDInfo", "", [&] {
        driven_.clear();
        moved_.clear();
        if (!scene_)
            return;
        for (std::size_t b = 1; b < sequence.nodes.size(); ++b) {
            const int obj = sequence.nodes[b].objectLink;
            if (obj < 0)
                continue;
            Object3D &record = movedRecord(obj);
            std::shared_ptr<rm::FrameInterpolator> interpolator =
                scene_->canvas().GetD3DRM().CreateInterpolator();
            const rm::FramePtr reference = record.frame->GetParent();
            // The preview takes the bone on the node's own line of each frame.
            for (const SmdFrame &frame : sequence.frames) {
                const SmdBone &bone = frame.bones.at(b);
                animPreviewLength = frame.time;
                interpolator->SetIndex(frame.time);
                interpolator->SetPosition(reference, bone.posX, bone.posY, bone.posZ);
                interpolator->SetQuaternion(reference, bone.qInverse);
            }
            attachInterpolator(obj, interpolator);
            moved_.push_back(obj);
            driven_.push_back({obj, interpolator});
        }
    });
}

// Animation 0 is named so that the timer applies its end test; the loop flag of the ship's first
// animation, if there is one, then decides whether the sequence repeats.
void AnimationPlayback::PlayLaidInterpolators()
{
    PlaybackState &s = state();
    s.playing = 1;
    s.playMode = -1;
    s.playAnimation = 0;
    s.playStart = clock();
}

// Hands the caller the indices of the objects that were moved and leaves the list empty, so a
// second call returns nothing. The interpolators stay attached to their frames in the scene.
std::vector<int> AnimationPlayback::Stop()
{
    PlaybackState &s = state();
    s.playing = 0;
    s.playMode = -1;
    s.playAnimation = -1;
    s.playStart = 0;
    driven_.clear();
    return std::exchange(moved_, {});
}

// Reaching the end changes no state: Ended comes back on every further tick until Stop or a new
// start.
AnimationPlayback::Tick AnimationPlayback::Timer1_Timer()
{
    PlaybackState &s = state();
    if (s.playing != 1 || s.playMode == -2)
        return Tick::Idle;
    // A monotonic clock: the elapsed time never runs backwards (not even across midnight).
    float elapsed = static_cast<float>(clock() - s.playStart);
    if (elapsed > animPreviewLength && s.playAnimation >= 0) {
        const auto &animations = ship_.animation.animations;
        // An index beyond the table counts as not looping.
        const bool loops = static_cast<std::size_t>(s.playAnimation) < animations.size()
                           && animations[static_cast<std::size_t>(s.playAnimation)].loop != 0;
        if (!loops)
            return Tick::Ended;
        // With a length of 2 s, 5.5 s elapsed wraps to 1.5 s. A zero length gives 0, as fmod by
        // zero would yield NaN.
        elapsed = animPreviewLength > 0 ? std::fmod(elapsed, animPreviewLength) : 0.0f;
    }
    // An interpolator that has been replaced and released in the meantime no longer locks and is
    // skipped.
    for (const Driven &d : driven_)
        if (const auto interpolator = d.interpolator.lock())
            interpolator->Interpolate(elapsed, nullptr, rm::kInterpolationLinear);
    return Tick::Played;
}

} // namespace hf
