/*
 * Calls made on these objects leave two kinds of evidence: plain fields holding the latest state,
 * and text lines appended to a Trace that several fakes share by reference. FakePorts owns that
 * Trace and the six port fakes, and its ports() lays them over a null bundle, while FakeFrameView
 * and FakeSummary are created separately by the test. Tests steer a run beforehand through public
 * fields such as readSucceeds, failOn or outcome, and through callbacks that run in the middle of
 * a call. Because the fakes keep only a reference, the Trace has to outlive them. ScratchFolder
 * supplies real files on disk for code that reads paths.
 */
#pragma once

// A main window and neighbour ports that record what the load pipeline does to them, in one
// shared trace, so tests check the order of the steps as well as the resulting state.

#include "frame/LoadPorts.h"
#include "support/NullPorts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace hf::test {

using Trace = std::vector<std::string>;

// Only some setters write to the trace; the LOD list, captions, command states, progress bars and
// material counts just change fields. A test comparing the whole trace therefore sees nothing of
// those calls and has to check the fields.
class FakeFrameView : public FrameView {
public:
    explicit FakeFrameView(Trace &trace)
        : trace(trace)
    {}

    std::string CurrentFile() const override { return currentFile; }
    // Adds an entry on every call, also for an unchanged or empty path, so setting the same file
    // twice shows as two "panel1=" lines.
    void SetCurrentFile(const std::string &path) override
    {
        currentFile = path;
        trace.push_back("panel1=" + path);
    }
    void AddLodFile(const std::string &entry) override { lodFiles.push_back(entry); }
    void ClearLodFiles() override { lodFiles.clear(); }
    std::string LodPath() const override { return lodPath; }
    void SetLodPath(const std::string &folder) override { lodPath = folder; }
    void SetCommandEnabled(FrameCommand command, bool enabled) override
    {
        commands[command] = enabled;
    }
    void SetKeyCaption(const std::string &text) override { keyCaption = text; }
    void SetSelectionCaption(const std::string &text) override { selectionCaption = text; }
    void SetMexKeyCaption(const std::string &text) override { mexKeyCaption = text; }
    void SetObjectNameCaptions(const std::string &text) override { objectNameCaption = text; }
    void SelectTab(TabSet, int) override {}
    bool MainTabEnabled(int) const override { return tabsEnabled; }
    void EnableAllMainTabs() override
    {
        tabsEnabled = true;
        trace.push_back("EnableAllMainTabs");
    }
    void ShowProgressBars(bool shown) override { progressShown = shown; }
    void ClearLogBox() override { trace.push_back("ClearLogBox"); }
    void ClearTextureList() override { trace.push_back("ClearTextureList"); }
    void ClearAnimationLists() override { trace.push_back("ClearAnimationLists"); }
    void SetTimerEnabled(bool enabled) override
    {
        timerEnabled = enabled;
        trace.push_back(enabled ? "timer on" : "timer off");
    }
    void SetMaterialCounts(int publicCount, int localCount) override
    {
        materialCounts = {publicCount, localCount};
    }
    void ResetObjectSize() override { trace.push_back("ResetObjectSize"); }
    void SetDialogFileName(const std::string &name) override { dialogFileName = name; }
    std::string DialogFileName() const override { return dialogFileName; }
    // Resets only the file, the LOD path, the tabs and the commands. The LOD list, captions, timer
    // flag and material counts keep their values, so a test expecting them cleared is checking
    // that the caller did it.
    void ShowNoShip() override
    {
        currentFile.clear();
        lodPath.clear();
        tabsEnabled = false;
        // The binding is a reference, so the assignment writes into the map. Only commands set
        // earlier have an entry; the others need none, since enabled() reports a missing command
        // as off.
        for (auto &[command, enabled] : commands)
            enabled = false;
        trace.push_back("ShowNoShip");
    }
    void Yield() override {}
    void Refresh() override {}

    // Uses find because operator[] is not available on a const map and would insert entries. A
    // command that was never set reads the same as one switched off.
    bool enabled(FrameCommand command) const
    {
        auto it = commands.find(command);
        return it != commands.end() && it->second;
    }

    Trace &trace;
    std::string currentFile;
    std::string lodPath;
    std::string dialogFileName;
    std::vector<std::string> lodFiles;
    std::map<FrameCommand, bool> commands;
    std::string keyCaption, selectionCaption, mexKeyCaption, objectNameCaption;
    bool tabsEnabled = false;
    bool progressShown = false;
    bool timerEnabled = true;
    // The -1 pair means SetMaterialCounts was never called, which keeps that case apart from a
    // real call with 0 and 0.
    std::pair<int, int> materialCounts{-1, -1};
};

// Keeps out of the shared trace: what was shown is read from shownWith, one entry per ShowModal
// call.
class FakeSummary : public LoadSummaryPort {
public:
    // The line break is added even to an empty text, so after any message NotesEmpty() is false.
    void AddLoadMessage(const std::string &text) override { notes += text + "\n"; }
    bool NotesEmpty() const override { return notes.empty(); }
    void ClearNotes() override { notes.clear(); }
    // Returns at once instead of waiting for a user. The notes are copied before whileShown runs,
    // so a callback that clears or extends them does not change what is recorded as shown.
    void ShowModal() override
    {
        shownWith.push_back(notes);
        if (whileShown)
            whileShown();
    }
    std::string notes;
    std::function<void()> whileShown;
    std::vector<std::string> shownWith;
};

