#pragma once

// The load pipeline drives the main window and the code of the other subsystems through the
// small interfaces below. The window implements FrameView and LoadSummaryPort; the shell plugs
// the model, preview, marker, animation and import code into the others. None has a default
// body: tests plug in the named fakes of tests/support instead.
// The preview, marker and animation ports, which the subsystems also call among themselves,
// are declared below the shell in ship/SubsystemPorts.h.

#include "base/Services.h"
#include "base/TabSet.h"
#include "frame/FileLog.h"
#include "model/MatrixPatch.h"
#include "ship/Ship.h"
#include "ship/SubsystemPorts.h"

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
    // After a failed load: the window as before the first load, with no current file, so
    // that it shows no ship and no command acts on tables that no longer match what it shows.
    virtual void ShowNoShip() = 0;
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
    virtual bool importPEO(Ship &, Services &, const std::string &file) = 0;
    virtual int objectCount(const Ship &) const = 0;
    virtual std::string objectName(const Ship &, int index) const = 0;
    virtual int peoVersion(const Ship &) const = 0;
    // Erases objects, textures and materials.
    virtual void eraseModel(Ship &) = 0;
    // Reads a LOD list: with setCurrent the first mesh becomes the current file and the
    // others join the LOD file list.
    virtual void loadLodFile(Ship &, Services &, LodListView &, const std::string &lodFile,
                             bool setCurrent) = 0;
    // Copies the model's hierarchy and matrices into another level-of-detail file of this
    // ship; says whether it was patched and, if not, why.
    virtual MatrixPatchResult applyMatrixToFile(Ship &, Services &, const std::string &file) = 0;
};

// The object tree, the object panel, the material list and the thumbnail strip.
class ShipPanelsPort {
public:
    virtual ~ShipPanelsPort() = default;
    virtual void ClearTree() = 0;
    virtual void CreateObjectTree(Ship &, Services &) = 0;
    // The objects of the children of object objIndex's node, in the order the tree shows them.
    virtual std::vector<int> Children(const Ship &, int objIndex) const = 0;
    virtual void SelectRootNode() = 0;
    virtual void SetObjectDetails(Ship &, Services &, int objIndex, bool keepColour) = 0;
    virtual void ClearMaterialList() = 0;
    virtual void ShowMaterials(Ship &, Services &) = 0;
    // nPublicMaterials and nLocalMaterials as the reader and the material list left them.
    virtual std::pair<int, int> MaterialCounts(const Ship &ship) const = 0;
    virtual void ClearThumbnails() = 0;
};

// How reading and converting an OBJ file went.
enum class ObjImportOutcome {
    Complete,
    Incomplete, // a failure (already shown) ended the read or the conversion part way
};

// The Wavefront OBJ road: reads the file with its material library and adds it to the model
// tables. shipPath is the current file (status-bar panel 1), beside which textures are put.
class ObjImportPort {
public:
    virtual ~ObjImportPort() = default;
    virtual ObjImportOutcome ImportObjFile(Ship &, Services &, const std::string &objFile,
                                           const std::string &shipPath) = 0;
};

// The ports of one main window. Every one must be plugged in: the pipeline refuses to start
// with a port missing (RequireEveryPort), so no subsystem is silently left out.
struct LoadPorts {
    std::shared_ptr<ShipModelPort> model;
    std::shared_ptr<ShipPanelsPort> panels;
    std::shared_ptr<PreviewPort> preview;
    std::shared_ptr<MarkerPort> markers;
    std::shared_ptr<AnimationPort> animation;
    std::shared_ptr<ObjImportPort> objImport;
    std::shared_ptr<ShipLogPort> shipLog;
};

// Throws hf::Error naming the first port that is not plugged in.
void RequireEveryPort(const LoadPorts &ports);

} // namespace hf
