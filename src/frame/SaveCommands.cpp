#include "frame/SaveCommands.h"

#include "base/NumberRules.h"
#include "base/Paths.h"
#include "base/Preferences.h"
#include "frame/BackupOffer.h"
#include "frame/HullforgePrefs.h"
#include "frame/LoadPipeline.h"
#include "model/Hierarchy.h"
#include "model/PeoWriter.h"

#include <string_view>
#include <system_error>

namespace hf {

namespace {

constexpr const char *kModule = "frmHullforge";

bool exists(const std::string &file)
{
    std::error_code ec;
    return fs::exists(PathFromText(file), ec);
}

std::string join(const std::vector<std::string> &parts, const char *separator)
{
    std::string text;
    for (const std::string &part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

std::string unavailable(const std::string &file, const char *kind)
{
    return file + " not written: no " + std::string(kind) + " writer is available";
}

} // namespace

std::string OwnBase(const std::string &currentPath)
{
    return BaseName(currentPath);
}

std::string LodBase(const std::string &lodPath, const std::string &currentPath)
{
    return lodPath + BaseName(FileNameOf(currentPath));
}

std::string SaveBase(SaveCommand command, const std::string &currentPath,
                     const std::string &lodPath)
{
    const bool usesLod =
        command == SaveCommand::All || command == SaveCommand::Mad || command == SaveCommand::Shp;
    return usesLod && !lodPath.empty() ? LodBase(lodPath, currentPath) : OwnBase(currentPath);
}

std::string PeoTarget(const std::string &currentPath)
{
    const std::string extension = LCase(Right(currentPath, 4));
    if (extension == ".peo" || extension == ".geo")
        return currentPath;
    return OwnBase(currentPath) + "peo";
}

std::vector<std::string> SaveFiles(SaveCommand command, const std::string &currentPath,
                                   const std::string &lodPath, const std::string &saveAsName)
{
    const std::string base = SaveBase(command, currentPath, lodPath);
    switch (command) {
    case SaveCommand::All:
        return {base + "peo", base + "mex", base + "mad"};
    case SaveCommand::Peo:
        return {PeoTarget(currentPath)};
    case SaveCommand::Mex:
        return {base + "mex"};
    case SaveCommand::Mad:
        return {base + "mad"};
    case SaveCommand::Shp:
        return {base + "shp"};
    case SaveCommand::SaveAs:
        return saveAsName.empty() ? std::vector<std::string>{}
                                  : std::vector<std::string>{saveAsName};
    }
    return {};
}

SaveCommands::SaveCommands(Ship &ship, Services &services, FrameView &view, MarkerPort &markers,
                           AnimationPort &animation)
    : ship_(ship)
    , services_(services)
    , view_(view)
    , markers_(markers)
    , animation_(animation)
{}

void SaveCommands::begin(const std::string &savingWhat)
{
    view_.ClearLogBox();
    services_.log.LogLine("\r\nSaving " + savingWhat);
}

void SaveCommands::finish(SaveResult &result, const char *doneText)
{
    result.succeeded = result.problems.empty();
    result.shown = result.succeeded ? std::string(doneText)
                                    : "Save incomplete: " + join(result.problems, "; ");
}

void SaveCommands::watchLog()
{
    logFailuresBefore_ = services_.log.WriteFailures();
}

void SaveCommands::show(SaveResult &result)
{
    // The files are what the command is for: a log that lost its lines meanwhile spoils none
    // of them, but the user should know the log does not tell this save.
    result.logLost = services_.log.WriteFailures() != logFailuresBefore_;
    if (result.logLost) {
        if (!result.shown.empty()
            && std::string_view("!.?").find(result.shown.back()) == std::string_view::npos)
            result.shown += '.';
        result.shown += ' ';
        result.shown += kLogNotWritten;
    }
}

// The PEO write of every command. A safety copy, when asked for, holds the file as it was until
// the new one is in place; it stays on disk when the write fails.
bool SaveCommands::writePeo(const char *procedure, const std::string &target,
                            const std::string &safetyCopy, bool isExpansion, SaveResult &result)
{
    // Stale hierarchy keys would write wrong links, so a failed recalculation stops the save
    // before the file is touched.
    if (!HierarchyRecalc(ship_, services_)) {
        result.problems.push_back(target + " not written: the hierarchy could not be updated");
        return false;
    }
    bool copied = false;
    const bool ok = Guarded(services_, kModule, procedure, "SavePEO|" + target, [&] {
        if (!safetyCopy.empty() && exists(target)) {
            CopyReplacing(PathFromText(target), PathFromText(safetyCopy));
            copied = true;
        }
        SavePEO(ship_, services_, PathFromText(target), isExpansion);
    });
    if (!ok) {
        result.problems.push_back(target + " not written");
        return false;
    }
    result.written.push_back(target);
    if (copied) {
        std::error_code ec;
        fs::remove(PathFromText(safetyCopy), ec);
    }
    return true;
}

void SaveCommands::writeMex(const std::string &file, bool isExpansion, SaveResult &result)
{
    recordOutcome(markers_.ExportMEX(ship_, services_, file, isExpansion), file, "MEX", result);
}

void SaveCommands::writeMad(const std::string &file, SaveResult &result)
{
    recordOutcome(animation_.ExportMad(ship_, services_, file), file, "MAD", result);
}

void SaveCommands::recordOutcome(WriteOutcome outcome, const std::string &file, const char *kind,
                                 SaveResult &result)
{
    switch (outcome) {
    case WriteOutcome::Written:
        result.written.push_back(file);
        break;
    case WriteOutcome::Failed:
        result.problems.push_back(file + " not written");
        break;
    case WriteOutcome::Unavailable:
        result.problems.push_back(unavailable(file, kind));
        break;
    case WriteOutcome::NothingToWrite:
        // Not a failure of the save: the ship has nothing of this kind to keep.
        result.skipped.push_back(file);
        break;
    }
}

SaveResult SaveCommands::mnuSaveAll_Click(bool isExpansion)
{
    SaveResult result;
    watchLog();
    SetErrorContext(kModule, "mnuSaveAll_Click", "");
    view_.SelectTab(TabSet::SSTab1, 0);
    const std::string base = SaveBase(SaveCommand::All, view_.CurrentFile(), view_.LodPath());
    begin(base + "peo");
    // No deletion first: the new file replaces the old one only once it is complete. A failed
    // PEO write ends the command, so the MEX and MAD files stay as they were.
    if (writePeo("mnuSaveAll_Click", base + "peo", {}, isExpansion, result)) {
        writeMex(base + "mex", isExpansion, result);
        writeMad(base + "mad", result);
    }
    finish(result, kSaveAllDone);
    show(result);
    services_.progress.SetStatus(result.shown);
    view_.Yield();
    return result;
}

SaveResult SaveCommands::mnuSavePeo_Click(bool isExpansion)
{
    SaveResult result;
    watchLog();
    SetErrorContext(kModule, "mnuSavePeo_Click", "");
    view_.SelectTab(TabSet::SSTab1, 0);
    const std::string current = view_.CurrentFile();
    const std::string base = OwnBase(current);
    begin(base + "peo");
    writePeo("mnuSavePeo_Click", PeoTarget(current), base + "pe~", isExpansion, result);
    finish(result, kSaveDone);
    show(result);
    services_.progress.SetStatus(result.shown);
    return result;
}

SaveResult SaveCommands::mnuSaveMex_Click(bool isExpansion)
{
    SaveResult result;
    watchLog();
    view_.SelectTab(TabSet::SSTab1, 0);
    writeMex(OwnBase(view_.CurrentFile()) + "mex", isExpansion, result);
    finish(result, kMexSaveDone);
    show(result);
    services_.progress.SetStatus(result.shown);
    view_.Yield();
    return result;
}

SaveResult SaveCommands::mnuSaveMad_Click()
{
    SaveResult result;
    watchLog();
    view_.SelectTab(TabSet::SSTab1, 0);
    const std::string file =
        SaveBase(SaveCommand::Mad, view_.CurrentFile(), view_.LodPath()) + "mad";
    writeMad(file, result);
    finish(result, kMadSaveDone);
    if (!result.skipped.empty()) {
        // "Done" would claim a file that was never written.
        result.succeeded = false;
        result.shown = std::string(kMadNothingToSave) + file + " not written.";
    }
    show(result);
    services_.progress.SetStatus(result.shown);
    view_.Yield();
    return result;
}

SaveResult SaveCommands::mnuFileSaveSHP_Click()
{
    SaveResult result;
    watchLog();
    SetErrorContext(kModule, "mnuFileSaveSHP_Click", "");
    view_.SelectTab(TabSet::SSTab1, 0);
    const std::string file =
        SaveBase(SaveCommand::Shp, view_.CurrentFile(), view_.LodPath()) + "shp";
    // The SHP writer only ever changes an existing file: without one there is nothing to do,
    // and saying "Save done!" would claim a write that never happened.
    const std::optional<fs::path> existing = ResolveExisting(fs::path(), file);
    if (!existing) {
        result.problems.push_back("Nothing to update: " + file + " does not exist.");
        result.shown = result.problems.front();
    } else {
        // The file as it is spelt on disk: the game's names need not match its letter case.
        const std::string target = existing->string();
        switch (markers_.saveSHPfile(ship_, services_, target)) {
        case WriteOutcome::Written:
            result.written.push_back(target);
            break;
        case WriteOutcome::Failed:
            result.problems.push_back(target + " not updated");
            break;
        case WriteOutcome::Unavailable:
            result.problems.push_back(target + " not updated: no SHP writer is available");
            break;
        case WriteOutcome::NothingToWrite:
            result.problems.push_back("Nothing to update in " + target);
            break;
        }
        finish(result, kSaveDone);
    }
    show(result);
    services_.prompts.MsgBox(result.shown, MsgButtons::OK, MsgIcon::None, {});
    return result;
}

SaveResult SaveCommands::mnuFileSaveAs_Click(bool isExpansion)
{
    SaveResult result;
    watchLog();
    SetErrorContext(kModule, "mnuFileSaveAs_Click", "");
    FileChoice choice;
    choice.filter = LoadPipeline::kOpenFilter;
    choice.filterIndex = 1;
    // The dialog starts on the ship being edited (after "Switch to..." that is no longer the
    // file last opened), or on the name chosen here before for that same ship.
    const std::string current = view_.CurrentFile();
    FrameData &frame = ship_.frame;
    choice.fileName = !frame.saveAsChosen.empty() && frame.saveAsChosenFor == current
                          ? frame.saveAsChosen
                          : current;
    const std::optional<std::string> chosen = services_.prompts.SaveFileName(choice);
    if (!chosen || chosen->empty())
        return result;
    frame.saveAsChosenFor = current;
    frame.saveAsChosen = *chosen;
    const std::string &file = *chosen;
    view_.SelectTab(TabSet::SSTab1, 0);
    begin(file);
    writePeo("mnuFileSaveAs_Click", file, file + "pe~", isExpansion, result);
    finish(result, kSaveDone);
    show(result);
    services_.progress.SetStatus(result.shown);
    return result;
}

void SetSaveType(Preferences &prefs, PrefsStore *store, bool isExpansion)
{
    prefs.DefaultFileFormat = isExpansion ? 1280 : 1026;
    if (store)
        writeRegKey(prefs, *store, "DefaultFileFormat");
}

} // namespace hf
