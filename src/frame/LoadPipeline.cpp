#include "frame/LoadPipeline.h"

#include "base/NumberRules.h"
#include "base/OptionSwitches.h"
#include "base/Preferences.h"
#include "frame/BackupOffer.h"
#include "frame/LodFiles.h"
#include "model/Hierarchy.h"
#include "model/ModelFaults.h"

#include <ctime>
#include <optional>
#include <system_error>
#include <unordered_set>

namespace hf {

namespace {

constexpr const char *kModule = "frmHullforge";

// The current date and time in the system's default text form.
std::string localDateTime()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    if (std::strftime(text, sizeof text, "%x %X", &local) == 0)
        return {};
    return text;
}

// What reading a LOD list gives, held back until the load through the ship-data file is
// decided: the first mesh and the other entries.
class HeldLodList : public LodListView {
public:
    explicit HeldLodList(const LodListView &view)
        : view_(view)
    {}
    std::string CurrentFile() const override { return view_.CurrentFile(); }
    void SetCurrentFile(const std::string &path) override { firstMesh = path; }
    void AddLodFile(const std::string &entry) override { entries.push_back(entry); }

    std::optional<std::string> firstMesh;
    std::vector<std::string> entries;

private:
    const LodListView &view_;
};

} // namespace

const char *const LoadPipeline::kOpenFilter =
    "Geometry Files (*.peo,*.geo)|*.peo;*.geo|Grenmarch SHP files (*.shp)|*.shp|"
    "Wavefront OBJ files (*.obj)|*.obj";

