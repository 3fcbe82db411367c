// The "Textures" tab after a load: a row and a thumbnail per texture, and the texture viewer
// on a double-click of either.
#include "textures/ui/TexturesPage.h"

#include "frame/ui/frmHullforge.h"

#include "frame/LifTexturePort.h"
#include "frame/PeoModelPort.h"
#include "model/Hierarchy.h"
#include "model/PeoWriter.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"
#include "textures/ui/ctlThumbs.h"
#include "textures/ui/frmTexscope.h"
#include "ui/ModalHelpers.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace hf {
namespace {

// Writes a small ship and one texture file to a scratch folder, loads the ship in the real main
// window and then drives its textures page. The tests find widgets by object name and compare what
// the list, the header boxes, the thumbnail strip and the viewer show with the loaded ship and the
// files on disk. One texture has a file and the other has none, so both outcomes are at hand after
// each load. The window works on the fixture's ship and services, which is why tests can read
// results there as well as from widgets.
struct TexturedShipWindow {
    test::TestServices t;
    test::ScratchFolder folder;
    Ship ship;
    std::shared_ptr<LifTexturePort> textures = std::make_shared<LifTexturePort>(ship);
    // Declared last so that it is destroyed first, while the ship, the services and the folder it
    // was built with still exist.
    std::unique_ptr<frmHullforge> w;

    // The order matters. The ship file must exist before the load, the texture sinks come from the
    // window and so can be set only once it is made, and they must be in place before LoadThisFile
    // reads the textures.
    TexturedShipWindow()
    {
        t.prefs.AlwaysShowBackup = false;
        t.prefs.ObjectSharing = false;
        writeShip();
        // Starts from the null ports and replaces the model port, which is given the texture port
        // so that loading a ship also loads its textures.
        LoadPorts ports = NullLoadPorts();
        ports.model = std::make_shared<PeoModelPort>(textures);
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        w = std::make_unique<frmHullforge>(ship, t.services, ports, env);
        textures->setSinks(w->textureSinks());
        w->Form_Load();
        w->LoadThisFile((folder.path() / "ship.peo").string());
    }

    // Two objects; the first material names "hull_tex", whose LiF file lies beside the ship
    // with another letter case; the second names "missing", which has no file.
    void writeShip()
    {
        // A local ship, separate from the fixture's member. It reaches the window through the
        // saved file alone, so what the tests find in the member ship came from the load.
        Ship model;
        model.model.objects = {test::makeObject("hull", 2, 0.0f, 0),
                               test::makeObject("fin", 1, 0.5f, 1)};
        test::link(model.model.objects[0], 0, 2, 0);
        test::link(model.model.objects[1], 1, 0, 0);
        model.model.materials = {test::makeMaterial(0), test::makeMaterial(1)};
        model.model.textures = {PeoTexture{"hull_tex", false, nullptr},
                                PeoTexture{"missing", false, nullptr}};
        // The tables and the object tree are completed before the save, which writes the finished
        // model.
        test::finishTables(model);
        BuildObjectTree(model);
        SavePEO(model, t.services, folder.path() / "ship.peo", true);

        std::array<std::array<std::uint8_t, 4>, 256> palette{};
        // Red tells the entries apart, while green and blue are the same in each: entry 7 is (210,
        // 200, 50). From entry 9 on, i * 30 wraps in the byte (270 becomes 14), but the picture
        // uses only entries 0 to 7.
        for (int i = 0; i < 256; ++i)
            palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 30), 200, 50, 0};
        std::array<std::uint8_t, 256> team{};
        // A 4 x 2 picture whose eight pixels use eight different palette entries. The differing
        // width and height make a mix-up of the two visible in the list.
        test::LifBuilder::Canonical(4, 2, {0, 1, 2, 3, 4, 5, 6, 7}, palette, team, team)
            .write(folder.path() / "Hull_Tex.lif");
    }
};

