// The PEO object import as the main window shows it: Import > "Grenmarch &PEO file" opens
// "Hullforge Import", the second file's objects show as a checked tree, and the checked ones
// join the loaded ship's tree, material list, texture list and thumbnail strip.
#include "frame/ui/frmHullforge.h"

#include "base/MemoryPrefsStore.h"
#include "frame/LifTexturePort.h"
#include "frame/PeoModelPort.h"
#include "import/PeoImportFixtures.h"
#include "import/ui/frmImport.h"
#include "model/ui/ObjectsPage.h"
#include "support/FakeFrame.h"
#include "textures/LifBuilder.h"
#include "textures/ui/TexturesPage.h"
#include "textures/ui/ctlThumbs.h"
#include "ui/ModalHelpers.h"
#include "ui/TexturedMainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace hf {
namespace {

// Puts two models on disk in sibling folders below the scratch folder: "second" holds the file to
// import with its texture beside it, "ship" the file that gets opened. Keeping them apart makes a
// copied texture visible, since anything that turns up in "ship" besides ship.peo must have been
// put there by the import.
struct MainWindow : test::TexturedMainWindow {
    std::string secondPath, shipPath;

    MainWindow()
    {
        fs::create_directories(folder.path() / "second");
        fs::create_directories(folder.path() / "ship");
        secondPath = (folder.path() / "second" / "second.peo").string();
        shipPath = (folder.path() / "ship" / "ship.peo").string();
        // Saving goes through its own services, so whatever it reports stays out of the window's
        // error and prompt lists, which the tests count exactly.
        test::TestServices quiet;
        Ship second = test::secondShip();
        SavePEO(second, quiet.services, secondPath, true);
        Ship made = test::loadedShipModel();
        SavePEO(made, quiet.services, shipPath, false);
        std::array<std::array<std::uint8_t, 4>, 256> palette{};
        palette[1] = {200, 100, 50, 0};
        // Four pixels, 0 1 1 0, index the palette, where only entry 1 has a colour. After an
        // import this hull.LiF is expected in the ship's folder as secondhull.LiF.
        test::LifBuilder::Canonical(2, 2, {0, 1, 1, 0}, palette, {}, {})
            .write(folder.path() / "second" / "hull.LiF");
    }

    // The path has to be queued before the action is triggered, because the faked file prompt
    // answers from that queue. A failed assertion in here leaves only this helper, not the calling
    // test.
    void openShip()
    {
        t.prompts.files.push_back(shipPath);
        w->mnuFileOpen->trigger();
        ASSERT_EQ(ship.model.nObjects, 1);
        // Later checks want an empty error list or exactly one entry, so anything reported while
        // opening the ship is dropped here.
        t.errors.reported.clear();
    }
};

// Texts of the direct children only, in tree order; deeper levels need a call on the child itself.
std::vector<std::string> childTexts(const QTreeWidgetItem *node)
{
    std::vector<std::string> texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts.push_back(node->child(i)->text(0).toStdString());
    return texts;
}

TEST(frmImportWindow, CheckedObjectsJoinTheLoadedShip)
{
    MainWindow m;
    m.openShip();
    bool shown = false;
    // The callback is registered before the menu action, because trigger() does not return until
    // the modal window closes. An assertion failing inside the lambda ends just the lambda, so the
    // flag proves afterwards that the window really came up.
    test::WhenModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmImport *>(modal);
        ASSERT_NE(window, nullptr);
        shown = true;
        EXPECT_EQ(window->windowTitle(), "Hullforge Import");
        EXPECT_EQ(window->statusText(), "");
        EXPECT_EQ(window->treeHierarchy->topLevelItemCount(), 0);
        m.t.prompts.files.push_back(m.secondPath);
        window->mnuFileImport->trigger();
        // Opening the ship made the first file choice, so the import's own choice is entry 1.
        ASSERT_EQ(m.t.prompts.fileChoices.size(), 2u);
        EXPECT_EQ(m.t.prompts.fileChoices[1].filter,
                  "All Files (*.*)|*.*|Grenmarch Geometry Files (*.peo)|*.peo");
        // The filter holds two pairs of description and pattern; counted from one, 2 preselects
        // the *.peo pair.
        EXPECT_EQ(m.t.prompts.fileChoices[1].filterIndex, 2);
        // The dialog starts in the folder of the loaded ship, not in that of the file about to be
        // imported.
        EXPECT_EQ(m.t.prompts.fileChoices[1].initialDir, (m.folder.path() / "ship").string() + "/");
        EXPECT_EQ(window->statusText(), m.secondPath);

        // base2 > turret > barrel, every node open and unticked.
        ASSERT_EQ(window->treeHierarchy->topLevelItemCount(), 1);
        QTreeWidgetItem *base = window->treeHierarchy->topLevelItem(0);
        EXPECT_EQ(base->text(0), "base2");
        EXPECT_EQ(childTexts(base), (std::vector<std::string>{"turret"}));
        EXPECT_EQ(childTexts(base->child(0)), (std::vector<std::string>{"barrel"}));
        for (int r = 0; r < 3; ++r) {
            // recordNode takes the record number in the file: 0 is base2, 1 turret, 2 barrel.
            EXPECT_EQ(window->recordNode(r)->checkState(0), Qt::Unchecked);
            // A node without children has nothing to open, so the barrel passes whatever its
            // expanded state is.
            EXPECT_TRUE(window->recordNode(r)->isExpanded()
                        || window->recordNode(r)->childCount() == 0);
        }
        // The ticks are set in reverse and skip the turret. The results below therefore show that
        // objects arrive in record order rather than tick order, and that ticking base2 does not
        // pull its child in.
        window->recordNode(2)->setCheckState(0, Qt::Checked);
        window->recordNode(0)->setCheckState(0, Qt::Checked);
        window->cmdImport->click();
        // A successful import closes the window, which also lets the trigger() below return.
        EXPECT_FALSE(window->isVisible());
    });
    m.w->mnuImportFromPEO->trigger();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(m.t.errors.reported.empty())
        << (m.t.errors.reported.empty() ? "" : m.t.errors.reported[0].description);

    // One object of the ship plus the two ticked ones, appended behind it so that index 0 stays
    // the ship's own.
    ASSERT_EQ(m.ship.model.nObjects, 3);
    EXPECT_EQ(m.ship.model.objects[1].name, "base2");
    EXPECT_EQ(m.ship.model.objects[2].name, "barrel");
    // Both hang under the ship's root in the main window's tree, ticked.
    QTreeWidgetItem *root = m.w->objectsPage().treeHierarchy->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // The barrel's parent in the source file was not imported, so it becomes a sibling of base2
    // instead of keeping its depth.
    EXPECT_EQ(childTexts(root), (std::vector<std::string>{"base2", "barrel"}));
    EXPECT_EQ(root->child(1)->checkState(0), Qt::Checked);
    QComboBox *objectList = m.w->objectsPage().cmbObjectList;
    EXPECT_EQ(objectList->itemText(objectList->count() - 1), "barrel");
    // The ship's material, then base2's textured one and the barrel's untextured one.
    ASSERT_EQ(m.w->lstMaterial->count(), 3);
    EXPECT_EQ(m.w->lstMaterial->item(1)->text(), "secondhull");
    EXPECT_EQ(m.w->lstMaterial->item(2)->text(), kNoTextureName);
    EXPECT_EQ(m.w->txtPublic->text(), "3");
    // The copied texture is loaded, listed and drawn under the ship's name for it.
    EXPECT_TRUE(fs::is_regular_file(m.folder.path() / "ship" / "secondhull.LiF"));
    // Texture 0 belongs to the ship; the imported one follows it, and lifFound shows that the
    // copied file was found under its new name.
    EXPECT_TRUE(m.ship.model.textures[1].lifFound);
    QTreeWidget *list = m.w->texturesPage().lstTextures;
    // Guards the "count - 2" below, which would be a negative row in a shorter list.
    ASSERT_GE(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(list->topLevelItemCount() - 2)->text(0), "secondhull");
    EXPECT_EQ(list->topLevelItem(list->topLevelItemCount() - 2)->text(1), "2");
    EXPECT_EQ(m.w->texturesPage().ctlThumbs1->Caption(), "3 textures loaded");
    // The walk covers both folders, so an intermediate bitmap left beside either file would be
    // caught.
    for (const auto &entry : fs::recursive_directory_iterator(m.folder.path()))
        EXPECT_NE(entry.path().extension(), ".bmp") << entry.path();

    // Shown again, the window starts empty.
    test::WhenModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmImport *>(modal);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->statusText(), "");
        EXPECT_EQ(window->treeHierarchy->topLevelItemCount(), 0);
        EXPECT_TRUE(window->source().records.empty());
        // Some way of closing is needed in each callback, or the trigger() that opened the window
        // would never return.
        window->mnuFileExit->trigger();
    });
    m.w->mnuImportFromPEO->trigger();
}

