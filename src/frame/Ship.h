#pragma once

#include "frame/FrameData.h"

// The loaded ship: every process-wide table of the original, one member per subsystem. The
// main window owns one; tests build as many as they like.
namespace hf {

struct Ship {
    FrameData frame;
};

} // namespace hf
