/*
 * Measures, with the fonts and style in use, whether the captions of the main window and its
 * dialogs have room in their controls. Each window gets a moment of the event loop to settle its
 * sizes and then goes to clippedCaptions. That walks the widgets again for each tab page and asks
 * clipped about the visible ones, which answers with a description of the misfit or an empty
 * string. A description becomes a failure that does not stop the test, so one run lists all the
 * misfits it meets.
 */
#include "frame/ui/frmHullforge.h"

#include "frame/ui/frmAbout.h"
#include "frame/ui/frmOptions.h"
#include "model/ui/frmGeometry.h"
#include "model/ui/frmMaterials.h"
#include "platform/ui/RMCanvas.h"
#include "support/FakeFrame.h"
#include "support/TestServices.h"
#include "textures/ui/frmTexscope.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace hf {
namespace {

// What of a caption does not fit its control, or nothing.
std::string clipped(const QWidget *widget)
{
    const QString name = widget->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const QString text = label->text();
        // Rich text is left out because the metrics below would measure its tags as if they were
        // words.
        if (text.isEmpty() || label->textFormat() == Qt::RichText)
            return {};
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        // The text is wrapped at the room's width, so the height it then takes decides: three
        // lines of 15 px need 45 and are reported in a label 40 px high.
        if (label->wordWrap()) {
            const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, text);
            if (needed.height() > room.height())
                return "label " + name.toStdString() + " '" + text.toStdString() + "' needs "
                       + std::to_string(needed.height()) + " px high, has "
                       + std::to_string(room.height());
            return {};
        }
        // Lines of their own where the text breaks them.
        const QSize needed = metrics.size(0, text);
        if (needed.width() > room.width() || needed.height() > room.height())
            return "label " + name.toStdString() + " '" + text.toStdString() + "' needs "
                   + std::to_string(needed.width()) + " x " + std::to_string(needed.height())
                   + " px, has " + std::to_string(room.width()) + " x "
                   + std::to_string(room.height());
        return {};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (button->text().isEmpty())
            return {};
        // For buttons other than push buttons, such as check boxes, the hint already counts the
        // indicator beside the text, so it is used as it stands.
        QSize hint = button->sizeHint();
        if (qobject_cast<const QPushButton *>(button)) {
            // A push button's hint holds the style's least width; what counts is its caption
            // with the style's margins and frame.
            const QStyle *style = button->style();
            const int margins = 2 * style->pixelMetric(QStyle::PM_ButtonMargin)
                                + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
            QString caption = button->text();
            // A doubled ampersand is drawn as one, while a single one only marks the shortcut
            // letter. The doubled ones are set aside as \x01 first, or the removal would take them
            // too: "Save && &Close" becomes "Save \x01 Close" and then "Save & Close".
            caption.replace("&&", "\x01").remove('&').replace("\x01", "&");
            hint.setWidth(QFontMetrics(button->font()).horizontalAdvance(caption) + margins);
        }
        if (hint.width() > button->width())
            return "button " + name.toStdString() + " '" + button->text().toStdString() + "' needs "
                   + std::to_string(hint.width()) + " px, has " + std::to_string(button->width());
        return {};
    }
    if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
        const QFontMetrics metrics(box->font());
        // The title needs 16 px beyond its own width: one of 90 px is reported in a box 100 px
        // wide, as 106 exceeds 100.
        if (metrics.horizontalAdvance(box->title()) + 16 > box->width())
            return "group " + name.toStdString() + " '" + box->title().toStdString() + "'";
        return {};
    }
    if (const auto *tabs = qobject_cast<const QTabWidget *>(widget)) {
        const QTabBar *bar = tabs->tabBar();
        const int needed = bar->sizeHint().width();
        if (needed > tabs->width())
            return "tabs " + name.toStdString() + " need " + std::to_string(needed) + " px, have "
                   + std::to_string(tabs->width());
        // A row that scrolls hides tabs behind its arrows: every tab lies within the bar, whole,
        // and the arrows are not shown.
        for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
            if (arrow->isVisible())
                return "tabs " + name.toStdString() + " scroll";
        const QFontMetrics metrics(bar->font());
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            const int caption = metrics.horizontalAdvance(bar->tabText(i));
            // QRect::right() is the last column inside the tab, so it must stay below the bar's
            // width. In a bar of 300 px a tab at 240 with 60 px ends at 299 and passes; with 61 px
            // it ends at 300 and is reported.
            if (tab.left() < 0 || tab.right() >= bar->width() || caption > tab.width())
                return "tabs " + name.toStdString() + " hide tab '" + bar->tabText(i).toStdString()
                       + "'";
        }
        return {};
    }
    return {};
}

