#pragma once

#include "base/Services.h"
#include "markers/GunRecords.h"
#include "markers/MexChecks.h"
#include "preview/ScenePreview.h"
#include "ship/Ship.h"

#include <functional>
#include <optional>
#include <string>

// The markers' appearance in the preview: each marker's own mesh and frame under the frame of
// model object 0, its colour by kind, and whether it is shown, which the tree's ticks decide.
namespace hf {

struct MarkerPageState;
struct MarkerEditing;

// The road from the marker pages to the marker commands: the port runs a command on the loaded
// ship with the page's state taken from the controls first and shown on them afterwards.
class MarkerCommands {
public:
    virtual ~MarkerCommands() = default;
    virtual void Run(const std::function<void(MarkerEditing &)> &command) = 0;
};

// What the window does for the marker code: its log box, its message loop, the marker page's
// delete button and its tree view. Each defaults to nothing, so the code runs headless.
class MarkerView {
public:
    virtual ~MarkerView() = default;
    virtual void ClearLogBox() {}
    // Lets the window repaint and handle pending events once.
    virtual void Yield() {}
    // cmdMexDel.
    virtual void SetDeleteEnabled(bool /*enabled*/) {}
    // The marker tree model changed as a whole (a load): the tree view shows it anew.
    virtual void TreeRebuilt() {}
    // The marker commands the view's controls run.
    virtual void Connect(MarkerCommands & /*commands*/) {}
    // Before a command: what the user typed and ticked goes into state. After it: the
    // controls show state, and the tree its texts, ticks and selection.
    virtual void PullPage(MarkerPageState & /*state*/) {}
    virtual void ShowPage(const MarkerPageState & /*state*/) {}
    // The colour dialog opened at initial (red + 256 green + 65536 blue); nothing on Cancel.
    virtual std::optional<int> ChooseColour(int /*initial*/) { return std::nullopt; }
};

// Everything the marker code works on.
struct MarkerContext {
    Ship &ship;
    Services &services;
    ScenePreview &preview;
    GunRecords &guns;
    MexChecks &checks;
    MarkerView &view;
};

// The display record of slot index; fails with hf::Error outside the table.
Object3D &MarkerRecord(ScenePreview &preview, int index);

// The marker chunk of slot index; fails with hf::Error outside the table.
MexChunk &MexChunkAt(Ship &ship, int index);

// Slot index gets a new empty mesh (wireframe; solid for a name starting with "n" in any case)
// and a new frame "mex_" + name under the frame of model object 0. Nothing is attached.
void CreateBlankMexMesh(MarkerContext &ctx, const std::string &name, int index);

// Sets the colour fields of marker index by its kind and puts them, with the render quality,
// on its mesh.
void SetChunkColour(MarkerContext &ctx, int index);

// Adds the tree node of marker slot: key kind + slot, under its group (the root for the
// collision sphere and the bounding box), with the text its kind shows (name or point name).
void AddMarkerNode(MarkerContext &ctx, int slot);

// The user ticked (checked) or cleared the node key: the root takes every node with it and
// shows or hides every marker, a group its own markers, a marker node its marker; then the
// preview redraws. Ticks set here raise nothing. A node whose slot is not in the tables fails
// before anything changes.
void treeMex_NodeCheck(MarkerContext &ctx, const std::string &key, bool checked);

// Attaches the marker's mesh to its frame unless shown; takes it off when shown.
void ShowMarker(ScenePreview &preview, int index);
void HideMarker(ScenePreview &preview, int index);

} // namespace hf
