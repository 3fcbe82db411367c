// The "Animations" tab and the "Keyframes" page in the main window as the program builds it:
// a ship written by our own writers, loaded through the window's pipeline, played on the tick
// and edited through the pages' controls.
#include "animation/MadFile.h"
#include "animation/ui/AnimationsPage.h"
#include "animation/ui/KeyframesPage.h"
#include "base/MemoryPrefsStore.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "frame/MadAnimationPort.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ui/PreviewBinding.h"
#include "frame/ui/frmHullforge.h"
#include "model/Hierarchy.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "model/ui/ObjectsPage.h"
#include "platform/rm/ChangeClock.h"
#include "platform/rm/Frame.h"
#include "platform/ui/RMCanvas.h"
#include "preview/Math3D.h"
#include "preview/PreviewFixture.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"
#include "ui/GlGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace hf {
namespace {

Keyframe key(float time, float x, float z, float rotY = 0)
{
    Keyframe k;
    k.time = time;
    k.posX = x;
    k.posZ = z;
    k.rotY = rotY;
    return k;
}

// A hull with a turret on it and a mast; the turret swings (looping) and slides (once).
void writeShip(const fs::path &folder)
{
    test::TestServices t;
    Ship ship;
    auto &o = ship.model.objects;
    o.push_back(test::boxObject("hull", {-10, -3, -30}, {10, 3, 30}));
    o.push_back(test::boxObject("turret", {-6, -2, -6}, {6, 4, 6}));
    o.push_back(test::boxObject("mast", {-1, -1, -1}, {1, 8, 1}));
    o[1].motherKey = 1;
    o[2].motherKey = 1;
    o[1].matrix = test::translated(0, 4, 20);
    ship.model.materials.push_back(test::makeMaterial(0, 1));
    ship.model.textures.push_back({"hull_tex", false, nullptr});
    test::finishTables(ship);
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    SavePEO(ship, t.services, folder / "ship.peo", true);

    ship.animation.animations = {{"Swing", 0, 2, 1}, {"Slide", 2.0333333f, 3, 0}};
    MadObject turret;
    turret.name = "turret";
    turret.keys = {key(-1, 0, 20),         key(0, 0, 20),    key(1, 0, 20, 1.5f), key(2, 0, 20),
                   key(2.0333333f, 0, 20), key(2.5f, 8, 20), key(3, 0, 20),       key(4, 0, 20)};
    ship.animation.madObjects = {turret};
    o[1].animIndex = 0;
    ASSERT_EQ(ExportMad(ship, t.services, TextFromPath(folder / "ship.mad")),
              MadWriteResult::Written);
}

} // namespace
struct AnimatedWindow {
    test::TestServices t;
    test::ScratchFolder folder;
    MemoryPrefsStore store;
    Ship ship;
    std::shared_ptr<ScenePreview> preview;
    std::unique_ptr<frmHullforge> w;
    double now = 1000;
    std::vector<std::string> opened;

