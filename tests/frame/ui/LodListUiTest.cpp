/*
 * Drives the main window's list of LOD files by clicks and menu actions, with the real model port
 * reading and writing PEO files in a scratch folder. The answer of the file dialog is placed in
 * t.prompts before the click that opens it, and the messages shown are read back from
 * t.prompts.asked. The ship files differ in the Hull's x position, so that number, read from disk
 * with hullXOf or from the loaded ship, tells which file was loaded, patched or left alone.
 */
#include "frame/ui/frmHullforge.h"

#include "base/MemoryPrefsStore.h"
#include "base/Paths.h"
#include "frame/LodFiles.h"
#include "frame/PeoModelPort.h"
#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <gtest/gtest.h>

namespace hf {
namespace {

// Root with Hull under it; hullX is the Hull's position along x.
void writeShip(const std::string &file, float hullX, test::TestServices &t)
{
    Ship ship;
    // Mother keys count records from 1 and 0 means none, so the Hull's key of 1 names the Root at
    // index 0.
    for (const auto &[name, mother] : {std::pair{"Root", 0}, std::pair{"Hull", 1}}) {
        PeoObject o = test::makeObject(name, 2, 0.5f);
        o.motherKey = mother;
        ship.model.objects.push_back(o);
    }
    ship.model.objects[1].matrix[12] = hullX;
    ship.model.materials = {test::makeMaterial(0)};
    ship.model.textures = {{"hull", false, nullptr}};
    test::finishTables(ship);
    // The tree is built first because the keys are then recalculated from it, and the save comes
    // last so that the file holds the final keys.
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    SavePEO(ship, t.services, PathFromText(file), false);
}

float hullXOf(const std::string &file, test::TestServices &t)
{
    // The file is read into a ship of its own, so the answer is what lies on disk and not what the
    // window holds in memory.
    Ship back;
    NullTexturePort textures;
    EXPECT_TRUE(importPEO(back, t.services, textures, PathFromText(file)));
    // A failed read does not end the helper. With a wrong number of objects it gives -1, which no
    // test here writes as a position, so the caller's comparison fails too.
    return back.model.objects.size() == 2 ? back.model.objects[1].matrix[12] : -1.0f;
}

// The main window with the real model port, a ship opened through its PEO file (no LOD path)
// and a second level of detail beside it.
struct Window {
    test::TestServices t;
    test::ScratchFolder folder;
    MemoryPrefsStore store;
    Ship ship;
    // Declared after the services, the store and the ship it works on, so that it is destroyed
    // before them.
    std::unique_ptr<frmHullforge> w;
    std::string file;
    std::string lod1;

    Window()
    {
        t.prefs.AlwaysShowBackup = false;
        t.prefs.ObjectSharing = false;
        LoadPorts ports = NullLoadPorts();
        // Only the model port is real: the tests need PEO files read and written, while textures
        // and the other ports do nothing here.
        ports.model = std::make_shared<PeoModelPort>(std::make_shared<NullTexturePort>());
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, t.services, ports, env);
        // A fixed text in place of the time keeps the results independent of when the test runs.
        w->pipeline().now = [] { return "today"; };
        w->Form_Load();
        // folder.text() ends with its separator, so names are appended to it directly.
        file = folder.text() + "ship.peo";
        lod1 = folder.text() + "ship_l1.peo";
        // The ship being edited has its Hull at 7 and the second level at 2. A level patched from
        // the ship therefore reads 7 afterwards, and an untouched one still reads 2.
        writeShip(file, 7.0f, t);
        writeShip(lod1, 2.0f, t);
        w->LoadThisFile(file);
        // Forgets what the load asked, so that a test sees only the messages of its own steps.
        t.prompts.asked.clear();
    }
    QStringList entries() const
    {
        QStringList list;
        for (int i = 0; i < w->lstLodFiles->count(); ++i)
            list << w->lstLodFiles->item(i)->text();
        return list;
    }
    void addThroughDialog(const std::string &chosen, int filter)
    {
        // The click opens the dialog before it returns, so both answers must be waiting. The
        // filter is a position counted from 1 in the dialog's filter text: 1 is all files, 2
        // geometry files, 3 LOD lists.
        t.prompts.files.push_back(chosen);
        t.prompts.selectedFilters.push_back(filter);
        QTest::mouseClick(w->cmdAddToLod, Qt::LeftButton);
    }
    void select(int row) { w->lstLodFiles->setCurrentRow(row); }
    void rightClickList()
    {
        // An item view takes its mouse events on the viewport, not on the list widget itself. The
        // point lies over the first row when there is one.
        QWidget *view = w->lstLodFiles->viewport();
        QTest::mouseClick(view, Qt::RightButton, {}, QPoint(5, 5));
        // The click has set the actions' enabled state by now. The tests check and trigger the
        // actions directly, so the popup need not stay open.
        w->mnuLodList->hide();
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto &q : t.prompts.asked)
            texts.push_back(q.text);
        return texts;
    }
};

