#pragma once

#include "frame/LoadPorts.h"

#include <functional>

namespace hf {

// The animation tables as the load pipeline, the save commands and the object code reach
// them: the ship's MAD file read after the model and written by the save commands.
class MadAnimationPort : public AnimationPort {
public:
    // The window whose backup menus and log box the MAD steps use; none in tests that do not
    // watch them.
    void setView(FrameView *view) { view_ = view; }
    // Receives each animation name a read adds, in table order, for the window's two
    // animation lists (lstAnimations and cmbObjAnims), which the pipeline empties first.
    void setNameSink(std::function<void(const std::string &)> sink) { nameSink_ = std::move(sink); }

    // When the file exists: offers its backup (when the preference asks for it) and sets the
    // backup menus, reads it and prepares the keyframe page for object 0.
    void checkForMad(Ship &ship, Services &services, const std::string &madFile) override;
    void eraseAnimations(Ship &ship) override;
    WriteOutcome ExportMad(Ship &ship, Services &services, const std::string &file) override;
    void RenameAnimatedObject(Ship &ship, int animIndex, const std::string &name) override;

private:
    FrameView *view_ = nullptr;
    std::function<void(const std::string &)> nameSink_;
};

} // namespace hf
