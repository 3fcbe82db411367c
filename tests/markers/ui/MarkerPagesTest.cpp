/*
 * Drives the marker pages with simulated mouse clicks and key strokes, then checks the widgets,
 * the marker data and the preview objects. A click on a tree node selects it, which sets up the
 * value panel and the buttons; a button then sends its command to the fixture's Run, which changes
 * the ship and shows the result. Nodes are addressed by keys such as "g3": a kind letter and the
 * index of the chunk in mexChunks, or "Root" after the letter for a group. Most tests build their
 * own fixture per case, because a command changes the ship.
 */
#include "markers/ui/MarkerPages.h"

#include "markers/MexBuilder.h"
#include "markers/MexFile.h"
#include "markers/ui/MexTreePage.h"
#include "platform/ui/Swatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

// The three pages of the "Ship Info" tab on a ship with one marker of every kind, the
// commands run as the port runs them.
struct PagesFixture : MarkerCommands {
    MarkerFixture f;
    MarkerPageState state;
    MarkerEditView edit;
    // Declared after f, so it is destroyed first: the widgets inside it go while the ship data in
    // f is still alive.
    QTabWidget tabs;
    MexTreePage *tree;
    MarkerPages *pages;

    // The order matters: the tabs must exist before the tree and the pages are put into them, and
    // both must exist before the load, since the context built below hands the pages to the
    // loader.
    PagesFixture()
    {
        for (const char *caption : {"Elements", "Mex Data", "Ship File Data"})
            tabs.addTab(new QWidget, caption);
        tree = new MexTreePage(
            f.ship.markers.treeMex,
            [this](const std::string &key, bool checked) {
                treeMex_NodeCheck(f.ctx, key, checked);
            },
            tabs.widget(0));
        // Positions are set by hand, with the frame starting 10 pixels below the tree's 300, so
        // the two do not overlap and a simulated click on one cannot land on the other.
        tree->setGeometry(0, 0, 300, 300);
        pages = new MarkerPages(f.ship.markers.treeMex, *tree, &tabs);
        pages->Connect(*this);
        pages->Frame3->setGeometry(0, 310, 300, 120);
        MarkerContext ctx{f.ship, f.t.services, *f.preview, f.guns, f.checks, *pages};
        GetMexInfoFromBytes(ctx, everyKindMex(false), "fixture");
        tabs.resize(400, 500);
        tabs.show();
        // A node inside a closed group has no rectangle to click, so every group is opened before
        // the tests start.
        tree->treeMex->expandAll();
        QApplication::processEvents();
    }

    // Runs one command between two transfers: what is typed on the page is pulled into state
    // first, so the command works on current input, and state is shown again afterwards, so the
    // page reflects what the command did.
    void Run(const std::function<void(MarkerEditing &)> &command) override
    {
        MarkerContext ctx{f.ship, f.t.services, *f.preview, f.guns, f.checks, *pages};
        pages->PullPage(state);
        MarkerEditing e{ctx, state, edit};
        command(e);
        pages->ShowPage(state);
    }

    // Selects a node as a user would. A failed ASSERT in here returns from click only; the calling
    // test runs on.
    void click(const std::string &key)
    {
        QTreeWidgetItem *item = tree->itemOf(key);
        ASSERT_TRUE(item) << key;
        // The rectangle is relative to the viewport, so the item is scrolled into view before it
        // is read; otherwise the click could fall outside.
        tree->treeMex->scrollToItem(item);
        const QRect r = tree->treeMex->visualItemRect(item);
        // Four pixels in from the right end hits the node's text area, away from the expander and
        // the tick box on the left, so the click selects without opening, closing or ticking.
        QTest::mouseClick(tree->treeMex->viewport(), Qt::LeftButton, {},
                          QPoint(r.right() - 4, r.center().y()));
    }
    template <class W> W *find(const char *name) { return tabs.findChild<W *>(name); }
    // Asks whether the control would show if its parent did, because the value panel lies on a tab
    // that is not the current one and isVisible would be false throughout. A name that finds no
    // widget counts as not visible.
    bool visibleOnPage(const char *name)
    {
        QWidget *w = find<QWidget>(name);
        return w && w->isVisibleTo(w->parentWidget());
    }
    QString caption(int i)
    {
        return find<QLabel>(("mexLabel_" + std::to_string(i)).c_str())->text();
    }
};

