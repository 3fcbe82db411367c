#pragma once

// What the animation code shows on the main window's pages when the tables change under them:
// the two animation lists and the keyframe panel. Defaults to nothing, so the code runs
// headless.
namespace hf {

class AnimationView {
public:
    virtual ~AnimationView() = default;
    // The tables were read anew from a MAD file: both lists take its animation names (the
    // caller emptied them), the keyframe panel shows object objIndex, and the "Keyframes" page
    // is enabled.
    virtual void AnimationsRead(int /*objIndex*/) {}
    // Brings the keyframe panel up to date for a newly selected object.
    virtual void CheckForAnim(int /*objIndex*/) {}
};

} // namespace hf
