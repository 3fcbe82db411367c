#pragma once

#include "animation/Animations.h"
#include "hod/HodRecords.h"
#include "markers/Markers.h"
#include "markers/ShipData.h"
#include "model/ObjectTree.h"
#include "model/ShipModel.h"
#include "ship/FrameData.h"
#include "textures/LifFile.h"

// The loaded ship: every table the editor keeps for it, one member per subsystem. The main
// window owns one; tests build as many as they like.
namespace hf {

struct Ship {
    FrameData frame;       // ModelFiles, peoOnly, the selection and the largest extent
    ShipModel model;       // objects, materials, textures and the PEO counts
    ObjectTree objectTree; // the hierarchy as the object tree holds it; master of the links
    // Textures: the LiF loaded last, the texture viewer's state with its drawing surface and
    // the main window's LiF header boxes, and the current texture name.
    LifFile lifFile;
    LifControls lifControls;
    ThumbSelection thumbSelection;
    ShipData shipData;    // the SHP file's guns, points and counts
    Animations animation; // animations and animated objects (the MAD file)
    // Marker points: the marker table, the MEX reader's counters and the marker tree.
    Markers markers;
    hod::HodExport hodExport; // the HOD export's record, carried from one phase to the next
};

} // namespace hf
