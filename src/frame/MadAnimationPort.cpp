#include "frame/MadAnimationPort.h"

#include "animation/KeyframeTools.h"
#include "animation/MadFile.h"
#include "base/Paths.h"
#include "base/Preferences.h"
#include "frame/BackupOffer.h"

namespace hf {

void MadAnimationPort::checkForMad(Ship &ship, Services &services, const std::string &madFile)
{
    const std::optional<fs::path> found = ResolveExisting({}, madFile);
    if (!found)
        return;
    // The file as it is spelt on disk: a ship's companion names need not match in letter case.
    const std::string file = TextFromPath(*found);
    Guarded(services, "frmHullforge", "checkForMad", file, [&] {
        const bool backedUp = services.prefs.AlwaysShowBackup && CheckForBackup(services, file);
        if (view_) {
            view_->SetCommandEnabled(FrameCommand::BackupLoad, backedUp);
            view_->SetCommandEnabled(FrameCommand::BackupCreate, !backedUp);
        }
        if (GetMadInfo(ship, services, file) == MadReadResult::NoFile)
            return;
        // The first node of the object tree is the root object's.
        if (pages_)
            pages_->AnimationsRead(0);
    });
}

void MadAnimationPort::eraseAnimations(Ship &ship)
{
    ship.animation.clear();
}

WriteOutcome MadAnimationPort::ExportMad(Ship &ship, Services &services, const std::string &file)
{
    if (view_)
        view_->ClearLogBox();
    switch (hf::ExportMad(ship, services, file)) {
    case MadWriteResult::Written:
        return WriteOutcome::Written;
    case MadWriteResult::NothingToWrite:
        return WriteOutcome::NothingToWrite;
    case MadWriteResult::Failed:
        break;
    }
    return WriteOutcome::Failed;
}

void MadAnimationPort::CheckForAnim(Ship &, Services &, int objIndex)
{
    if (pages_)
        pages_->CheckForAnim(objIndex);
}

void MadAnimationPort::RenameAnimatedObject(Ship &ship, int animIndex, const std::string &name)
{
    if (animIndex < 0 || animIndex >= ship.animation.nMadObjects())
        return;
    ship.animation.madObjects[static_cast<std::size_t>(animIndex)].name = name;
}

void MadAnimationPort::ScaleMADkeyfPos(Ship &ship, Services &services, int entry, float factor)
{
    // A Scale command calls in object order, once per object with an entry: a call that does
    // not continue that sequence starts a new command.
    if (pendingScaleCalls_.empty() || pendingScaleCalls_.front() != entry) {
        pendingScaleCalls_.clear();
        scaledEntries_.clear();
        for (const PeoObject &object : ship.model.objects)
            if (object.animIndex != -1)
                pendingScaleCalls_.push_back(object.animIndex);
    }
    if (!pendingScaleCalls_.empty() && pendingScaleCalls_.front() == entry)
        pendingScaleCalls_.pop_front();
    else
        pendingScaleCalls_.clear();
    if (scaledEntries_.insert(entry).second)
        hf::ScaleMADkeyfPos(ship, services, entry, factor);
    if (pendingScaleCalls_.empty())
        scaledEntries_.clear();
}

} // namespace hf