    AnimatedWindow()
    {
        t.prefs.AlwaysShowBackup = false;
        LoadPorts ports = NullLoadPorts();
        ports.model = std::make_shared<PeoModelPort>(std::make_shared<NullTexturePort>());
        preview = std::make_shared<ScenePreview>(ship, t.services);
        ports.preview = std::make_shared<ScenePreviewPort>(preview);
        auto animation = std::make_shared<MadAnimationPort>();
        ports.animation = animation;
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, t.services, std::move(ports), env);
        w->pipeline().now = [] { return "today"; };
        animation->setView(w.get());
        new PreviewBinding(*w, *preview);
        w->Form_Load();
        w->resize(1000, 700);
        t.prompts.asked.clear();
        anims().player().clock = [this] { return now; };
        anims().openInTextEditor = [this](const std::string &path) {
            opened.push_back(path);
            return true;
        };
        writeShip(folder.path());
        w->LoadThisFile(folder.text() + "ship.peo");
    }

    AnimationsPage &anims() { return w->animationsPage(); }
    KeyframesPage &keys() { return w->keyframesPage(); }
    Object3D &record(int i) { return preview->peo3Dobjects.at(std::size_t(i)); }
    Matrix pose(int i) { return record(i).frame->GetTransform(record(i).frame->GetParent()); }
    void select(int objIndex)
    {
        w->objectsPage().treeHierarchy_NodeClick(w->objectsPage().treeNode(objIndex));
    }
    std::vector<std::string> listNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < anims().lstAnimations->count(); ++i)
            names.push_back(anims().lstAnimations->item(i)->text().toStdString());
        return names;
    }
    std::vector<std::string> comboNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < keys().cmbObjAnims->count(); ++i)
            names.push_back(keys().cmbObjAnims->itemText(i).toStdString());
        return names;
    }
    std::vector<std::string> tableNames()
    {
        std::vector<std::string> names;
        for (const MadAnimation &a : ship.animation.animations)
            names.push_back(a.name);
        return names;
    }
    // The list invariant: both lists hold the table's names, in table order.
    void expectListsMatchTable()
    {
        EXPECT_EQ(listNames(), tableNames());
        EXPECT_EQ(comboNames(), tableNames());
    }
};

namespace {
void expectNear(const Matrix &a, const Matrix &b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[std::size_t(i)], b[std::size_t(i)], 1e-4) << "element " << i;
}

TEST(AnimationPages, TheLoadedMadShowsInBothListsAndTheKeyframesPage)
{
    AnimatedWindow win;
    ASSERT_TRUE(win.w->pipeline().shipLoaded());
    EXPECT_EQ(win.tableNames(), (std::vector<std::string>{"Swing", "Slide"}));
    win.expectListsMatchTable();
    EXPECT_TRUE(win.w->objectsPage().SSTab2->isTabEnabled(2));
    EXPECT_EQ(win.w->objectsPage().SSTab2->tabText(2), "Keyframes");
    // Object 0 has no keys: the panel is hidden.
    EXPECT_EQ(win.keys().frmKeyframeInfo->title(), "No keyframes defined for this object");
    EXPECT_TRUE(win.keys().sldObjKeyf->isHidden());
    EXPECT_FALSE(win.keys().cmdKeyDelete->isEnabled());
    EXPECT_EQ(win.keys().cmbObjectList->count(), 3);
    EXPECT_TRUE(win.t.errors.reported.empty());
}

TEST(AnimationPages, ThePanelShowsTheSelectedObjectsKeysAndTheSliderPosesIt)
{
    AnimatedWindow win;
    win.select(1);
    KeyframesPage &k = win.keys();
    EXPECT_EQ(k.lblObjectName->text(), "turret");
    EXPECT_EQ(k.frmKeyframeInfo->title(), "Keyframe Information: 3 found");
    EXPECT_FALSE(k.sldObjKeyf->isHidden());
    EXPECT_EQ(k.sldObjKeyf->minimum(), 1);
    EXPECT_EQ(k.sldObjKeyf->maximum(), 3);
    EXPECT_EQ(k.sldObjKeyf->value(), 1);
    EXPECT_EQ(k.lblkeyfdebug->text(), "1 of 3");
    k.sldObjKeyf->setValue(2);
    EXPECT_EQ(k.lblkeyfdebug->text(), "2 of 3");
    EXPECT_EQ(k.txtKeyVal[0]->text(), "1");
    // Rotation y in the third box of the rotation row.
    EXPECT_EQ(k.txtKeyVal[6]->text().toStdString(), FloatText(Rad2Deg(1.5f)));
    EXPECT_EQ(k.txtKeyVal[5]->text(), "0");
    // The frame stands at key 2: turned by 1.5 rad about y at (0, 0, 20).
    const Matrix posed = win.pose(1);
    EXPECT_NEAR(posed[11], 20, 1e-4);
    EXPECT_NEAR(posed[0], std::cos(1.5f), 1e-4);
    // The other animation: its keys.
    k.cmbObjAnims->setCurrentIndex(1);
    EXPECT_EQ(k.frmKeyframeInfo->title(), "Keyframe Information: 3 found");
    EXPECT_EQ(k.sldObjKeyf->minimum(), 4);
    // "Reset 3D display" puts the object's own matrix back.
    k.cmdResetPeoObject->click();
    expectNear(win.pose(1), test::translated(0, 4, 20));
}

