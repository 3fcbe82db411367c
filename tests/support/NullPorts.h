/*
 * Supplies complete implementations of the port interfaces, so that code needing a LoadPorts can
 * run without the subsystems behind it. Calls with no result drop their arguments, and calls with
 * one return a fixed value such as false, 0, an empty list or an outcome other than success. Two
 * methods do more: MaterialCounts reads the ship, and BesideShipLog starts a log through
 * RestartShipLogFile. NullLoadPorts gathers seven of the classes into one bundle whose pointers a
 * caller can then replace one by one; NullObjectNames and NullMexChecks are not part of it and are
 * passed on their own.
 */
#pragma once

// Named stand-ins for the ports between subsystems: each does nothing and gives the neutral
// answer (nothing shown, nothing read, nothing written). Tests plug them in where a subsystem is
// not under test and derive from them to watch a few calls; the product plugs in the real ports.

#include "base/Paths.h"
#include "frame/FileLog.h"
#include "frame/LoadPorts.h"
#include "markers/MexChecks.h"
#include "model/ObjectEditing.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hf {

// Object name lists no one shows: the edits' name changes go nowhere.
class NullObjectNames : public ObjectNameLists {
public:
    void AddName(const std::string &) override {}
    void ReplaceFirstName(const std::string &, const std::string &) override {}
    void RemoveFirstName(const std::string &) override {}
};

// Remembers nothing between calls. A derived class that needs one answer to follow from another
// call, such as ModelFrameHasChildren after Add3Dobject, has to override both and keep the state
// itself, as FakePreview does.
class NullPreviewPort : public PreviewPort {
public:
    void Initialise3Dview(Services &) override {}
    void Add3Dobject(Ship &, Services &, int) override {}
    void SizeObjectViews(Ship &, int) override {}
    void GrowObjectViews(Ship &, int) override {}
    // Stays false even after Add3Dobject, so code that asks whether a model is on screen takes its
    // nothing-shown path.
    bool ModelFrameHasChildren() const override { return false; }
    void RemoveMarkerMeshes(Ship &) override {}
    void DetachObjectFrames(Ship &, int) override {}
    void RemoveLight() override {}
    void EraseObjectViews(Ship &) override {}
    void EraseMarkerViews(Ship &) override {}
    void AddPointLight(int, int, int, double, double, double) override {}
    void PlaceCamera(double, double, double) override {}
    void showAxes(Services &) override {}
    void mnuRenderReset_Click() override {}
    void view3d_Click(int) override {}
    bool ObjectShown(const Ship &, int) const override { return false; }
    void SetObjectQuality(Ship &, int, int) override {}
    void SetObjectColour(Ship &, int, float, float, float) override {}
    void ShowLocalAxes(Ship &, int) override {}
    void ResetPreviousObject(Ship &, int, bool) override {}
    void showObject(Ship &, int) override {}
    void HideObject(Ship &, int) override {}
    void SetObjectViewName(Ship &, int, const std::string &) override {}
    // The same default Vec3 comes back whatever matrix the object has, so results computed from
    // these angles say nothing about the ship.
    Vec3 GetEulersFromMx(Ship &, Services &, int) override { return {}; }
    void TransposeAndRotate(Ship &, Services &, int, const Matrix &) override {}
    void ResetPeoObject(Ship &, Services &, int) override {}
    void RehangFrame(Ship &, Services &, int) override {}
    void HangFrames(Ship &, Services &, const std::vector<int> &) override {}
    void RemoveObjectMesh(Ship &, int) override {}
    void SetFramePosition(Ship &, Services &, int, const Vec3 &) override {}
};

class NullMarkerPort : public MarkerPort {
public:
    void loadShpFile(Ship &, Services &, const std::string &) override {}
    // The second ship is taken by rvalue reference but not moved from, so its data stays with the
    // caller and the first ship gains nothing.
    void adoptShipData(Ship &, Ship &&) override {}
    void checkForMex(Ship &, Services &) override {}
    int markerCount(const Ship &) const override { return 0; }
    void eraseMarkers(Ship &) override {}
    // No file is created, and the answer says so instead of claiming success. The same holds for
    // saveSHPfile below and for ExportMad.
    WriteOutcome ExportMEX(Ship &, Services &, const std::string &, bool) override
    {
        return WriteOutcome::Unavailable;
    }
    WriteOutcome saveSHPfile(Ship &, Services &, const std::string &) override
    {
        return WriteOutcome::Unavailable;
    }
    bool SelectGunsNode() override { return false; }
    void cmdMexAdd_Click(Ship &, Services &) override {}
    // Three answers are possible: yes, no and unknown. This one is unknown, which a caller must
    // not read as false.
    std::optional<bool> IsRecoilObject(const Ship &, const std::string &) const override
    {
        return std::nullopt;
    }
    void treeMex_NodeCheck(Ship &, Services &, const std::string &, bool) override {}
    // The pointer is not stored, so the view gets no calls from here and may go away at any time.
    void setMarkerView(MarkerView *) override {}
    void ScaleMexChunks(Ship &, Services &, float) override {}
};

