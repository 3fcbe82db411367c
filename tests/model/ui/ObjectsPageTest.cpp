#include "model/ui/ObjectsPage.h"

#include "frame/ui/frmHullforge.h"
#include "model/ui/HierarchyTreeWidget.h"
#include "model/ui/MeshToolsPanel.h"
#include "platform/ui/TextFit.h"

#include "base/MemoryPrefsStore.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "frame/HullforgePrefs.h"
#include "frame/PeoModelPort.h"
#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "support/AllocationCount.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace hf {
namespace {

// The preview as the tree and the panel call it: what was asked, and fixed angles per object.
class WatchingPreview : public NullPreviewPort {
public:
    bool ObjectShown(const Ship &, int objIndex) const override { return !hidden.count(objIndex); }
    void SetObjectColour(Ship &, int objIndex, float r, float g, float b) override
    {
        calls.push_back("colour " + std::to_string(objIndex) + " " + std::to_string(int(r)) + ","
                        + std::to_string(int(g)) + "," + std::to_string(int(b)));
    }
    void ResetPreviousObject(Ship &, int objIndex, bool) override
    {
        calls.push_back("reset " + std::to_string(objIndex));
    }
    void showObject(Ship &, int objIndex) override
    {
        hidden.erase(objIndex);
        calls.push_back("show " + std::to_string(objIndex));
    }
    void HideObject(Ship &, int objIndex) override
    {
        hidden.insert(objIndex);
        calls.push_back("hide " + std::to_string(objIndex));
    }
    Vec3 GetEulersFromMx(Ship &, Services &, int objIndex) override
    {
        return objIndex == 4 ? Vec3{0, 0.5f, 0} : Vec3{};
    }
    void TransposeAndRotate(Ship &, Services &, int objIndex, const Matrix &m) override
    {
        calls.push_back("place " + std::to_string(objIndex) + " at " + std::to_string(m[3]));
    }
    void RehangFrame(Ship &, Services &, int objIndex) override
    {
        calls.push_back("rehang " + std::to_string(objIndex));
    }
    void RemoveObjectMesh(Ship &, int objIndex) override
    {
        calls.push_back("remove " + std::to_string(objIndex));
    }
    void Add3Dobject(Ship &, Services &, int objIndex) override
    {
        calls.push_back("build " + std::to_string(objIndex));
        if (onBuild)
            onBuild();
    }
    std::function<void()> onBuild;
    std::set<int> hidden;
    std::vector<std::string> calls;
};

// Root, Hull (with Wing), Turret (with GunL and GunR). GunL stands before its mother Turret
// in the table.
void writeFixture(const std::string &file, test::TestServices &t)
{
    Ship ship = test::turretShip();
    SavePEO(ship, t.services, PathFromText(file), false);
}

// The model as read, then damaged the way a broken file would leave it (the writer refuses
// to write such a model).
class DamagingModelPort : public PeoModelPort {
public:
    explicit DamagingModelPort(std::function<void(Ship &)> damage)
        : PeoModelPort(std::make_shared<NullTexturePort>())
        , damage_(std::move(damage))
    {}
    bool importPEO(Ship &ship, Services &services, const std::string &file) override
    {
        const bool read = PeoModelPort::importPEO(ship, services, file);
        if (read && damage_)
            damage_(ship);
        return read;
    }

private:
    std::function<void(Ship &)> damage_;
};

struct Window {
    test::TestServices t;
    test::ScratchFolder folder;
    MemoryPrefsStore store;
    Ship ship;
    std::shared_ptr<WatchingPreview> preview = std::make_shared<WatchingPreview>();
    std::unique_ptr<frmHullforge> w;
    double now = 1000;
    std::string file;

