#pragma once

// The start of a window benchmark program: the editor's memory and renderer set-up, the
// toolkit (off screen when there is no display), then the benchmarks.
#include "base/MemoryReuse.h"
#include "platform/ui/RendererThreads.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

// The CPU time the whole process has used so far (every thread, the renderer's included).
inline double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The editor's memory and renderer set-up, and the toolkit off screen when there is no
// display.
inline void StartAsTheEditorStarts()
{
    hf::KeepLargeBlocksForReuse();
    hf::LimitSoftwareRendererThreads();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline int RunWindowBenchmarks(int argc, char **argv)
{
    StartAsTheEditorStarts();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A benchmark's step run alone in a process started as the editor starts: 0 when it ran.
template <class Step> int RunWindowStep(int argc, char **argv, Step step)
{
    StartAsTheEditorStarts();
    QApplication app(argc, argv);
    return step() ? 0 : 1;
}
