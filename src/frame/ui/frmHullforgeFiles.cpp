// File > "&Save" and "S&ave As..." with the save type, "&Backup" > "&Create" and "&Load",
// "&Reload", and Help > "&About".
#include "base/Preferences.h"
#include "frame/Backups.h"
#include "frame/SaveCommands.h"
#include "frame/ui/frmAbout.h"
#include "frame/ui/frmHullforge.h"
#include "markers/ui/MexTreePage.h"

#include <QAction>
#include <QListWidget>
#include <QTreeWidget>

namespace hf {

void frmHullforge::mnuBUC_Click()
{
    const std::string file = CurrentFile();
    // A failed copy leaves any older backup in place, so the items keep their state.
    if (Guarded(frameServices_, "frmHullforge", "mnuBUC_Click", file,
                [&] { CreateBackup(file); })) {
        mnuRevBU->setEnabled(true);
        mnuBUC->setEnabled(true);
    }
}

bool frmHullforge::RestoreBackup(const std::string &file)
{
    bool restored = false;
    Guarded(frameServices_, "frmHullforge", "RestoreBackup", file,
            [&] { restored = hf::RestoreBackup(file); });
    return restored;
}

void frmHullforge::mnuRevBU_Click()
{
    if (pipeline_->busy())
        return;
    // Without a backup of the current file nothing is restored, and the ship on screen, which
    // still matches the files, is not reloaded.
    if (RevertToBackups(frameServices_, CurrentFile()) != RevertOutcome::Restored)
        return;
    SelectTab(TabSet::SSTab1, 0);
    Refresh();
    // Through the action, so that the render mode is applied again as after any reload.
    if (mnuReload->isEnabled())
        mnuReload->trigger();
    else
        mnuReload_Click();
}

void frmHullforge::mnuReload_Click()
{
    if (pipeline_->busy())
        return;
    // The SHP file and its LOD list are not read again: the list stays empty.
    lstLodFiles->clear();
    ship_.markers.treeMex.Clear();
    markerTree_->ShowTree();
    Cleanup(false);
    StartProcess();
}

void frmHullforge::mnuHelpAbout_Click()
{
    frmAbout about(frameServices_.prefs.info.appVersion, this);
    about.Form_Load();
    about.exec();
}

// --- Saving -----------------------------------------------------------------------------------

void frmHullforge::runSave(const std::function<void(SaveCommands &)> &save)
{
    if (pipeline_->busy())
        return;
    frameServices_.progress.SetBusy(true);
    SaveCommands saves(ship_, frameServices_, *this, *pipeline_->ports().markers,
                       *pipeline_->ports().animation);
    save(saves);
    frameServices_.progress.SetBusy(false);
}

void frmHullforge::mnuSaveAll_Click()
{
    runSave([&](SaveCommands &saves) { saves.mnuSaveAll_Click(mnuSaveTypeGMS->isChecked()); });
}

void frmHullforge::mnuSavePeo_Click()
{
    runSave([&](SaveCommands &saves) { saves.mnuSavePeo_Click(mnuSaveTypeGMS->isChecked()); });
}

void frmHullforge::mnuSaveMex_Click()
{
    runSave([&](SaveCommands &saves) { saves.mnuSaveMex_Click(mnuSaveTypeGMS->isChecked()); });
}

void frmHullforge::mnuSaveMad_Click()
{
    runSave([&](SaveCommands &saves) { saves.mnuSaveMad_Click(); });
}

void frmHullforge::mnuFileSaveSHP_Click()
{
    runSave([&](SaveCommands &saves) { saves.mnuFileSaveSHP_Click(); });
}

void frmHullforge::mnuFileSaveAs_Click()
{
    runSave([&](SaveCommands &saves) { saves.mnuFileSaveAs_Click(mnuSaveTypeGMS->isChecked()); });
}

void frmHullforge::mnuSaveTypeGM_Click()
{
    mnuSaveTypeGMS->setChecked(false);
    mnuSaveTypeGM->setChecked(true);
    SetSaveType(frameServices_.prefs, environment_.prefsStore, false);
}

void frmHullforge::mnuSaveTypeGMS_Click()
{
    mnuSaveTypeGM->setChecked(false);
    mnuSaveTypeGMS->setChecked(true);
    SetSaveType(frameServices_.prefs, environment_.prefsStore, true);
}

} // namespace hf
