#pragma once

namespace hf {

// The options dialog's check boxes that are not stored: they keep their state for the run and
// other code reads them as switches. The dialog edits this record; the core never reads a
// control. Defaults are the dialog's states when it is first loaded.
struct OptionSwitches {
    bool chkMEXload = false;                 // "Disable MEX file loading"
    bool chkSwitchClrs = false;              // "Switch material colours when loading Vexel PEO"
    bool chkSHIPfilePEO = false;             // "Save as SHIP-file PEO (not GM:S !)"
    bool chkVNs = true;                      // "Save PEO with vertex normals (for smoothing)"
    bool chkBTBpolys = false;                // "Do not remove BTB poly's when LODing"
    bool chkSaveKeyframesXrotInvert = false; // "Save keyframes with inverted X rotation"
    bool chkShowVisibleVertNormals = false;  // "Show visible vertex normals"
    bool chkShowVisibleFaceNorms = false;    // "Show visible face normals"
};

} // namespace hf