TEST(LodListUi, TheChosenFilterDecidesWhetherAListIsReadOrListed)
{
    Window win;
    ASSERT_TRUE(win.w->cmdAddToLod->isEnabled());
    ASSERT_FALSE(win.w->cmdMultiFile->isEnabled());
    const std::string list = win.folder.text() + "ship.lod";
    std::ofstream(PathFromText(list), std::ios::binary)
        << "NUMBER_OF_LODS 2\r\npMeshFile ship.peo\r\npMeshFile ship_l1.peo\r\n";

    // Offered as a LOD list but closed on "All Files": one plain entry, not read.
    win.addThroughDialog(list, 1);
    // The entry read by index below must exist, so a wrong count ends the test here.
    ASSERT_EQ(win.t.prompts.fileChoices.size(), 1u);
    EXPECT_EQ(win.t.prompts.fileChoices[0].filter,
              "All Files (*.*)|*.*|Geometry Files (*.peo)|*.peo|Grenmarch LOD files (*.lod)|*.lod");
    EXPECT_EQ(win.t.prompts.fileChoices[0].filterIndex, 3);
    EXPECT_EQ(win.entries(), QStringList{QString::fromStdString(list)});
    EXPECT_TRUE(win.w->cmdMultiFile->isEnabled());

    // Closed on the LOD filter: its meshes other than the current file join, by full path as
    // the list lies outside the (empty) LOD path; the current file stays as it was.
    win.addThroughDialog(list, 3);
    // The list file from the first step stays. Of the two meshes it names, ship.peo is the current
    // file and is left out, which makes 1 + 2 - 1 = 2 entries.
    EXPECT_EQ(win.entries(),
              (QStringList{QString::fromStdString(list), QString::fromStdString(win.lod1)}));
    EXPECT_EQ(win.w->CurrentFile(), win.file);

    // Cancelling adds nothing.
    win.t.prompts.files.push_back(std::nullopt);
    QTest::mouseClick(win.w->cmdAddToLod, Qt::LeftButton);
    EXPECT_EQ(win.entries().size(), 2);
    EXPECT_TRUE(win.t.errors.reported.empty());
}

