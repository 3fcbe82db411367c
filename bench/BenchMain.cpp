// The benchmarks run with the memory set-up the editor starts with.
#include "base/MemoryReuse.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    hf::KeepLargeBlocksForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
