#include "base/MemoryReuse.h"

// Any C library header says which library this is (__GLIBC__).
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hf {

void KeepLargeBlocksForReuse()
{
#if defined(__GLIBC__)
    // glibc raises both limits by itself after the first large free, but only to the size of
    // that block, so a block of the same size is mapped afresh every time, and a free at the
    // heap's top trims what the next block needs. These are the ceilings glibc's own rule
    // stops at (32 MB, and twice that for the trim), taken from the start.
    constexpr int kLargestHeapBlock = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * kLargestHeapBlock);
#endif
}

} // namespace hf