// A ship model of `objects` names that reads successfully unless told otherwise.
class FakeModel : public NullShipModelPort {
public:
    explicit FakeModel(Trace &trace)
        : trace(trace)
    {}
    // The callback runs after the trace entry and before readSucceeds is looked at, so it can
    // still decide the outcome or act as a user would in mid-load. On failure the ship and
    // loadedNames stay as they were, including names from an earlier read. On success the material
    // counts are fixed at 3 and 2, which the inherited MaterialCounts of FakePanels then returns.
    bool importPEO(Ship &ship, Services &, const std::string &file) override
    {
        trace.push_back("importPEO " + file);
        if (duringImport)
            duringImport();
        if (readSucceeds) {
            loadedNames = names;
            ship.model.nPublicMaterials = 3;
            ship.model.nLocalMaterials = 2;
        }
        return readSucceeds;
    }
    // Counts what was read, not what is configured: with the default names it is 0 before an
    // import, 1 after it and 0 again after eraseModel.
    int objectCount(const Ship &) const override { return static_cast<int>(loadedNames.size()); }
    std::string objectName(const Ship &, int index) const override
    {
        // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and
        // throws as well.
        return loadedNames.at(static_cast<std::size_t>(index));
    }
    int peoVersion(const Ship &) const override { return version; }
    // Forgets the names only; the material counts importPEO wrote into the ship remain.
    void eraseModel(Ship &) override
    {
        trace.push_back("eraseModel");
        loadedNames.clear();
    }
    // setCurrent goes into the trace text but decides nothing here. Whether the view receives a
    // new current file depends on lodFirstMesh alone, and empty means the list yields no mesh.
    void loadLodFile(Ship &, Services &, LodListView &view, const std::string &lodFile,
                     bool setCurrent) override
    {
        trace.push_back("loadLodFile " + lodFile + (setCurrent ? " True" : " False"));
        if (!lodFirstMesh.empty())
            view.SetCurrentFile(lodFirstMesh);
    }

    Trace &trace;
    std::vector<std::string> names{"Root"};
    std::vector<std::string> loadedNames;
    bool readSucceeds = true;
    int version = 1026;
    std::string lodFirstMesh;
    std::function<void()> duringImport;
};

class FakePanels : public NullShipPanelsPort {
public:
    explicit FakePanels(Trace &trace)
        : trace(trace)
    {}
    void ClearTree() override { trace.push_back("ClearTree"); }
    void CreateObjectTree(Ship &, Services &) override { trace.push_back("CreateObjectTree"); }
    // The tree comes from the children map the test fills, not from the ship. An index without an
    // entry is a leaf.
    std::vector<int> Children(const Ship &, int objIndex) const override
    {
        auto it = children.find(objIndex);
        return it == children.end() ? std::vector<int>{} : it->second;
    }
    void SelectRootNode() override { trace.push_back("SelectRootNode"); }
    void SetObjectDetails(Ship &, Services &, int objIndex, bool keepColour) override
    {
        trace.push_back("SetObjectDetails " + std::to_string(objIndex)
                        + (keepColour ? " True" : " False"));
    }
    void ClearMaterialList() override { trace.push_back("ClearMaterialList"); }
    void ShowMaterials(Ship &, Services &) override { trace.push_back("ShowMaterials"); }
    void ClearThumbnails() override { trace.push_back("ClearThumbnails"); }

    Trace &trace;
    std::map<int, std::vector<int>> children;
};

class FakePreview : public NullPreviewPort {
public:
    explicit FakePreview(Trace &trace)
        : trace(trace)
    {}
    // The trace entry comes before the throw, so a failing object appears in the trace but not in
    // built. The extent is only ever raised: 0 becomes 5, while 8 stays 8.
    void Add3Dobject(Ship &ship, Services &, int objIndex) override
    {
        trace.push_back("Add3Dobject " + std::to_string(objIndex));
        if (objIndex == failOn)
            throw Error("mesh failed");
        ship.frame.modelExtent = std::max(ship.frame.modelExtent, 5.0);
        built.push_back(objIndex);
    }
    bool ModelFrameHasChildren() const override { return !built.empty(); }
    void RemoveMarkerMeshes(Ship &) override { trace.push_back("RemoveMarkerMeshes"); }
    // The count is recorded but not applied: all built objects go, whatever number is passed.
    void DetachObjectFrames(Ship &, int count) override
    {
        trace.push_back("DetachObjectFrames " + std::to_string(count));
        built.clear();
    }
    void RemoveLight() override { trace.push_back("RemoveLight"); }
    void AddPointLight(int r, int g, int b, double x, double y, double z) override
    {
        // The int casts cut fractions toward zero, so 2.9 is written as 2 and -0.5 as 0. Positions
        // differing only in the fraction look alike in the trace.
        trace.push_back("AddPointLight " + std::to_string(r) + " " + std::to_string(g) + " "
                        + std::to_string(b) + " " + std::to_string(int(x)) + " "
                        + std::to_string(int(y)) + " " + std::to_string(int(z)));
    }
    // Only z is recorded; a test cannot tell from the trace where x and y were put.
    void PlaceCamera(double, double, double z) override
    {
        trace.push_back("PlaceCamera " + std::to_string(int(z)));
    }
    void view3d_Click(int index) override { trace.push_back("view3d " + std::to_string(index)); }