// One expected panel: the node to click, the object names of controls that must and must not show,
// and pairs of label index and caption text, where 2 stands for "mexLabel_2".
struct PanelRow {
    const char *key;
    std::vector<const char *> shownControls;
    std::vector<const char *> hiddenControls;
    std::vector<std::pair<int, const char *>> captions;
};

TEST(MarkerPages, ANodeClickConfiguresThePanelByKind)
{
    const PanelRow rows[] = {
        {"c0",
         {"txtMexPos_0", "txtMexPos_2", "txtMexOrt_0", "txtMexOrt_2", "cmdBBAutoCalc", "mexLabel_0",
          "mexLabel_2"},
         {"txtMexPos_1", "txtAngle_0", "txtAngle_1", "txtMexName", "cmdMexNormalise",
          "picNavColour", "mexLabel_1", "mexLabel_8"},
         {{0, "Level"}, {2, "Radius"}, {3, "Center X"}}},
        {"r1",
         {"txtMexPos_1", "txtMexOrt_2", "txtAngle_1", "cmdBBAutoCalc", "mexLabel_7"},
         {"txtAngle_0", "txtMexName", "cmdMexNormalise", "mexLabel_6"},
         {{0, "Corner X"}, {5, "Size Z"}, {7, "Level"}}},
        {"g2",
         {"txtMexPos_0", "txtMexOrt_1", "txtAngle_0", "txtAngle_1", "cmdMexNormalise"},
         {"txtMexName", "cmdBBAutoCalc", "picNavColour", "mexLabel_8"},
         {{0, "Pos X"}, {3, "Normal X"}, {6, "coneAngle"}, {7, "edgeAngle"}}},
        {"k6",
         {"txtMexName", "mexLabel_8", "cmdMexNormalise"},
         {"cmdBBAutoCalc", "picNavColour"},
         {{8, "Chunk Name:"}}},
        {"n8",
         {"txtMexName", "picNavColour", "lblNavColour", "txtMexOrt_2"},
         {"txtAngle_0", "txtAngle_1", "cmdMexNormalise", "cmdBBAutoCalc"},
         {{0, "Position X"}, {3, "Colour R"}}},
    };
    // One fixture serves all rows, so each click must also undo the panel before it: cmdBBAutoCalc
    // shows for "r1" and has to be gone again for "g2".
    PagesFixture p;
    for (const PanelRow &row : rows) {
        SCOPED_TRACE(row.key);
        p.click(row.key);
        EXPECT_EQ(p.find<QLabel>("lblMexKey")->text().toStdString(), row.key);
        for (const char *name : row.shownControls)
            EXPECT_TRUE(p.visibleOnPage(name)) << name;
        for (const char *name : row.hiddenControls)
            EXPECT_FALSE(p.visibleOnPage(name)) << name;
        for (const auto &[i, text] : row.captions)
            EXPECT_EQ(p.caption(i).toStdString(), text);
        EXPECT_TRUE(p.find<QPushButton>("cmdMexEditApply")->isEnabled());
        EXPECT_TRUE(p.visibleOnPage("txtChunkId"));
    }
    // The chunk name of a navigation light shows but is not edited there.
    EXPECT_TRUE(p.find<QLineEdit>("txtChunkId")->isReadOnly());
    // The last row clicked was "n8", so the panel still holds the navigation light here.
    EXPECT_EQ(p.find<QLineEdit>("txtMexName")->text(), "NavLightRed");
    EXPECT_EQ(p.find<Swatch>("picNavColour")->palette().color(QPalette::Window),
              QColor(10, 20, 30));

    // The sphere can be neither added nor deleted. Coming from the navigation light, this click
    // also proves that the read-only state of txtChunkId is lifted again.
    p.click("c0");
    EXPECT_FALSE(p.find<QPushButton>("cmdMexAdd")->isEnabled());
    EXPECT_FALSE(p.find<QPushButton>("cmdMexDel")->isEnabled());
    EXPECT_FALSE(p.find<QLineEdit>("txtChunkId")->isReadOnly());
    // A group accepts a new marker but has no values of its own, so Add is on while Delete, Apply
    // and the name field are off.
    p.click("gRoot");
    EXPECT_TRUE(p.find<QPushButton>("cmdMexAdd")->isEnabled());
    EXPECT_FALSE(p.find<QPushButton>("cmdMexDel")->isEnabled());
    EXPECT_FALSE(p.find<QPushButton>("cmdMexEditApply")->isEnabled());
    EXPECT_FALSE(p.visibleOnPage("txtChunkId"));
    EXPECT_FALSE(p.tabs.isTabEnabled(2));
    EXPECT_TRUE(p.f.t.errors.reported.empty());
}

