// Save All of a ship of 10 objects with 6,000 polygons each: hierarchy keys, normals, the PEO
// file written through its temporary file (goal: well under 100 ms).
#include "frame/OptionSwitches.h"
#include "frame/Preferences.h"
#include "frame/SaveCommands.h"
#include "model/Hierarchy.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace hf;

struct QuietLog : Log {
    void WriteLog(const std::string &, int) override {}
    void WriteMainLog(const std::string &) override {}
    void LogLine(const std::string &) override {}
    bool admits(int) const override { return false; }
};
struct NoPrompts : Prompts {
    MsgResult MsgBox(const std::string &, MsgButtons, MsgIcon, const std::string &) override
    {
        return MsgResult::OK;
    }
    std::string InputBox(const std::string &, const std::string &, const std::string &) override
    {
        return {};
    }
    std::optional<std::string> OpenFileName(const FileChoice &) override { return {}; }
    std::optional<std::string> SaveFileName(const FileChoice &) override { return {}; }
};
struct NoErrors : ErrorReporter {
    void ReportError(const std::string &) override {}
};
struct NoProgress : Progress {
    void SetBusy(bool) override {}
    void SetStatus(const std::string &) override {}
    void SetProgress(int, int, int) override {}
};

// The window as the save commands see it: the current file and nothing else.
class Frame : public FrameView {
public:
    std::string current;
    std::string CurrentFile() const override { return current; }
    void SetCurrentFile(const std::string &path) override { current = path; }
    void AddLodFile(const std::string &) override {}
    void ClearLodFiles() override {}
    std::string LodPath() const override { return {}; }
    void SetLodPath(const std::string &) override {}
    void SetCommandEnabled(FrameCommand, bool) override {}
    void SetKeyCaption(const std::string &) override {}
    void SetSelectionCaption(const std::string &) override {}
    void SetMexKeyCaption(const std::string &) override {}
    void SetObjectNameCaptions(const std::string &) override {}
    void SelectTab(TabSet, int) override {}
    bool MainTabEnabled(int) const override { return true; }
    void EnableAllMainTabs() override {}
    void ShowProgressBars(bool) override {}
    void ClearLogBox() override {}
    void ClearTextureList() override {}
    void ClearAnimationLists() override {}
    void SetTimerEnabled(bool) override {}
    void SetMaterialCounts(int, int) override {}
    void ResetObjectSize() override {}
    void SetDialogFileName(const std::string &) override {}
    std::string DialogFileName() const override { return {}; }
    void Yield() override {}
    void Refresh() override {}
};

// A strip of triangles over a grid of (columns + 1) x 2 vertices per row.
PeoObject gridObject(int index, int polygons)
{
    PeoObject o;
    o.name = "Part" + std::to_string(index);
    o.matrix[0] = o.matrix[5] = o.matrix[10] = o.matrix[15] = 1;
    const int columns = 100;
    const int rows = polygons / (2 * columns);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            o.vertices.push_back({float(c), float(r), float((c * r + index) % 7) * 0.1f, 0, 0});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            PeoPolygon p;
            p.vertex0 = a, p.vertex1 = b, p.vertex2 = d;
            o.polygons.push_back(p);
            p.vertex0 = b, p.vertex1 = e, p.vertex2 = d;
            o.polygons.push_back(p);
        }
    o.nVertices = static_cast<std::int32_t>(o.vertices.size());
    o.nPolygons = static_cast<std::int32_t>(o.polygons.size());
    o.motherKey = index == 0 ? 0 : 1;
    return o;
}

void BM_SaveAllTenObjectsOf6000Polygons(benchmark::State &state)
{
    QuietLog log;
    NoPrompts prompts;
    NoErrors errors;
    NoProgress progress;
    Preferences prefs;
    OptionSwitches switches;
    Services services{log, prompts, errors, progress, prefs, switches};

    Ship ship;
    for (int i = 0; i < 10; ++i)
        ship.model.objects.push_back(gridObject(i, 6000));
    ship.model.nObjects = 10;
    ship.model.materials.resize(1);
    ship.model.nMaterials = ship.model.nPublicMaterials = 1;
    ship.model.textures = {{"hull", false, nullptr}};
    BuildObjectTree(ship);

    const fs::path folder = fs::temp_directory_path() / "hf-save-bench";
    fs::create_directories(folder);
    Frame frame;
    frame.current = (folder / "ship.peo").string();
    MarkerPort markers;
    AnimationPort animation;
    SaveCommands saves(ship, services, frame, markers, animation);
    for (auto _ : state) {
        const SaveResult result = saves.mnuSaveAll_Click(state.range(0) != 0);
        if (result.written.empty())
            state.SkipWithError("the PEO file was not written");
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_SaveAllTenObjectsOf6000Polygons)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