TEST(AnimationPages, TheSliderWithoutASelectionAsksForOne)
{
    AnimatedWindow win;
    win.select(1);
    win.ship.frame.selectedObject = -1;
    win.keys().sldObjKeyf->setValue(3);
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text, "Please select an object first.");
}

TEST(AnimationPages, PlaybackMovesTheObjectAndAOnceAnimationStopsByItself)
{
    AnimatedWindow win;
    AnimationsPage &a = win.anims();
    a.lstAnimations->setCurrentRow(1); // "Slide", not looping
    EXPECT_EQ(a.txtAnimName->text(), "Slide");
    EXPECT_FALSE(a.loopBox->isChecked());
    a.cmdPlayAnimation->click();
    ASSERT_EQ(a.cmdPlayAnimation->text(), "Stop");
    std::vector<Matrix> poses;
    for (double elapsed : {0.0, 0.25, 0.4667}) {
        win.now = 1000 + elapsed;
        win.w->Timer1_Timer();
        poses.push_back(win.pose(1));
    }
    EXPECT_NE(poses[0], poses[1]);
    EXPECT_GT(poses[1][3], poses[0][3]);
    EXPECT_NEAR(poses[2][3], 8, 0.05); // at the key at 2.5 s, x = 8
    // Past its length (0.9667 s) the first tick stops it and keeps the last pose.
    win.now = 1000.9;
    win.w->Timer1_Timer();
    const Matrix last = win.pose(1);
    win.now = 1001.5;
    win.w->Timer1_Timer();
    EXPECT_EQ(a.cmdPlayAnimation->text(), "Play");
    EXPECT_EQ(win.pose(1), last);
    win.now = 1003;
    win.w->Timer1_Timer();
    EXPECT_EQ(win.pose(1), last);
}

// The user's Stop leaves the pose where playback left it; "Reset 3D display" gives the rest pose.
TEST(AnimationPages, ALoopingAnimationWrapsAndStopKeepsThePose)
{
    AnimatedWindow win;
    AnimationsPage &a = win.anims();
    a.lstAnimations->setCurrentRow(0); // "Swing", looping, 2 s
    a.cmdPlayAnimation->click();
    win.now = 1000.5;
    win.w->Timer1_Timer();
    const Matrix half = win.pose(1);
    win.now = 1002.5;
    win.w->Timer1_Timer();
    EXPECT_EQ(a.cmdPlayAnimation->text(), "Stop");
    expectNear(win.pose(1), half);
    a.cmdPlayAnimation->click();
    EXPECT_EQ(a.cmdPlayAnimation->text(), "Play");
    expectNear(win.pose(1), half);
    a.cmdResetAllObjects->click();
    expectNear(win.pose(1), test::translated(0, 4, 20));
}

TEST(AnimationPages, TheObjectPlayButtonPlaysTheSelectedObject)
{
    AnimatedWindow win;
    win.select(1);
    KeyframesPage &k = win.keys();
    k.cmbObjAnims->setCurrentIndex(1);
    k.cmdObjectPlay->click();
    ASSERT_EQ(k.cmdObjectPlay->text(), "Stop");
    win.now = 1000.25;
    win.w->Timer1_Timer();
    EXPECT_GT(win.pose(1)[3], 1);
    win.now = 1002;
    win.w->Timer1_Timer();
    EXPECT_EQ(k.cmdObjectPlay->text(), "Play");

    // Stopped by the user halfway: the object stays where playback left it.
    k.cmdObjectPlay->click();
    win.now = 1002.25;
    win.w->Timer1_Timer();
    const Matrix halfway = win.pose(1);
    EXPECT_GT(halfway[3], 1);
    k.cmdObjectPlay->click();
    EXPECT_EQ(k.cmdObjectPlay->text(), "Play");
    expectNear(win.pose(1), halfway);
}