TEST(frmImportWindow, WithoutAShipTheImportIsRefusedAndNothingChanges)
{
    MainWindow m;
    test::WhenModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmImport *>(modal);
        ASSERT_NE(window, nullptr);
        m.t.prompts.files.push_back(m.secondPath);
        window->mnuFileImport->trigger();
        // The turret's node exists although no ship is loaded: reading and showing the file needs
        // none, only the import step does.
        ASSERT_NE(window->recordNode(1), nullptr);
        window->recordNode(1)->setCheckState(0, Qt::Checked);
        window->cmdImport->click();
        // A refused import leaves the window open, so the test has to close it with reject().
        EXPECT_TRUE(window->isVisible());
        window->reject();
    });
    m.w->mnuImportFromPEO->trigger();
    // The refusal is a question put through the prompts, not an entry in the error list.
    ASSERT_EQ(m.t.prompts.asked.size(), 1u);
    EXPECT_NE(m.t.prompts.asked[0].text.find("load a ship"), std::string::npos);
    EXPECT_TRUE(m.ship.model.objects.empty());
    EXPECT_EQ(m.w->lstMaterial->count(), 0);
    EXPECT_FALSE(fs::exists(m.folder.path() / "secondhull.LiF"));
}

TEST(frmImportWindow, ADamagedFileIsReportedAndShowsNoObjects)
{
    MainWindow m;
    m.openShip();
    // Sixty bytes end before byte 68, where the first object record would start, so the reader has
    // to stop on the length.
    const std::string broken = m.folder.write("broken.peo", std::string(60, 'x'));
    test::WhenModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmImport *>(modal);
        ASSERT_NE(window, nullptr);
        m.t.prompts.files.push_back(broken);
        window->mnuFileImport->trigger();
        EXPECT_EQ(window->treeHierarchy->topLevelItemCount(), 0);
        window->reject();
    });
    m.w->mnuImportFromPEO->trigger();
    // Exactly one entry is expected, which relies on openShip having emptied the list.
    ASSERT_EQ(m.t.errors.reported.size(), 1u);
    EXPECT_NE(m.t.errors.reported[0].description.find("too short"), std::string::npos);
    EXPECT_EQ(m.t.errors.reported[0].context.errProcedure, "ImportPeoObjects");
    EXPECT_EQ(m.ship.model.nObjects, 1);
}

} // namespace
} // namespace hf
