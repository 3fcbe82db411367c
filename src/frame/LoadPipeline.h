#pragma once

#include "base/Paths.h"
#include "frame/LoadPorts.h"

#include <functional>
#include <string>
#include <vector>

namespace hf {

// The road from a chosen file to a loaded, logged and shown ship, and the ship logs of the
// run. One pipeline belongs to one main window; it reads and sets the window's state through
// FrameView and reaches the other subsystems through the ports.
class LoadPipeline {
public:
    LoadPipeline(Ship &ship, Services &services, FrameView &view, LoadSummaryPort &summary,
                 LoadPorts ports, fs::path programFolder);

    // File > "&Open": asks for a file and loads it unless it is the current one. A cancelled
    // dialog does nothing.
    void mnuFileOpen_Click();
    // Opens a file by its extension (".peo"/".geo", ".shp", ".obj"). The road and the file
    // type are decided before anything of the loaded ship changes. Ignored while a load runs.
    void LoadThisFile(const std::string &fileName);
    // File > "&Import" > "Wavefront &OBJ file": asks for an OBJ file, makes it the current
    // file and loads it through StartObjProcess.
    void mnuImportFromObj_Click();
    // The OBJ road: reads and converts the file into the model tables as they stand (adding to
    // a loaded ship), then rebuilds the tree, the 3D view and the material list and closes as
    // a PEO load does. Never changes the current file.
    void StartObjProcess(const std::string &objFile);
    // Loads the current file (status-bar panel 1). True when the ship was read and shown.
    // Ignored (false) while a load runs.
    bool StartProcess();
    // The core shared with the OBJ road: empties the previous ship, reads the geometry (unless
    // skipImport), builds the tree, the 3D objects and the material list. True when the model
    // was read; the later steps report their own failures.
    bool PEOand3Dmain(bool skipImport);
    // Builds the 3D objects of one object and of every object below it in the tree, in
    // depth-first pre-order; a failure ends only the failing object's part of the walk.
    void RecursivelyCreate3Dobjects(int objIndex, bool first);
    // Empties the previous ship; keepModel leaves the model tables and their lists alone.
    void Cleanup(bool keepModel);

    // The shutdown question: when ship logs were written, asks whether to keep them and on
    // No deletes those that still exist. major and minor name the program's version.
    void QueryUnloadLogs(int major, int minor);

    // The filter of the open dialog, in the dialog's "text|patterns" form.
    static const char *const kOpenFilter;

    const std::vector<std::string> &logFiles() const { return logFiles_; }
    int nLogFiles() const { return nLogFiles_; }
    // The path of the current ship log: beside the ship, in the fallback folder, or "" when
    // the load keeps none of its own.
    const std::string &modelLogPath() const { return modelLogPath_; }
    // The folder of the file the user opened (a ship-data file's, a list's), which alone may
    // take the log of the ship it leads to; "" stands for the current file's own folder, as
    // for a geometry file opened by name. LoadThisFile sets it; a command that loads another
    // file by itself (a switch in the LOD file list) names its own.
    std::string openedFolder() const;
    void setOpenedFolder(std::string folder);
    bool shipLoaded() const { return shipLoaded_; }
    bool lightAdded() const { return lightAdded_; }
    // True while a load runs; the window keeps its commands disabled meanwhile.
    bool busy() const { return busyDepth_ > 0; }
    LoadPorts &ports() { return ports_; }
    const fs::path &programFolder() const { return programFolder_; }

    // The text of the log header's time stamp; replaceable so tests get a fixed one.
    std::function<std::string()> now;

private:
    class BusyScope;

    void loadThisFile(const std::string &fileName);
    bool startProcess();
    void startObjProcess(const std::string &objFile);
    // The closing steps of a load: the light, the view, the tabs, the status text.
    void closeLoad(const std::string &status);
    void forgetSelection();
    // After a failed load: the window shows no ship, the state before the first load.
    void showNoShip();
    void clearSelectedObject();
    std::string currentBase() const;

    Ship &ship_;
    Services &services_;
    FrameView &view_;
    LoadSummaryPort &summary_;
    LoadPorts ports_;
    fs::path programFolder_;

    std::vector<std::string> logFiles_{std::string()};
    int nLogFiles_ = 0;
    std::string modelLogPath_;
    bool logMoved_ = false;
    std::string openedFolder_;
    bool shipLoaded_ = false;
    bool lightAdded_ = false;
    int created3Dobjects_ = 0;
    int progressMaximum_ = 0;
    int busyDepth_ = 0;
};

} // namespace hf
