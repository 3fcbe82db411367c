/*
 * Checks the tree that lists mex entries, both through its own node methods and through
 * CreateMexTree, SetMexGroupCount and GetCounter. A group's count lives in the caption of its
 * node: one function writes it there and the other reads it back, so the tests compare texts and
 * numbers in turn. CreateMexTree has to run first, because the counters look up the group nodes
 * and added entries hang from them.
 */
#include "markers/MexTree.h"

#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf::test {
namespace {

TEST(MexTree, FixedTopInItsOrder)
{
    MexTree tree;
    // A Root with another text is already present. The size of 7 and the new text show that
    // building replaces the old content instead of tripping over the key.
    tree.AddNode("Root", "", "old");
    CreateMexTree(tree);
    ASSERT_EQ(tree.size(), 7);
    const std::pair<const char *, const char *> top[] = {
        {"Root", "Mex Entries"}, {"gRoot", "Guns"},           {"dRoot", "Damage points"},
        {"eRoot", "Engines"},    {"kRoot", "Docking points"}, {"sRoot", "Salvage points"},
        {"nRoot", "Navlights"}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tree.Nodes()[std::size_t(i)].key, top[i].first);
        EXPECT_EQ(tree.Nodes()[std::size_t(i)].text, top[i].second);
        EXPECT_EQ(tree.Nodes()[std::size_t(i)].parentKey, i == 0 ? "" : "Root");
    }
    EXPECT_TRUE(tree.NodeOf("Root").expanded);
}

TEST(MexTree, CountersReadAndWriteTheGroupText)
{
    TestServices t;
    MexTree tree;
    CreateMexTree(tree);
    // A caption without a number in brackets counts as 0, so "Guns" reads as 0 and "Guns (12)" as
    // 12.
    EXPECT_EQ(GetCounter(t.services, tree, "g"), 0);
    SetMexGroupCount(tree, 12, "g");
    EXPECT_EQ(tree.NodeOf("gRoot").text, "Guns (12)");
    EXPECT_EQ(GetCounter(t.services, tree, "g"), 12);
    SetMexGroupCount(tree, GetCounter(t.services, tree, "n") + 1, "n");
    EXPECT_EQ(tree.NodeOf("nRoot").text, "Navlights (1)");
    // Kinds without a group.
    EXPECT_EQ(GetCounter(t.services, tree, "c"), 0);
    SetMexGroupCount(tree, 3, "r");
    // A group key is the kind followed by "Root", so an empty kind would spell the key of the top
    // node itself; its text must stay as it is.
    SetMexGroupCount(tree, 3, "");
    EXPECT_EQ(tree.NodeOf("Root").text, "Mex Entries");
    EXPECT_TRUE(t.errors.reported.empty());
    // A tree that was never built: the error window, and 0.
    MexTree empty;
    EXPECT_EQ(GetCounter(t.services, empty, "g"), 0);
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "GetCounter");
    EXPECT_EQ(t.errors.reported[0].context.errStep, "g");
}

TEST(MexTree, KeysNameTheirSlots)
{
    // The slot is the number after the first letter. Root keys, a lone letter and a negative
    // number have none, while "gx" yields 0.
    const std::pair<const char *, std::optional<int>> cases[] = {{"g3", 3},
                                                                 {"c0", 0},
                                                                 {"n1024", 1024},
                                                                 {"Root", std::nullopt},
                                                                 {"gRoot", std::nullopt},
                                                                 {"xROOT", std::nullopt},
                                                                 {"g", std::nullopt},
                                                                 {"g-1", std::nullopt},
                                                                 {"gx", 0}};
    for (const auto &[key, slot] : cases)
        EXPECT_EQ(MexTree::SlotOfKey(key), slot) << key;
}

TEST(MexTree, NodesKeepTheirOrderAcrossRemovalAndRefuseDuplicates)
{
    MexTree tree;
    CreateMexTree(tree);
    tree.AddNode("g7", "gRoot", "Gun0");
    tree.AddNode("d8", "dRoot", "Dmg0");
    tree.AddNode("g9", "gRoot", "Gun1");
    // The seven fixed nodes fill indexes 0 to 6, so g7, d8 and g9 start at 7, 8 and 9. Removing g7
    // moves the others down by one, and the selection skips d8 because it belongs to another
    // group.
    tree.Select("g7");
    tree.RemoveNode("g7");
    EXPECT_EQ(tree.SelectedKey(), "g9"); // the neighbour under the same group
    EXPECT_EQ(tree.Nodes()[7].key, "d8");
    EXPECT_EQ(tree.Nodes()[8].key, "g9");
    EXPECT_EQ(tree.NodeOf("g9").text, "Gun1");
    EXPECT_THROW(tree.AddNode("d8", "dRoot", "again"), Error);
    EXPECT_THROW(tree.AddNode("d10", "noSuchParent", "x"), Error);
    const auto before = tree.ChangeCount();
    tree.SetChecked("d8", true);
    EXPECT_GT(tree.ChangeCount(), before);
}

} // namespace
} // namespace hf::test
