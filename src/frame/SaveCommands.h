#pragma once

#include "frame/LoadPorts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hf {

class PrefsStore;

// The File > "&Save" commands and "S&ave As...".
enum class SaveCommand { All, Peo, Mex, Mad, Shp, SaveAs };

// The done texts: the status line after a complete save ("&SHP only" shows its text in a
// message box).
inline constexpr const char *kSaveAllDone = "'Save All' done!";
inline constexpr const char *kSaveDone = "Save done!";
inline constexpr const char *kMexSaveDone = "MEX save done!";
inline constexpr const char *kMadSaveDone = "MAD save done!";
inline constexpr const char *kMadNothingToSave = "No animated object has keyframes: ";
// Added to the shown text when log lines were lost during the command.
inline constexpr const char *kLogNotWritten = "The log could not be written.";

// The base of the current path: up to and including its last ".".
std::string OwnBase(const std::string &currentPath);
// The companions' base after a load through a ship-data file: the LOD path label (the
// ship-data file's folder with its trailing separator) followed by the current file's name up
// to and including its last ".".
std::string LodBase(const std::string &lodPath, const std::string &currentPath);
// The base a command forms: the LOD base while the label is set, for the commands that use it.
std::string SaveBase(SaveCommand command, const std::string &currentPath,
                     const std::string &lodPath);
// Where "&PEO only" writes: the current path when it names a geometry file (".peo" or ".geo",
// any case), else own base + "peo", so a current file of another kind (the .obj of an import)
// is never overwritten with PEO bytes.
std::string PeoTarget(const std::string &currentPath);
// The files a command writes, in order; saveAsName is the name chosen for "S&ave As...".
std::vector<std::string> SaveFiles(SaveCommand command, const std::string &currentPath,
                                   const std::string &lodPath, const std::string &saveAsName = {});

// What one command did.
struct SaveResult {
    // Every file of the command was written.
    bool succeeded = false;
    std::vector<std::string> written;
    // What failed or was skipped, one entry per file; empty when succeeded.
    std::vector<std::string> problems;
    // Files not written because there was nothing to put in them (not a failure).
    std::vector<std::string> skipped;
    // Log lines were lost during the command (the files are as the other fields say).
    bool logLost = false;
    // The text shown at the end: the done text, or what failed; then kLogNotWritten when
    // logLost.
    std::string shown;
};

// The save commands on one ship. Every file is written through a temporary file renamed over
// the target only after a complete write, so no command ever destroys the last good file;
// the done text appears only when every write succeeded, otherwise the status (or, for
// "&SHP only", the message box) says what was not written.
class SaveCommands {
public:
    SaveCommands(Ship &ship, Services &services, FrameView &view, MarkerPort &markers,
                 AnimationPort &animation);

    SaveResult mnuSaveAll_Click(bool isExpansion);
    SaveResult mnuSavePeo_Click(bool isExpansion);
    SaveResult mnuSaveMex_Click(bool isExpansion);
    SaveResult mnuSaveMad_Click();
    SaveResult mnuFileSaveSHP_Click();
    // Asks for the file with the save dialog; a cancelled dialog saves nothing (and the result
    // says nothing was asked of it: succeeded false, no problems).
    SaveResult mnuFileSaveAs_Click(bool isExpansion);

private:
    bool writePeo(const char *procedure, const std::string &target, const std::string &safetyCopy,
                  bool isExpansion, SaveResult &result);
    void writeMex(const std::string &file, bool isExpansion, SaveResult &result);
    void writeMad(const std::string &file, SaveResult &result);
    // Adds what became of one companion file's write to the result.
    static void recordOutcome(WriteOutcome outcome, const std::string &file, const char *kind,
                              SaveResult &result);
    void finish(SaveResult &result, const char *doneText);
    // Marks where the command's log lines begin, and completes the shown text with what became
    // of them.
    void watchLog();
    void show(SaveResult &result);
    void begin(const std::string &savingWhat);

    Ship &ship_;
    Services &services_;
    FrameView &view_;
    MarkerPort &markers_;
    AnimationPort &animation_;
    std::uint64_t logFailuresBefore_ = 0;
};

// The save type: "&GM" (base game, 1026) or "GM:&S" (expansion, 1280). Sets DefaultFileFormat
// and stores it at once (when a store is given).
void SetSaveType(Preferences &prefs, PrefsStore *store, bool isExpansion);

} // namespace hf
