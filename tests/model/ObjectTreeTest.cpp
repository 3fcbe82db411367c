/*
 * Exercises ObjectTree through its public calls, mostly by building a small tree from a table of
 * mother keys and comparing parents, children, creation order, ticks and expansion with values
 * worked out by hand. A key k above 1 names object k - 1 as the mother, while lower keys hang the
 * object under object 0, the root. Further tests drop, remove and clone nodes and read the tree
 * back. Two tests run random steps against a simpler reference, with fixed seeds so that a failing
 * round comes back on the next run.
 */
#include "model/ObjectTree.h"

#include "base/Error.h"
#include "support/AllocationCount.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace hf {
namespace {

// Position in the list is the object number: object i is named "obj" plus i and takes the key at
// position i. The first key belongs to the root.
std::vector<ObjectTree::BuildEntry> entries(const std::vector<std::int32_t> &motherKeys)
{
    std::vector<ObjectTree::BuildEntry> list;
    for (std::size_t i = 0; i < motherKeys.size(); ++i)
        list.push_back({"obj" + std::to_string(i), motherKeys[i]});
    return list;
}

using Children = std::vector<int>;

TEST(ObjectTreeTest, KeysNameObjectsByIndex)
{
    EXPECT_EQ(ObjectTree::KeyOf(0), "o0");
    EXPECT_EQ(ObjectTree::KeyOf(12), "o12");
    struct Case {
        const char *key;
        std::optional<int> object;
    };
    // A key is read back only in the form KeyOf writes: the letter o, then digits without a
    // leading zero. So o07 is refused although 7 would be a valid object, and o99999999999 is
    // refused because its number does not fit an int.
    for (const Case &c :
         {Case{"o0", 0}, Case{"o17", 17}, Case{"o", std::nullopt}, Case{"o07", std::nullopt},
          Case{"x3", std::nullopt}, Case{"o-1", std::nullopt}, Case{"o99999999999", std::nullopt}})
        EXPECT_EQ(ObjectTree::ObjectOfKey(c.key), c.object) << c.key;
}

TEST(ObjectTreeTest, BuildFollowsMotherKeysIncludingMothersLaterInTheTable)
{
    // Objects 3 and 5 name object 4 (key 5) as mother; object 3 comes before its mother.
    // Key 0 and key 1 both hang an object under the root; object 0's own key is ignored.
    ObjectTree tree;
    // Object 4 has key 3, so it goes under object 2 and keeps the children that name it. The
    // result is 0 -> {1, 2}, 2 -> {4}, 4 -> {3, 5}.
    tree.BuildFromMotherKeys(entries({7, 0, 1, 5, 3, 5}));
    EXPECT_EQ(tree.Root(), 0);
    EXPECT_EQ(tree.Children(0), (Children{1, 2}));
    EXPECT_EQ(tree.Children(2), (Children{4}));
    EXPECT_EQ(tree.Children(4), (Children{3, 5}));
    // Creation order follows the table and not the shape, so object 3 still stands before its
    // mother, object 4.
    EXPECT_EQ(tree.CreationOrder(), (Children{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(tree.Text(3), "obj3");
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(tree.Checked(i)) << i;
    // The build expands the nodes that hold children; object 1 is a leaf and stays collapsed.
    EXPECT_TRUE(tree.Expanded(0));
    EXPECT_TRUE(tree.Expanded(2));
    EXPECT_TRUE(tree.Expanded(4));
    EXPECT_FALSE(tree.Expanded(1));
}

TEST(ObjectTreeTest, BuildFailureKeepsEarlierNodesAndLeavesTheRestUnderTheRootUnticked)
{
    struct Case {
        const char *what;
        std::vector<std::int32_t> keys;
        int failingObject;
    };
    // Object 2 names no object (key 9); in the cycle, objects 1 and 2 name each other.
    for (const Case &c :
         {Case{"missing mother", {0, 1, 9, 2}, 2}, Case{"cycle", {0, 3, 2, 1}, 2}}) {
        // In the cycle case object 1 (key 3) goes under object 2 first. Object 2 (key 2) then asks
        // for object 1, which is by now its own child, so the failure comes at object 2 and object
        // 1 keeps its tick.
        ObjectTree tree;
        EXPECT_THROW(tree.BuildFromMotherKeys(entries(c.keys)), Error) << c.what;
        EXPECT_TRUE(tree.Checked(1)) << c.what;
        // The failing object is unticked as well as those after it, so the loop starts at it.
        for (int i = c.failingObject; i < 4; ++i) {
            EXPECT_FALSE(tree.Checked(i)) << c.what << " " << i;
        }
        // With the missing mother, object 3 has key 2 and would belong under object 1. It is still
        // under the root because the build stopped at object 2, before its turn.
        EXPECT_EQ(tree.Parent(3), 0) << c.what;
        EXPECT_EQ(tree.size(), 4) << c.what;
    }
}

TEST(ObjectTreeTest, EmptyTableGivesAnEmptyTree)
{
    ObjectTree tree;
    tree.BuildFromMotherKeys({});
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(tree.Root(), std::nullopt);
}

// A ship of many thousand objects, each a child of the root with a short name, keeps a few
// words per node: the parent, the place in creation order and the flags share one of them.
TEST(ObjectTreeTest, AManyObjectTreeKeepsLittlePerNode)
{
    constexpr int kObjects = 20000;
    std::vector<ObjectTree::BuildEntry> entries(kObjects);
    // Object 0 is the root and its key has no effect; key 1 puts the others directly under it.
    for (int i = 0; i < kObjects; ++i)
        entries[std::size_t(i)] = {"part" + std::to_string(i), i == 0 ? 0 : 1};
    ObjectTree tree;
    std::int64_t held = 0;
    {
        // Counting starts after the entries are filled and is read right after the build, so
        // neither the input table nor the vectors and strings made by the checks below enter the
        // figure.
        const test::AllocationCount count;
        tree.BuildFromMotherKeys(entries);
        held = count.held();
    }
    ASSERT_EQ(tree.Children(0).size(), std::size_t{kObjects - 1});
    EXPECT_EQ(tree.Text(kObjects - 1), "part" + std::to_string(kObjects - 1));
    EXPECT_TRUE(tree.Checked(kObjects - 1));
    // Positions count from 1, so the last object, number 19999, stands at 20000.
    EXPECT_EQ(tree.CreationPosition(kObjects - 1), kObjects);
    // The limit is checked only where allocations can be counted. The division drops the
    // remainder, so an average just under 77 still passes.
    if (test::CanCountAllocations()) {
        EXPECT_LE(held / kObjects, 76) << held / kObjects;
    }
}

TEST(ObjectTreeTest, DropsAreDecidedInTheModel)
{
    using R = ObjectTree::DropResult;
    struct Case {
        const char *what;
        std::optional<int> dragged, target;
        R result;
        // The value -1 stands for no parent, which is what the root has. It is not looked at when
        // nothing is dragged.
        int movedParent; // parent of the dragged node afterwards
    };
    // Tree: 0 -> {1, 2}, 2 -> {3}, 3 -> {4}
    for (const Case &c : {
             Case{"no target", 1, std::nullopt, R::Nothing, 0},
             Case{"nothing dragged", std::nullopt, 2, R::Nothing, 0},
             Case{"on itself", 2, 2, R::Nothing, 0},
             Case{"root on any node", 0, 1, R::OwnDescendant, -1},
             Case{"on a grandchild", 2, 4, R::OwnDescendant, 0},
             Case{"under another", 1, 3, R::Moved, 3},
             Case{"on own parent", 3, 2, R::Moved, 2},
         }) {
        // The tree is built anew for each case, so a move made by one case cannot change the start
        // of the next.
        ObjectTree tree;
        tree.BuildFromMotherKeys(entries({0, 1, 1, 3, 4}));
        EXPECT_EQ(tree.Drop(c.dragged, c.target), c.result) << c.what;
        if (c.dragged) {
            EXPECT_EQ(tree.Parent(*c.dragged).value_or(-1), c.movedParent) << c.what;
        }
        // A drop changes parents and sibling order but leaves the creation order alone, even when
        // the result is Moved.
        EXPECT_EQ(tree.CreationOrder(), (Children{0, 1, 2, 3, 4})) << c.what;
    }
}

TEST(ObjectTreeTest, DropOnOwnParentMakesTheNodeTheLastChild)
{
    ObjectTree tree;
    tree.BuildFromMotherKeys(entries({0, 1, 1, 1}));
    // Object 1 already hangs under the root, yet the drop counts as a move: it leaves the front of
    // {1, 2, 3} and joins the end.
    EXPECT_EQ(tree.Drop(1, 0), ObjectTree::DropResult::Moved);
    EXPECT_EQ(tree.Children(0), (Children{2, 3, 1}));
    EXPECT_EQ(tree.NextSibling(3), 1);
    EXPECT_EQ(tree.NextSibling(1), std::nullopt);
}

TEST(ObjectTreeTest, RemoveSubtreeTakesChildrenBeforeParents)
{
    ObjectTree tree;
    // 0 -> {1, 4}, 1 -> {2, 3}, 2 -> {5}
    tree.BuildFromMotherKeys(entries({0, 1, 2, 2, 1, 3}));
    // The returned list is in post-order with siblings kept in order: 5 goes before its parent 2,
    // then comes 3, and the removed top node 1 is last. A caller can delete in this order without
    // meeting a node that still has children.
    EXPECT_EQ(tree.RemoveSubtree(1), (Children{5, 2, 3, 1}));
    EXPECT_EQ(tree.CreationOrder(), (Children{0, 4}));
    EXPECT_EQ(tree.Children(0), (Children{4}));
    EXPECT_FALSE(tree.Contains(2));
    // Object 4 was fifth in creation order. With objects 1, 2, 3 and 5 gone it moves up to second.
    EXPECT_EQ(tree.CreationPosition(4), 2);
    EXPECT_THROW(tree.RemoveLeaf(0), Error); // still has a child
}

TEST(ObjectTreeTest, CloneNamesCountUpPastEveryNumberOfThePrefix)
{
    // The new number is one above the highest number found on the prefix, or 2 when there is none.
    // Zero padding keeps its width, so Gun0099 gives Gun0100. Prefixes match without regard to
    // case, so gun5 leads to Gun6, and a name counts only if nothing but digits follows the
    // prefix: Gun7.5 and Gun5b are passed over.
    struct Case {
        const char *name;
        std::vector<std::string> others;
        const char *copy;
    };
    for (const Case &c : {
             Case{"Gun", {}, "Gun2"},
             Case{"Gun9", {}, "Gun10"},
             Case{"Gun09", {}, "Gun10"},
             Case{"Gun0099", {}, "Gun0100"},
             Case{"Gun00", {}, "Gun01"},
             Case{"Gun0", {}, "Gun1"},
             Case{"Gun1", {"gun5"}, "Gun6"},
             Case{"Gun1", {"Gun7.5"}, "Gun2"},
             Case{"Nav", {"Nav2", "NAV3"}, "Nav4"},
             Case{"Gun1", {"Gun5b"}, "Gun2"},
         }) {
        ObjectTree tree;
        tree.AddNode(0, "Root", std::nullopt);
        tree.AddNode(1, c.name, 0);
        // Object 1 is the node to be cloned, so the other names take the numbers from 2 on.
        int next = 2;
        for (const std::string &other : c.others)
            tree.AddNode(next++, other, 0);
        EXPECT_EQ(tree.CloneName(1), c.copy) << c.name;
    }
    // A number beyond 32 bits fails the copy, in the name itself or in a name of its prefix.
    for (const char *overflowing : {"Gun99999999999", "gun99999999999"}) {
        ObjectTree tree;
        tree.AddNode(0, "Root", std::nullopt);
        tree.AddNode(1, "Gun1", 0);
        tree.AddNode(2, overflowing, 0);
        // Object 2 carries the oversized number itself; object 1 is Gun1 and meets it while
        // looking for the highest number of its prefix. The lower case spelling fails in the same
        // way.
        EXPECT_THROW(tree.CloneName(2), Error) << overflowing;
        EXPECT_THROW(tree.CloneName(1), Error) << overflowing;
    }
}

TEST(ObjectTreeTest, CloneCopiesTheSubTreeInPreOrderAndSkipsFailedBranches)
{
    ObjectTree tree;
    // 0 -> {1}, 1 -> {2, 4}, 2 -> {3}, 4 -> {5}
    std::vector<ObjectTree::BuildEntry> list = {{"Root", 0}, {"Arm1", 0}, {"Gun1", 2},
                                                {"Tip", 3},  {"Gun2", 2}, {"Cap", 5}};
    tree.BuildFromMotherKeys(list);
    int nObjects = 6;
    std::vector<int> sources;
    // Stands in for the code that creates the object: it records which source was copied and
    // returns the number of the new node. Starting at 6, the five copies become objects 6 to 10.
    const auto add = [&](int source, const std::string &) {
        sources.push_back(source);
        return nObjects++;
    };
    std::vector<std::string> failures;
    auto done = tree.CloneSubtree(1, 0, add,
                                  [&](const std::exception &e) { failures.push_back(e.what()); });
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(sources, (Children{1, 2, 3, 4, 5}));
    ASSERT_EQ(done.size(), 5u);
    EXPECT_EQ(done[0].name, "Arm2");
    EXPECT_EQ(done[1].name, "Gun3"); // sees Gun1 and Gun2
    EXPECT_EQ(done[2].name, "Tip2");
    EXPECT_EQ(done[3].name, "Gun4"); // sees the copy made a moment ago
    EXPECT_EQ(done[4].name, "Cap2");
    // The copy of object 1 is object 6, added after the original. Below it the shape repeats with
    // new numbers: 2 became 7, 3 became 8, 4 became 9 and 5 became 10.
    EXPECT_EQ(tree.Children(0), (Children{1, 6}));
    EXPECT_EQ(tree.Children(6), (Children{7, 9}));
    EXPECT_EQ(tree.Children(7), (Children{8}));
    EXPECT_EQ(tree.Children(9), (Children{10}));
    EXPECT_TRUE(tree.Checked(10));

    // A copy that fails is skipped with its descendants; its siblings are still copied.
    const auto addFailingGun = [&](int source, const std::string &name) {
        if (source == 2)
            throw Error("Overflow");
        return add(source, name);
    };
    sources.clear();
    done = tree.CloneSubtree(1, 0, addFailingGun,
                             [&](const std::exception &e) { failures.push_back(e.what()); });
    EXPECT_EQ(failures, (std::vector<std::string>{"Overflow"}));
    // Object 3 is missing because its parent, object 2, was not copied; object 4 and its child 5
    // are unaffected.
    EXPECT_EQ(sources, (Children{1, 4, 5}));
    EXPECT_EQ(done.size(), 3u);

    // Object 2 lies inside the subtree of object 1, so the copy would have to go into the very
    // branch being copied. That is refused with an Error.
    EXPECT_THROW(tree.CloneSubtree(1, 2, add, [](const std::exception &) {}), Error);
}

// The build as every node under the root, then each moved in turn, through the public calls:
// the direct build must give the same tree, the same ticks and the same failure.
TEST(ObjectTreeTest, BuildEqualsMovingEveryNodeFromTheRootOnRandomKeys)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 300; ++round) {
        const int count = 1 + static_cast<int>(rng() % 40);
        std::vector<std::int32_t> keys;
        // Keys run from -1 to count + 1. Those up to 1 mean the root, and count + 1 names object
        // count, one past the last. The cast comes before the subtraction because the remainder is
        // unsigned and 0 - 1 would wrap.
        for (int i = 0; i < count; ++i)
            keys.push_back(static_cast<std::int32_t>(rng() % (count + 3))
                           - 1); // some name no object
        const auto list = entries(keys);

        ObjectTree moved;
        bool movedFailed = false;
        moved.AddNode(0, list[0].name, std::nullopt);
        for (int i = 1; i < count; ++i)
            moved.AddNode(i, list[static_cast<std::size_t>(i)].name, 0);
        for (int i = 1; i < count && !movedFailed; ++i) {
            const std::int32_t k = keys[static_cast<std::size_t>(i)];
            if (k > 1) {
                // The range test comes first, so IsInSubtree is asked only about objects that
                // exist. The second test finds a mother that sits below the object itself, which
                // would close a cycle.
                if (k - 1 >= count || moved.IsInSubtree(k - 1, i)) {
                    movedFailed = true;
                    break;
                }
                moved.MakeLastChild(i, k - 1);
                moved.SetExpanded(k - 1, true);
            }
            // The tick is set once the object has its place, also for keys that leave it under the
            // root. After a failure the break skips it for the failing object and those behind it.
            moved.SetChecked(i, true);
        }
        // The root is ticked and expanded last, so a failed build leaves it unticked.
        if (!movedFailed) {
            moved.SetExpanded(0, true);
            moved.SetChecked(0, true);
        }

        ObjectTree built;
        bool builtFailed = false;
        try {
            built.BuildFromMotherKeys(list);
        } catch (const Error &) {
            builtFailed = true;
        }
        // The comparison goes on after a failure too, because the partly built tree must match as
        // well.
        ASSERT_EQ(builtFailed, movedFailed) << round;
        ASSERT_EQ(built.CreationOrder(), moved.CreationOrder()) << round;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(built.Parent(i), moved.Parent(i)) << round << " " << i;
            ASSERT_EQ(built.Children(i), moved.Children(i)) << round << " " << i;
            ASSERT_EQ(built.Checked(i), moved.Checked(i)) << round << " " << i;
            ASSERT_EQ(built.Expanded(i), moved.Expanded(i)) << round << " " << i;
            ASSERT_EQ(built.Text(i), moved.Text(i)) << round << " " << i;
        }
    }
}

// Removals leave holes in the creation order that no caller sees: order, positions, size and
// root always match a plain list of the nodes, also when nodes come back.
TEST(ObjectTreeTest, CreationOrderStaysExactThroughRemovalsAndAdditions)
{
    std::mt19937 rng(99);
    ObjectTree tree;
    std::vector<int> expected;
    tree.AddNode(0, "root", std::nullopt);
    expected.push_back(0);
    for (int step = 0; step < 2000; ++step) {
        // Objects 1 to 60 are drawn, so the root, object 0, is not removed and expected stays
        // non-empty for the remainder below. A drawn object that is absent is added, a leaf is
        // removed, and one with children is left as it is.
        const int object = 1 + static_cast<int>(rng() % 60);
        if (!tree.Contains(object)) {
            const int parent = expected[rng() % expected.size()];
            tree.AddNode(object, "n" + std::to_string(object), parent);
            // An object that returns goes to the end of the order, not back to its former place.
            expected.push_back(object);
        } else if (tree.Children(object).empty()) {
            tree.RemoveLeaf(object);
            std::erase(expected, object);
        }
        if (step % 7 == 0) {
            ASSERT_EQ(tree.CreationOrder(), expected) << step;
            for (std::size_t k = 0; k < expected.size(); ++k)
                ASSERT_EQ(tree.CreationPosition(expected[k]), static_cast<int>(k) + 1) << step;
        }
        ASSERT_EQ(tree.size(), static_cast<int>(expected.size())) << step;
        ASSERT_EQ(tree.Root(), std::optional<int>(0)) << step;
        // Object 61 is outside the drawn range and so is absent throughout; its position is 0,
        // which no present node has, since positions start at 1.
        ASSERT_EQ(tree.CreationPosition(61), 0);
    }
}

} // namespace
} // namespace hf

namespace hf {
namespace {

// A widget showing the tree follows every expansion through the listener; a copy of the tree
// does not call the original's listener.
TEST(ObjectTreeTest, TheExpansionListenerHearsEveryExpansionButNotACopys)
{
    ObjectTree tree;
    tree.AddNode(0, "Root", std::nullopt);
    tree.AddNode(1, "Hull", 0);
    std::vector<std::pair<int, bool>> heard;
    tree.SetExpansionListener(
        [&](int object, bool expanded) { heard.emplace_back(object, expanded); });
    tree.SetExpanded(1, true);
    tree.SetExpanded(0, false);
    EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{1, true}, {0, false}}));
    ObjectTree copy = tree;
    copy.SetExpanded(1, false);
    // The change made on the copy is not heard, so the count stays at the two calls made on the
    // original.
    EXPECT_EQ(heard.size(), 2u);
    tree = copy; // the listener stays with the tree it was set on
    tree.SetExpanded(0, true);
    EXPECT_EQ(heard.size(), 3u);
}

} // namespace
} // namespace hf
