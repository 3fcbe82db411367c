#pragma once

// The load pipeline drives the main window and the code of the other subsystems through the
// small interfaces below. The window implements FrameView and LoadSummaryPort; every other
// port has a default that does nothing, so the pipeline runs end to end before the model,
// preview, marker, animation and import code is plugged in, and tests replace what they watch.

#include "base/Services.h"
#include "base/TabSet.h"
#include "model/MatrixPatch.h"
#include "ship/Ship.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hf {

// Commands of the main window whose enabled state the pipeline sets.
enum class FrameCommand {
    FileSave,     // File > "&Save" (the submenu)
    FileSaveAs,   // "S&ave As..."
    FileSaveSHP,  // File > "&Save" > "&SHP only"
    BackupCreate, // File > "&Backup" > "&Create"
    BackupLoad,   // File > "&Backup" > "&Load"
    Reload,       // File > "&Reload"
    AddToLod,     // "Add to File List"
    MultiFile,    // "Multi-file menu"
};

// What a file writer of another subsystem did. Unavailable: no writer is plugged in, so
// nothing was written; the save says so instead of reporting success.
enum class WriteOutcome { Written, Failed, Unavailable };

// What the LOD list reader needs of the window: the current file (status-bar panel 1) and the
// LOD file list.
class LodListView {
public:
    virtual ~LodListView() = default;
    virtual std::string CurrentFile() const = 0;
    virtual void SetCurrentFile(const std::string &path) = 0;
    virtual void AddLodFile(const std::string &entry) = 0;
};

// The main window as the pipeline sees it. The state that the window keeps in controls (the
// current file, the LOD path label) is read back through it.
class FrameView : public LodListView {
public:
    virtual void ClearLodFiles() = 0;
    virtual std::string LodPath() const = 0;
    virtual void SetLodPath(const std::string &folder) = 0;
    virtual void SetCommandEnabled(FrameCommand command, bool enabled) = 0;
    virtual void SetKeyCaption(const std::string &text) = 0;         // lblKey
    virtual void SetSelectionCaption(const std::string &text) = 0;   // Dx_Label1
    virtual void SetMexKeyCaption(const std::string &text) = 0;      // lblMexKey
    virtual void SetObjectNameCaptions(const std::string &text) = 0; // lblObjectName 0 and 1
    virtual void SelectTab(TabSet set, int index) = 0;
    virtual bool MainTabEnabled(int index) const = 0;
    virtual void EnableAllMainTabs() = 0;
    virtual void ShowProgressBars(bool shown) = 0;
    virtual void ClearLogBox() = 0;
    virtual void ClearTextureList() = 0;
    virtual void ClearAnimationLists() = 0; // lstAnimations and cmbObjAnims
    virtual void SetTimerEnabled(bool enabled) = 0;
    virtual void SetMaterialCounts(int publicCount, int localCount) = 0;
    // Selects item 1 and then item 0 ("Fighter") of the object-size combo, running its click
    // handler each time, so the scale amount follows the new model extent.
    virtual void ResetObjectSize() = 0;
    // The file name the window's file dialog remembers for its next use.
    virtual void SetDialogFileName(const std::string &name) = 0;
    virtual std::string DialogFileName() const = 0;
    // Lets the window repaint and handle pending events once.
    virtual void Yield() = 0;
    virtual void Refresh() = 0;
};

// The load-summary window and its text box AdequateNotes.
class LoadSummaryPort {
public:
    virtual ~LoadSummaryPort() = default;
    virtual void AddLoadMessage(const std::string &text) = 0;
    virtual bool NotesEmpty() const = 0;
    virtual void ClearNotes() = 0;
    virtual void ShowModal() = 0;
};

// The ship model: the geometry reader, the model tables and the LOD list reader.
class ShipModelPort {
public:
    virtual ~ShipModelPort() = default;
    // Reads the geometry file into the model tables; false when the file could not be read.
    virtual bool importPEO(Ship &, Services &, const std::string & /*file*/) { return false; }
    virtual int objectCount(const Ship &) const { return 0; }
    virtual std::string objectName(const Ship &, int /*index*/) const { return {}; }
    virtual int peoVersion(const Ship &) const { return 0; }
    // Erases objects, textures and materials.
    virtual void eraseModel(Ship &) {}
    // Reads a LOD list: with setCurrent the first mesh becomes the current file and the
    // others join the LOD file list.
    virtual void loadLodFile(Ship &, Services &, LodListView &, const std::string & /*lodFile*/,
                             bool /*setCurrent*/)
    {}
    // Copies the model's hierarchy and matrices into another level-of-detail file of this
    // ship; says whether it was patched and, if not, why. Without a model nothing is written.
    virtual MatrixPatchResult applyMatrixToFile(Ship &, Services &, const std::string & /*file*/)
    {
        return {false, "no model reader is available"};
    }
};