TEST(LodListUi, TheListMenuFollowsTheListAndDeletingTheLastEntryDisablesTheMenuButton)
{
    Window win;
    win.rightClickList();
    EXPECT_FALSE(win.w->mnuLodFileSwitch->isEnabled());
    EXPECT_FALSE(win.w->mnuLodListDelete->isEnabled());

    // The rows are now ship_l1.peo at 0 and the current file at 1.
    win.addThroughDialog(win.lod1, 2);
    win.addThroughDialog(win.file, 2);
    // With entries but none selected, delete and switch do nothing.
    win.rightClickList();
    // Both actions are enabled although no row is selected, so their handlers have to cope with a
    // missing selection.
    EXPECT_TRUE(win.w->mnuLodListDelete->isEnabled());
    EXPECT_TRUE(win.w->mnuLodFileSwitch->isEnabled());
    win.w->mnuLodListDelete->trigger();
    win.w->mnuLodFileSwitch->trigger();
    EXPECT_EQ(win.entries().size(), 2);
    EXPECT_EQ(win.w->CurrentFile(), win.file);

    // A right press over another row leaves the selection where it was.
    win.select(1);
    win.rightClickList();
    // The press landed over row 0. Had it moved the selection there, the delete below would remove
    // ship_l1.peo instead of the current file.
    EXPECT_EQ(win.w->lstLodFiles->currentRow(), 1);
    win.w->mnuLodListDelete->trigger();
    EXPECT_EQ(win.entries(), QStringList{QString::fromStdString(win.lod1)});
    EXPECT_TRUE(win.w->cmdMultiFile->isEnabled());
    // Selects the remaining row outright, so the step does not depend on where the selection went
    // after the deletion.
    win.select(0);
    win.w->mnuLodListDelete->trigger();
    EXPECT_TRUE(win.entries().isEmpty());
    EXPECT_FALSE(win.w->cmdMultiFile->isEnabled());
    win.addThroughDialog(win.lod1, 2);
    EXPECT_TRUE(win.w->cmdMultiFile->isEnabled());
}

TEST(LodListUi, ApplyPatchesEveryListedFileButTheCurrentOneAndReportsWhatItSkipped)
{
    Window win;
    const char *done = "Apply matrix/Hierarchy operation completed!";
    // An empty list only shows the message.
    win.w->mnuLodCommandsMatrix->trigger();
    EXPECT_EQ(win.messages(), std::vector<std::string>{done});
    ASSERT_EQ(win.t.prompts.asked[0].buttons, MsgButtons::OK);

    const std::string stranger = win.folder.text() + "notes.peo";
    std::ofstream(PathFromText(stranger), std::ios::binary) << "not a model";
    // The all files filter lists a path without reading it, so a file that is no model and one
    // that does not exist both get in and are met only by the apply.
    win.addThroughDialog(stranger, 1);
    win.addThroughDialog(win.folder.text() + "missing.peo", 1);
    win.addThroughDialog(win.lod1, 2);
    win.addThroughDialog(win.file, 2); // listed after a switch, say
    // The window still holds 7 in memory while the file now holds 9, so a write of the current
    // file would show as 7 at the end.
    writeShip(win.file, 9.0f, win.t);  // stands for a change on disk the editor must not undo
    win.t.prompts.asked.clear();

    win.w->mnuLodCommandsMatrix->trigger();
    // The count of patched files comes first, then the skipped ones in list order. The four
    // entries split into one patched and three skipped, each with its reason.
    const std::string report = std::string(done) + "\r\n\r\n1 file patched.\r\nSkipped " + stranger
                               + ": not a PEO file.\r\nSkipped " + win.folder.text()
                               + "missing.peo: no such file.\r\nSkipped " + win.file
                               + ": it is the file being edited (the save commands write it).";
    EXPECT_EQ(win.messages(), std::vector<std::string>{report});
    // The level held 2 before; 7 is the position in the loaded ship.
    EXPECT_FLOAT_EQ(hullXOf(win.lod1, win.t), 7.0f);
    EXPECT_FLOAT_EQ(hullXOf(win.file, win.t), 9.0f);
    std::ifstream back(PathFromText(stranger), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "not a model");
    EXPECT_EQ(win.entries().size(), 4);
}

