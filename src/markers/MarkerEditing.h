#pragma once

#include "markers/MarkerDisplay.h"
#include "markers/ShpFile.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

// Editing the marker points on the "Ship Info" tab: selecting a node of the marker tree, the
// value panel ("Mex Data") and the gun page ("Ship File Data"), adding, copying, mirroring and
// deleting markers with their naming rules, zoom, normalise, the navigation-light colour,
// attaching another MEX file, scaling, and the markers computed from the geometry.
//
// The window's controls are held here as plain state (MarkerPageState): the pages copy what
// the user typed into it before a command and show it again afterwards, so every command runs
// and is tested without a widget.
namespace hf {

// One edit box or label of the value panel: its text (a label's caption) and whether it shows.
struct PanelField {
    std::string text;
    bool visible = false;
};

// The value panel ("Mex Data").
struct MexPanel {
    std::array<PanelField, 3> txtMexPos;
    std::array<PanelField, 3> txtMexOrt;
    std::array<PanelField, 2> txtAngle;
    std::array<PanelField, 9> mexLabel;
    PanelField txtMexName;
    PanelField txtChunkId;
    bool chunkIdReadOnly = false;
    bool lblChunkIDVisible = false;
    bool applyEnabled = false;     // cmdMexEditApply
    bool normaliseVisible = false; // cmdMexNormalise
    bool autoCalcVisible = false;  // cmdBBAutoCalc
    bool navColourVisible = false; // picNavColour and lblNavColour
    // picNavColour's background, red, green and blue 0..255.
    std::array<int, 3> navColour{0, 0, 0};
};

// Everything of the marker pages that the commands read and change.
struct MarkerPageState {
    MarkerPageState() { gunPage.azimuthCaption = gunPage.declinationCaption = "Ship Gun Info:"; }
    MexPanel panel;
    // lblMexKey: the key of the last completed node click.
    std::string mexKey;
    bool addEnabled = true;    // cmdMexAdd "Add/Clone"
    bool deleteEnabled = true; // cmdMexDel "Delete"
    bool mirrorX = false, mirrorY = false, mirrorZ = false;
    // Page 2 ("Ship File Data") of SSTab3 and its controls.
    bool gunPageEnabled = false;
    ShpGunDisplay gunPage;
};

// What the marker commands need of the application frame: its backup offer. The default
// offers nothing.
class MarkerEditView {
public:
    virtual ~MarkerEditView() = default;
    // The frame's backup offer for a file about to be read (CheckForBackup), and the two
    // backup menu items it decides.
    virtual bool OfferBackup(const std::string & /*file*/) { return false; }
    virtual void SetBackupCommands(bool /*backupLoaded*/) {}
};

struct MarkerEditing {
    MarkerContext &ctx;
    MarkerPageState &page;
    MarkerEditView &edit;
};

// Configures the value panel for kind and fills it from chunk; an empty kind clears it.
void SetMexInputVisible(MarkerEditing &e, const std::string &kind, const MexChunk &chunk);

// The user clicked the node key of the marker tree.
void treeMex_NodeClick(MarkerEditing &e, const std::string &key);
// "Apply" of the value panel: the panel's values go into the selected marker, whose shape is
// built anew and shown white.
void cmdMexEditApply_Click(MarkerEditing &e);
// "Apply" of the gun page: the gun inputs go into the gun record, then the value panel is
// applied so that the firing arc follows.
void cmdApplyShpInfo_Click(MarkerEditing &e);

// Builds the shape of gun marker index into its mesh: a cone, or for a turreted gun of a ship
// with ship data the wedge or the spherical sector of its limits. A gun whose number has no
// record in the gun table shows as a cone.
void BuildGunShape(MarkerContext &ctx, int index);

// The naming rules. The name node key's text would take if it followed the highest number
// that any node of the whole tree with the same stem carries.
std::string CheckMexName(MarkerContext &ctx, const std::string &key);
std::string GetNextChunkId(MarkerContext &ctx, const std::string &kind);
std::string GetNextChunkText(MarkerContext &ctx, const std::string &kind);

// "Add/Clone", "Mirror" and "Delete" of the frame "Chunk Options".
void cmdMexAdd_Click(MarkerEditing &e);
void cmdMexMirror_Click(MarkerEditing &e);
void cmdMexDel_Click(MarkerEditing &e);
// Selects the guns group, as an object clone does before it adds gun markers; false when the
// tree has none (no marker data loaded).
bool SelectGunsNode(MarkerContext &ctx);

// "Zoom": the camera goes 50 units in front of the selected marker.
void mexZoom_Click(MarkerEditing &e);
// "Normalise": the three direction inputs become a unit vector. A zero direction stays as it
// is, with a message.
void cmdMexNormalise_Click(MarkerEditing &e);
// A click on the navigation-light swatch: the colour dialog, then the swatch and the three
// colour inputs take its colour.
void picNavColour_Click(MarkerEditing &e);
// "Attach existing MEX file to ship": every marker is replaced by those of a chosen MEX file.
void cmdAttachMexFile_Click(MarkerEditing &e);
// Multiplies every marker's position (and the sphere's radius and the box's size) by factor
// and builds each shape anew; the value panel follows when lblMexKey names a marker.
void ScaleMexChunks(MarkerEditing &e, float factor);

// The collision sphere of the default markers, measured on the geometry: with fewer than
// three objects on object 0, otherwise on every object without a mother (the last one's
// centre kept).
struct SphereMeasure {
    Vec3 centre;
    float radius = 0;
};
SphereMeasure CollisionSphereRule(const Ship &ship);

// "Auto-calc": the selected collision sphere or bounding box from the geometry.
void cmdBBAutoCalc_Click(MarkerEditing &e);
// "Random Damage Points": asks how many and scatters them over the selected object.
void cmdRDP_Click(MarkerEditing &e);
// Makes up to count damage points on the outward-facing vertices of object. random gives
// numbers uniform in [0, 1); without one a generator seeded from the clock is used.
void RandomizeDamagePoints(MarkerEditing &e, int object, int count,
                           std::function<double()> random = {});

} // namespace hf