TEST(MarkerPages, ApplyWritesWhatWasTypedIntoTheMarker)
{
    PagesFixture p;
    p.click("g3");
    QLineEdit *x = p.find<QLineEdit>("txtMexPos_0");
    // Key strokes are inserted into the existing text, so the field is emptied first.
    x->clear();
    QTest::keyClicks(x, "12.5");
    QLineEdit *id = p.find<QLineEdit>("txtChunkId");
    id->clear();
    QTest::keyClicks(id, "Gun7");
    QTest::mouseClick(p.find<QPushButton>("cmdMexEditApply"), Qt::LeftButton);
    const MexChunk &c = p.f.ship.markers.mexChunks[3];
    EXPECT_FLOAT_EQ(c.position.x, 12.5f);
    EXPECT_EQ(c.name, "Gun7");
    EXPECT_EQ(p.tree->itemOf("g3")->text(0), "Gun7");
    // No box was ticked in this test, so the marker can only have become visible through the
    // selection and the apply.
    EXPECT_TRUE(p.f.preview->mex3Dobjects[3].visible);
}

TEST(MarkerPages, AddOnAGroupShowsTheNewMarkerSelectedInTheTree)
{
    PagesFixture p;
    p.click("gRoot");
    p.tree->itemOf("gRoot")->setExpanded(false);
    QTest::mouseClick(p.find<QPushButton>("cmdMexAdd"), Qt::LeftButton);
    // The loaded chunks have indexes 0 to 8, so the next marker gets index 9 and the key "g9".
    QTreeWidgetItem *added = p.tree->itemOf("g9");
    ASSERT_TRUE(added);
    // The new marker shows even though its group was closed.
    EXPECT_TRUE(p.tree->itemOf("gRoot")->isExpanded());
    EXPECT_EQ(added->text(0), "Gun2");
    EXPECT_EQ(added->checkState(0), Qt::Checked);
    EXPECT_EQ(p.tree->treeMex->currentItem(), added);
    EXPECT_EQ(p.tree->itemOf("gRoot")->text(0), "Guns (3)");
    EXPECT_EQ(p.find<QLineEdit>("txtChunkId")->text(), "Gun2");

    // Mirror along X of the marker just added, then delete it again.
    p.find<QCheckBox>("chkMexMirrorX")->setChecked(true);
    p.click("g3");
    QTest::mouseClick(p.find<QPushButton>("cmdMexMirror"), Qt::LeftButton);
    // The mirror acts on the selected node, here "g3", and appends its copy as chunk 10, after the
    // added chunk 9.
    ASSERT_TRUE(p.tree->itemOf("g10"));
    EXPECT_FLOAT_EQ(p.f.ship.markers.mexChunks[10].position.x, -0.0f);
    p.click("g10");
    QTest::mouseClick(p.find<QPushButton>("cmdMexDel"), Qt::LeftButton);
    EXPECT_FALSE(p.tree->itemOf("g10"));
    // Deleting removes the node but leaves the chunk in place under a special name, so the indexes
    // in the other keys stay valid.
    EXPECT_EQ(p.f.ship.markers.mexChunks[10].name, kDeletedChunkName);
    EXPECT_TRUE(p.f.t.errors.reported.empty());
}

