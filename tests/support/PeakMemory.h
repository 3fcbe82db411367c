#pragma once

// The growth of the process's peak resident memory over a piece of work, from the kernel's
// own high-water mark (reset before the work), so every allocation counts, also the
// sanitizer's.

#include <cstdint>
#include <fstream>
#include <string>

namespace hf::test {

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when it cannot be read.
inline std::int64_t ProcStatusBytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// Runs work and returns by how much the peak resident memory rose above the memory resident
// when it started.
template <class Work> std::int64_t PeakMemoryGrowth(Work &&work)
{
    {
        // "5" resets the high-water mark to the present resident size.
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const std::int64_t before = ProcStatusBytes("VmRSS");
    work();
    return ProcStatusBytes("VmHWM") - before;
}

} // namespace hf::test