TEST(AnimationPages, PlaybackDrawsOnlyWhatChanged)
{
    HF_REQUIRE_GL();
    AnimatedWindow win;
    win.w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.w.get()));
    RMCanvas &canvas = *win.w->RMCanvas1;
    if (!canvas.IsDrawing())
        HF_GL_UNAVAILABLE(canvas.ErrorText());
    win.w->Timer1_Timer();
    QTest::qWait(50);
    // An idle window: the ticks change nothing the canvas draws, so it draws nothing.
    std::uint64_t scene = rm::ChangeClock::Now();
    for (int i = 0; i < 5; ++i)
        win.w->Timer1_Timer();
    EXPECT_EQ(rm::ChangeClock::Now(), scene);

    win.anims().lstAnimations->setCurrentRow(1);
    win.anims().cmdPlayAnimation->click();
    win.w->Timer1_Timer();
    const QImage first = canvas.GrabFramebuffer().convertToFormat(QImage::Format_RGB32);
    scene = rm::ChangeClock::Now();
    win.now = 1000.45;
    win.w->Timer1_Timer();
    EXPECT_NE(rm::ChangeClock::Now(), scene);
    const QImage moved = canvas.GrabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first, moved);
    // Stopped by itself: idle again.
    win.now = 1002;
    win.w->Timer1_Timer();
    EXPECT_EQ(win.anims().cmdPlayAnimation->text(), "Play");
    scene = rm::ChangeClock::Now();
    for (int i = 0; i < 5; ++i) {
        win.now += 0.04;
        win.w->Timer1_Timer();
    }
    EXPECT_EQ(rm::ChangeClock::Now(), scene);
    EXPECT_EQ(canvas.GrabFramebuffer().convertToFormat(QImage::Format_RGB32),
              canvas.GrabFramebuffer().convertToFormat(QImage::Format_RGB32));
}

TEST(AnimationPages, AddDeleteApplyAndCloneKeepTheListsInStepAndSaveBack)
{
    AnimatedWindow win;
    AnimationsPage &a = win.anims();
    a.cmdAnimNew->click();
    win.expectListsMatchTable();
    EXPECT_EQ(a.lstAnimations->currentRow(), 2);
    EXPECT_EQ(a.txtAnimName->text(), "Animation_#3");
    EXPECT_EQ(a.startTime->text(), "3.033333");

    a.txtAnimName->setText("Spin");
    a.startTime->setText("abc");
    a.cmdAnimApply->click();
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text, "Invalid numeric input. Please check and re-enter");
    EXPECT_EQ(win.ship.animation.animations[2].name, "Animation_#3");
    a.startTime->setText("3.5");
    a.loopBox->setChecked(true);
    a.cmdAnimApply->click();
    EXPECT_EQ(win.ship.animation.animations[2], (MadAnimation{"Spin", 3.5f, 5.033333f, 1}));
    win.expectListsMatchTable();

    // Clone "Swing" reversed into 4 s.
    a.lstAnimations->setCurrentRow(0);
    win.t.prompts.answers = {MsgResult::Yes};
    win.t.prompts.inputs = {"9.0666666"};
    a.cmdCloneAnimation->click();
    win.expectListsMatchTable();
    ASSERT_EQ(win.ship.animation.animations.size(), 4u);
    EXPECT_EQ(win.ship.animation.animations[3].name, "Reverse Clone of Swing");
    EXPECT_EQ(a.lstAnimations->currentRow(), 0);

    // Delete the middle one: the later ones move up.
    a.lstAnimations->setCurrentRow(1);
    a.cmdAnimDelete->click();
    win.expectListsMatchTable();
    EXPECT_EQ(win.tableNames(),
              (std::vector<std::string>{"Swing", "Spin", "Reverse Clone of Swing"}));
    EXPECT_EQ(a.lstAnimations->currentRow(), 0);

    win.w->mnuSaveMad->trigger();
    Ship read;
    read.model.objects = win.ship.model.objects;
    ASSERT_EQ(GetMadInfo(read, win.t.services, win.folder.text() + "ship.mad"),
              MadReadResult::Read);
    EXPECT_EQ(read.animation.animations, win.ship.animation.animations);
    ASSERT_EQ(read.animation.madObjects.size(), 1u);
    EXPECT_EQ(read.animation.madObjects[0].keys.size(),
              win.ship.animation.madObjects[0].keys.size());
    EXPECT_TRUE(win.t.errors.reported.empty());
}

