#pragma once

#include "frame/LoadPorts.h"
#include "markers/MarkerDisplay.h"
#include "markers/MarkerEditing.h"
#include "markers/ShipDataGuns.h"
#include "preview/ScenePreview.h"

#include <memory>

namespace hf {

// The load pipeline's and the save commands' road into the marker points: the MEX step of a
// load (checkForMex), the MEX file of Save All and "&MEX only", and the erasing of the marker
// table. The ship-data calls (SHP file, gun records) go on to the port given as shipData.
//
// The marker page and the checks against the ship data are plugged in when they exist; until
// then the tree is not shown and nothing is checked. The guns are the ship data's.
class MexMarkerPort : public MarkerPort,
                      public MarkerCommands,
                      private MarkerView,
                      private MarkerEditView {
public:
    // checks: the checks of a MEX read against the ship data; they outlive the port.
    MexMarkerPort(std::shared_ptr<ScenePreview> preview, MexChecks &checks);

    void setFrameView(FrameView *frame) { frame_ = frame; }
    // The marker pages: their controls run the marker commands through this port.
    void setMarkerView(MarkerView *page) override;
    // In place of the ship data's own gun table (tests).
    void setGunRecords(GunRecords *guns) { guns_ = guns; }

    // frmHullforge.checkForMex: the empty marker tree, then the MEX file of the current file's
    // base, or the default markers when there is none.
    void checkForMex(Ship &ship, Services &services) override;
    int markerCount(const Ship &ship) const override { return ship.markers.nMexChunks; }
    void eraseMarkers(Ship &ship) override { ship.markers.eraseTable(); }
    WriteOutcome ExportMEX(Ship &ship, Services &services, const std::string &file,
                           bool isExpansion) override;

    // The user's tick on a marker-tree node.
    void treeMex_NodeCheck(Ship &ship, Services &services, const std::string &key,
                           bool checked) override;

    // The ship data is ShipDataPort's, which stands in front of this port: reaching these
    // means the port was plugged in without it, and they say so.
    void loadShpFile(Ship &, Services &, const std::string &) override { noShipData(); }
    WriteOutcome saveSHPfile(Ship &, Services &, const std::string &) override { noShipData(); }
    std::optional<bool> IsRecoilObject(const Ship &, const std::string &) const override
    {
        noShipData();
    }
    // A ship-data read leaves the marker points as they are.
    void adoptShipData(Ship &, Ship &&) override {}
    // The object clone's gun markers: the guns group is selected first, then one marker is
    // added per object copied.
    bool SelectGunsNode() override;
    void cmdMexAdd_Click(Ship &ship, Services &services) override;
    // The object tools' Scale with "MEX" ticked.
    void ScaleMexChunks(Ship &ship, Services &services, float factor) override;

    // MarkerCommands: runs a marker command on the ship last handed to the port (the window's
    // one ship), with the pages' state taken from their controls and shown again afterwards.
    void Run(const std::function<void(MarkerEditing &)> &command) override;
    void Run(Ship &ship, Services &services, const std::function<void(MarkerEditing &)> &command);
    MarkerPageState &pageState() { return pageState_; }

    ScenePreview &preview() { return *preview_; }

private:
    MarkerContext context(Ship &ship, Services &services);
    [[noreturn]] static void noShipData();

    // MarkerView: the log box and message loop are the frame's, the rest the marker page's.
    void ClearLogBox() override;
    void Yield() override;
    void SetDeleteEnabled(bool enabled) override;
    void TreeRebuilt() override;
    std::optional<int> ChooseColour(int initial) override;
    // MarkerEditView: the frame's backup offer.
    bool OfferBackup(const std::string &file) override;
    void SetBackupCommands(bool backupLoaded) override;

    std::shared_ptr<ScenePreview> preview_;
    FrameView *frame_ = nullptr;
    MarkerView *page_ = nullptr;
    ShipDataGuns shipGuns_;
    GunRecords *guns_ = nullptr;
    MexChecks *checks_;
    MarkerPageState pageState_;
    // The ship and services of the last call from the window, for the pages' commands.
    Ship *ship_ = nullptr;
    Services *services_ = nullptr;
};

} // namespace hf
