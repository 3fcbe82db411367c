// The file log's cost per line, admitted and filtered out, beside appending the same line by
// opening and closing the file each time (what a log without a held stream pays).
#include "base/Paths.h"
#include "base/Preferences.h"
#include "frame/FileLog.h"
#include "support/FakeFrame.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace hf;

const fs::path &benchFolder()
{
    static const test::ScratchFolder folder;
    return folder.path();
}

const std::string kLine = "Reading object 17 'hull': 2,048 vertices, 4,092 polygons";

// N lines through the ship log of a current file, at level `level` with the log level 1.
void writeLines(benchmark::State &state, int level)
{
    Preferences prefs;
    prefs.LogLevel = 1;
    const fs::path ship = benchFolder() / "ships" / "kav.frigate.peo";
    fs::create_directories(ship.parent_path());
    const std::string current = TextFromPath(ship);
    FileLog log(benchFolder(), prefs);
    log.setCurrentFileProvider([&current] { return current; });
    const auto lines = state.range(0);
    for (auto _ : state) {
        for (std::int64_t i = 0; i < lines; ++i)
            log.WriteLog(kLine, level);
        state.PauseTiming();
        std::error_code ec;
        fs::remove(ship.parent_path() / "kav.frigate.log", ec); // keep the file small
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_FileLogAdmitted(benchmark::State &state)
{
    writeLines(state, 1);
}
void BM_FileLogFiltered(benchmark::State &state)
{
    writeLines(state, 2);
}

// The comparison: every line opens, appends and closes the file.
void BM_AppendLineEachTime(benchmark::State &state)
{
    const fs::path path = benchFolder() / "ships" / "plain.log";
    fs::create_directories(path.parent_path());
    const std::string line = "[1] " + kLine;
    const auto lines = state.range(0);
    for (auto _ : state) {
        for (std::int64_t i = 0; i < lines; ++i)
            AppendLine(path, line);
        state.PauseTiming();
        std::error_code ec;
        fs::remove(path, ec);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

BENCHMARK(BM_FileLogAdmitted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileLogFiltered)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendLineEachTime)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