// Keeps the window's commands disabled while a load runs; nested loads (the SHP road runs
// StartProcess, the OBJ road PEOand3Dmain) share one busy period.
class LoadPipeline::BusyScope {
public:
    explicit BusyScope(LoadPipeline &pipeline)
        : pipeline_(pipeline)
    {
        if (pipeline_.busyDepth_++ == 0)
            pipeline_.services_.progress.SetBusy(true);
    }
    ~BusyScope()
    {
        if (--pipeline_.busyDepth_ == 0)
            pipeline_.services_.progress.SetBusy(false);
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    LoadPipeline &pipeline_;
};

LoadPipeline::LoadPipeline(Ship &ship, Services &services, FrameView &view,
                           LoadSummaryPort &summary, LoadPorts ports, fs::path programFolder)
    : now(localDateTime)
    , ship_(ship)
    , services_(services)
    , view_(view)
    , summary_(summary)
    , ports_(std::move(ports))
    , programFolder_(std::move(programFolder))
{
    RequireEveryPort(ports_);
}

std::string LoadPipeline::openedFolder() const
{
    return openedFolder_.empty() ? FolderOf(view_.CurrentFile()) : openedFolder_;
}

void LoadPipeline::setOpenedFolder(std::string folder)
{
    openedFolder_ = std::move(folder);
}

std::string LoadPipeline::currentBase() const
{
    return BaseName(view_.CurrentFile());
}

void LoadPipeline::mnuFileOpen_Click()
{
    if (busy())
        return;
    const std::string current = view_.CurrentFile();
    FileChoice choice;
    choice.filter = kOpenFilter;
    choice.filterIndex = services_.prefs.DefaultFileType == 0 ? 1 : 2;
    choice.initialDir = TextFromPath(programFolder_);
    if (services_.prefs.UseCustomStartDir)
        choice.initialDir = services_.prefs.CustomStartDir;
    else if (!current.empty())
        choice.initialDir = FolderOf(current);
    choice.fileName = view_.DialogFileName();

    const std::optional<std::string> chosen = services_.prompts.OpenFileName(choice);
    // A cancelled dialog loads nothing, whatever name the dialog still holds.
    if (!chosen || chosen->empty() || *chosen == current)
        return;
    LoadThisFile(*chosen);
    view_.Refresh();
}

void LoadPipeline::forgetSelection()
{
    ship_.frame.modelFiles = ModelFiles{};
    view_.ClearLodFiles();
    view_.SetKeyCaption("");
    clearSelectedObject();
}

void LoadPipeline::clearSelectedObject()
{
    // The selection line names the selected object: it goes with it.
    ship_.frame.selectedObject = -1;
    view_.SetSelectionCaption("");
}

void LoadPipeline::LoadThisFile(const std::string &fileName)
{
    if (busy())
        return;
    BusyScope busy(*this);
    loadThisFile(fileName);
}

void LoadPipeline::loadThisFile(const std::string &fileName)
{
    // Whatever road the name takes, and also when it takes none, the companion paths, the LOD
    // file list, the key label and the selection of the previous ship are forgotten first.
    forgetSelection();
    const std::string extension = LCase(Right(fileName, 4));
    const bool known =
        extension == ".peo" || extension == ".geo" || extension == ".shp" || extension == ".obj";
    std::error_code ec;
    if (known && !fs::exists(PathFromText(fileName), ec) && !ec) {
        // Nothing to load, and no log to start beside a file that is not there. (Something
        // there that is no file, a folder or a pipe, is the reader's to refuse.)
        services_.prompts.MsgBox("The file " + fileName + " does not exist.");
    } else if (extension == ".peo" || extension == ".geo") {
        openedFolder_.clear();
        view_.SetLodPath("");
        view_.SetCurrentFile(fileName);
        view_.SetCommandEnabled(FrameCommand::FileSaveSHP, false);
        ship_.frame.peoOnly = true;
        startProcess();
    } else if (extension == ".shp") {
        // The ship data goes into a scratch ship first: when its LOD list is missing, the
        // loaded ship, its ship data and its companion paths stay exactly as they were.
        Ship read;
        ports_.markers->loadShpFile(read, services_, fileName);
        const std::string folder = FolderOf(fileName);
        const std::optional<fs::path> lodList =
            ResolveExisting(PathFromText(folder), read.frame.modelFiles.lodFile);
        std::error_code ec;
        // A list that names no mesh (empty, or broken before its first mesh line) is no LOD
        // list either: loading on would reload the previous ship's file under this ship's data.
        HeldLodList held(view_);
        if (lodList && fs::is_regular_file(*lodList, ec))
            ports_.model->loadLodFile(ship_, services_, held, TextFromPath(*lodList), true);
        if (!held.firstMesh) {
            services_.prompts.MsgBox("No LOD file found! Aborting load.");
        } else {
            ship_.frame.modelFiles = read.frame.modelFiles;
            ship_.frame.peoOnly = read.frame.peoOnly;
            ports_.markers->adoptShipData(ship_, std::move(read));
            view_.SetLodPath(folder);
            openedFolder_ = folder;
            view_.SetCurrentFile(*held.firstMesh);
            for (const std::string &entry : held.entries)
                view_.AddLodFile(entry);
            view_.SetCommandEnabled(FrameCommand::MultiFile, true);
            view_.SetCommandEnabled(FrameCommand::FileSaveSHP, true);
            startProcess();
        }
    } else if (extension == ".obj") {
        startObjProcess(fileName);
    } else {
        services_.prompts.MsgBox("Sorry this file type is not supported!");
    }
    view_.SetDialogFileName(fileName);
}

bool LoadPipeline::StartProcess()
{
    if (busy())
        return false;
    BusyScope busy(*this);
    return startProcess();
}

bool LoadPipeline::startProcess()
{
    bool loaded = false;
    Guarded(services_, kModule, "StartProcess", "", [&] {
        const std::string base = currentBase();
        // The log restarts beside the ship only where the user's own choice put it: a file
        // that exists in the folder of the file opened. A list entry pointing elsewhere, or a
        // folder that takes no log, has its log in the fallback folder.
        const std::string current = view_.CurrentFile();
        std::error_code ec;
        const bool besideAllowed =
            fs::is_regular_file(PathFromText(current), ec) && LiesInFolder(current, openedFolder());
        const ShipLogStart log = ports_.shipLog->RestartShipLog(current, besideAllowed);
        modelLogPath_ = TextFromPath(log.path);
        logMoved_ = log.moved;
        services_.log.WriteLog(services_.prefs.info.appTitle + " log opened: " + now(), 0);
        services_.log.WriteLog(std::string(30, '-'), 0);

        bool backedUp = false;
        // A backup is offered only where the log may go: beside a ship in the folder opened.
        if (services_.prefs.AlwaysShowBackup && besideAllowed)
            backedUp = CheckForBackup(services_, view_.CurrentFile());
        view_.SetCommandEnabled(FrameCommand::BackupLoad, backedUp);
        view_.SetCommandEnabled(FrameCommand::BackupCreate, !backedUp);
        view_.SetCommandEnabled(FrameCommand::Reload, true);

        view_.ClearAnimationLists();
        view_.SelectTab(TabSet::SSTab1, 0);
        view_.SelectTab(TabSet::SSTab2, 0);
        view_.ShowProgressBars(true);
        shipLoaded_ = false;
        view_.Yield();

        if (!PEOand3Dmain(false)) {
            // Not a load: nothing is shown as loaded. The previous ship has been emptied and
            // what was read is no ship, so neither may be saved over the file.
            const std::string failed = view_.CurrentFile();
            showNoShip();
            services_.progress.SetStatus("Load failed: " + failed);
            view_.Yield();
            return;
        }

        const auto [publicCount, localCount] = ports_.panels->MaterialCounts(ship_);
        view_.SetMaterialCounts(publicCount, localCount);
        if (!services_.switches.chkMEXload)
            ports_.markers->checkForMex(ship_, services_);
        const std::string madFile =
            ship_.frame.modelFiles.madFile.empty() ? base + "mad" : ship_.frame.modelFiles.madFile;
        ports_.animation->checkForMad(ship_, services_, madFile);

        const std::size_t damagedLists = ship_.model.damagedLists.size();
        std::string status = damagedLists == 0
                                 ? std::string("Ship loaded")
                                 : "Ship opened with damage: " + std::to_string(damagedLists)
                                       + (damagedLists == 1 ? " list" : " lists")
                                       + " could not be read (save it under a new name)";
        if (logMoved_)
            status += "; its log is " + modelLogPath_;
        closeLoad(status);
        loaded = true;
        view_.Yield();

        if (((ports_.model->peoVersion(ship_) == 1280 && !ship_.frame.peoOnly) || damagedLists > 0)
            && !summary_.NotesEmpty()) {
            // The load is over: the summary is read with the normal pointer. It is modal, so
            // the window stays out of reach until it is closed.
            services_.progress.SetBusy(false);
            summary_.ShowModal();
            services_.progress.SetBusy(true);
        }
    });
    return loaded;
}

void LoadPipeline::showNoShip()
{
    view_.ShowProgressBars(false);
    forgetSelection();
    view_.SetObjectNameCaptions("");
    view_.SetMexKeyCaption("");
    view_.ShowNoShip();
    shipLoaded_ = false;
}

void LoadPipeline::closeLoad(const std::string &status)
{
    const double e = ship_.frame.modelExtent;
    ports_.preview->AddPointLight(200, 200, 200, -e, -e, 0);
    lightAdded_ = true;

    clearSelectedObject();
    view_.SetMexKeyCaption("");
    ports_.preview->mnuRenderReset_Click();
    ports_.preview->view3d_Click(0);
    view_.EnableAllMainTabs();
    view_.ResetObjectSize();
    view_.SetCommandEnabled(FrameCommand::AddToLod, true);
    view_.SetKeyCaption("");

    view_.ShowProgressBars(false);
    services_.progress.SetStatus(status);
    shipLoaded_ = true;
}

void LoadPipeline::mnuImportFromObj_Click()
{
    if (busy())
        return;
    const std::string current = view_.CurrentFile();
    const std::string remembered = view_.DialogFileName();
    FileChoice choice;
    choice.filter = "Wavefront Object files (*.obj)|*.obj";
    choice.filterIndex = 1;
    choice.initialDir = TextFromPath(programFolder_);
    if (services_.prefs.UseCustomStartDir)
        choice.initialDir = services_.prefs.CustomStartDir;
    else if (!current.empty())
        choice.initialDir = FolderOf(current);
    const std::optional<std::string> chosen = services_.prompts.OpenFileName(choice);
    if (!chosen || chosen->empty() || LCase(Right(*chosen, 4)) != ".obj")
        return;
    view_.SetCurrentFile(*chosen);
    StartObjProcess(*chosen);
    view_.SetDialogFileName(remembered);
    view_.Refresh();
}

void LoadPipeline::StartObjProcess(const std::string &objFile)
{
    if (busy())
        return;
    BusyScope busy(*this);
    startObjProcess(objFile);
}

void LoadPipeline::startObjProcess(const std::string &objFile)
{
    view_.ClearLogBox();
    const ObjImportOutcome outcome =
        ports_.objImport->ImportObjFile(ship_, services_, objFile, view_.CurrentFile());
    // The model tables are kept: the OBJ was added to them.
    if (!PEOand3Dmain(true)) {
        showNoShip();
        services_.progress.SetStatus("Load failed: " + objFile);
        view_.Yield();
        return;
    }
    Guarded(services_, kModule, "StartObjProcess", objFile, [&] {
        // The material list of an OBJ load always merges materials whose fields all match.
        const std::int16_t kept = services_.prefs.DuplicateMaterials;
        services_.prefs.DuplicateMaterials = 1;
        ports_.panels->ShowMaterials(ship_, services_);
        services_.prefs.DuplicateMaterials = kept;
        const auto [publicCount, localCount] = ports_.panels->MaterialCounts(ship_);
        view_.SetMaterialCounts(publicCount, localCount);

        ports_.markers->checkForMex(ship_, services_);
        if (ship_.frame.modelFiles.madFile.empty())
            ports_.animation->checkForMad(ship_, services_, currentBase() + "mad");
        // A load that a failure cut short is not reported as a loaded ship.
        closeLoad(outcome == ObjImportOutcome::Complete ? "Ship loaded"
                                                        : "Load incomplete: " + objFile);
        view_.Yield();
    });
}

bool LoadPipeline::PEOand3Dmain(bool skipImport)
{
    BusyScope busy(*this);
    bool modelRead = false;
    Guarded(services_, kModule, "PEOand3Dmain", "", [&] {
        view_.SetTimerEnabled(false);
        view_.Yield();
        Cleanup(skipImport);
        // The summary keeps the messages of loads after which it was not shown; closing it
        // empties it.

        ++nLogFiles_;
        logFiles_.resize(static_cast<std::size_t>(nLogFiles_) + 1);
        // The log this load writes: where StartProcess started it (which may be the fallback
        // folder, or none), or beside the OBJ file the user chose.
        logFiles_[static_cast<std::size_t>(nLogFiles_)] =
            skipImport ? currentBase() + "log" : modelLogPath_;

        if (!skipImport && !ports_.model->importPEO(ship_, services_, view_.CurrentFile()))
            return;
        const int count = ports_.model->objectCount(ship_);
        if (count < 1) {
            // The context still names the last procedure that recorded one (Cleanup).
            SetErrorContext(kModule, "PEOand3Dmain", "");
            throw Error("The model holds no objects.");
        }
        // A damaged model is named once, fault by fault, before any step trips over it.
        const std::vector<std::string> faults = ModelFaults(ship_.model);
        if (!faults.empty()) {
            SetErrorContext(kModule, "PEOand3Dmain", view_.CurrentFile());
            std::string text = "The model cannot be shown:";
            constexpr std::size_t kNamed = 20;
            for (std::size_t i = 0; i < faults.size() && i < kNamed; ++i)
                text += "\r\n" + faults[i];
            if (faults.size() > kNamed)
                text += "\r\n... and " + std::to_string(faults.size() - kNamed) + " more objects";
            throw Error(text);
        }
        // Only a model that was read may be saved, and one read with damaged lists only
        // under another name: a save over its file would write the lost lists as empty.
        const std::vector<std::string> &damaged = ship_.model.damagedLists;
        view_.SetCommandEnabled(FrameCommand::FileSave, damaged.empty());
        view_.SetCommandEnabled(FrameCommand::FileSaveAs, true);
        for (const std::string &list : damaged)
            summary_.AddLoadMessage(list);
        modelRead = true;

        ship_.frame.modelExtent = 0;
        ports_.panels->CreateObjectTree(ship_, services_);
        ports_.preview->SizeObjectViews(ship_, count);
        services_.progress.SetStatus("Adding 3D objects");
        progressMaximum_ = count + 1;
        services_.progress.SetProgress(0, 0, progressMaximum_);
        view_.Yield();

        RecursivelyCreate3Dobjects(0, true);
        ports_.panels->ShowMaterials(ship_, services_);

        ports_.preview->PlaceCamera(0, 0, 2 * ship_.frame.modelExtent);
        ports_.preview->showAxes(services_);
        ports_.panels->SelectRootNode();
        view_.SetObjectNameCaptions(ports_.model->objectName(ship_, 0));
        ports_.panels->SetObjectDetails(ship_, services_, 0, true);
        view_.SetTimerEnabled(true);
    });
    return modelRead;
}

void LoadPipeline::RecursivelyCreate3Dobjects(int objIndex, bool first)
{
    if (first)
        created3Dobjects_ = 0;
    // An explicit stack instead of recursion: a deep hierarchy must not exhaust the call
    // stack, and a node reached twice (a damaged tree) is built only once.
    std::vector<int> pending{objIndex};
    std::unordered_set<int> visited;
    const RecordScope records(ship_.model);
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        if (!visited.insert(index).second)
            continue;
        Guarded(services_, kModule, "RecursivelyCreate3Dobjects", std::to_string(index), [&] {
            ports_.preview->Add3Dobject(ship_, services_, index);
            ++created3Dobjects_;
            if (progressMaximum_ < created3Dobjects_)
                progressMaximum_ = created3Dobjects_;
            services_.progress.SetProgress(0, created3Dobjects_, progressMaximum_);
            view_.Refresh();
            view_.Yield();
            const std::vector<int> children = ports_.panels->Children(ship_, index);
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back(*child);
        });
    }
}