// The object tree, the object panel, the material list and the thumbnail strip.
class ShipPanelsPort {
public:
    virtual ~ShipPanelsPort() = default;
    virtual void ClearTree() {}
    virtual void CreateObjectTree(Ship &, Services &) {}
    // The objects of the children of object objIndex's node, in the order the tree shows them.
    virtual std::vector<int> Children(const Ship &, int /*objIndex*/) const { return {}; }
    virtual void SelectRootNode() {}
    virtual void SetObjectDetails(Ship &, Services &, int /*objIndex*/, bool /*keepColour*/) {}
    virtual void ClearMaterialList() {}
    virtual void ShowMaterials(Ship &, Services &) {}
    // nPublicMaterials and nLocalMaterials as the reader and the material list left them.
    virtual std::pair<int, int> MaterialCounts(const Ship &ship) const
    {
        return {ship.model.nPublicMaterials, ship.model.nLocalMaterials};
    }
    virtual void ClearThumbnails() {}
};

// The 3D preview.
class PreviewPort {
public:
    virtual ~PreviewPort() = default;
    virtual void Initialise3Dview(Services &) {}
    // Builds the frame and mesh of one object; raises ship.frame.modelExtent.
    virtual void Add3Dobject(Ship &, Services &, int /*objIndex*/) {}
    // A load's fresh view records, one per object; the previous ones are dropped.
    virtual void SizeObjectViews(Ship &, int /*count*/) {}
    // More view records for objects just added (a clone); the existing ones stay as they are.
    virtual void GrowObjectViews(Ship &, int /*count*/) {}
    virtual bool ModelFrameHasChildren() const { return false; }
    virtual void RemoveMarkerMeshes(Ship &) {}
    virtual void DetachObjectFrames(Ship &, int /*objectCount*/) {}
    virtual void RemoveLight() {}
    virtual void EraseObjectViews(Ship &) {}
    virtual void EraseMarkerViews(Ship &) {}
    virtual void AddPointLight(int /*red*/, int /*green*/, int /*blue*/, double /*x*/, double /*y*/,
                               double /*z*/)
    {}
    virtual void PlaceCamera(double /*x*/, double /*y*/, double /*z*/) {}
    virtual void showAxes(Services &) {}
    virtual void mnuRenderReset_Click() {}
    virtual void view3d_Click(int /*index*/) {}

    // The object's view record: its shown flag, the look of its mesh and its name.
    virtual bool ObjectShown(const Ship &, int /*objIndex*/) const { return false; }
    // Render quality of the object's mesh: 128 solid flat unlit, 64 wireframe, 136 / 72 the
    // unselected looks.
    virtual void SetObjectQuality(Ship &, int /*objIndex*/, int /*quality*/) {}
    // The mesh colour, components 0..255 as the selection colour preference stores them.
    virtual void SetObjectColour(Ship &, int /*objIndex*/, float /*red*/, float /*green*/,
                                 float /*blue*/)
    {}
    virtual void ShowLocalAxes(Ship &, int /*objIndex*/) {}
    // Takes the selection look off a previously selected object (textured: the render menu's
    // "&Textured" is ticked). The shown flag stays set while the mesh stays on its frame.
    virtual void ResetPreviousObject(Ship &, int /*objIndex*/, bool /*textured*/) {}
    // Shows or hides the object's mesh and sets its shown flag.
    virtual void showObject(Ship &, int /*objIndex*/) {}
    virtual void HideObject(Ship &, int /*objIndex*/) {}
    // The view record's name; its scene frame is named "peo_" + name.
    virtual void SetObjectViewName(Ship &, int /*objIndex*/, const std::string & /*name*/) {}
    // The rotation angles (radians) of the object's stored matrix.
    virtual Vec3 GetEulersFromMx(Ship &, Services &, int /*objIndex*/) { return {}; }
    // Copies matrix into the object's view record and places and turns its frame by it.
    virtual void TransposeAndRotate(Ship &, Services &, int /*objIndex*/, const Matrix & /*matrix*/)
    {}
    // Puts the object's frame back to the position and orientation of its stored matrix.
    virtual void ResetPeoObject(Ship &, Services &, int /*objIndex*/) {}
    // Hangs the object's frame (with everything below it) under the frame of the mother its
    // motherKey now names, or under the model's root frame for 0.
    virtual void RehangFrame(Ship &, Services &, int /*objIndex*/) {}
    // Takes a deleted object's mesh off its frame.
    virtual void RemoveObjectMesh(Ship &, int /*objIndex*/) {}
};

