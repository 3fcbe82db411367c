/*
 * Tests the rotate, flip, scale, mirror, recoil and animation filter commands, and the two dialogs
 * for advanced object properties and the pivot point, on a complete main frame. Preview, markers
 * and keyframes are replaced by ports that write what they are asked into one shared list, so a
 * test can check the order of calls as well as the model. A test normally builds a Window, loads
 * the fixture, selects an object by a click and presses a button. Dialog checks are queued before
 * the command that opens the dialog, because that command blocks until it closes.
 */
#include "model/ui/ObjectToolsPage.h"

#include "frame/ui/frmHullforge.h"
#include "model/ui/ObjectsPage.h"
#include "model/ui/frmAdvancedObjects.h"
#include "model/ui/frmPivot.h"

#include "base/MemoryPrefsStore.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "frame/PeoModelPort.h"
#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace hf {
namespace {

using Calls = std::vector<std::string>;

// Uses the program's own number format, so a recorded 5.0f reads 5 in the expected texts.
std::string num(float value)
{
    return FloatText(value);
}

// The preview, the markers and the keyframes as the object tools call them.
class ToolPreview : public NullPreviewPort {
public:
    // In the initialiser the name in brackets is the parameter, which hides the member, so the
    // reference is bound to the caller's list.
    explicit ToolPreview(Calls &calls)
        : calls(calls)
    {}
    void Add3Dobject(Ship &ship, Services &, int objIndex) override
    {
        calls.push_back("build " + std::to_string(objIndex));
        // Takes the place of measuring: building any object raises the extent to at least 30, the
        // number from which the size presets work out their percentage.
        ship.frame.modelExtent = std::max(ship.frame.modelExtent, 30.0);
    }
    bool ObjectShown(const Ship &, int objIndex) const override { return !hidden.count(objIndex); }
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
    void TransposeAndRotate(Ship &, Services &, int objIndex, const Matrix &m) override
    {
        // Entries 3, 7 and 11 of the matrix are the x, y and z of the position.
        calls.push_back("place " + std::to_string(objIndex) + " at " + num(m[3]) + "," + num(m[7])
                        + "," + num(m[11]));
    }
    void ResetPeoObject(Ship &, Services &, int objIndex) override
    {
        calls.push_back("reset " + std::to_string(objIndex));
    }
    void SetFramePosition(Ship &, Services &, int objIndex, const Vec3 &p) override
    {
        calls.push_back("frame " + std::to_string(objIndex) + " at " + num(p.x) + "," + num(p.y)
                        + "," + num(p.z));
    }
    // The markers and the animation write to the same list, which keeps the order of calls across
    // all three ports.
    Calls &calls;
    std::set<int> hidden;
};

class ToolMarkers : public NullMarkerPort {
public:
    explicit ToolMarkers(Calls &calls)
        : calls(calls)
    {}
    void ScaleMexChunks(Ship &, Services &, float factor) override
    {
        calls.push_back("ScaleMexChunks " + num(factor));
    }
    Calls &calls;
};

class ToolAnimation : public NullAnimationPort {
public:
    explicit ToolAnimation(Calls &calls)
        : calls(calls)
    {}
    void ScaleMADkeyfPos(Ship &, Services &, int entry, float factor) override
    {
        calls.push_back("ScaleMADkeyfPos " + std::to_string(entry) + " " + num(factor));
    }
    Calls &calls;
};

// Root, Hull (with Wing), Turret (with GunL and GunR); Turret stands at (5, 0, 3).
void writeFixture(const std::string &file, test::TestServices &t)
{
    // The objects are numbered 0 Root, 1 Hull, 2 Wing, 3 GunL, 4 Turret and 5 GunR. GunL stands
    // before its mother, so object order is not tree order.
    Ship ship = test::turretShip();
    ship.model.objects[4].matrix[11] = 3.0f;
    SavePEO(ship, t.services, PathFromText(file), false);
}

// The constructor loads no ship, so the start-up state can be tested, and the other tests call
// load() first. calls is declared before preview, which binds to it during initialisation, and w
// comes after the objects it is given, so it is destroyed before them.
struct Window {
    test::TestServices t;
    test::ScratchFolder folder;
    MemoryPrefsStore store;
    Ship ship;
    Calls calls;
    std::shared_ptr<ToolPreview> preview = std::make_shared<ToolPreview>(calls);
    std::unique_ptr<frmHullforge> w;
    std::string file;