void LoadPipeline::Cleanup(bool keepModel)
{
    Guarded(services_, kModule, "Cleanup", "", [&] {
        if (!keepModel) {
            ports_.panels->ClearMaterialList();
            view_.ClearTextureList();
            ports_.panels->ClearThumbnails();
        }
        ports_.panels->ClearTree();
        view_.ClearLogBox();
        if (ports_.preview->ModelFrameHasChildren()) {
            if (view_.MainTabEnabled(6) && ports_.markers->markerCount(ship_) > 0)
                ports_.preview->RemoveMarkerMeshes(ship_);
            ports_.preview->DetachObjectFrames(ship_, ports_.model->objectCount(ship_));
        }
        if (lightAdded_) {
            ports_.preview->RemoveLight();
            lightAdded_ = false;
        }
        if (!keepModel) {
            ports_.preview->EraseObjectViews(ship_);
            ports_.model->eraseModel(ship_);
        }
        ports_.preview->EraseMarkerViews(ship_);
        ports_.markers->eraseMarkers(ship_);
        ports_.animation->eraseAnimations(ship_);
    });
}

void LoadPipeline::QueryUnloadLogs(int major, int minor)
{
    if (nLogFiles_ <= 0)
        return;
    const std::string question = "Hullforge has generated " + std::to_string(nLogFiles_)
                                 + " logfiles. Do you want to keep them?";
    const std::string title = "Hullforge " + std::to_string(major) + "." + std::to_string(minor)
                              + ", initiating shutdown sequence...";
    if (services_.prompts.MsgBox(question, MsgButtons::YesNo, MsgIcon::Question, title)
        != MsgResult::No)
        return;
    for (const std::string &log : logFiles_) {
        if (log.empty())
            continue;
        std::error_code ec;
        const fs::path path = PathFromText(log);
        if (fs::is_regular_file(path, ec))
            fs::remove(path, ec);
    }
}

} // namespace hf
