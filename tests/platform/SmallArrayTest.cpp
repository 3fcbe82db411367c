#include "platform/rm/SmallArray.h"

#include "base/MathTypes.h"
#include "support/AllocationCount.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hf;
using namespace hf::rm;

namespace {

// Every way the mesh arrays change, done to an array and to a std::vector side by side: what
// they hold stays the same across the move from the array's own room to a heap block.
struct Step {
    enum Kind { PushBack, InsertAt, InsertRange, Reserve, Assign, Resize, Clear } kind;
    std::size_t at = 0; // where InsertAt and InsertRange insert, from the front
    std::uint32_t value = 0;
    std::size_t count = 0; // Reserve's room, Assign's and Resize's length, InsertRange's values
};

template <class Array> void Apply(Array &a, std::vector<std::uint32_t> &v, const Step &s)
{
    const std::vector<std::uint32_t> range(s.count, s.value);
    switch (s.kind) {
    case Step::PushBack:
        a.push_back(s.value);
        v.push_back(s.value);
        break;
    case Step::InsertAt:
        a.insert(a.begin() + std::ptrdiff_t(s.at), s.value);
        v.insert(v.begin() + std::ptrdiff_t(s.at), s.value);
        break;
    case Step::InsertRange:
        a.insert(a.begin() + std::ptrdiff_t(s.at), range.begin(), range.end());
        v.insert(v.begin() + std::ptrdiff_t(s.at), range.begin(), range.end());
        break;
    case Step::Reserve:
        a.reserve(s.count);
        v.reserve(s.count);
        break;
    case Step::Assign:
        a.assign(s.count, s.value);
        v.assign(s.count, s.value);
        break;
    case Step::Resize:
        a.resize(s.count, s.value);
        v.resize(s.count, s.value);
        break;
    case Step::Clear:
        a.clear();
        v.clear();
        break;
    }
}

} // namespace

TEST(SmallArray, HoldsWhatAVectorHoldsAcrossItsOwnRoomAndTheHeap)
{
    using S = Step;
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"pushed past its room",
         {{S::PushBack, 0, 1},
          {S::PushBack, 0, 2},
          {S::PushBack, 0, 3},
          {S::PushBack, 0, 4},
          {S::PushBack, 0, 5}}},
        {"inserted at the front as it grows",
         {{S::PushBack, 0, 1}, {S::InsertAt, 0, 2}, {S::InsertAt, 0, 3}, {S::InsertAt, 1, 4}}},
        {"a range inserted in the middle",
         {{S::PushBack, 0, 1},
          {S::PushBack, 0, 2},
          {S::InsertRange, 1, 7, 5},
          {S::InsertRange, 6, 8, 0},
          {S::InsertRange, 7, 9, 1}}},
        {"an empty range into its own room", {{S::InsertRange, 0, 7, 0}, {S::PushBack, 0, 1}}},
        {"reserved, then filled",
         {{S::Reserve, 0, 0, 9}, {S::Assign, 0, 6, 9}, {S::PushBack, 0, 1}}},
        {"resized up and down", {{S::Resize, 0, 3, 5}, {S::Resize, 0, 0, 1}, {S::Resize, 0, 4, 2}}},
        {"cleared and used again",
         {{S::Assign, 0, 2, 4}, {S::Clear}, {S::PushBack, 0, 6}, {S::InsertAt, 0, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmallArray<std::uint32_t, 2> a;
        std::vector<std::uint32_t> v;
        for (const Step &s : c.steps) {
            Apply(a, v, s);
            ASSERT_EQ(std::vector<std::uint32_t>(a.begin(), a.end()), v);
            EXPECT_GE(a.capacity(), a.size());
        }
        // Copies and moves hold the same, and a moved-from array is empty and usable.
        const SmallArray<std::uint32_t, 2> copy = a;
        EXPECT_EQ(copy, a);
        SmallArray<std::uint32_t, 2> moved = std::move(a);
        EXPECT_EQ(std::vector<std::uint32_t>(moved.begin(), moved.end()), v);
        EXPECT_TRUE(a.empty());
        a.push_back(9);
        EXPECT_EQ(a.size(), 1u);
        moved = copy;
        EXPECT_EQ(moved, copy);
        a = std::move(moved);
        EXPECT_EQ(a, copy);
    }
}

// A value of the array itself, added as the array grows into a heap block, is the one it was.
TEST(SmallArray, AValueOfItsOwnIsAddedAsItWas)
{
    SmallArray<Vec3, 1> a{{1, 2, 3}};
    a.push_back(a[0]);
    a.insert(a.begin(), a[1]);
    a.push_back(a.back());
    ASSERT_EQ(a.size(), 4u);
    for (const Vec3 &p : a)
        EXPECT_TRUE(p == (Vec3{1, 2, 3}));
}

// As many values as its own room holds take no heap block; one more takes one block.
TEST(SmallArray, TakesAHeapBlockOnlyBeyondItsOwnRoom)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer's allocator counts its own blocks";
    const test::AllocationCount count;
    SmallArray<Vec3, 3> a;
    for (int i = 0; i < 3; ++i)
        a.push_back({float(i), 0, 0});
    EXPECT_EQ(count.blocks(), 0);
    a.push_back({3, 0, 0});
    EXPECT_EQ(count.blocks(), 1);
    EXPECT_EQ(a[3].x, 3);
    EXPECT_EQ(a[0].x, 0);
}
