#pragma once

#include "frame/FrameData.h"
#include "model/ShipModel.h"

// The loaded ship: every process-wide table of the original, one member per subsystem. The
// main window owns one; tests build as many as they like.
namespace hf {

struct Ship {
    FrameData frame;  // ModelFiles, peoOnly, the selection and the largest extent
    ShipModel model;  // objects, materials, textures and the PEO counts
};

} // namespace hf
