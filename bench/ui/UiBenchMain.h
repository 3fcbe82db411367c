#pragma once

// The start of a window benchmark program: the editor's memory set-up, the toolkit (off
// screen when there is no display), then the benchmarks.
#include "base/MemoryReuse.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

inline int RunWindowBenchmarks(int argc, char **argv)
{
    hf::KeepLargeBlocksForReuse();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