class NullAnimationPort : public AnimationPort {
public:
    void checkForMad(Ship &, Services &, const std::string &) override {}
    void eraseAnimations(Ship &) override {}
    WriteOutcome ExportMad(Ship &, Services &, const std::string &) override
    {
        return WriteOutcome::Unavailable;
    }
    void CheckForAnim(Ship &, Services &, int) override {}
    void RenameAnimatedObject(Ship &, int, const std::string &) override {}
    void ScaleMADkeyfPos(Ship &, Services &, int, float) override {}
    void setAnimationView(AnimationView *) override {}
};

class NullShipModelPort : public ShipModelPort {
public:
    // Every read fails, so a pipeline on this port follows its failed-load path. A test that needs
    // a loaded ship overrides this together with objectCount and objectName, so that the three
    // agree.
    bool importPEO(Ship &, Services &, const std::string &) override { return false; }
    int objectCount(const Ship &) const override { return 0; }
    // Gives an empty name for any index, in range or not, whereas FakeModel throws for a bad one.
    std::string objectName(const Ship &, int) const override { return {}; }
    int peoVersion(const Ship &) const override { return 0; }
    void eraseModel(Ship &) override {}
    void loadLodFile(Ship &, Services &, LodListView &, const std::string &, bool) override {}
    // Leaves the file untouched and returns failure along with a text a caller can show.
    MatrixPatchResult applyMatrixToFile(Ship &, Services &, const std::string &) override
    {
        return {false, "no model is plugged in"};
    }
};

class NullShipPanelsPort : public ShipPanelsPort {
public:
    void ClearTree() override {}
    void CreateObjectTree(Ship &, Services &) override {}
    std::vector<int> Children(const Ship &, int) const override { return {}; }
    void SelectRootNode() override {}
    void SetObjectDetails(Ship &, Services &, int, bool) override {}
    void ClearMaterialList() override {}
    void ShowMaterials(Ship &, Services &) override {}
    // Reads the counts from the ship rather than returning zeros, so a fake that fills only the
    // model still gives matching numbers: after FakeModel's import the result is 3 and 2.
    std::pair<int, int> MaterialCounts(const Ship &ship) const override
    {
        return {ship.model.nPublicMaterials, ship.model.nLocalMaterials};
    }
    void ClearThumbnails() override {}
};

class NullObjImportPort : public ObjImportPort {
public:
    ObjImportOutcome ImportObjFile(Ship &, Services &, const std::string &,
                                   const std::string &) override
    {
        // Reports an import that did not finish; a test that wants to go past this step needs a
        // port answering Complete.
        return ObjImportOutcome::Incomplete;
    }
};

// A MEX read checked against nothing.
class NullMexChecks : public MexChecks {
public:
    void PointNameRead(Ship &, Services &, const std::string &, int, int) override {}
    void EndOfRead(Ship &, Services &, int) override {}
};

// Ship logs beside their ships only, with no fallback folder: the shell plugs in its FileLog
// (FileShipLog), which has one.
class BesideShipLog : public ShipLogPort {
public:
    // Unlike the null ports, this one can touch the disk, so a test that reaches it should use a
    // current file in a scratch folder.
    ShipLogStart RestartShipLog(const std::string &currentFile, bool besideAllowed) override
    {
        // No dot is added before "log", so the text from BaseName has to end with one for a name
        // like ship.log to result. The empty last argument stands for the absent fallback folder,
        // and besideAllowed is passed on unchanged.
        return RestartShipLogFile(PathFromText(BaseName(currentFile) + "log"), besideAllowed, {});
    }
};

// Every port a null one: a pipeline or window that runs with no subsystem plugged in.
inline LoadPorts NullLoadPorts()
{
    // New objects are made on each call, so two bundles share no port. A port pointer added to
    // LoadPorts needs a line here as well, or tests built on this bundle would find it unset.
    LoadPorts ports;
    ports.model = std::make_shared<NullShipModelPort>();
    ports.panels = std::make_shared<NullShipPanelsPort>();
    ports.preview = std::make_shared<NullPreviewPort>();
    ports.markers = std::make_shared<NullMarkerPort>();
    ports.animation = std::make_shared<NullAnimationPort>();
    ports.objImport = std::make_shared<NullObjImportPort>();
    ports.shipLog = std::make_shared<BesideShipLog>();
    return ports;
}

} // namespace hf