    explicit Window(const std::function<void(Ship &)> &damage = {})
    {
        t.prefs.AlwaysShowBackup = false;
        t.prefs.CreateGunChunkOnClone = false;
        t.prefs.ObjectSharing = false; // no sharing questions while the fixture loads
        LoadPorts ports = NullLoadPorts();
        ports.model = std::make_shared<DamagingModelPort>(damage);
        ports.preview = preview;
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, t.services, ports, env);
        w->pipeline().now = [] { return "today"; };
        w->objectsPage().timeOfDay = [this] { return now; };
        w->Form_Load();
        file = folder.text() + "ship.peo";
        writeFixture(file, t);
        w->LoadThisFile(file);
    }
    template <class T> T *find(const QString &name) const
    {
        T *found = w->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QTreeWidget *tree() const { return find<QTreeWidget>("treeHierarchy"); }
    QTreeWidgetItem *node(int object) const { return w->objectsPage().treeNode(object); }
    QString text(const QString &name) const
    {
        if (auto *label = w->findChild<QLabel *>(name))
            return label->text();
        return find<QLineEdit>(name)->text();
    }
    QStringList objectList() const
    {
        QStringList list;
        auto *box = find<QComboBox>("cmbObjectList");
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
    // The children of a node as the widget shows them, by key.
    QStringList children(QTreeWidgetItem *parent) const
    {
        QStringList keys;
        for (int i = 0; i < parent->childCount(); ++i)
            keys << parent->child(i)->data(0, Qt::UserRole).toString();
        return keys;
    }
    void click(QTreeWidgetItem *item)
    {
        QTreeWidget *view = tree();
        view->scrollToItem(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(item).center());
    }
    void press(const char *button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
};

TEST(ObjectTreeUi, TheTreeFollowsTheMotherKeysAfterALoad)
{
    Window win;
    QTreeWidget *tree = win.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Root");
    EXPECT_EQ(root->data(0, Qt::UserRole).toString(), "o0");
    EXPECT_EQ(win.children(root), (QStringList{"o1", "o4"}));
    EXPECT_EQ(win.children(win.node(1)), (QStringList{"o2"}));
    // GunL comes before its mother in the table and still shows first under it.
    EXPECT_EQ(win.children(win.node(4)), (QStringList{"o3", "o5"}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(win.node(i)->checkState(0), Qt::Checked) << i;
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(win.node(4)->isExpanded());
    EXPECT_EQ(win.objectList(), (QStringList{"Root", "Hull", "Wing", "GunL", "Turret", "GunR"}));
    EXPECT_EQ(tree->currentItem(), root);
    EXPECT_EQ(win.text("lblObjectName_0"), "Root");
    EXPECT_EQ(win.ship.frame.selectedObject, -1);
    EXPECT_TRUE(win.t.errors.reported.empty());
    EXPECT_TRUE(win.t.prompts.asked.empty());
}

TEST(ObjectTreeUi, AClickShowsTheObjectAndApplyRebuildsItsMatrix)
{
    Window win;
    win.click(win.node(1));
    win.click(win.node(4));
    EXPECT_EQ(win.ship.frame.selectedObject, 4);
    EXPECT_EQ(win.text("lblKey"), "o4");
    EXPECT_EQ(win.text("Dx_Label1"), "Selected object: Turret");
    EXPECT_EQ(win.text("lblObjectName_0"), "Turret");
    EXPECT_EQ(win.text("lblObjectName_1"), "Turret");
    EXPECT_EQ(win.text("localmatrix_1"), "1");
    EXPECT_EQ(win.text("localmatrix_4"), "5");
    EXPECT_EQ(win.text("txtPos_0"), "5");
    EXPECT_EQ(win.text("ScaleXYZ"), "1");
    EXPECT_EQ(win.text("rotX"), "0");
    EXPECT_EQ(win.text("rotY"), "28.648");
    const PeoObject &turret = win.ship.model.objects[4];
    EXPECT_EQ(win.w->objectsPage().objectSizes()[3], FloatText(turret.maxCorner.x));
    EXPECT_EQ(win.w->objectsPage().objectSizes()[6], FloatText(turret.minCorner.x));
    EXPECT_NE(std::find(win.preview->calls.begin(), win.preview->calls.end(), "reset 1"),
              win.preview->calls.end());
    EXPECT_EQ(win.preview->calls.back(), "colour 4 255,0,0");
    EXPECT_TRUE(win.find<QPushButton>("cmdApplyMatrix")->isEnabled());

    // One box that is not a number: nothing changes.
    const Matrix before = turret.matrix;
    win.find<QLineEdit>("rotZ")->setText("ninety");
    win.find<QLineEdit>("txtPos_1")->setText("");
    win.press("cmdApplyMatrix");
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text,
              "Error in numeric input (rot. Z ninety, pos. Y ), please re-enter.");
    EXPECT_EQ(turret.matrix, before);

    win.find<QLineEdit>("rotY")->setText("0");
    win.find<QLineEdit>("rotZ")->setText("0");
    win.find<QLineEdit>("txtPos_1")->setText("-2.5");
    win.find<QLineEdit>("ShearX")->setText("0.25");
    win.press("cmdApplyMatrix");
    EXPECT_EQ(turret.matrix[0], 1.0f);
    EXPECT_EQ(turret.matrix[2], 0.0f);
    EXPECT_EQ(turret.matrix[7], -2.5f);
    EXPECT_EQ(turret.matrix[12], 0.25f);
    EXPECT_EQ(win.text("localmatrix_8"), "-2.5");
    EXPECT_EQ(win.text("localmatrix_13"), "0.25");
    EXPECT_EQ(win.text("rotY"), "0"); // the boxes keep the text as typed
    EXPECT_EQ(win.preview->calls.back(), "place 4 at 5.000000");
}

TEST(ObjectTreeUi, TheInputBoxesSelectTheirTextOnFocus)
{
    Window win;
    auto *box = win.find<QLineEdit>("txtPos_2");
    box->setText("12.5");
    box->deselect();
    win.w->objectsPage().txtPos_GotFocus(2);
    EXPECT_EQ(box->selectedText(), "12.5");
    auto *scale = win.find<QLineEdit>("ScaleXYZ");
    scale->setText("3");
    scale->deselect();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(scale, &focusIn);
    QCoreApplication::processEvents();
    EXPECT_EQ(scale->selectedText(), "3");
}

TEST(ObjectTreeUi, TicksHideAndShowAndRenamesFollowTheLabel)
{
    Window win;
    win.node(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(win.preview->calls.back(), "hide 2");
    EXPECT_FALSE(win.ship.objectTree.Checked(2));
    win.node(2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(win.preview->calls.back(), "show 2");

    win.click(win.node(3));
    win.node(3)->setText(0, "GunLeft");
    EXPECT_EQ(win.ship.model.objects[3].name, "GunLeft");
    EXPECT_EQ(win.objectList()[3], "GunLeft");
    EXPECT_EQ(win.text("lblObjectName_0"), "GunLeft");

    // Every text is a name, the empty one too; only the deletion mark is refused.
    win.node(3)->setText(0, "");
    EXPECT_EQ(win.ship.model.objects[3].name, "");
    EXPECT_EQ(win.objectList()[3], "");
    EXPECT_EQ(win.text("lblObjectName_0"), "");
    EXPECT_TRUE(win.t.prompts.asked.empty());
    win.node(3)->setText(0, "**DELETED**");
    EXPECT_EQ(win.node(3)->text(0), "");
    EXPECT_EQ(win.ship.model.objects[3].name, "");
    EXPECT_EQ(win.t.prompts.asked.size(), 1u);

    win.node(0)->setText(0, "Base");
    EXPECT_EQ(win.objectList()[0], "Base");

    // The nameless object is saved and read back in its place.
    win.find<QAction>("mnuSaveAll")->trigger();
    win.w->LoadThisFile(win.file);
    ASSERT_EQ(win.ship.model.objects.size(), 6u);
    EXPECT_EQ(win.ship.model.objects[3].name, "");
    EXPECT_EQ(win.ship.model.objects[4].name, "Turret");
    EXPECT_EQ(win.children(win.node(4)), (QStringList{"o3", "o5"}));
}

TEST(ObjectTreeUi, DragAndDropMovesANodeAfterALongPress)
{
    Window win;
    QTreeWidget *tree = win.tree();
    tree->setCurrentItem(win.node(2));
    win.w->objectsPage().treeHierarchy_MouseDown(1, 0, 0, 0);
    EXPECT_EQ(win.w->objectsPage().currentTreeNode(), 2);
    win.now += 1.0;
    EXPECT_FALSE(win.w->objectsPage().treeHierarchy_MouseMove(1, 0, 0, 0));
    win.now += 0.1;
    EXPECT_TRUE(win.w->objectsPage().treeHierarchy_MouseMove(1, 0, 0, 0));
    win.w->objectsPage().treeHierarchy_DragOver(win.node(5));
    win.w->objectsPage().treeHierarchy_DragDrop(win.node(5));
    EXPECT_EQ(win.children(win.node(5)), (QStringList{"o2"}));
    EXPECT_TRUE(win.children(win.node(1)).isEmpty());
    EXPECT_EQ(win.ship.model.objects[2].motherKey, 6);
    EXPECT_EQ(win.preview->calls.back(), "rehang 2");
    EXPECT_FALSE(win.w->objectsPage().currentTreeNode());
    // The next press is timed afresh.
    EXPECT_FALSE(win.w->objectsPage().treeHierarchy_MouseMove(1, 0, 0, 0));

    // The root onto any node is refused with the message; the tree stays.
    tree->setCurrentItem(win.node(0));
    win.w->objectsPage().treeHierarchy_MouseDown(1, 0, 0, 0);
    win.w->objectsPage().treeHierarchy_DragDrop(win.node(4));
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text, "A node can't be made a child of its own children.");
    EXPECT_EQ(tree->topLevelItem(0), win.node(0));
}

TEST(ObjectTreeUi, APressThatMovedEarlyStillDragsOnItsFirstMoveAfterTheSecond)
{
    Window win;
    auto *tree = qobject_cast<HierarchyTreeWidget *>(win.tree());
    ASSERT_NE(tree, nullptr);
    int drags = 0;
    tree->runDrag = [&] { ++drags; };
    QWidget *port = tree->viewport();
    tree->scrollToItem(win.node(2));
    const QPoint at = tree->visualItemRect(win.node(2)).center();
    const auto moveHeld = [&](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
    };
    QTest::mousePress(port, Qt::LeftButton, {}, at);
    EXPECT_EQ(win.w->objectsPage().currentTreeNode(), 2);
    win.now += 0.5;
    moveHeld(at + QPoint(0, 40));
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(tree->currentItem(), win.node(2)); // the held press drags no selection along
    win.now += 0.6;
    moveHeld(at + QPoint(0, 42));
    EXPECT_EQ(drags, 1);
    // The drag ended without a drop on the tree: the next press is timed afresh.
    EXPECT_FALSE(win.w->objectsPage().treeHierarchy_MouseMove(1, 0, 0, 0));
    QTest::mouseRelease(port, Qt::LeftButton, {}, at);
}

TEST(ObjectTreeUi, CloneAndDeleteChangeTheTreeTheListsAndTheLinks)
{
    Window win;
    win.click(win.node(4));
    win.press("cmdCloneObject");
    EXPECT_EQ(win.children(win.tree()->topLevelItem(0)), (QStringList{"o1", "o4", "o6"}));
    EXPECT_EQ(win.node(6)->text(0), "Turret2");
    EXPECT_EQ(win.children(win.node(6)), (QStringList{"o7", "o8"}));
    EXPECT_EQ(win.node(7)->text(0), "GunL2");
    EXPECT_EQ(win.node(8)->text(0), "GunR2");
    EXPECT_EQ(win.node(8)->checkState(0), Qt::Checked);
    EXPECT_EQ(win.objectList().mid(6), (QStringList{"Turret2", "GunL2", "GunR2"}));
    EXPECT_EQ(win.ship.model.objects[7].motherKey, 7);
    EXPECT_TRUE(win.find<QPushButton>("cmdCloneObject")->isEnabled());
    EXPECT_EQ(win.text("lblNoOfObjs"), "9");

    // Deleting the selected Turret takes its sub-tree and the selection with it.
    win.click(win.node(4));
    win.press("cmdDeleteObject");
    EXPECT_EQ(win.node(4), nullptr);
    EXPECT_EQ(win.node(3), nullptr);
    EXPECT_EQ(win.children(win.tree()->topLevelItem(0)), (QStringList{"o1", "o6"}));
    EXPECT_EQ(win.objectList(), (QStringList{"Root", "Hull", "Wing", "Turret2", "GunL2", "GunR2"}));
    EXPECT_EQ(win.ship.frame.selectedObject, -1);
    EXPECT_EQ(win.text("lblKey"), "");
    EXPECT_EQ(win.text("Dx_Label1"), "Nothing selected");
    EXPECT_FALSE(win.find<QPushButton>("cmdApplyMatrix")->isEnabled());
    EXPECT_FALSE(win.find<QPushButton>("cmdAdvancedObjProps")->isEnabled());
    EXPECT_TRUE(win.ship.model.objects[4].deleted());
    EXPECT_EQ(win.text("lblNoOfObjs"), "9"); // deleted objects still count
    // Objects 3 and 5 were deleted too: the copies share no deleted lists.
    EXPECT_EQ(win.ship.model.objects[7].sharedWith, -1);
    EXPECT_EQ(win.ship.model.objects[6].motherKey, 1);
    EXPECT_EQ(win.ship.model.objects[7].motherKey, 4);

    // After the deletion, a click on a remaining node acts on its own object.
    win.click(win.node(7));
    EXPECT_EQ(win.ship.frame.selectedObject, 7);
    EXPECT_EQ(win.text("lblObjectName_0"), "GunL2");
}

// A damaged model is reported once, naming the object and the fault, and is not loaded.
// A deep sub-tree comes into the tree widget, and leaves it, as one change each: every node
// added to or taken from a shown tree costs the view a look at each of its open nodes, which
// made Clone and Delete of a chain grow with the cube of its depth.
TEST(ObjectTreeUi, ADeepChainIsClonedAndDeletedAsOneChangeOfTheTreeWidget)
{
    constexpr int kObjects = 300; // Link0 (the root) to Link299, each the mother of the next
    Window win([](Ship &ship) {
        ship.model.objects.clear();
        for (int i = 0; i < kObjects; ++i) {
            PeoObject o = test::makeObject("Link" + std::to_string(i), 1);
            o.motherKey = i;
            ship.model.objects.push_back(o);
        }
        test::finishTables(ship);
    });
    ASSERT_TRUE(win.t.errors.reported.empty());
    const QAbstractItemModel *model = win.tree()->model();
    int inserted = 0;
    int removed = 0;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] { ++removed; });
    const auto key = [](int object) { return QString("o%1").arg(object); };

    win.click(win.node(1));
    win.press("cmdCloneObject");
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(removed, 0);
    // The copy of Link j is object 299 + j, named by its index, under the copy of Link j - 1.
    QStringList expectedList;
    for (int i = 0; i < 2 * kObjects - 1; ++i)
        expectedList << QString("Link%1").arg(i);
    EXPECT_EQ(win.objectList(), expectedList);
    EXPECT_EQ(win.children(win.w->objectsPage().treeHierarchy->topLevelItem(0)),
              (QStringList{key(1), key(kObjects)}));
    for (int copy = kObjects; copy < 2 * kObjects - 1; ++copy) {
        ASSERT_NE(win.node(copy), nullptr) << copy;
        EXPECT_EQ(win.node(copy)->text(0), QString("Link%1").arg(copy));
        EXPECT_EQ(win.node(copy)->checkState(0), Qt::Checked);
        EXPECT_EQ(win.children(win.node(copy)),
                  copy + 1 < 2 * kObjects - 1 ? QStringList{key(copy + 1)} : QStringList{});
    }

    // The list shows an object that goes: then it shows the first one after it that stays.
    auto *list = win.find<QComboBox>("cmbObjectList");
    list->setCurrentIndex(5);
    inserted = removed = 0;
    win.click(win.node(1));
    win.press("cmdDeleteObject");
    EXPECT_TRUE(win.t.errors.reported.empty());
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(inserted, 0);
    for (int object = 1; object < kObjects; ++object) {
        EXPECT_TRUE(win.ship.model.objects[static_cast<std::size_t>(object)].deleted());
        EXPECT_EQ(win.node(object), nullptr) << object;
    }
    EXPECT_EQ(win.children(win.w->objectsPage().treeHierarchy->topLevelItem(0)),
              QStringList{key(kObjects)});
    EXPECT_EQ(win.children(win.node(kObjects)), QStringList{key(kObjects + 1)});
    expectedList.erase(expectedList.begin() + 1, expectedList.begin() + kObjects);
    EXPECT_EQ(win.objectList(), expectedList);
    EXPECT_EQ(list->currentText(), QString("Link%1").arg(kObjects));
}

TEST(ObjectTreeUi, ADamagedModelSaysWhatIsWrongOnce)
{
    struct Case {
        const char *what;
        std::function<void(Ship &)> damage;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"vertex", [](Ship &s) { s.model.objects[2].polygons[1].vertex2 = 40; },
         "object 2 'Wing': polygon 1 uses vertex 40, the object has 4"},
        {"NaN", [](Ship &s) { s.model.objects[0].matrix[2] = std::nanf(""); },
         "object 0 'Root': its matrix holds a value that is not a number"},
    };
    for (const Case &c : cases) {
        Window win(c.damage);
        ASSERT_EQ(win.t.errors.reported.size(), 1u) << c.what;
        EXPECT_NE(win.t.errors.reported[0].description.find(c.fault), std::string::npos)
            << c.what << ": " << win.t.errors.reported[0].description;
        EXPECT_EQ(win.text("lblStatus").left(13), "Load failed: ") << c.what;
    }
}

TEST(ObjectTreeUi, EveryMatrixCellShowsItsWholeValue)
{
    Window win;
    Matrix &m = win.ship.model.objects[4].matrix;
    m[0] = -0.8660254f;
    m[1] = -0.5000001f;
    m[4] = 0.5000001f;
    m[5] = -0.8660254f;
    m[3] = -12345.68f;
    m[7] = 1.0e-7f;
    win.click(win.node(4));
    const auto cells = win.w->objectsPage().localmatrix;
    EXPECT_EQ(cells[0]->text(), "-0.8660254");
    for (QLineEdit *cell : cells) {
        const QString text = cell->text();
        EXPECT_LE(QFontMetrics(cell->font()).horizontalAdvance(text), lineEditTextWidth(*cell))
            << cell->objectName().toStdString() << " " << text.toStdString();
        EXPECT_EQ(cell->cursorPosition(), 0);
    }
}

TEST(ObjectTreeUi, AfterADeletionNoRowIsCurrentAndDeleteAgainDoesNothing)
{
    Window win;
    win.click(win.node(2));
    win.press("cmdDeleteObject");
    ASSERT_EQ(win.node(2), nullptr);
    EXPECT_EQ(win.ship.frame.selectedObject, -1);
    EXPECT_EQ(win.tree()->currentItem(), nullptr);
    EXPECT_TRUE(win.tree()->selectedItems().isEmpty());
    win.press("cmdDeleteObject");
    for (int object : {0, 1, 3, 4, 5})
        EXPECT_FALSE(win.ship.model.objects[static_cast<std::size_t>(object)].deleted()) << object;
    EXPECT_EQ(win.text("Dx_Label1"), "Nothing selected");
}

TEST(ObjectTreeUi, TheCommandsActOnTheSelectionAndItsRowIsCurrent)
{
    Window win;
    win.click(win.node(2));
    EXPECT_EQ(win.tree()->currentItem(), win.node(2));
    // A pick in the preview of another object moves the row along; Delete takes that one.
    win.ship.frame.selectedObject = 5;
    win.w->objectsPage().ShowSelectionInTree();
    EXPECT_EQ(win.tree()->currentItem(), win.node(5));
    win.press("cmdDeleteObject");
    EXPECT_TRUE(win.ship.model.objects[5].deleted());
    EXPECT_FALSE(win.ship.model.objects[2].deleted());
}

// The highlighted row is the selection, whether the mouse or a key moved it there.
TEST(ObjectTreeUi, AKeyThatMovesTheHighlightMovesTheSelection)
{
    struct Case {
        int clicked;
        Qt::Key key;
        int selected;
        const char *name;
    };
    // Rows top to bottom: Root, Hull, Wing, Turret, GunL, GunR.
    const Case cases[] = {
        {2, Qt::Key_Up, 1, "Hull"},
        {1, Qt::Key_Down, 2, "Wing"},
        {1, Qt::Key_End, 5, "GunR"},
        {4, Qt::Key_Home, 0, "Root"},
    };
    for (const Case &c : cases) {
        Window win;
        win.click(win.node(c.clicked));
        QTest::keyClick(win.tree(), c.key);
        EXPECT_EQ(win.tree()->currentItem(), win.node(c.selected)) << c.name;
        EXPECT_EQ(win.ship.frame.selectedObject, c.selected) << c.name;
        EXPECT_EQ(win.text("lblKey"), QString("o%1").arg(c.selected)) << c.name;
        EXPECT_EQ(win.text("lblObjectName_0"), c.name);
        EXPECT_EQ(win.text("Dx_Label1"), QString("Selected object: ") + c.name);
        EXPECT_EQ(win.preview->calls.back(), "colour " + std::to_string(c.selected) + " 255,0,0")
            << c.name;
    }

    // Delete takes the row the keys moved to, not the one clicked before.
    Window win;
    win.click(win.node(2));
    QTest::keyClick(win.tree(), Qt::Key_Up);
    win.press("cmdDeleteObject");
    EXPECT_TRUE(win.ship.model.objects[1].deleted());
    EXPECT_TRUE(win.ship.model.objects[2].deleted()); // Hull's child goes with it
    EXPECT_FALSE(win.ship.model.objects[4].deleted());
}

// A click selects its row once: the object panel is filled and coloured a single time.
TEST(ObjectTreeUi, AClickSelectsItsRowOnce)
{
    Window win;
    win.click(win.node(1));
    win.preview->calls.clear();
    win.click(win.node(4));
    EXPECT_EQ(std::count(win.preview->calls.begin(), win.preview->calls.end(), "reset 1"), 1);
    EXPECT_EQ(std::count(win.preview->calls.begin(), win.preview->calls.end(), "colour 4 255,0,0"),
              1);
    // A click on the row already highlighted selects it again.
    win.click(win.node(4));
    EXPECT_EQ(std::count(win.preview->calls.begin(), win.preview->calls.end(), "reset 4"), 1);
}

// A click on a node's check box shows or hides its object and leaves the selection, and its
// row, where they were.
TEST(ObjectTreeUi, TickingABoxOnlyShowsOrHidesItsObject)
{
    Window win;
    auto *tree = qobject_cast<HierarchyTreeWidget *>(win.tree());
    ASSERT_NE(tree, nullptr);
    win.click(win.node(1));
    win.preview->calls.clear();
    tree->scrollToItem(win.node(2));
    const QPoint box = tree->checkBoxRect(win.node(2)).center();
    ASSERT_TRUE(tree->visualItemRect(win.node(2)).contains(box));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(win.node(2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(win.preview->calls, std::vector<std::string>{"hide 2"});
    EXPECT_EQ(win.ship.frame.selectedObject, 1);
    EXPECT_EQ(tree->currentItem(), win.node(1));
    EXPECT_EQ(win.text("lblKey"), "o1");
    EXPECT_EQ(win.text("lblObjectName_0"), "Hull");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(win.node(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(win.preview->calls.back(), "show 2");
    EXPECT_EQ(win.ship.frame.selectedObject, 1);
}

// The mesh tools on their tab: what the clean-up deletes leaves the tree, the lists and the
// preview, and the children it moves up hang under their new mother in the tree and the
// preview.
TEST(MeshToolsTab, TheCleanUpDeletesAnEmptyObjectAndItsChildrenMoveUp)
{
    Window win;
    auto *tabs = win.find<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->tabText(7), " Mesh Tools ");
    EXPECT_TRUE(tabs->widget(7)->isAncestorOf(&win.w->meshTools()));
    win.click(win.node(4));
    PeoObject &turret = win.ship.model.objects[4];
    for (PeoPolygon &p : turret.polygons)
        p.vertex1 = p.vertex0; // nothing valid left
    win.preview->calls.clear();
    tabs->setCurrentIndex(7);
    QTest::mouseClick(win.find<QPushButton>("remDupes"), Qt::LeftButton);
    EXPECT_TRUE(turret.deleted());
    EXPECT_EQ(win.node(4), nullptr);
    ASSERT_NE(win.node(3), nullptr);
    ASSERT_NE(win.node(5), nullptr);
    EXPECT_EQ(win.children(win.tree()->topLevelItem(0)), (QStringList{"o1", "o3", "o5"}));
    EXPECT_EQ(win.objectList(), (QStringList{"Root", "Hull", "Wing", "GunL", "GunR"}));
    const auto &calls = win.preview->calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "remove 4"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "rehang 3"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "rehang 5"), calls.end());
    // The deleted object was selected: nothing is now.
    EXPECT_EQ(win.ship.frame.selectedObject, -1);
    EXPECT_EQ(win.tree()->currentItem(), nullptr);
    EXPECT_EQ(win.text("Dx_Label1"), "Nothing selected");
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_TRUE(win.w->menuBar()->isEnabled());
}

TEST(MeshToolsTab, TheWindowIsBusyWhileAToolRunsAndTheLodRebuildsThePreview)
{
    Window win;
    auto *tabs = win.find<QTabWidget>("SSTab1");
    std::vector<std::pair<bool, bool>> seen; // tabs and menus enabled, per rebuilt object
    win.preview->onBuild = [&] {
        seen.emplace_back(tabs->isEnabled(), win.w->menuBar()->isEnabled());
    };
    for (PeoObject &object : win.ship.model.objects)
        object.vertices.push_back(object.vertices.back()); // something for the merge to take
    win.w->meshTools().CreateLOD_Click(4);
    ASSERT_FALSE(seen.empty());
    for (const auto &[tabsOn, menusOn] : seen) {
        EXPECT_FALSE(tabsOn);
        EXPECT_FALSE(menusOn);
    }
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_TRUE(win.w->menuBar()->isEnabled());
}

TEST(ObjectTreeUi, OpenEditSaveAllInTheOtherEditionAndReopen)
{
    Window win;
    // Rename Wing, move it under Turret, clone it, save in the expansion format.
    win.click(win.node(2));
    win.node(2)->setText(0, "Fin");
    win.tree()->setCurrentItem(win.node(2));
    win.w->objectsPage().treeHierarchy_MouseDown(1, 0, 0, 0);
    win.now += 2;
    win.w->objectsPage().treeHierarchy_DragDrop(win.node(4));
    win.click(win.node(2));
    win.press("cmdCloneObject");
    win.find<QAction>("mnuSaveTypeGMS")->trigger();
    EXPECT_TRUE(win.find<QAction>("mnuSaveTypeGMS")->isChecked());
    EXPECT_FALSE(win.find<QAction>("mnuSaveTypeGM")->isChecked());
    EXPECT_EQ(win.store.text(kPrefsKeyPath, "DefaultFileFormat"), "1280");
    // The save type is only the tick and the preference; the status bar is not its business.
    EXPECT_EQ(win.find<QLabel>("StatusBar1_Panel2")->text(), "GM");
    win.find<QAction>("mnuSaveAll")->trigger();
    // No marker or animation writer is plugged in: the save says what it did not write.
    EXPECT_EQ(win.text("lblStatus").left(17), "Save incomplete: ");
    EXPECT_TRUE(win.find<QLabel>("lblStatus")->toolTip().contains("ship.mex not written"));
    EXPECT_TRUE(win.t.errors.reported.empty());

    win.w->LoadThisFile(win.file);
    ASSERT_EQ(win.ship.model.peoVersion, 1280);
    const auto &objects = win.ship.model.objects;
    ASSERT_EQ(objects.size(), 7u);
    EXPECT_EQ(objects[2].name, "Fin");
    EXPECT_EQ(objects[6].name, "Fin2");
    EXPECT_EQ(win.children(win.node(4)), (QStringList{"o2", "o3", "o5", "o6"}));
    EXPECT_EQ(win.children(win.node(1)), QStringList{});
    EXPECT_EQ(win.objectList().last(), "Fin2");
}

// The bytes the heap has handed out and not taken back, every allocator's included (Qt's
// lists take theirs from malloc).
std::int64_t heapBytesInUse()
{
    return static_cast<std::int64_t>(mallinfo2().uordblks);
}

// A ship of thousands of objects keeps one tree node and one name row per object: a node
// holds its key and tick, not a table of role values of its own, and shows its object's text
// from the object tree, holding no text itself; the name list's row is that text alone. Its
// key and tick share one word, so the node fits one of the heap's smaller blocks.
TEST(ObjectTreeUi, TheTreeAndTheNameListHoldLittlePerObject)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the heap belongs to the sanitizer";
    Window win;
    constexpr int kExtra = 3000;
    std::vector<PeoObject> &objects = win.ship.model.objects;
    const PeoObject part = objects[1];
    for (int i = 0; i < kExtra; ++i) {
        PeoObject &o = objects.emplace_back(part);
        o.name = "part" + std::to_string(i);
        o.motherKey = 1;
        o.daughterKey = o.sisterKey = 0;
    }
    win.ship.model.nObjects = static_cast<std::int32_t>(objects.size());
    const auto count = static_cast<std::int64_t>(objects.size());
    ObjectsPage &page = win.w->objectsPage();
    page.CreateObjectTree();
    ASSERT_TRUE(win.t.errors.reported.empty());
    ASSERT_EQ(win.objectList().size(), objects.size());
    EXPECT_EQ(win.objectList().back(), QString("part%1").arg(kExtra - 1));
    EXPECT_EQ(page.cmbObjectList->currentIndex(), 0);
    ASSERT_EQ(win.children(page.treeHierarchy->topLevelItem(0)).size(), 2 + kExtra);
    QTreeWidgetItem *last = win.node(kExtra + 5);
    EXPECT_EQ(last->text(0), QString("part%1").arg(kExtra - 1));
    EXPECT_EQ(last->data(0, Qt::UserRole).toString(), QString("o%1").arg(kExtra + 5));
    EXPECT_EQ(last->checkState(0), Qt::Checked);

    // What each holds is what the heap gets back when it goes.
    std::int64_t before = heapBytesInUse();
    page.clearTree(); // the nodes and the tree model behind them
    const std::int64_t tree = before - heapBytesInUse();
    before = heapBytesInUse();
    page.cmbObjectList->setModel(new QStringListModel(page.cmbObjectList)); // the old rows go
    const std::int64_t names = before - heapBytesInUse();
    EXPECT_LE(tree / count, 200);
    EXPECT_LE(names / count, 80);
}

} // namespace
} // namespace hf