TEST(TexturesTab, ALoadListsEveryTextureAndThumbnailsIt)
{
    TexturedShipWindow win;
    // The message is evaluated only when the assertion fails, so reported[0] is not touched while
    // the list is empty. The same holds for the later checks of this form.
    ASSERT_TRUE(win.t.errors.reported.empty()) << win.t.errors.reported[0].description;
    auto *list = win.w->findChild<QTreeWidget *>("lstTextures");
    // findChild returns null when no child has that name and type, so the test stops here instead
    // of following a null pointer.
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QTreeWidgetItem *found = list->topLevelItem(0);
    EXPECT_EQ(found->text(0), "hull_tex");
    // Columns 1 and 2 are the width and height of the 4 x 2 picture, and column 3 is the flags
    // value that txtLifFlags shows too. A texture without a file keeps its row but leaves the
    // width empty.
    EXPECT_EQ(found->text(1), "4");
    EXPECT_EQ(found->text(2), "2");
    EXPECT_EQ(found->text(3), "50");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "missing");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "");

    auto *thumbs = win.w->findChild<ctlThumbs *>("ctlThumbs");
    ASSERT_NE(thumbs, nullptr);
    // The strip counts the missing texture as well, so strip index and list row agree for both
    // textures.
    EXPECT_EQ(thumbs->Count(), 2);
    EXPECT_EQ(thumbs->Caption(), "2 textures loaded");
    // The caption is the texture's name as the material gives it, not the file's own case.
    EXPECT_EQ(thumbs->lblThumbs(0)->text(), "hull_tex");
    // The tool tip path is built from the texture's name plus ".LiF", although the file on disk is
    // called Hull_Tex.lif.
    EXPECT_TRUE(thumbs->picThumbs(0)->toolTip().endsWith("/hull_tex.LiF"))
        << thumbs->picThumbs(0)->toolTip().toStdString();
    EXPECT_EQ(thumbs->lblThumbs(1)->text(), "missing");

    // The header boxes show the LiF read last; a sound file offers no repair.
    EXPECT_EQ(win.w->findChild<QLineEdit *>("txtLifFlags")->text(), "50");
    EXPECT_EQ(win.w->findChild<QLineEdit *>("txtPalCRC")->text(), "0");
    EXPECT_EQ(win.w->findChild<QLineEdit *>("txtImgCRC")->text(), "0");
    EXPECT_FALSE(win.w->findChild<QPushButton *>("cmdFixLif")->isEnabled());
    // The load also leaves its result in the ship: the found mark and the decoded image, here 4
    // pixels wide.
    ASSERT_TRUE(win.ship.model.textures[0].lifFound);
    ASSERT_NE(win.ship.model.textures[0].image, nullptr);
    EXPECT_EQ(win.ship.model.textures[0].image->width, 4);
}

TEST(TexturesTab, TheTabShowsTheRowsAndTheTextureInItsThumbnail)
{
    TexturedShipWindow win;
    auto *tabs = win.w->findChild<QTabWidget *>("SSTab1");
    ASSERT_NE(tabs, nullptr);
    // The page is looked up by its title, so the test does not depend on the order of the tabs; -1
    // means that no tab matched.
    int page = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Textures")
            page = i;
    ASSERT_GE(page, 0);
    tabs->setCurrentIndex(page);
    win.w->show();
    // Lets the pending show and layout events run. Before that the widgets need not have their
    // final positions, which the pixel checks below rely on.
    QCoreApplication::processEvents();

    auto *thumbs = win.w->findChild<ctlThumbs *>("ctlThumbs");
    QLabel *picture = thumbs->picThumbs(0);
    ASSERT_TRUE(picture->isVisible());
    EXPECT_TRUE(thumbs->lblThumbs(0)->isVisible());
    EXPECT_TRUE(win.w->findChild<QTreeWidget *>("lstTextures")->isVisible());
    EXPECT_TRUE(win.w->findChild<QWidget *>("fraAdvancedLifOptions")->isVisible());

    // What the tab shows: the thumbnail holds the texture's colours (green 200, blue 50 in
    // every palette entry), the missing texture's a blank picture.
    const QImage shot = tabs->currentWidget()->grab().toImage();
    const QPoint centre = picture->mapTo(tabs->currentWidget(), picture->rect().center());
    // The grabbed image is in device pixels but widget positions are logical, so each coordinate
    // is multiplied by the ratio: at a ratio of 2, logical 100 is read at 200.
    const qreal scale = shot.devicePixelRatio();
    const QRgb pixel = shot.pixel(QPoint(int(centre.x() * scale), int(centre.y() * scale)));
    // Red is left out because it differs between the picture's pixels, and which one lies under
    // the centre depends on scaling.
    EXPECT_EQ(qGreen(pixel), 200);
    EXPECT_EQ(qBlue(pixel), 50);
    const QPoint blank =
        thumbs->picThumbs(1)->mapTo(tabs->currentWidget(), thumbs->picThumbs(1)->rect().center());
    EXPECT_NE(qGreen(shot.pixel(QPoint(int(blank.x() * scale), int(blank.y() * scale)))), 200);
}