TEST(AnimationPages, DeletingTheOnlyAnimationEmptiesEverything)
{
    AnimatedWindow win;
    AnimationsPage &a = win.anims();
    for (int i = 0; i < 2; ++i) {
        a.lstAnimations->setCurrentRow(0);
        a.cmdAnimDelete->click();
    }
    EXPECT_TRUE(win.ship.animation.animations.empty());
    win.expectListsMatchTable();
    EXPECT_TRUE(a.txtAnimName->text().isEmpty());
    EXPECT_EQ(win.keys().frmKeyframeInfo->title(), "No keyframes defined for this animation");
}

TEST(AnimationPages, KeyframeEditsThroughThePanel)
{
    AnimatedWindow win;
    win.select(1);
    KeyframesPage &k = win.keys();
    auto &keys = win.ship.animation.madObjects[0].keys;
    const std::size_t count = keys.size();
    // Insert at the shown key 1.
    k.cmdKeyInsert->click();
    ASSERT_EQ(keys.size(), count + 1);
    EXPECT_EQ(keys[1].time, 0.0f);
    EXPECT_EQ(k.frmKeyframeInfo->title(), "Keyframe Information: 4 found");
    // Apply a typed position to the current key only.
    k.sldObjKeyf->setValue(2);
    k.txtKeyVal[1]->setText("5");
    k.cmdKeyfApply->click();
    EXPECT_EQ(keys[2].posX, 5.0f);
    EXPECT_NEAR(win.pose(1)[3], 5, 1e-5);
    k.txtKeyVal[9]->setText("abc");
    k.cmdKeyfApply->click();
    EXPECT_EQ(win.t.prompts.asked.back().text, "Invalid numeric input. Please check and re-enter");
    // Delete it again.
    k.cmdKeyDelete->click();
    EXPECT_EQ(keys.size(), count);
    // Copy every key to the mast.
    k.cmbObjectList->setCurrentIndex(2);
    k.cmdCopyToNext->click();
    ASSERT_EQ(win.ship.model.objects[2].animIndex, 1);
    // The copy added a MAD object: the table may have moved, so the turret's keys are
    // looked up again.
    EXPECT_EQ(win.ship.animation.madObjects[1].keys, win.ship.animation.madObjects[0].keys);
    EXPECT_TRUE(win.t.errors.reported.empty());
}

TEST(AnimationPages, TheDumpGoesToTheProgramFolderAndTheEditor)
{
    AnimatedWindow win;
    win.anims().cmdDumpAllKeyframes->click();
    const fs::path file = win.folder.path() / "keyframes.tmp";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(win.opened, std::vector<std::string>{TextFromPath(file)});
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 29), "Keyframes for object: turret\r");
}