// After "Delete" the tree keeps its place: the groups the user opened or closed stay so, and
// the deleted marker's neighbour is the selected node (the next one, else the one before,
// else its group).
TEST(MarkerPages, DeletingAMarkerKeepsTheTreesPlace)
{
    struct Case {
        const char *deleted;
        const char *selected;
    };
    // "g2" has a next marker, "g3" is the last of its group and falls back to the one before, and
    // "d4" is alone, which leaves its group.
    const Case cases[] = {{"g2", "g3"}, {"g3", "g2"}, {"d4", "dRoot"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deleted);
        PagesFixture p;
        p.tree->itemOf("eRoot")->setExpanded(false);
        // A group the code opened, to show a marker just added in it, stays open too.
        p.tree->itemOf("nRoot")->setExpanded(false);
        p.click("nRoot");
        QTest::mouseClick(p.find<QPushButton>("cmdMexAdd"), Qt::LeftButton);
        ASSERT_TRUE(p.tree->itemOf("nRoot")->isExpanded());
        p.click(c.deleted);
        QTest::mouseClick(p.find<QPushButton>("cmdMexDel"), Qt::LeftButton);
        ASSERT_FALSE(p.tree->itemOf(c.deleted));
        EXPECT_TRUE(p.f.t.errors.reported.empty());
        for (const char *open : {"Root", "gRoot", "dRoot", "kRoot", "sRoot", "nRoot"})
            EXPECT_TRUE(p.tree->itemOf(open)->isExpanded()) << open;
        EXPECT_FALSE(p.tree->itemOf("eRoot")->isExpanded());
        EXPECT_EQ(p.f.ship.markers.treeMex.SelectedKey(), c.selected);
        // Without this check, a missing current item and a missing expected node would compare as
        // equal null pointers.
        ASSERT_TRUE(p.tree->treeMex->currentItem());
        EXPECT_EQ(p.tree->treeMex->currentItem(), p.tree->itemOf(c.selected));
    }
}

// Every caption the value panel shows for a marker kind fits its label: each kind's panel is
// shown before its captions are measured.
TEST(MarkerPages, EveryCaptionOfEachKindsPanelFits)
{
    for (const char *key : {"c0", "r1", "g2", "d4", "e5", "k6", "s7", "n8"}) {
        SCOPED_TRACE(key);
        PagesFixture p;
        // The tree's tab must be in front for the click, and the panel's tab afterwards: isVisible
        // below is true only for labels on the current tab, and the event processing lets their
        // layout settle before widths are read.
        p.tabs.setCurrentIndex(0);
        p.click(key);
        p.tabs.setCurrentIndex(1);
        QApplication::processEvents();
        int measured = 0;
        for (const QLabel *label : p.tabs.widget(1)->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            ++measured;
            const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
            EXPECT_LE(needed, label->contentsRect().width())
                << label->objectName().toStdString() << " '" << label->text().toStdString() << "'";
        }
        // Guards against a pass in which no label was measured.
        EXPECT_GT(measured, 0);
    }
}

TEST(MarkerPages, ADoubleClickBringsTheValuePanelToTheFront)
{
    PagesFixture p;
    // The single click selects the node and scrolls it into view, so the rectangle read next is
    // valid for the double click.
    p.click("e5");
    QTreeWidgetItem *item = p.tree->itemOf("e5");
    const QRect r = p.tree->treeMex->visualItemRect(item);
    QTest::mouseDClick(p.tree->treeMex->viewport(), Qt::LeftButton, {},
                       QPoint(r.right() - 4, r.center().y()));
    EXPECT_EQ(p.tabs.currentIndex(), 1);
}

} // namespace
} // namespace hf::test