TEST(LodListUi, ApplyRewritesNoFileOutsideTheFolderOfItsList)
{
    Window win;
    // A list in a folder of its own names a mesh beside it and one in the folder above.
    const std::string inner = win.folder.text() + "lods/ship_l2.peo";
    fs::create_directories(win.folder.path() / "lods");
    writeShip(inner, 2.0f, win.t);
    // This list has no count line, and its two meshes are still both taken as entries.
    std::ofstream(win.folder.path() / "lods" / "ship.lod", std::ios::binary)
        << "pMeshFile ship_l2.peo\r\npMeshFile ..\\ship_l1.peo\r\n";
    win.addThroughDialog(win.folder.text() + "lods/ship.lod", 3);
    ASSERT_EQ(win.entries().size(), 2);
    win.t.prompts.asked.clear();

    win.w->mnuLodCommandsMatrix->trigger();
    // The message gives the list's folder followed by the name as the list spells it, with the
    // backslash kept and the step up not resolved.
    const std::string outside = win.folder.text() + "lods/..\\ship_l1.peo";
    EXPECT_EQ(win.messages(),
              std::vector<std::string>{"Apply matrix/Hierarchy operation completed!\r\n\r\n1 file "
                                       "patched.\r\nSkipped "
                                       + outside + ": it lies outside the folder of its list ("
                                       + win.folder.text() + "lods/)."});
    // Both levels held 2 before the apply. The one beside the list took the ship's 7, while the
    // one in the folder above kept its 2.
    EXPECT_FLOAT_EQ(hullXOf(inner, win.t), 7.0f);
    EXPECT_FLOAT_EQ(hullXOf(win.lod1, win.t), 2.0f);
}

TEST(LodListUi, SwitchingLoadsTheSelectedEntryAndKeepsTheList)
{
    Window win;
    // A level of detail in a folder of its own.
    fs::create_directories(win.folder.path() / "lods");
    // Points lod1 at the inner folder, so the switch has to change the folder as well as the file.
    win.lod1 = win.folder.text() + "lods/ship_l1.peo";
    writeShip(win.lod1, 2.0f, win.t);
    win.addThroughDialog(win.lod1, 2);
    win.select(0);
    win.w->mnuLodFileSwitch->trigger();
    EXPECT_EQ(win.w->CurrentFile(), win.lod1);
    // Its folder is the current directory, as if it had been chosen in a file dialog.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), win.folder.path() / "lods"));
    ASSERT_EQ(win.ship.model.objects.size(), 2u);
    // A position of 2 shows that the level was really loaded, as the ship opened first has 7.
    EXPECT_FLOAT_EQ(win.ship.model.objects[1].matrix[12], 2.0f);
    EXPECT_EQ(win.entries(), QStringList{QString::fromStdString(win.lod1)});
    EXPECT_TRUE(win.t.errors.reported.empty());
}

TEST(LodListUi, SwitchingClearsTheSelectedObjectLine)
{
    Window win;
    win.addThroughDialog(win.lod1, 2);
    // Pick the Hull in the object tree.
    auto *tree = win.w->findChild<QTreeWidget *>("treeHierarchy");
    ASSERT_NE(tree, nullptr);
    // The Hull sits under the Root, and without the recursive flag only top level items would be
    // searched.
    const QList<QTreeWidgetItem *> hull = tree->findItems("Hull", Qt::MatchRecursive);
    ASSERT_EQ(hull.size(), 1);
    win.w->SSTab1->setCurrentIndex(2);
    // The item's rectangle depends on the scroll position, so the tree is scrolled before the
    // point to click is worked out.
    tree->scrollToItem(hull.front());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(hull.front()).center());
    auto *selection = win.w->findChild<QLabel *>("Dx_Label1");
    // Makes sure the line was filled, or its being empty at the end would prove nothing.
    ASSERT_EQ(selection->text().toStdString(), "Selected object: Hull");

    win.select(0);
    win.w->mnuLodFileSwitch->trigger();
    ASSERT_EQ(win.w->CurrentFile(), win.lod1);
    // Both files hold a Hull at index 1, so the old selection would still be a valid index after
    // the switch. It has to be reset on purpose, here to -1 for none.
    EXPECT_EQ(win.ship.frame.selectedObject, -1);
    EXPECT_EQ(selection->text().toStdString(), "");
}

} // namespace
} // namespace hf