TEST(AnimationPages, ResetPutsEveryObjectBackAfterPlayback)
{
    AnimatedWindow win;
    win.anims().lstAnimations->setCurrentRow(1);
    win.anims().cmdPlayAnimation->click();
    win.now = 1000.4;
    win.w->Timer1_Timer();
    win.now = 1002;
    win.w->Timer1_Timer(); // stopped by itself, posed at its end
    win.anims().cmdResetAllObjects->click();
    expectNear(win.pose(1), test::translated(0, 4, 20));
}

TEST(AnimationPages, AttachingAMadFileClearsTheOldLinksFirst)
{
    AnimatedWindow win;
    // Another file that animates the mast alone.
    test::TestServices t;
    Ship other;
    other.model.objects = win.ship.model.objects;
    for (PeoObject &o : other.model.objects)
        o.animIndex = -1;
    other.model.objects[2].animIndex = 0;
    other.animation.animations = {{"Raise", 0, 1, 0}};
    MadObject mast;
    mast.name = "mast";
    mast.keys = {key(-1, 0, 0), key(0, 0, 0), key(1, 0, 2), key(2, 0, 2)};
    other.animation.madObjects = {mast};
    const std::string file = win.folder.text() + "other.mad";
    ASSERT_EQ(ExportMad(other, t.services, file), MadWriteResult::Written);

    win.t.prompts.files.push_back(std::nullopt);
    win.anims().cmdLoadMADfile->click();
    EXPECT_EQ(win.ship.model.objects[1].animIndex, 0); // cancelled: nothing changed
    win.t.prompts.files.push_back(file);
    win.anims().cmdLoadMADfile->click();
    EXPECT_EQ(win.tableNames(), std::vector<std::string>{"Raise"});
    win.expectListsMatchTable();
    EXPECT_EQ(win.ship.model.objects[1].animIndex, -1);
    EXPECT_EQ(win.ship.model.objects[2].animIndex, 0);
    EXPECT_EQ(win.t.prompts.fileChoices.back().filter, "Grenmarch Animation Files (*.mad)|*.mad");
}

// A MAD file that cannot be read is said to be so and leaves the ship's animations alone: the
// tables with every keyframe, the lists and the links stay.
TEST(AnimationPages, AFailedMadAttachKeepsEveryAnimation)
{
    AnimatedWindow win;
    const Animations before = win.ship.animation;
    ASSERT_EQ(before.animations.size(), 2u);
    // The good file with its first object's key count made zero: the header and both
    // animation records read, the object's tracks do not.
    std::vector<std::uint8_t> bytes = ReadFileBytes(win.folder.path() / "ship.mad");
    const std::int32_t noKeys = 0;
    const std::size_t keyCount = kMadHeaderSize + 2 * kMadAnimationRecordSize + 12;
    std::memcpy(&bytes[keyCount], &noKeys, 4);
    WriteFileAtomically(win.folder.path() / "broken.mad", bytes);

    win.t.prompts.files.push_back(win.folder.text() + "broken.mad");
    win.anims().cmdLoadMADfile->click();
    ASSERT_EQ(win.t.errors.reported.size(), 1u);
    EXPECT_EQ(win.t.errors.reported[0].context.errProcedure, "GetMadInfo");
    EXPECT_EQ(win.ship.animation, before);
    EXPECT_EQ(win.ship.model.objects[1].animIndex, 0);
    EXPECT_EQ(win.tableNames(), (std::vector<std::string>{"Swing", "Slide"}));
    win.expectListsMatchTable();
}

// A sequence that turns the turret about the file's X axis and slides the mast, over three
// frames a second apart; "keel" matches no object.
std::string turretSequence(bool withUnmatchedBone)
{
    std::string text = "version 1\nnodes\n0 \"root\" -1\n1 \"turret\" 0\n2 \"mast\" 0\n";
    if (withUnmatchedBone)
        text += "3 \"keel\" 0\n";
    text += "end\nskeleton\n";
    for (int f = 0; f < 3; ++f) {
        text += "time " + std::to_string(f) + "\n0 0 0 0 0 0 0\n";
        text += "1 0 4 20 " + std::to_string(0.25 * f) + " 0 0\n";
        text += "2 0 " + std::to_string(f) + " 0 0 0 0\n";
        if (withUnmatchedBone)
            text += "3 0 0 0 0 0 0\n";
    }
    return text + "end\n";
}

