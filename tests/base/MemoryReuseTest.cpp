#include "base/MemoryReuse.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <sys/resource.h>

namespace hf {
namespace {

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

constexpr std::size_t kPage = 4096;
constexpr std::size_t kBlock = 8 << 20; // a big ship's file buffer

void touchEveryPage(volatile char *block)
{
    for (std::size_t at = 0; at < kBlock; at += kPage)
        block[at] = 1;
}

// A ship's buffers are freed and asked for again at the same sizes on every open: the second
// block must come from the heap, not as fresh pages the kernel faults in one by one.
TEST(MemoryReuse, AFreedLargeBlockIsReusedWithoutFreshPages)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the C library's own allocator is not in use";
#endif
    KeepLargeBlocksForReuse();
    auto *first = static_cast<volatile char *>(std::malloc(kBlock));
    ASSERT_NE(first, nullptr);
    touchEveryPage(first);
    std::free(const_cast<char *>(first));

    const long before = minorFaults();
    auto *second = static_cast<volatile char *>(std::malloc(kBlock));
    ASSERT_NE(second, nullptr);
    touchEveryPage(second);
    const long faults = minorFaults() - before;
    std::free(const_cast<char *>(second));
    EXPECT_LT(faults, static_cast<long>(kBlock / kPage / 8));
}

} // namespace
} // namespace hf
