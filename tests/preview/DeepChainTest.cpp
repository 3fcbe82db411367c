// A hierarchy far deeper than the call stack would take with one frame per level, each object
// the child of the one before. Every walk over it (building the preview, picking, cloning,
// deleting, letting the frames go) must run in a bounded stack, also in the sanitizer build.
// The test takes the 32,767 levels the format allows on a thread with a small stack (a
// 32nd of the main thread's), and in linear time: placing, naming, numbering and deleting
// objects never walk the whole chain once per object.

#include "model/Hierarchy.h"
#include "preview/PreviewFixture.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace hf::test {
namespace {

constexpr int kDepth = 32767;
constexpr std::size_t kStackBytes = 256 * 1024;

// The chain; the deepest object is a box in the middle of the view.
void chainShip(Ship &ship)
{
    auto &o = ship.model.objects;
    o.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i) {
        // One small triangle each, so every object has its frame; off the click's ray, so
        // that the pick meets the tip alone.
        PeoObject object = makeObject("link", 1, 0.5f);
        for (auto &v : object.vertices)
            v.x += 3;
        object.motherKey = i; // record i is object i - 1; the root's 0 means none
        object.minCorner = {0, 0, 0};
        object.maxCorner = {2, 0.5f, 0.5f};
        o.push_back(std::move(object));
    }
    o.back() = boxObject("tip", {-5, -5, -5}, {5, 5, 5});
    o.back().motherKey = kDepth - 1;
    ship.model.materials.push_back(makeMaterial(0, 1));
    ship.model.textures.push_back({"RMF99ba", false, nullptr});
}

// Runs body on a thread of its own with a stack of kStackBytes.
void onSmallStack(void (*body)())
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void *run) -> void * {
                      reinterpret_cast<void (*)()>(run)();
                      return nullptr;
                  },
                  reinterpret_cast<void *>(body)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

void chainRoad()
{
    {
        PreviewFixture f;
        chainShip(f.ship);
        f.load();
        ASSERT_TRUE(f.rec(kDepth - 2).frame);
        ASSERT_EQ(f.rec(kDepth - 1).frame->GetParent(), f.rec(kDepth - 2).frame);

        // A click in the middle finds the tip through every frame above it.
        f.preview->RMCanvas1_MouseDown(1, 0, 320, 240);
        f.preview->RMCanvas1_MouseUp(1, 0, 320, 240);
        EXPECT_EQ(f.picked, std::vector<int>{kDepth - 1});
        BuildObjectTree(f.ship);
        ASSERT_EQ(f.ship.objectTree.Parent(kDepth - 1), kDepth - 2);

        // A copy of the whole chain below the root, then its deletion.
        int next = kDepth;
        const auto copies = f.ship.objectTree.CloneSubtree(
            1, 0, [&](int, const std::string &) { return next++; },
            [](const std::exception &e) { ADD_FAILURE() << e.what(); });
        ASSERT_EQ(copies.size(), std::size_t(kDepth - 1));
        EXPECT_EQ(f.ship.objectTree.Parent(copies.back().copy), copies[copies.size() - 2].copy);
        for (const auto &c : copies) {
            f.ship.model.objects.push_back(f.ship.model.objects[std::size_t(c.source)]);
            f.ship.model.objects.back().name = c.name;
        }

        TestServices ts;
        EXPECT_TRUE(RecursiveNodeDelete(f.ship, ts.services, copies.front().copy, nullptr));
        EXPECT_TRUE(ts.errors.reported.empty());
        EXPECT_FALSE(f.ship.objectTree.Contains(copies.back().copy));
        EXPECT_TRUE(f.ship.model.objects.back().deleted());
        EXPECT_EQ(f.ship.objectTree.RemoveSubtree(1).size(), std::size_t(kDepth - 1));
        // Leaving the block lets the whole chain of frames go.
    }
    SUCCEED();
}

TEST(DeepChain, LoadsPicksClonesAndDeletesADeepChainInASmallStack)
{
    onSmallStack(chainRoad);
}

} // namespace
} // namespace hf::test
