#include "support/AllocationCount.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HF_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define HF_OWN_ALLOCATOR 0
#endif
#endif
#ifndef HF_OWN_ALLOCATOR
#define HF_OWN_ALLOCATOR 1
#endif

namespace {

// Blocks allocated on this thread while some AllocationCount lives on it.
thread_local std::int64_t allocated = 0;
thread_local std::int64_t allocatedBytes = 0;
// The blocks' usable sizes, taken on allocation and given back on release.
thread_local std::int64_t heldBytes = 0;
thread_local int counters = 0;

} // namespace

#if HF_OWN_ALLOCATOR
// The plain forms; the standard library's array, nothrow and sized forms call these.
void *operator new(std::size_t size)
{
    if (counters > 0) {
        ++allocated;
        allocatedBytes += static_cast<std::int64_t>(size);
    }
    if (void *p = std::malloc(size ? size : 1)) {
        if (counters > 0)
            heldBytes += static_cast<std::int64_t>(malloc_usable_size(p));
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    if (counters > 0 && p)
        heldBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    operator delete(p);
}
#endif

namespace hf::test {

bool CanCountAllocations()
{
    return HF_OWN_ALLOCATOR != 0;
}

AllocationCount::AllocationCount()
    : start_(allocated)
    , startBytes_(allocatedBytes)
    , startHeld_(heldBytes)
{
    ++counters;
}

AllocationCount::~AllocationCount()
{
    --counters;
}

std::int64_t AllocationCount::blocks() const
{
    return allocated - start_;
}

std::int64_t AllocationCount::bytes() const
{
    return allocatedBytes - startBytes_;
}

std::int64_t AllocationCount::held() const
{
    return heldBytes - startHeld_;
}

} // namespace hf::test