// The list under its caption, the hint right under the list and the thumbnail strip under the
// hint, whatever the window's size: the hint never covers the strip's caption, and neither is
// cut off.
TEST(TexturesTab, TheListHasItsCaptionAndItsHintUnderIt)
{
    TexturedShipWindow win;
    auto *tabs = win.w->findChild<QTabWidget *>("SSTab1");
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Textures")
            tabs->setCurrentIndex(i);
    win.w->show();
    QCoreApplication::processEvents();
    auto *caption = win.w->findChild<QLabel *>("lblTextureList");
    auto *list = win.w->findChild<QTreeWidget *>("lstTextures");
    auto *hint = win.w->findChild<QLabel *>("Label27");
    auto *thumbs = win.w->findChild<ctlThumbs *>("ctlThumbs");
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(thumbs, nullptr);
    EXPECT_EQ(caption->text(), "Textures in file:");
    EXPECT_EQ(hint->text(), "Double click on a texture in the list above to preview");
    // Measures the text as a single line, so it says nothing about a label that wraps; the hint
    // check below accepts word wrap for that reason.
    const auto fits = [](const QLabel *label) {
        return label->fontMetrics().horizontalAdvance(label->text())
               <= label->contentsRect().width();
    };
    // Both sizes are computed before the first resize, so the second round is the starting size
    // plus 300 x 400 and not a growing sum.
    for (const QSize size : {win.w->size(), win.w->size() + QSize(300, 400)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        win.w->resize(size);
        // The new geometry is read only after the layout has handled the resize.
        QCoreApplication::processEvents();
        EXPECT_TRUE(caption->isVisible());
        EXPECT_LE(caption->geometry().bottom(), list->y());
        EXPECT_EQ(caption->x(), list->x());
        EXPECT_TRUE(fits(caption));
        EXPECT_GT(hint->y(), list->geometry().bottom());
        // The gap between list and hint must stay below one text line of the list's font, so the
        // hint still belongs to the list when the window grows.
        EXPECT_LT(hint->y() - list->geometry().bottom(), list->fontMetrics().height());
        EXPECT_LT(hint->geometry().bottom(), thumbs->y());
        EXPECT_TRUE(hint->wordWrap() || fits(hint));
        EXPECT_GT(thumbs->height(), hint->height());
        EXPECT_EQ(thumbs->Caption(), "2 textures loaded");
        const QWidget *frame = thumbs->findChild<QWidget *>("Frame1");
        ASSERT_NE(frame, nullptr);
        // The caption is drawn as the frame's title, so the frame has to be at least as wide as
        // that text.
        EXPECT_GE(frame->width(), frame->fontMetrics().horizontalAdvance(
                                      QString::fromStdString(thumbs->Caption())));
    }
}

TEST(TexturesTab, ADoubleClickedRowOpensTheViewerOnItsFile)
{
    TexturedShipWindow win;
    auto *list = win.w->findChild<QTreeWidget *>("lstTextures");
    // The double-click handler takes no row argument, so the row to open is set as the current
    // item first.
    list->setCurrentItem(list->topLevelItem(0));
    QString shownTitle;
    bool opened = false;
    // Set up before the call that opens the dialog. The callback runs while the dialog is up and
    // closes it, which lets lstTextures_DblClick return.
    test::WhenModal([&](QWidget *modal) {
        opened = true;
        // Despite the variable's name this is the object name, which identifies the form
        // independently of its window title.
        shownTitle = modal->objectName();
        modal->close();
    });
    win.w->texturesPage().lstTextures_DblClick();
    EXPECT_TRUE(opened);
    EXPECT_EQ(shownTitle, "frmTexscope");

    // A row without a file opens nothing.
    list->setCurrentItem(list->topLevelItem(1));
    // Reset because the first dialog left it true, which would hide the result of the second call.
    opened = false;
    win.w->texturesPage().lstTextures_DblClick();
    EXPECT_FALSE(opened);
}

TEST(TexturesTab, AClickedThumbnailOpensTheViewerOnADoubleClick)
{
    TexturedShipWindow win;
    auto *thumbs = win.w->findChild<ctlThumbs *>("ctlThumbs");
    // The single click makes the selection, and the caption arrives in the ship's thumbSelection,
    // which the rest of the program can read.
    QTest::mouseClick(thumbs->picThumbs(0), Qt::LeftButton);
    EXPECT_EQ(win.ship.thumbSelection.caption, "hull_tex");
    std::string panel1;
    std::string panel2;
    test::WhenModal([&](QWidget *modal) {
        auto *viewer = qobject_cast<frmTexscope *>(modal);
        ASSERT_NE(viewer, nullptr);
        panel1 = viewer->panelText(1);
        panel2 = viewer->panelText(2);
        modal->close();
    });
    QTest::mouseDClick(thumbs->picThumbs(0), Qt::LeftButton);
    // The file found in the model's folder, whatever its case; drawn at its own size.
    EXPECT_TRUE(QString::fromStdString(panel1).endsWith("/Hull_Tex.lif")) << panel1;
    EXPECT_EQ(panel2, "4");
    // The log names the file after the texture, while panel 1 shows the real file's spelling.
    // indexOf returns -1 when the text is absent.
    EXPECT_NE(win.w->findChild<QPlainTextEdit *>("Text1")->toPlainText().indexOf("hull_tex.LiF"),
              -1);
}

TEST(TexturesTab, AClickedRowShowsItsHeaderFields)
{
    TexturedShipWindow win;
    // Another texture's header was read last.
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    test::LifBuilder other = test::LifBuilder::WithoutTeams(2, 2, {0, 0, 0, 0}, palette);
    // Values unlike those of the hull texture (0, 0 and flags 50), one of them negative, so the
    // boxes show plainly which header they hold and that the sign is kept.
    other.palCRC = 1234;
    other.imgCRC = -5;
    other.write(win.folder.path() / "other.LiF");
    LoadFile(win.ship, win.t.services, win.folder.path(), "other.LiF", false);
    // LoadFile is called here directly, not through the page, so the boxes are refreshed by hand
    // afterwards.
    win.w->texturesPage().showLifHeaderBoxes();
    auto *txtPalCRC = win.w->findChild<QLineEdit *>("txtPalCRC");
    auto *txtImgCRC = win.w->findChild<QLineEdit *>("txtImgCRC");
    auto *txtLifFlags = win.w->findChild<QLineEdit *>("txtLifFlags");
    EXPECT_EQ(txtPalCRC->text(), "1234");
    EXPECT_EQ(txtImgCRC->text(), "-5");
    EXPECT_EQ(txtLifFlags->text(), "2");

    // A row without a file changes nothing; a row with one shows its header.
    auto *list = win.w->findChild<QTreeWidget *>("lstTextures");
    // No file for "missing" exists in the folder, so the boxes keep the 1234 of the other texture.
    // Clicking the first row then replaces all three values.
    win.w->texturesPage().lstTextures_ItemClick(list->topLevelItem(1));
    EXPECT_EQ(txtPalCRC->text(), "1234");
    win.w->texturesPage().lstTextures_ItemClick(list->topLevelItem(0));
    EXPECT_EQ(txtPalCRC->text(), "0");
    EXPECT_EQ(txtImgCRC->text(), "0");
    EXPECT_EQ(txtLifFlags->text(), "50");
}

// Reads a whole file unchanged; binary mode prevents line-end translation. A file that cannot be
// opened gives an empty vector, not an error.
std::vector<std::uint8_t> fileBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(TexturesTab, SaveChangesWritesTheBoxesIntoTheSelectedTexturesFile)
{
    TexturedShipWindow win;
    TexturesPage &page = win.w->texturesPage();
    // The page gets the scratch folder before the save, so that the texture's file is looked for
    // there.
    page.setCurrentFolder(win.folder.path());
    const auto before = fileBytes(win.folder.path() / "Hull_Tex.lif");
    auto *list = win.w->findChild<QTreeWidget *>("lstTextures");
    // The save acts on the selected row, so the row is chosen before the boxes are filled in;
    // selecting it afterwards could put its own header back into them.
    list->setCurrentItem(list->topLevelItem(0));
    win.w->findChild<QLineEdit *>("txtLifFlags")->setText("34");
    win.w->findChild<QLineEdit *>("txtPalCRC")->setText("258");
    win.w->findChild<QLineEdit *>("txtImgCRC")->setText("-1");
    auto *save = win.w->findChild<QPushButton *>("cmdSaveCRCs");
    ASSERT_TRUE(save->isEnabled());
    save->click();

    // Patches a copy of the old bytes and compares whole files, which also proves that nothing
    // else changed. Numbers are stored low byte first: 258 is 2 + 1 * 256, so bytes 24 and 25
    // become 2 and 1, and -1 fills bytes 28 to 31 with 0xFF. The flags fit in byte 12.
    auto expected = before;
    expected[12] = 34;
    expected[24] = 2;
    expected[25] = 1;
    for (int i = 28; i < 32; ++i)
        expected[std::size_t(i)] = 0xFF;
    EXPECT_EQ(fileBytes(win.folder.path() / "Hull_Tex.lif"), expected);
    EXPECT_TRUE(win.t.errors.reported.empty());

    // "Apply to all LIFs" writes the palette check into every texture found at the load.
    win.w->findChild<QLineEdit *>("txtPalCRC")->setText("7");
    win.w->findChild<QPushButton *>("cmdLifApplyToAll")->click();
    // Only the palette check changes, from 258 to 7. The flags and the image check of the first
    // save stay, and the texture without a file causes no error.
    expected[24] = 7;
    expected[25] = 0;
    EXPECT_EQ(fileBytes(win.folder.path() / "Hull_Tex.lif"), expected);
    EXPECT_TRUE(win.t.errors.reported.empty());
}

TEST(TexturesTab, EditingARowsNameRenamesTheTextureAndItsFile)
{
    TexturedShipWindow win;
    TexturesPage &page = win.w->texturesPage();
    page.setCurrentFolder(win.folder.path());
    auto *materials = win.w->findChild<QListWidget *>("lstMaterial");
    ASSERT_NE(materials, nullptr);
    // Two equal entries replace the loaded ones, to show which of them the rename touches.
    materials->clear();
    materials->addItem("hull_tex");
    materials->addItem("hull_tex");
    auto *list = win.w->findChild<QTreeWidget *>("lstTextures");
    list->setCurrentItem(list->topLevelItem(0));
    // The answer must be scripted before the edit, because changing the item's text runs the
    // rename, including its question, inside setText.
    win.t.prompts.answers = {MsgResult::No}; // move the file

    list->topLevelItem(0)->setText(0, "plating");

    EXPECT_TRUE(fs::exists(win.folder.path() / "plating.LiF"));
    // The old file is gone, so it was moved and not copied. The new file is spelled after the
    // texture's new name plus ".LiF".
    EXPECT_FALSE(fs::exists(win.folder.path() / "Hull_Tex.lif"));
    EXPECT_EQ(win.ship.model.textures[0].name, "plating");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Yes");
    const int count = materials->count();
    // Counted from the end of the list: the first of the two equal entries takes the new name and
    // the second keeps the old one.
    EXPECT_EQ(materials->item(count - 2)->text(), "plating");
    EXPECT_EQ(materials->item(count - 1)->text(), "hull_tex");

    // An emptied name is a cancel: the row keeps its name and no file moves.
    list->topLevelItem(0)->setText(0, "");
    // The row's text is set back by the page itself, so list, ship and file name still agree after
    // the cancel.
    EXPECT_EQ(list->topLevelItem(0)->text(0), "plating");
    EXPECT_EQ(win.ship.model.textures[0].name, "plating");
    EXPECT_TRUE(fs::exists(win.folder.path() / "plating.LiF"));
}

TEST(TexturesTab, FixAllRepairsTheDamagedTextureAndShowsItsFlags)
{
    TexturedShipWindow win;
    TexturesPage &page = win.w->texturesPage();
    page.setCurrentFolder(win.folder.path());
    // The missing texture's file turns up damaged: three-byte pixels, flags 0.
    test::LifBuilder damaged = test::LifBuilder::ThreeByte(2, 1, {{1, 2, 3}, {4, 5, 6}});
    // The flags are overwritten after the builder has set its own, and before write puts them in
    // the file.
    damaged.flags = 0;
    damaged.write(win.folder.path() / "missing.LiF");
    auto *list = win.w->findChild<QTreeWidget *>("lstTextures");
    // The file was written after the load, so the row still counts as missing until this click
    // finds it. The click also reads the header, and the damage in it enables the fix button.
    page.lstTextures_ItemClick(list->topLevelItem(1)); // looked for in the model's folder
    auto *fix = win.w->findChild<QPushButton *>("cmdFixLif");
    EXPECT_TRUE(fix->isEnabled());
    auto *popup = page.findChild<QMenu *>("mnuFixLif");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->actions().size(), 2);

    page.findChild<QAction *>("mnuAllFixLif")->trigger();

    EXPECT_TRUE(win.t.errors.reported.empty()) << win.t.errors.reported[0].description;
    // The 2 is the pixel count of the 2 x 1 picture: the repaired file no longer holds three bytes
    // per pixel.
    EXPECT_EQ(fs::file_size(win.folder.path() / "missing.LiF"), 2u + 1584u);
    // The damaged file is kept byte for byte under the extension .old.
    EXPECT_EQ(fileBytes(win.folder.path() / "missing.old"), damaged.bytes());
    // The row and the button follow the repair without another click: the flags column now reads
    // 50, as for the sound texture.
    EXPECT_EQ(list->topLevelItem(1)->text(3), "50");
    EXPECT_FALSE(fix->isEnabled());
    // The sound texture went the copy path (a message box), the damaged one was drawn by the
    // idle viewer (the log box), which is gone again.
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text, "Fixed hull_tex.LiF");
    EXPECT_NE(
        win.w->findChild<QPlainTextEdit *>("Text1")->toPlainText().indexOf("Fixed missing.LiF"),
        -1);
    // The viewer made for the repair is kept but hidden, and its file panel is empty, so the next
    // use does not begin with the repaired texture.
    ASSERT_NE(page.texscopeIfMade(), nullptr);
    EXPECT_FALSE(page.texscopeIfMade()->isVisible());
    EXPECT_EQ(page.texscopeIfMade()->panelText(1), "");
}

TEST(TexturesTab, TheLifViewerCommandOpensTheViewerEmpty)
{
    TexturedShipWindow win;
    bool opened = false;
    // Both start with the opposite of the expected value, so the checks below fail if the callback
    // never runs.
    std::string panel1 = "unset";
    bool viewMenu = true;
    test::WhenModal([&](QWidget *modal) {
        opened = true;
        auto *viewer = qobject_cast<frmTexscope *>(modal);
        ASSERT_NE(viewer, nullptr);
        // Without a parent the viewer is a window of its own and not a child of the main window.
        EXPECT_EQ(viewer->parentWidget(), nullptr);
        panel1 = viewer->panelText(1);
        viewMenu = viewer->findChild<QMenu *>("mnuView")->isEnabled();
        modal->close();
    });
    win.w->texturesPage().mnuTexscope_Click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(panel1, "");
    // With no texture loaded, the View menu is disabled.
    EXPECT_FALSE(viewMenu);
}

} // namespace
} // namespace hf
