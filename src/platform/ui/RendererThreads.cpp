#include "platform/ui/RendererThreads.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace hf {

void LimitSoftwareRendererThreads()
{
    const char *chosen = std::getenv("LP_NUM_THREADS");
    if (chosen && *chosen)
        return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::min(cores, kSoftwareRendererThreads);
    ::setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

} // namespace hf
