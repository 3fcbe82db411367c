#pragma once

#include "animation/AnimationView.h"
#include "frame/LoadPorts.h"

#include <deque>
#include <set>

namespace hf {

// The animation tables as the load pipeline, the save commands and the object code reach
// them: the ship's MAD file read after the model and written by the save commands.
class MadAnimationPort : public AnimationPort {
public:
    // The window whose backup menus and log box the MAD steps use; none in tests that do not
    // watch them.
    void setView(FrameView *view) { view_ = view; }
    // The pages that show the animation lists and the keyframe panel.
    void setAnimationView(AnimationView *pages) override { pages_ = pages; }

    // When the file exists: offers its backup (when the preference asks for it) and sets the
    // backup menus, reads it, and has the pages show the animations and object 0's keys.
    void checkForMad(Ship &ship, Services &services, const std::string &madFile) override;
    void eraseAnimations(Ship &ship) override;
    WriteOutcome ExportMad(Ship &ship, Services &services, const std::string &file) override;
    void CheckForAnim(Ship &ship, Services &services, int objIndex) override;
    void RenameAnimatedObject(Ship &ship, int animIndex, const std::string &name) override;
    // The Scale command calls this once per model object with an entry, in object order; an
    // entry that several objects share is scaled on the first of those calls only.
    void ScaleMADkeyfPos(Ship &ship, Services &services, int entry, float factor) override;

private:
    FrameView *view_ = nullptr;
    AnimationView *pages_ = nullptr;
    // The calls still to come in the Scale command under way, and the entries it has scaled.
    std::deque<int> pendingScaleCalls_;
    std::set<int> scaledEntries_;
};

} // namespace hf
