#include "platform/ui/RendererThreads.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace hf {

unsigned UsableCores()
{
    // The cores the process may run on, which is what the renderer counts too: a program held
    // to a few cores (taskset, a container's share) is not given a thread per core of the
    // machine.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

void LimitSoftwareRendererThreads()
{
    const char *chosen = std::getenv("LP_NUM_THREADS");
    if (chosen && *chosen)
        return;
    const unsigned threads = std::min(UsableCores(), kSoftwareRendererThreads);
    ::setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

} // namespace hf