TEST(AnimationPages, AnSmdSequenceBecomesTheOnlyAnimationAndPreviewsAtOnce)
{
    AnimatedWindow win;
    const std::string file = win.folder.write("turn.smd", turretSequence(false));
    win.t.prompts.files.push_back(file);
    win.t.prompts.answers = {MsgResult::Yes}; // the preview
    win.w->mnuImportFromSMD->trigger();
    EXPECT_TRUE(win.t.errors.reported.empty());
    EXPECT_EQ(win.t.prompts.fileChoices.back().filter,
              "Milkshape HalfLife sequence files (*.smd)|*.smd");
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text,
              "Do you wish to see a preview of the anim, straight from the file?");
    EXPECT_EQ(win.tableNames(), std::vector<std::string>{"Animation_#1"});
    win.expectListsMatchTable();
    EXPECT_EQ(win.anims().txtAnimName->text(), "Animation_#1");
    ASSERT_EQ(win.ship.animation.madObjects.size(), 2u);
    EXPECT_EQ(win.ship.model.objects[1].animIndex, 0);
    EXPECT_EQ(win.ship.model.objects[2].animIndex, 1);

    // The preview plays the bones' own keys at once: the turret turns as time goes on.
    EXPECT_EQ(win.anims().cmdPlayAnimation->text(), "Stop");
    win.now = 1000.0;
    win.w->Timer1_Timer();
    const Matrix start = win.pose(1);
    win.now = 1001.5;
    win.w->Timer1_Timer();
    EXPECT_NE(win.pose(1), start);
    // The ship's first animation ended at 2 s, so the frames lie 0.03334 s later than their
    // headers say: the mast is between its keys at 1.03334 and 2.03334.
    EXPECT_NEAR(win.pose(2)[7], 1 + (1.5 - 1.03334), 1e-4);
    // A sequence that plays once stops by itself past its last frame.
    win.now = 1002.5;
    win.w->Timer1_Timer();
    EXPECT_EQ(win.anims().cmdPlayAnimation->text(), "Play");

    // What is saved reads back.
    const std::string mad = win.folder.text() + "turn.mad";
    ASSERT_EQ(ExportMad(win.ship, win.t.services, mad), MadWriteResult::Written);
    Ship back;
    back.model.objects = win.ship.model.objects;
    ASSERT_EQ(GetMadInfo(back, win.t.services, mad), MadReadResult::Read);
    EXPECT_EQ(back.animation.animations, win.ship.animation.animations);
    EXPECT_EQ(back.animation.madObjects.size(), 2u);
}

// Cancel, and a No to the bone-name question: the lists, fields and tables stay as they were,
// and no preview is offered.
TEST(AnimationPages, AnSmdImportThatIsTurnedDownChangesNothing)
{
    AnimatedWindow win;
    const Animations before = win.ship.animation;
    win.t.prompts.files.push_back(std::nullopt);
    win.w->mnuImportFromSMD->trigger();
    EXPECT_TRUE(win.t.prompts.asked.empty());

    win.t.prompts.files.push_back(win.folder.write("keel.smd", turretSequence(true)));
    win.t.prompts.answers = {MsgResult::No};
    win.w->mnuImportFromSMD->trigger();
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text, "Not all bone names match! Do you wish to continue? ");
    EXPECT_EQ(win.ship.animation, before);
    win.expectListsMatchTable();
    EXPECT_EQ(win.ship.model.objects[1].animIndex, 0);
}

} // namespace
} // namespace hf