// Every visible caption of a window, each tab page shown in turn.
std::vector<std::string> clippedCaptions(QWidget &window)
{
    std::vector<std::string> found;
    // Widgets outside the tab pages are met again on each walk, so a description already found is
    // not added twice.
    const auto walk = [&] {
        for (const QWidget *widget : window.findChildren<QWidget *>())
            if (widget->isVisible()) {
                const std::string what = clipped(widget);
                if (!what.empty() && std::find(found.begin(), found.end(), what) == found.end())
                    found.push_back(what);
            }
    };
    // For a window without tab sets this is the only walk.
    walk();
    for (QTabWidget *tabs : window.findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i) {
            // Widgets on a page that is not in front are not visible and would be passed over, so
            // the page is brought forward before the walk. The inner sets are turned here as well:
            // when the outer loop reaches them itself, their parent set already stands on its last
            // page.
            tabs->setCurrentIndex(i);
            walk();
            // The inner tab sets of this page.
            for (QTabWidget *inner : tabs->widget(i)->findChildren<QTabWidget *>())
                for (int j = 0; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    walk();
                }
        }
    return found;
}

TEST(CaptionFit, EveryCaptionOfTheMainWindowFitsItsControl)
{
    test::TestServices t;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder folder;
    FrameEnvironment env{folder.path(), {}, {}, [] {}};
    frmHullforge w(ship, t.services, fakes.ports(), env);
    w.Form_Load();
    w.EnableAllMainTabs();
    // Runs the event loop so that pending layout and resize events are handled before anything is
    // measured.
    QTest::qWait(10);
    for (const std::string &c : clippedCaptions(w))
        ADD_FAILURE() << c;
    // The texture hint, fitted to its caption, keeps its place: under the texture list, above
    // the thumbnail strip, within its page.
    const QWidget *hint = w.findChild<QWidget *>("Label27");
    ASSERT_NE(hint, nullptr);
    const QWidget *list = w.findChild<QWidget *>("lstTextures");
    const QWidget *thumbs = w.findChild<QWidget *>("ctlThumbs");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(thumbs, nullptr);
    // y() and geometry() count from the parent, so these two comparisons hold only while the three
    // controls share one.
    EXPECT_GT(hint->y(), list->geometry().bottom());
    EXPECT_LT(hint->geometry().bottom(), thumbs->y());
    // mapTo needs the tab set to be an ancestor of the hint; it gives the hint's place in the tab
    // set's own coordinates, which rect() uses too.
    const QRect onTabs(hint->mapTo(w.SSTab1, QPoint(0, 0)), hint->size());
    EXPECT_TRUE(w.SSTab1->rect().contains(onTabs));
    // The tab set grew for its row: the canvas beside it moved over and kept its designed width.
    EXPECT_LT(w.SSTab1->geometry().right(), w.RMCanvas1->x());
    // The designed width comes to 7200 / 15 = 480 px.
    EXPECT_GE(w.RMCanvas1->width(), (12000 - 4800) / 15);
}

TEST(CaptionFit, EveryCaptionOfTheDialogsFitsItsControl)
{
    test::TestServices t;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder folder;
    FrameEnvironment env{folder.path(), {}, {}, [] {}};
    frmHullforge w(ship, t.services, fakes.ports(), env);
    w.Form_Load();
    frmOptions &options = w.options();
    options.show();
    QTest::qWait(10);
    for (const std::string &c : clippedCaptions(options))
        ADD_FAILURE() << "options: " << c;
    // The options dialog comes from the main window and outlives this step, so it is hidden rather
    // than destroyed.
    options.hide();
    frmAbout about("2.0", &w);
    about.Form_Load();
    about.show();
    QTest::qWait(10);
    for (const std::string &c : clippedCaptions(about))
        ADD_FAILURE() << "about: " << c;
    frmTexscope viewer(ship, t.services);
    viewer.show();
    QTest::qWait(10);
    for (const std::string &c : clippedCaptions(viewer))
        ADD_FAILURE() << "texture viewer: " << c;
    // The editor works on this list, so it is declared first and destroyed after the editor.
    QListWidget materials;
    frmMaterials editor(ship, t.services, materials, &w);
    editor.show();
    QTest::qWait(10);
    for (const std::string &c : clippedCaptions(editor))
        ADD_FAILURE() << "material editor: " << c;
    editor.hide();
    frmGeometry geometry(ship, t.services);
    geometry.show();
    QTest::qWait(10);
    for (const std::string &c : clippedCaptions(geometry))
        ADD_FAILURE() << "face geometry: " << c;
}

} // namespace
} // namespace hf
