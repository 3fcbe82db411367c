/*
 * Tests the tree page on its own, without the value panel: the page itself is handed to the marker
 * context as its view. A changed tick box calls the fixture's callback, which counts the call and
 * passes it to treeMex_NodeCheck; that updates the preview objects and the ticks, and the page
 * shows them. The number in a node's key is also the index of its preview object.
 */
#include "markers/ui/MexTreePage.h"

#include "markers/MexBuilder.h"
#include "markers/MexFile.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

struct PageFixture {
    MarkerFixture f;
    // Counts calls of the page's callback, so a tick the page sets by itself would show up as an
    // extra one.
    int checkEvents = 0;
    MexTreePage page{f.ship.markers.treeMex, [this](const std::string &key, bool checked) {
                         ++checkEvents;
                         treeMex_NodeCheck(f.ctx, key, checked);
                     }};
    // Must follow page, which it refers to, as members are initialised in the order of
    // declaration.
    MarkerContext ctx{f.ship, f.t.services, *f.preview, f.guns, f.checks, page};

    PageFixture() { GetMexInfoFromBytes(ctx, everyKindMex(false), "fixture"); }
};

TEST(MexTreePage, ShowsTheTreeWithGroupCountsAndClearTicks)
{
    PageFixture p;
    QTreeWidget *tree = p.page.findChild<QTreeWidget *>("treeMex");
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Mex Entries");
    EXPECT_TRUE(root->isExpanded());
    // An assertion, since the child lookups below would return null and be dereferenced if groups
    // were missing.
    ASSERT_EQ(root->childCount(), 8); // six groups, then the sphere and the box
    EXPECT_EQ(root->child(0)->text(0), "Guns (2)");
    EXPECT_EQ(root->child(5)->text(0), "Navlights (1)");
    EXPECT_EQ(root->child(6)->text(0), "Collision Sphere");
    EXPECT_EQ(root->child(7)->text(0), "Bounding box");
    EXPECT_EQ(root->child(0)->child(1)->text(0), "Gun1");
    EXPECT_EQ(root->child(3)->child(0)->text(0), "Latch1");
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        EXPECT_EQ((*it)->checkState(0), Qt::Unchecked);
}

TEST(MexTreePage, TickingAGroupShowsItsMarkersAndTicksItsNodesWithoutFurtherEvents)
{
    PageFixture p;
    QTreeWidgetItem *guns = p.page.itemOf("gRoot");
    ASSERT_TRUE(guns);
    guns->setCheckState(0, Qt::Checked); // as the user's click does
    // Ticking the group also ticks "g2" and "g3", yet the count stays at 1: those two changes must
    // not come back as events of their own.
    EXPECT_EQ(p.checkEvents, 1);
    EXPECT_EQ(p.page.itemOf("g2")->checkState(0), Qt::Checked);
    EXPECT_EQ(p.page.itemOf("g3")->checkState(0), Qt::Checked);
    EXPECT_TRUE(p.f.preview->mex3Dobjects[2].visible);
    EXPECT_TRUE(p.f.preview->mex3Dobjects[3].visible);
    EXPECT_FALSE(p.f.preview->mex3Dobjects[0].visible);

    // Clearing one marker hides that marker alone; its neighbour "g2" stays visible.
    p.page.itemOf("g3")->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(p.checkEvents, 2);
    EXPECT_FALSE(p.f.preview->mex3Dobjects[3].visible);
    EXPECT_TRUE(p.f.preview->mex3Dobjects[2].visible);

    p.page.itemOf("Root")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(p.checkEvents, 3);
    for (QTreeWidgetItemIterator it(p.page.treeMex); *it; ++it)
        EXPECT_EQ((*it)->checkState(0), Qt::Checked);
    for (const Object3D &r : p.f.preview->mex3Dobjects)
        EXPECT_TRUE(r.visible);
}

TEST(MexTreePage, AFailedTickLeavesTheBoxAsTheModelHasIt)
{
    PageFixture p;
    // The loaded chunks end at index 8, so number 40 has no marker behind it and the tick must
    // fail: one error is reported and the box goes back to clear.
    p.f.ship.markers.treeMex.AddNode("g40", "gRoot", "left over");
    p.page.ShowTree();
    p.page.itemOf("g40")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(p.f.t.errors.reported.size(), 1u);
    EXPECT_EQ(p.page.itemOf("g40")->checkState(0), Qt::Unchecked);
}

// A rebuild hands the whole tree to the view in one insertion, not one per marker: a MEX of
// thousands of markers would otherwise make the view take in each of them on its own.
TEST(MexTreePage, ARebuildReachesTheViewInOneInsertion)
{
    PageFixture p;
    MexTree &tree = p.f.ship.markers.treeMex;
    for (int i = 40; i < 140; ++i)
        tree.AddNode("d" + std::to_string(i), "dRoot", "Dmg" + std::to_string(i));
    int insertions = 0;
    // Connected after the 100 nodes are added to the model and just before the rebuild, so only
    // the rebuild's insertions are counted.
    QObject::connect(p.page.treeMex->model(), &QAbstractItemModel::rowsInserted,
                     [&insertions] { ++insertions; });
    p.page.ShowTree();
    EXPECT_EQ(insertions, 1);
    // The single insertion must still bring the full hierarchy, down to the last node added.
    EXPECT_EQ(p.page.itemOf("d139")->parent(), p.page.itemOf("dRoot"));
    EXPECT_TRUE(p.page.itemOf("Root")->isExpanded());
}

} // namespace
} // namespace hf::test
