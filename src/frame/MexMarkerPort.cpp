/*
 * Joins the marker code to the window: each operation that needs a MarkerContext gets it from
 * context(), which also remembers the ship and services. Commands from the pages carry neither, so
 * they run on the remembered pair and do nothing before there is one. Run wraps a command between
 * reading the page's controls and showing them again. The frame and the page are optional, and
 * calls meant for an absent one are dropped.
 */
#include "frame/MexMarkerPort.h"

#include "base/Error.h"
#include "base/Paths.h"
#include "base/Preferences.h"
#include "frame/BackupOffer.h"
#include "markers/MexFile.h"

#include <system_error>

namespace hf {

MexMarkerPort::MexMarkerPort(std::shared_ptr<ScenePreview> preview, MexChecks &checks)
    : preview_(std::move(preview))
    , checks_(&checks)
{}

void MexMarkerPort::noShipData()
{
    throw Error("The marker port has no ship data: plug it in behind a ShipDataPort.");
}

// Call this afresh for each operation, as it rebinds the preview and the gun table to the ship at
// hand. Plain pointers to both arguments are kept, so ship and services must stay alive until the
// next call replaces them. A gun table set from outside takes precedence over the ship's own.
MarkerContext MexMarkerPort::context(Ship &ship, Services &services)
{
    ship_ = &ship;
    services_ = &services;
    preview_->UseServices(services);
    shipGuns_.bind(ship.shipData);
    return MarkerContext{ship, services, *preview_, guns_ ? *guns_ : shipGuns_, *checks_, *this};
}

void MexMarkerPort::checkForMex(Ship &ship, Services &services)
{
    MarkerContext ctx = context(ship, services);
    Guarded(services, "frmHullforge", "checkForMex", "", [&] {
        CreateMexTree(ship.markers.treeMex);
        // Shows the empty tree before any reading starts; the second TreeRebuilt below shows it
        // filled, with the root selected.
        TreeRebuilt();
        const std::string current = frame_ ? frame_->CurrentFile() : std::string();
        const std::string mexPath = BaseName(current) + "mex";
        // The game's files come from a platform that ignores letter case.
        const std::optional<fs::path> existing = ResolveExisting(fs::path(), mexPath);
        std::error_code ec;
        // The error code keeps a failed file query from throwing; a folder of that name counts as
        // no file and leads to the default markers.
        if (existing && fs::is_regular_file(*existing, ec)) {
            // With the preference off no backup is offered and backedUp is false, which leaves
            // creating a backup enabled and loading one disabled.
            const bool backedUp = services.prefs.AlwaysShowBackup
                                  && CheckForBackup(services, TextFromPath(*existing));
            if (frame_) {
                frame_->SetCommandEnabled(FrameCommand::BackupLoad, backedUp);
                frame_->SetCommandEnabled(FrameCommand::BackupCreate, !backedUp);
            }
            GetMexInfo(ctx, *existing);
            // Names this step as the error context again once the reader has returned.
            SetErrorContext("frmHullforge", "checkForMex", "");
            for (const Object3D &r : preview_->mex3Dobjects)
                services.log.WriteLog("  chunk: " + r.name, 2);
            SetDeleteEnabled(false);
        } else {
            MakeDefaultMarkers(ctx);
            SetErrorContext("frmHullforge", "checkForMex", "");
            services.progress.SetStatusPanel(3, "");
        }
        ship.markers.treeMex.Select(MexTree::kRootKey);
        TreeRebuilt();
    });
}

WriteOutcome MexMarkerPort::ExportMEX(Ship &ship, Services &services, const std::string &file,
                                      bool isExpansion)
{
    // Does not go through context(), so the remembered ship and services stay as they were.
    return hf::ExportMEX(ship, services, *this, PathFromText(file), isExpansion)
               ? WriteOutcome::Written
               : WriteOutcome::Failed;
}

void MexMarkerPort::treeMex_NodeCheck(Ship &ship, Services &services, const std::string &key,
                                      bool checked)
{
    MarkerContext ctx = context(ship, services);
    hf::treeMex_NodeCheck(ctx, key, checked);
}

void MexMarkerPort::setMarkerView(MarkerView *page)
{
    // The page is stored before Connect, so calls it makes back into this port already reach it.
    // Null detaches the page.
    page_ = page;
    if (page_)
        page_->Connect(*this);
}

void MexMarkerPort::Run(const std::function<void(MarkerEditing &)> &command)
{
    // Nothing was loaded yet: there is no marker to act on.
    if (!ship_ || !services_)
        return;
    Run(*ship_, *services_, command);
}

void MexMarkerPort::Run(Ship &ship, Services &services,
                        const std::function<void(MarkerEditing &)> &command)
{
    MarkerContext ctx = context(ship, services);
    if (page_)
        page_->PullPage(pageState_);
    // The editing object refers to the port's own page state, so what the command changes there is
    // what ShowPage then displays.
    MarkerEditing editing{ctx, pageState_, *this};
    command(editing);
    if (page_)
        page_->ShowPage(pageState_);
}

bool MexMarkerPort::SelectGunsNode()
{
    if (!ship_ || !services_)
        return false;
    bool selected = false;
    // The result comes out through the captured variable because Run's commands return nothing.
    Run([&](MarkerEditing &e) { selected = hf::SelectGunsNode(e.ctx); });
    return selected;
}

void MexMarkerPort::cmdMexAdd_Click(Ship &ship, Services &services)
{
    Run(ship, services, [](MarkerEditing &e) { hf::cmdMexAdd_Click(e); });
}

void MexMarkerPort::ScaleMexChunks(Ship &ship, Services &services, float factor)
{
    Run(ship, services, [factor](MarkerEditing &e) { hf::ScaleMexChunks(e, factor); });
}

std::optional<int> MexMarkerPort::ChooseColour(int initial)
{
    // Without a page there is nobody to ask, and the answer is the same as no colour chosen.
    return page_ ? page_->ChooseColour(initial) : std::nullopt;
}

bool MexMarkerPort::OfferBackup(const std::string &file)
{
    // Gives false until a first context() call has supplied the services.
    return services_ && CheckForBackup(*services_, file);
}

void MexMarkerPort::SetBackupCommands(bool backupLoaded)
{
    if (frame_) {
        frame_->SetCommandEnabled(FrameCommand::BackupLoad, backupLoaded);
        frame_->SetCommandEnabled(FrameCommand::BackupCreate, !backupLoaded);
    }
}

void MexMarkerPort::ClearLogBox()
{
    if (frame_)
        frame_->ClearLogBox();
}

void MexMarkerPort::Yield()
{
    if (frame_)
        frame_->Yield();
}

void MexMarkerPort::SetDeleteEnabled(bool enabled)
{
    if (page_)
        page_->SetDeleteEnabled(enabled);
}

void MexMarkerPort::TreeRebuilt()
{
    if (page_)
        page_->TreeRebuilt();
}

} // namespace hf