// Marker points and ship data.
class MarkerPort {
public:
    virtual ~MarkerPort() = default;
    // Reads a ship-data file into the ship's ship-data tables and ModelFiles and clears
    // peoOnly. The pipeline reads into a scratch ship and adopts the result only once the
    // load is decided.
    virtual void loadShpFile(Ship &, Services &, const std::string & /*file*/) {}
    // Moves the ship-data tables read into `from` over those of `into`. ModelFiles and peoOnly
    // are taken over by the pipeline itself.
    virtual void adoptShipData(Ship & /*into*/, Ship && /*from*/) {}
    virtual void checkForMex(Ship &, Services &) {}
    virtual int markerCount(const Ship &) const { return 0; }
    virtual void eraseMarkers(Ship &) {}

    // Writes the marker points as a MEX file (version 262 when isExpansion, else 258),
    // replacing an existing one; reports its own failures.
    virtual WriteOutcome ExportMEX(Ship &, Services &, const std::string & /*file*/,
                                   bool /*isExpansion*/)
    {
        return WriteOutcome::Unavailable;
    }
    // Rewrites the gun values of an existing SHP file; reports its own failures.
    virtual WriteOutcome saveSHPfile(Ship &, Services &, const std::string & /*file*/)
    {
        return WriteOutcome::Unavailable;
    }
    // Selects the "Guns" group node of the marker tree; false when there is none (no marker
    // data loaded), which leaves the gun markers out of a clone.
    virtual bool SelectGunsNode() { return false; }
    // Adds one marker from the node selected in the marker tree.
    virtual void cmdMexAdd_Click(Ship &, Services &) {}
    // With gun records loaded: whether a gun's recoil is bound to the named object. Nothing
    // when no gun records are loaded.
    virtual std::optional<bool> IsRecoilObject(const Ship &, const std::string & /*name*/) const
    {
        return std::nullopt;
    }
};

// Animations.
class AnimationPort {
public:
    virtual ~AnimationPort() = default;
    virtual void checkForMad(Ship &, Services &, const std::string & /*madFile*/) {}
    virtual void eraseAnimations(Ship &) {}

    // Writes the animation tables as a MAD file; reports its own failures.
    virtual WriteOutcome ExportMad(Ship &, Services &, const std::string & /*file*/)
    {
        return WriteOutcome::Unavailable;
    }
    // Prepares the "Keyframes" page for the object.
    virtual void CheckForAnim(Ship &, Services &, int /*objIndex*/) {}
    // The animated-object entry animIndex takes the object's new name.
    virtual void RenameAnimatedObject(Ship &, int /*animIndex*/, const std::string & /*name*/) {}
};

// The Wavefront OBJ road.
class ObjImportPort {
public:
    virtual ~ObjImportPort() = default;
    virtual void StartObjProcess(Ship &, Services &, const std::string & /*objFile*/) {}
};

// The ports of one main window. Each starts as its do-nothing default.
struct LoadPorts {
    std::shared_ptr<ShipModelPort> model = std::make_shared<ShipModelPort>();
    std::shared_ptr<ShipPanelsPort> panels = std::make_shared<ShipPanelsPort>();
    std::shared_ptr<PreviewPort> preview = std::make_shared<PreviewPort>();
    std::shared_ptr<MarkerPort> markers = std::make_shared<MarkerPort>();
    std::shared_ptr<AnimationPort> animation = std::make_shared<AnimationPort>();
    std::shared_ptr<ObjImportPort> objImport = std::make_shared<ObjImportPort>();
};

} // namespace hf
