/*
 * Exercises the thumbnail strip on its own, without the main window. The resize rule turns a width
 * and height in twips into columns and rows, added entries fill that grid, and the scroll bar
 * chooses the first row shown. The picture, caption and rename box of an entry share one index, so
 * the tests reach them by number and drive them with simulated mouse and key events. Results are
 * read from the widgets, the selection and the emitted signals.
 */
#include "textures/ui/ctlThumbs.h"

#include "base/Error.h"
#include "textures/LifBuilder.h"

#include <QApplication>
#include <QGroupBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <fstream>

#include <gtest/gtest.h>

namespace hf {
namespace {

// Each test gets a new fixture, and so an empty strip and an empty folder. The folder is declared
// first because the constructor hands its path to the strip, which looks up bare file names there.
struct Thumbs : ::testing::Test {
    test::TempFolder dir;
    ctlThumbs strip;

    Thumbs() { strip.setFolder(dir.path); }

    void addImages(int n)
    {
        for (int i = 0; i < n; ++i) {
            // A named string, since the strip's add calls may rewrite the name. The entries are
            // captioned tex0, tex1 and so on, without the extension.
            std::string name = "tex" + std::to_string(i) + ".bmp";
            strip.AddPicture(name, Image32(2, 2, 0xFF102030u), true);
        }
    }
    // Uses isHidden, which reports the widget's own hidden state. The strip is never put on screen
    // here, so isVisible would be false for each picture.
    std::vector<int> shown() const
    {
        std::vector<int> out;
        for (int i = 0; i < strip.Count(); ++i)
            if (!strip.picThumbs(i)->isHidden())
                out.push_back(i);
        return out;
    }
    // Pictures are 990 twips wide, which is 66 pixels at 15 twips each, so (33, 33) lies in the
    // middle.
    QRgb centre(int i) const { return strip.picThumbs(i)->pixmap().toImage().pixel(33, 33); }
};

TEST_F(Thumbs, GridOfThreeByThreeScrollsByRows)
{
    // A cell counts as 1220 x 1460 twips when columns and rows are worked out, so this size gives
    // exactly three of each.
    strip.applyResizeRule(3 * 1220, 3 * 1460);
    EXPECT_EQ(strip.columns(), 3);
    EXPECT_EQ(strip.rows(), 3);
    addImages(10);
    // The maximum is the last row's number: ten entries in rows of three fill rows 0 to 3.
    EXPECT_EQ(strip.VScroll1()->maximum(), 3);
    EXPECT_TRUE(strip.VScroll1()->isEnabled());
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Pictures are placed 1100 twips apart across and 1220 down, with the caption 980 below its
    // picture: entry 3 starts at 240 + 1220 = 1460 and its caption at 2440.
    EXPECT_EQ(strip.imageTwips(0), QPoint(120, 240));
    EXPECT_EQ(strip.labelTwips(0), QPoint(120, 1220));
    EXPECT_EQ(strip.imageTwips(1), QPoint(1220, 240));
    EXPECT_EQ(strip.imageTwips(3), QPoint(120, 1460));
    EXPECT_EQ(strip.labelTwips(3), QPoint(120, 2440));

    // Scrolling by one moves the grid up a whole row: entries 0 to 2 disappear and entry 3 takes
    // the place entry 0 had.
    strip.VScroll1()->setValue(1);
    EXPECT_EQ(shown(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(strip.imageTwips(3), QPoint(120, 240));

    // A picture whose bottom reaches the frame's edge stays hidden though it is in range.
    // Third row: top 2680 + 990 = 3670, the frame's height.
    strip.applyResizeRule(3 * 1220, 3670);
    strip.VScroll1()->setValue(0);
    EXPECT_EQ(strip.rows(), 3); // 3670 / 1460 = 2.51
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(Thumbs, NineEntriesFitAndLeaveTheScrollBarDisabled)
{
    strip.applyResizeRule(3 * 1220, 3 * 1460);
    addImages(9);
    // Nine entries fill rows 0 to 2, so the maximum is 2 even though they all fit; what tells that
    // there is nothing to scroll is the disabled bar.
    EXPECT_EQ(strip.VScroll1()->maximum(), 2);
    EXPECT_FALSE(strip.VScroll1()->isEnabled());
}

TEST_F(Thumbs, ResizeRuleHidesNarrowStripsAndRoundsHalvesToEven)
{
    // 1400 twips is the narrowest width that still shows the frame; one twip less hides it.
    strip.applyResizeRule(1399, 3000);
    EXPECT_TRUE(strip.Frame1()->isHidden());
    strip.applyResizeRule(1400, 3000);
    EXPECT_FALSE(strip.Frame1()->isHidden());
    // Width divided by 1220 is rounded, and halves go to the even number: 2.5 becomes 2, where
    // rounding up would give 3, and 1.5 also becomes 2.
    strip.applyResizeRule(3050, 3000); // 2.5 columns
    EXPECT_EQ(strip.columns(), 2);
    strip.applyResizeRule(1830, 3000); // 1.5 columns
    EXPECT_EQ(strip.columns(), 2);
}

TEST_F(Thumbs, AddNamesTheEntryAndRewritesLifNames)
{
    strip.applyResizeRule(3 * 1220, 3 * 1460);
    // Add changes the caller's string: the extension becomes .LiF, while the caption is the part
    // between the last backslash and the extension.
    std::string name = "C:\\ships\\tex\\Hull_01.bmp";
    strip.Add(name, true);
    EXPECT_EQ(strip.Count(), 1);
    EXPECT_EQ(strip.lblThumbs(0)->text(), "Hull_01");
    EXPECT_EQ(name, "C:\\ships\\tex\\Hull_01.LiF");
    EXPECT_EQ(strip.picThumbs(0)->toolTip(), "C:\\ships\\tex\\Hull_01.LiF");

    // A missing LiF still gives an entry, with a blank picture.
    std::string missing = "gone.LiF";
    strip.Add(missing);
    EXPECT_EQ(strip.Count(), 2);
    EXPECT_EQ(centre(1), strip.palette().color(QPalette::Base).rgba());

    // A LiF file is drawn by the strip's own decoder.
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    // All four pixels use entry 0, so the centre has exactly this colour however the picture is
    // scaled. The file is asked for as Hull.LiF though it is stored as hull.lif.
    palette[0] = {200, 100, 50, 0};
    test::LifBuilder::Canonical(2, 2, {0, 0, 0, 0}, palette, {}, {}).write(dir.path / "hull.lif");
    std::string lif = "Hull.LiF";
    strip.Add(lif);
    EXPECT_EQ(centre(2), qRgb(200, 100, 50));

    // The only dot is in the folder part, so the name has no extension. Add throws and the count
    // stays at 3.
    std::string noExtension = "folder.x\\name";
    EXPECT_THROW(strip.Add(noExtension), Error);
    EXPECT_EQ(strip.Count(), 3);

    // An unreadable picture file fails the Add; the next Add makes the entry's elements once.
    {
        // The inner scope closes the stream, so the bytes are in the file before Add tries to read
        // it.
        std::ofstream junk(dir.path / "bad.bmp", std::ios::binary);
        junk << "not a picture";
    }
    std::string bad = "bad.bmp";
    EXPECT_THROW(strip.Add(bad), Error);
    EXPECT_EQ(strip.Count(), 3);
    strip.Add(missing);
    EXPECT_EQ(strip.Count(), 4);
    // The picture labels share one object name, so counting them shows whether the failed Add left
    // an extra one behind: four entries, four labels.
    EXPECT_EQ(strip.Frame1()->findChildren<QLabel *>("picThumbs").size(), 4);
}

TEST_F(Thumbs, ClickSelectsAndPublishesTheCaption)
{
    strip.applyResizeRule(3 * 1220, 3 * 1460);
    addImages(3);
    QSignalSpy clicks(&strip, &ctlThumbs::Click);
    QSignalSpy doubleClicks(&strip, &ctlThumbs::DblClick);
    QTest::mouseClick(strip.picThumbs(1), Qt::LeftButton);
    EXPECT_EQ(strip.selectedThumb, 1);
    EXPECT_EQ(strip.thumbSelection().caption, "tex1");
    EXPECT_EQ(strip.thumbSelection().index, 1);
    EXPECT_EQ(clicks.count(), 1);
    // The selected caption is marked with the highlight colour; choosing another entry returns it
    // to the button colour, as checked below.
    EXPECT_EQ(strip.lblThumbs(1)->palette().color(QPalette::Window),
              strip.palette().color(QPalette::Highlight));
    QTest::mouseDClick(strip.picThumbs(1), Qt::LeftButton);
    EXPECT_EQ(doubleClicks.count(), 1);
    // A click on a caption selects without a Click event.
    QTest::mouseClick(strip.lblThumbs(2), Qt::LeftButton);
    EXPECT_EQ(strip.selectedThumb, 2);
    EXPECT_EQ(strip.lblThumbs(1)->palette().color(QPalette::Window),
              strip.palette().color(QPalette::Button));
    EXPECT_EQ(clicks.count(), 1); // none for the double-click or the caption
}

TEST_F(Thumbs, ClickIsRaisedOnTheReleaseInsideThePicture)
{
    strip.applyResizeRule(3 * 1220, 3 * 1460);
    addImages(3);
    QSignalSpy clicks(&strip, &ctlThumbs::Click);
    QLabel *picture = strip.picThumbs(1);
    const QPoint inside = picture->rect().center();
    // Press and release are sent separately to show that the press alone neither selects nor
    // signals; both happen on the release.
    QTest::mousePress(picture, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(strip.selectedThumb, -1);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(strip.selectedThumb, 1);

    // Let go outside the picture: no click, no selection.
    QTest::mousePress(strip.picThumbs(2), Qt::LeftButton, {}, inside);
    QTest::mouseRelease(strip.picThumbs(2), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(strip.selectedThumb, 1);
    // Neither is a release without a press, nor one of the right button.
    QTest::mouseRelease(strip.picThumbs(2), Qt::LeftButton, {}, inside);
    QTest::mouseClick(strip.picThumbs(2), Qt::RightButton, {}, inside);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ThumbsOnADisabledPage, CaptionsAndBlanksKeepTheEnabledSystemColours)
{
    // The Textures page is disabled before the first load and while a load runs; entries
    // made then must not keep the disabled greys once it is enabled.
    QWidget page;
    // Disabled before the strip is created, so the strip inherits the disabled state while its
    // entries are made.
    page.setEnabled(false);
    ctlThumbs strip(&page);
    strip.applyResizeRule(3 * 1220, 3 * 1460);
    std::string first = "a.bmp";
    strip.AddPicture(first, Image32(2, 2, 0xFF102030u), true);
    std::string second = "gone.LiF";
    strip.Add(second);
    page.setEnabled(true);
    // The expected colours come from the application's palette, not from the page, whose current
    // colours depend on whether it is enabled.
    const QPalette system = QApplication::palette();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(strip.lblThumbs(i)->palette().color(QPalette::Active, QPalette::WindowText),
                  system.color(QPalette::Active, QPalette::ButtonText));
        EXPECT_EQ(strip.lblThumbs(i)->palette().color(QPalette::Active, QPalette::Window),
                  system.color(QPalette::Active, QPalette::Button));
    }
    const QImage blank = strip.picThumbs(1)->pixmap().toImage();
    EXPECT_EQ(blank.pixel(blank.width() / 2, blank.height() / 2),
              system.color(QPalette::Active, QPalette::Base).rgba());
}

TEST_F(Thumbs, ClearEmptiesTheStrip)
{
    strip.applyResizeRule(3 * 1220, 3 * 1460);
    // Twelve entries make four rows, more than the three shown, so the scroll bar has to go from
    // enabled to disabled in Clear.
    addImages(12);
    QTest::mouseClick(strip.picThumbs(0), Qt::LeftButton);
    strip.Clear();
    EXPECT_EQ(strip.Count(), 0);
    EXPECT_TRUE(shown().empty());
    // The first entry's picture can still be reached after Clear: it is hidden, not deleted.
    EXPECT_TRUE(strip.picThumbs(0)->isHidden());
    EXPECT_FALSE(strip.VScroll1()->isEnabled());
    EXPECT_EQ(strip.selectedThumb, -1);
    EXPECT_EQ(strip.thumbSelection().caption, "tex0"); // left as it was
}

TEST_F(Thumbs, CaptionAndRenameBox)
{
    EXPECT_EQ(strip.Caption(), "Thumbnails");
    strip.setCaption("3 textures loaded");
    EXPECT_EQ(strip.Frame1()->title(), "3 textures loaded");
    strip.applyResizeRule(3 * 1220, 3 * 1460);
    addImages(1);

    // While locked, a double-click on a caption opens no rename box, and renameIndex stays at -1,
    // meaning no rename is under way.
    strip.setLocked(true);
    QTest::mouseDClick(strip.lblThumbs(0), Qt::LeftButton);
    EXPECT_EQ(strip.renameIndex(), -1);
    EXPECT_TRUE(strip.txtThumbEdit(0)->isHidden());

    strip.setLocked(false);
    QTest::mouseDClick(strip.lblThumbs(0), Qt::LeftButton);
    ASSERT_EQ(strip.renameIndex(), 0);
    EXPECT_FALSE(strip.txtThumbEdit(0)->isHidden());
    strip.txtThumbEdit(0)->setText("renamed");
    // Escape drops the typed text. The box is filled from the caption again when it next opens, so
    // the dropped text does not return.
    QTest::keyClick(strip.txtThumbEdit(0), Qt::Key_Escape);
    EXPECT_EQ(strip.lblThumbs(0)->text(), "tex0");
    EXPECT_TRUE(strip.txtThumbEdit(0)->isHidden());

    QTest::mouseDClick(strip.lblThumbs(0), Qt::LeftButton);
    EXPECT_EQ(strip.txtThumbEdit(0)->text(), "tex0");
    strip.txtThumbEdit(0)->setText("renamed");
    QTest::keyClick(strip.txtThumbEdit(0), Qt::Key_Return);
    EXPECT_EQ(strip.lblThumbs(0)->text(), "renamed");
    EXPECT_TRUE(strip.txtThumbEdit(0)->isHidden());
    // Return changes the caption alone; the tool tip still names the file under its old name.
    EXPECT_EQ(strip.picThumbs(0)->toolTip(), "tex0.LiF");
}

} // namespace
} // namespace hf
