#pragma once

// How many blocks the program takes from the heap over a piece of work, counted by the test
// programs' own operator new.

#include <cstdint>

namespace hf::test {

// False where a sanitizer brings its own allocator, and the count is left to it.
bool CanCountAllocations();

// Counts the blocks allocated on this thread while it lives, and their bytes.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount &) = delete;
    AllocationCount &operator=(const AllocationCount &) = delete;

    std::int64_t blocks() const;
    std::int64_t bytes() const;
    // What the work kept: the room of the blocks it took, less that of the blocks it gave back
    // (older blocks it gave back included).
    std::int64_t held() const;

private:
    std::int64_t start_;
    std::int64_t startBytes_;
    std::int64_t startHeld_;
};

template <class Work> std::int64_t AllocationsDuring(Work &&work)
{
    const AllocationCount count;
    work();
    return count.blocks();
}

} // namespace hf::test
