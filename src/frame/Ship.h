#pragma once

#include "frame/FrameData.h"
#include "model/ObjectTree.h"
#include "model/ShipModel.h"

// The loaded ship: every process-wide table of the original, one member per subsystem. The
// main window owns one; tests build as many as they like.
namespace hf {

struct Ship {
    FrameData frame;       // ModelFiles, peoOnly, the selection and the largest extent
    ShipModel model;       // objects, materials, textures and the PEO counts
    ObjectTree objectTree; // the hierarchy as the object tree holds it; master of the links
};

} // namespace hf
