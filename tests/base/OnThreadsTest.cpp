/*
 * Runs the same work with one, three and eight threads, first without failures and then with some,
 * and counts the calls for each index.
 */
#include "base/OnThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

using namespace hf;

// Work shared out over threads runs each index once, and passes the first failure on.
TEST(OnThreads, RunsEveryIndexOnceAndPassesOnAFailure)
{
    constexpr std::size_t kCount = 1000;
    for (const unsigned threads : {1u, 3u, 8u}) {
        // The counters are atomic because the work may run on several threads at once.
        std::vector<std::atomic<int>> runs(kCount);
        OnThreads(kCount, threads, [&](std::size_t i) { ++runs[i]; });
        EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto &r) { return r == 1; }))
            << threads;
        for (auto &r : runs)
            r = 0;
        EXPECT_THROW(OnThreads(kCount, threads,
                               [&](std::size_t i) {
                                   // Counted before the throw, so the ten failing indices, 7, 107
                                   // and on to 907, must also show exactly one run.
                                   ++runs[i];
                                   if (i % 100 == 7)
                                       throw std::runtime_error("failed");
                               }),
                     std::runtime_error)
            << threads;
        EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto &r) { return r == 1; }))
            << threads << ": every other index still ran";
    }
}