    Trace &trace;
    // Matches no object index from 0 up, so nothing fails until a test sets it.
    int failOn = -1;
    std::vector<int> built;
};

class FakeMarkers : public NullMarkerPort {
public:
    explicit FakeMarkers(Trace &trace)
        : trace(trace)
    {}
    // Reads no file: the ship gets the shpFiles prepared by the test, and peoOnly is cleared as
    // the sign that more than the mesh was loaded.
    void loadShpFile(Ship &ship, Services &, const std::string &file) override
    {
        trace.push_back("loadShpFile " + file);
        ship.frame.modelFiles = shpFiles;
        ship.frame.peoOnly = false;
    }
    // Nothing is moved out of the second ship, and the first one is left unchanged.
    void adoptShipData(Ship &, Ship &&) override { trace.push_back("adoptShipData"); }
    // The call is traced either way; a message reaches the summary only when both summary and
    // message are set.
    void checkForMex(Ship &, Services &) override
    {
        trace.push_back("checkForMex");
        if (summary && !message.empty())
            summary->AddLoadMessage(message);
    }
    int markerCount(const Ship &) const override { return markers; }
    // Does not reset markers, so markerCount() gives the same number afterwards.
    void eraseMarkers(Ship &) override { trace.push_back("eraseMarkers"); }

    Trace &trace;
    ModelFiles shpFiles;
    int markers = 0;
    // Not owned: the summary the test points this at must live as long as checkForMex may be
    // called.
    LoadSummaryPort *summary = nullptr;
    std::string message;
};

class FakeAnimation : public NullAnimationPort {
public:
    explicit FakeAnimation(Trace &trace)
        : trace(trace)
    {}
    void checkForMad(Ship &, Services &, const std::string &file) override
    {
        trace.push_back("checkForMad " + file);
    }
    void eraseAnimations(Ship &) override { trace.push_back("eraseAnimations"); }
    Trace &trace;
};

class FakeObjImport : public NullObjImportPort {
public:
    explicit FakeObjImport(Trace &trace)
        : trace(trace)
    {}
    ObjImportOutcome ImportObjFile(Ship &, Services &, const std::string &file,
                                   const std::string &shipPath) override
    {
        trace.push_back("ImportObjFile " + file + " | " + shipPath);
        return outcome;
    }
    Trace &trace;
    // Starts as success, unlike the null port, which answers Incomplete.
    ObjImportOutcome outcome = ObjImportOutcome::Complete;
};

// Every fake port, wired into a LoadPorts bundle.
struct FakePorts {
    // Must stay the first member: members are built in order, and the initialisers below bind
    // references to it. It is also destroyed last. Copying a FakePorts shares the same fakes,
    // which go on writing to the first object's trace.
    Trace trace;
    std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>(trace);
    std::shared_ptr<FakePanels> panels = std::make_shared<FakePanels>(trace);
    std::shared_ptr<FakePreview> preview = std::make_shared<FakePreview>(trace);
    std::shared_ptr<FakeMarkers> markers = std::make_shared<FakeMarkers>(trace);
    std::shared_ptr<FakeAnimation> animation = std::make_shared<FakeAnimation>(trace);
    std::shared_ptr<FakeObjImport> objImport = std::make_shared<FakeObjImport>(trace);

    // The bundle shares ownership of the fakes but not of the trace, so this object has to outlive
    // every use of the bundle. Repeated calls hand out the same fakes.
    LoadPorts ports() const
    {
        // Starting from the null bundle fills shipLog too, which has no fake here and stays a
        // BesideShipLog.
        LoadPorts p = NullLoadPorts();
        p.model = model;
        p.panels = panels;
        p.preview = preview;
        p.markers = markers;
        p.animation = animation;
        p.objImport = objImport;
        return p;
    }
};

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // Two random numbers in the name make it very unlikely that tests running at once share a
        // folder, which matters because the destructor deletes it whole.
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path()
                / ("hf-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the test program.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path &path() const { return path_; }
    // The folder as the program's text, ending in a separator.
    std::string text() const { return path_.string() + "/"; }
    // The name may contain subfolders: "a/b.peo" creates a first. An existing file is replaced,
    // and the full path is returned, ready to pass to a load.
    std::string write(const std::string &name, const std::string &content = "x") const
    {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        FILE *out = std::fopen(file.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
        return file.string();
    }

private:
    std::filesystem::path path_;
};

} // namespace hf::test
