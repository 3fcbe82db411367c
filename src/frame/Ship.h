#pragma once

#include "textures/LifFile.h"

// The loaded ship: every process-wide table of the original, one member per subsystem. The
// main window owns one; tests build as many as they like.
namespace hf {

struct Ship {
    // Textures: the LiF loaded last, the texture viewer's state with its drawing surface and
    // the main window's LiF header boxes, and the current texture name.
    LifFile lifFile;
    LifControls lifControls;
    ThumbSelection thumbSelection;
};

} // namespace hf
