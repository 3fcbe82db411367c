#pragma once

#include <string>

namespace hf {

// The four companion paths a ship-data file yields. Every load forgets them first.
struct ModelFiles {
    std::string lodFile; // the LOD list ("LODFile")
    std::string mexFile; // the marker file ("pMexData")
    std::string madFile; // the ship-data file's own path with "mad" as extension
    std::string shpFile; // the ship-data file itself
};

// The frame's share of the loaded ship: how it was opened and what is selected.
struct FrameData {
    ModelFiles modelFiles;
    // The ship was opened from its geometry file alone, without ship data.
    bool peoOnly = false;
    // The selected model object, -1 for none.
    int selectedObject = -1;
    // The largest object extent; the preview raises it while it builds the objects.
    double modelExtent = 1.0;
    // The name last chosen in the Save As dialog, and the current file it was chosen for.
    std::string saveAsChosenFor;
    std::string saveAsChosen;
};

} // namespace hf