    Window()
    {
        t.prefs.AlwaysShowBackup = false;
        t.prefs.CreateGunChunkOnClone = false;
        t.prefs.ObjectSharing = false;
        LoadPorts ports = NullLoadPorts();
        ports.model = std::make_shared<PeoModelPort>(std::make_shared<NullTexturePort>());
        ports.preview = preview;
        ports.markers = std::make_shared<ToolMarkers>(calls);
        ports.animation = std::make_shared<ToolAnimation>(calls);
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, t.services, ports, env);
        w->pipeline().now = [] { return "today"; };
        w->Form_Load();
    }
    void load()
    {
        file = folder.text() + "ship.peo";
        writeFixture(file, t);
        w->LoadThisFile(file);
        // Cleared along with the log box after loading, so that a test sees only the traces of its
        // own commands.
        calls.clear();
        w->logBox()->clear();
    }
    template <class T> T *find(const QString &name) const
    {
        T *found = w->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    ObjectToolsPage &tools() { return w->objectTools(); }
    ObjectsPage &objects() { return w->objectsPage(); }
    // Selects as a user would, by a click in the tree. The node is scrolled into view first,
    // because a click outside the viewport would miss it. The ASSERT ends only this helper, so the
    // calling test runs on after a failure.
    void select(int object)
    {
        QTreeWidget *tree = objects().treeHierarchy;
        QTreeWidgetItem *node = objects().treeNode(object);
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(node).center());
        ASSERT_EQ(ship.frame.selectedObject, object);
    }
    void press(const char *button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    void choose(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The lines of the log box.
    Calls logBox() const
    {
        Calls lines;
        const QString text = w->logBox()->toPlainText();
        // Splitting an empty text gives one empty line, so without this test an empty box would
        // count as having one.
        if (!text.isEmpty())
            for (const QString &line : text.split('\n'))
                lines.push_back(line.toStdString());
        return lines;
    }
    bool called(const std::string &call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// Runs check on the modal window that opens next, then lets the command go on.
template <class Dialog> void onModal(std::function<void(Dialog &)> check)
{
    // The timer fires once an event loop runs, which is that of the dialog opened by the next
    // command. It has to be set before that command, and check has to close the dialog, or the
    // command never returns.
    QTimer::singleShot(0, [check] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        check(*dialog);
    });
}

TEST(ObjectToolsPage, TheToolsTabHoldsBothFramesAndStartsWithFighter)
{
    Window win;
    ObjectToolsPage &tools = win.tools();
    EXPECT_TRUE(win.find<QTabWidget>("SSTab1")->widget(1) == &tools);
    EXPECT_EQ(tools.fraRotation->title(), "Rotation Options");
    EXPECT_EQ(tools.fraScaling->title(), "Scaling Options");
    EXPECT_EQ(tools.rotateOption[1]->text(), "Y ");
    EXPECT_TRUE(tools.rotateOption[0]->isChecked());
    EXPECT_EQ(tools.cmdRotate->text(), "Rotate");
    EXPECT_EQ(tools.cmdFlip->text(), "Flip");
    EXPECT_EQ(tools.cmdScalePeo->text(), "Scale");
    // With the extent of 1.0 at start-up, Fighter asks for 6000 % in a box the user cannot edit.
    EXPECT_EQ(tools.txtScaleAmount->text(), "6000");
    EXPECT_FALSE(tools.txtScaleAmount->isEnabled());
    // The frame's own tools stay below the page's frames.
    EXPECT_GT(win.find<QWidget>("fraView")->y(), tools.fraScaling->geometry().bottom());
}

TEST(ObjectToolsPage, SizePresetsFollowTheMeasuredModelInTheLocalForm)
{
    Window win;
    win.load(); // the fake preview measures the model as 30 long
    ObjectToolsPage &tools = win.tools();
    EXPECT_EQ(tools.cmbObjectSize->currentIndex(), 0);
    // The first preset aims at a length of 60: 60 / 30 * 100 = 200 here, and 60 / 1 * 100 = 6000
    // with the start-up extent.
    EXPECT_EQ(tools.txtScaleAmount->text(), "200");
    const NumberLocale saved = systemNumberLocale();
    // The first character is the decimal sign. The setting is global, so it is put back as soon as
    // the preset has been read.
    systemNumberLocale() = NumberLocale{',', '.'};
    win.choose(tools.cmbObjectSize, 2);
    // This preset aims at 400: 400 / 30 * 100 = 1333.333, written with the comma now in force.
    EXPECT_EQ(tools.txtScaleAmount->text(), "1333,333");
    systemNumberLocale() = saved;
    // Entry 6 leaves the amount to the user: it unlocks the box and keeps its text, so the comma
    // stays although the number form is back to normal.
    win.choose(tools.cmbObjectSize, 6);
    EXPECT_TRUE(tools.txtScaleAmount->isEnabled());
    EXPECT_EQ(tools.txtScaleAmount->text(), "1333,333");
    // No measured model: a preset leaves the box alone.
    win.ship.frame.modelExtent = 0;
    win.choose(tools.cmbObjectSize, 1);
    EXPECT_EQ(tools.txtScaleAmount->text(), "1333,333");
    EXPECT_FALSE(tools.txtScaleAmount->isEnabled());
    EXPECT_TRUE(win.t.errors.reported.empty());
}

TEST(ObjectToolsPage, RotateY180TurnsObject0AndTheSaveReadsBackTurned)
{
    Window win;
    win.load();
    // Turret is selected to show that the command ignores the selection: object 0 turns and
    // Turret's vertices stay.
    win.select(4);
    const Ship before = win.ship;
    ObjectToolsPage &tools = win.tools();
    tools.rotateOption[1]->setChecked(true);
    tools.cmbRotateAmount->setCurrentIndex(1);
    win.press("cmdRotate");
    const PeoObject &root = win.ship.model.objects[0];
    const PeoObject &was = before.model.objects[0];
    for (std::size_t i = 0; i < root.vertices.size(); ++i) {
        EXPECT_EQ(root.vertices[i].x, -was.vertices[i].x);
        EXPECT_EQ(root.vertices[i].z, was.vertices[i].z);
    }
    // With x negated and z kept the faces would turn inside out, so corners 1 and 2 change places
    // and take their s values with them.
    EXPECT_EQ(root.polygons[1].vertex1, was.polygons[1].vertex2);
    EXPECT_EQ(root.polygons[1].s1, was.polygons[1].s2);
    EXPECT_EQ(win.ship.model.objects[4].vertices, before.model.objects[4].vertices);
    EXPECT_EQ(root.minCorner.x, -3.0f); // measured from the turned vertices
    EXPECT_EQ(win.calls, Calls{"build 0"});
    EXPECT_EQ(win.logBox(), Calls{"Rotating object : Root"});

    SavePEO(win.ship, win.t.services, PathFromText(win.file), false);
    Ship read;
    NullTexturePort textures;
    ASSERT_TRUE(importPEO(read, win.t.services, textures, PathFromText(win.file)));
    // Read from the file into a second ship, so this proves that the turned vertices and the
    // swapped corners were saved.
    EXPECT_EQ(read.model.objects[0].vertices[2].x, -was.vertices[2].x);
    EXPECT_EQ(read.model.objects[0].polygons[1].vertex2, was.polygons[1].vertex1);
}

TEST(ObjectToolsPage, FlipRebuildsObject0AndTwiceRestoresIt)
{
    Window win;
    win.load();
    // A copy, because the flip changes the polygons in place.
    const auto polygons = win.ship.model.objects[0].polygons;
    win.press("cmdFlip");
    EXPECT_NE(win.ship.model.objects[0].polygons, polygons);
    win.press("cmdFlip");
    EXPECT_EQ(win.ship.model.objects[0].polygons, polygons);
    EXPECT_EQ(win.calls, (Calls{"build 0", "build 0"}));
}

TEST(ObjectToolsPage, ScaleReachesObjectsMarkersAndKeyframes)
{
    Window win;
    win.load();
    // Wing gets animation entry 0 and GunR entry 1. The other objects have none and so must cause
    // no keyframe call.
    win.ship.model.objects[2].animIndex = 0;
    win.ship.model.objects[5].animIndex = 1;
    ObjectToolsPage &tools = win.tools();
    win.choose(tools.cmbObjectSize, 6);
    tools.txtScaleAmount->setText("50");
    win.w->SSTab1->setTabEnabled(1, true);
    win.w->SSTab1->setCurrentIndex(1);
    const Ship before = win.ship;
    win.press("cmdScalePeo");
    EXPECT_EQ(win.ship.model.objects[4].matrix[3], 2.5f);
    EXPECT_EQ(win.ship.model.objects[1].vertices[3].x, before.model.objects[1].vertices[3].x / 2);
    Calls expected;
    // The order is part of the check: each object is built, its keyframes follow at once, and the
    // markers come a single time at the end. The 50 in the box reaches the ports as the factor
    // 0.5.
    for (int i = 0; i < 6; ++i) {
        expected.push_back("build " + std::to_string(i));
        if (i == 2)
            expected.push_back("ScaleMADkeyfPos 0 0.5");
        if (i == 5)
            expected.push_back("ScaleMADkeyfPos 1 0.5");
    }
    expected.push_back("ScaleMexChunks 0.5");
    EXPECT_EQ(win.calls, expected);
    // The command was given on tab 1 and has to end on tab 0.
    EXPECT_EQ(win.w->SSTab1->currentIndex(), 0);
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text, "Scaling complete.");
    const Calls lines = win.logBox();
    // Six lines for the objects and one closing line.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "Rescaling object 0: Root by 50%");
    EXPECT_EQ(lines.back(), "Scaling complete.");

    // Only "MEX": the markers alone, no line per object.
    win.calls.clear();
    tools.chkScalePEO->setChecked(false);
    tools.chkScaleMAD->setChecked(false);
    win.press("cmdScalePeo");
    EXPECT_EQ(win.calls, Calls{"ScaleMexChunks 0.5"});
    EXPECT_EQ(win.logBox(), Calls{"Scaling complete."}); // the box was emptied first
}

TEST(ObjectToolsPage, AScaleAmountThatIsNoNumberChangesNothing)
{
    Window win;
    win.load();
    ObjectToolsPage &tools = win.tools();
    win.choose(tools.cmbObjectSize, 6);
    const Ship before = win.ship;
    // A number followed by a percent sign is refused too, so the whole text has to be numeric. The
    // prompts are emptied for each text, so each has to bring its own.
    for (const char *text : {"", "half", "50%"}) {
        win.t.prompts.asked.clear();
        tools.txtScaleAmount->setText(text);
        win.press("cmdScalePeo");
        ASSERT_EQ(win.t.prompts.asked.size(), 1u) << text;
        EXPECT_EQ(win.t.prompts.asked[0].text, "Please enter a numeric scale amount.");
    }
    EXPECT_TRUE(win.calls.empty());
    EXPECT_EQ(win.ship.model.objects[1].vertices, before.model.objects[1].vertices);
}

// A mirror clones the selected object with its children and negates one coordinate of the clone's
// position, while the vertices are copied unchanged. Turret and its two guns add the objects 6, 7
// and 8, which makes 6 + 3 = 9.
TEST(ObjectToolsPage, MirrorXClonesTheSelectedObjectAtItsReflectedPosition)
{
    Window win;
    win.load();
    win.select(4); // Turret at (5, 0, 3), with GunL and GunR
    // Copied by value, because adding the clones can move the whole object list in memory.
    const Matrix gun = win.ship.model.objects[3].matrix;
    win.press("cmdYZmirror");
    ASSERT_EQ(win.ship.model.objects.size(), 9u);
    // Refers into the object list, so it may be used only until the next mirror adds objects.
    const PeoObject &clone = win.ship.model.objects[6];
    EXPECT_EQ(clone.name, "Turret2");
    EXPECT_EQ(clone.matrix[3], -5.0f);
    EXPECT_EQ(clone.matrix[11], 3.0f);
    ASSERT_EQ(clone.vertices.size(), win.ship.model.objects[4].vertices.size());
    for (std::size_t i = 0; i < clone.vertices.size(); ++i)
        EXPECT_EQ(clone.vertices[i].x, win.ship.model.objects[4].vertices[i].x);
    EXPECT_EQ(win.ship.model.objects[4].matrix[3], 5.0f);
    EXPECT_EQ(win.ship.model.objects[7].matrix, gun); // the children keep their own
    EXPECT_TRUE(win.called("place 6 at -5,0,3"));

    win.select(4);
    win.press("cmdXYmirror");
    // The XY plane reverses z, so 3 becomes -3 and x stays 5. The second set of clones starts at
    // 9.
    EXPECT_EQ(win.ship.model.objects[9].matrix[11], -3.0f);
    EXPECT_EQ(win.ship.model.objects[9].matrix[3], 5.0f);

    // The root has no clone, so no mirror.
    win.select(0);
    win.press("cmdXZmirror");
    // The second mirror brought 9 + 3 = 12, and the attempt on the root adds nothing.
    EXPECT_EQ(win.ship.model.objects.size(), 12u);
}

TEST(ObjectToolsPage, ShowGunRecoilMovesOnlyTheFrame)
{
    Window win;
    win.load();
    ShpGun gun;
    // The gun names its recoiling object by text, which has to match the object's name in the
    // model.
    gun.recoilObject = "Turret";
    gun.recoilLength = 1.5f;
    win.ship.shipData.shpGuns = {gun};
    win.select(4);
    QCheckBox *box = win.objects().chkShowRecoil;
    QTest::mouseClick(box, Qt::LeftButton);
    // The recoil is taken off z for the preview frame alone: 3 - 1.5 = 1.5. The model's matrix
    // still holds 3 at the end, which lets the second click put the frame back.
    EXPECT_EQ(win.calls.back(), "frame 4 at 5,0,1.5");
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(win.calls.back(), "frame 4 at 5,0,3");
    EXPECT_EQ(win.ship.model.objects[4].matrix[11], 3.0f);
    // Without a selection the command fails and says so; no frame moves.
    win.calls.clear();
    win.ship.frame.selectedObject = -1;
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(win.calls.empty());
    ASSERT_EQ(win.t.errors.reported.size(), 1u);
    EXPECT_EQ(win.t.errors.reported[0].context.errProcedure, "chkShowRecoil_Click");
}

TEST(ObjectToolsPage, OnlyAnimatedObjectsShowWhileTheFilterIsTicked)
{
    Window win;
    win.load();
    win.ship.model.objects[2].animIndex = 0;
    win.ship.model.objects[4].animIndex = 1;
    // The object has to be hidden in the preview and unticked in the tree, so that both agree
    // before the filter runs. Writing to the set directly leaves no entry in the call list.
    win.preview->hidden.insert(4);
    win.objects().treeNode(4)->setCheckState(0, Qt::Unchecked);
    win.calls.clear();
    QCheckBox *filter = win.objects().chkObjectsShowAnims;
    EXPECT_EQ(filter->text(), "Only show objects with current animations");
    QTest::mouseClick(filter, Qt::LeftButton);
    // Wing is animated and visible already, so it gets no call. Turret is animated but hidden, so
    // it is shown.
    EXPECT_EQ(win.calls, (Calls{"hide 0", "hide 1", "hide 3", "show 4", "hide 5"}));
    win.calls.clear();
    QTest::mouseClick(filter, Qt::LeftButton);
    // Removing the tick shows all six objects, Turret included, although it was hidden before the
    // filter was set.
    EXPECT_EQ(win.calls, (Calls{"show 0", "show 1", "show 2", "show 3", "show 4", "show 5"}));
}

TEST(frmAdvancedObjects, OpensOnTheSelectionWithTheObjectsAsTheyStandNow)
{
    Window win;
    win.load();
    win.select(2);
    win.press("cmdDeleteObject"); // Wing leaves the list while no window is open
    // Deleting Wing does not renumber the others, so Turret is still object 4.
    win.select(4);
    QStringList names;
    QString title, name, maxX;
    onModal<frmAdvancedObjects>([&](frmAdvancedObjects &d) {
        for (int i = 0; i < d.cmbMatrixObjectList->count(); ++i)
            names << d.cmbMatrixObjectList->itemText(i);
        title = d.windowTitle();
        name = d.lblObjectName->text();
        maxX = d.lblObjectSize[3]->text();
        d.OKButton->click();
    });
    QPushButton *button = win.objects().cmdAdvancedObjProps;
    ASSERT_TRUE(button->isEnabled());
    // Returns only after the dialog has closed, so the texts captured in the handler are complete
    // from here on.
    button->click();
    EXPECT_EQ(title, "Advanced Object Properties");
    EXPECT_EQ(name, "Turret");
    // Turret is entry 3 of this list but object 4 of the ship, so after a deletion a list index
    // cannot be used as an object number.
    EXPECT_EQ(names, (QStringList{"Root", "Hull", "GunL", "Turret", "GunR"}));
    EXPECT_EQ(maxX.toStdString(), win.objects().objectSizes()[3]);
    EXPECT_TRUE(win.t.prompts.asked.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(frmAdvancedObjects, BakeMovesThePositionIntoTheVerticesAndThePreviewFollows)
{
    Window win;
    win.load();
    win.select(4);
    const PeoObject before = win.ship.model.objects[4];
    QString status;
    onModal<frmAdvancedObjects>([&](frmAdvancedObjects &d) {
        d.cmdBakeVertices->click();
        status = d.lblBakeStatus->text();
        d.OKButton->click();
    });
    win.objects().cmdAdvancedObjProps->click();
    const PeoObject &turret = win.ship.model.objects[4];
    EXPECT_EQ(status, "Bake complete!");
    // The position (5, 0, 3) goes into the vertices and the matrix position falls to 0, so the
    // turret stays in place.
    EXPECT_EQ(turret.vertices[1].x, before.vertices[1].x + 5);
    EXPECT_EQ(turret.vertices[1].z, before.vertices[1].z + 3);
    EXPECT_EQ(turret.matrix[3], 0.0f);
    EXPECT_EQ(turret.matrix[11], 0.0f);
    EXPECT_EQ(win.objects().txtPos[0]->text(), "0");
    EXPECT_TRUE(win.called("build 4"));
    EXPECT_TRUE(win.called("reset 4"));
    EXPECT_EQ(win.t.log.mainLines.front(), "Baking....");
}

TEST(frmAdvancedObjects, CopyRotationTakesTheChosenObjectsRotationIntoThePanel)
{
    Window win;
    win.load();
    Matrix &source = win.ship.model.objects[1].matrix;
    // Together these four entries make a quarter turn about z, which differs from Turret's own
    // rotation in entries that are easy to check.
    source[0] = 0;
    source[1] = -1;
    source[4] = 1;
    source[5] = 0;
    win.select(4);
    onModal<frmAdvancedObjects>([&](frmAdvancedObjects &d) {
        d.cmbMatrixObjectList->setCurrentIndex(d.cmbMatrixObjectList->findText("Hull"));
        d.cmdCopyRotationMatrix->click();
        d.cmbMatrixObjectList->setCurrentIndex(-1);
        d.cmdCopyRotationMatrix->click(); // nothing chosen: reported, nothing changes
        d.OKButton->click();
    });
    win.objects().cmdAdvancedObjProps->click();
    const Matrix &turret = win.ship.model.objects[4].matrix;
    EXPECT_EQ(turret[1], -1.0f);
    EXPECT_EQ(turret[4], 1.0f);
    // Only the rotation is taken over. Entry 3, the x of the position, keeps Turret's own 5.
    EXPECT_EQ(turret[3], 5.0f);
    EXPECT_EQ(win.objects().localmatrix[1]->text(), "-1");
    ASSERT_EQ(win.t.errors.reported.size(), 1u);
    EXPECT_EQ(win.t.errors.reported[0].context.errProcedure, "cmdCopyRotationMatrix_Click");
}

TEST(frmPivot, PivotMovesTheVerticesAndStaysOpenWithItsOffsets)
{
    Window win;
    win.load();
    win.select(4);
    const PeoObject before = win.ship.model.objects[4];
    QString heading, afterPivot;
    std::vector<std::string> asked;
    onModal<frmAdvancedObjects>([&](frmAdvancedObjects &d) {
        // Queued from inside the outer handler and before the click that opens the pivot window,
        // so that window is the active modal one when the timer fires.
        onModal<frmPivot>([&](frmPivot &p) {
            heading = p.windowTitle();
            p.txtPivot[0]->setText("1");
            p.txtPivot[2]->setText("-0.5");
            p.cmdPivot->click();
            afterPivot = p.txtPivot[0]->text();
            // The boxes for x and z still hold 1 and -0.5, so a second press that moved anything
            // before checking y would shift the vertices twice and break the comparison with + 1
            // below.
            p.txtPivot[1]->setText("up");
            p.cmdPivot->click();
            for (const auto &q : win.t.prompts.asked)
                asked.push_back(q.text);
            p.cmdCancel->click();
        });
        d.cmdMovePivot->click();
        d.OKButton->click();
    });
    win.objects().cmdAdvancedObjProps->click();
    const PeoObject &turret = win.ship.model.objects[4];
    EXPECT_EQ(heading, "Pivot Point");
    EXPECT_EQ(afterPivot, "1");
    EXPECT_EQ(turret.vertices[2].x, before.vertices[2].x + 1);
    EXPECT_EQ(turret.vertices[2].z, before.vertices[2].z - 0.5f);
    // A pivot moves only the vertices. Baking also clears the position, but here the matrix stays
    // as it was.
    EXPECT_EQ(turret.matrix, before.matrix);
    EXPECT_TRUE(win.called("build 4"));
    EXPECT_EQ(asked, std::vector<std::string>{"Please enter numeric values for the offsets"});
}

} // namespace
} // namespace hf
