/*
 * Spreads indexed work over threads that draw from one shared counter, so a thread with quick
 * items simply takes more of them.
 */
#include "base/OnThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace hf {

void OnThreads(std::size_t count, unsigned threads, const std::function<void(std::size_t)> &work)
{
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&] {
        // With count 3 the draws 0, 1 and 2 each go to one thread; a draw of 3 or more ends that
        // thread's loop.
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                // Caught per item, so the remaining indexes still run; an exception leaving a
                // helper would terminate the program.
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(count, std::max(threads, 1u)) - 1;
    for (std::size_t t = 0; t < wanted; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error &) {
            break; // this thread and those started take the rest
        }
    }
    run();
    // The helpers refer to this call's locals, so they must end before it returns or throws; after
    // the joins, failure needs no lock.
    for (std::thread &helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace hf
