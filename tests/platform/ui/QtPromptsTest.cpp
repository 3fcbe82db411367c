/*
 * Runs the Qt prompts against real modal dialogs and checks both what the user would see and what
 * the caller gets back. Each dialog test first hands WhenModal a callback and only then calls the
 * prompt, because the prompt does not return until its dialog is answered. The callback casts the
 * modal widget to the expected dialog class, reads or edits it and closes it; values it captures
 * by reference are compared after the call. Filter parsing and the twips conversion are checked
 * directly, without a dialog.
 */
#include "platform/ui/QtPrompts.h"
#include "base/Preferences.h"
#include "platform/ui/Twips.h"
#include "support/TestServices.h"
#include "ui/ModalHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(QtPrompts, FilterTextBecomesNameFilters)
{
    // Each pattern gains an upper-case twin, while "*.*" becomes a plain "*". A description that
    // already ends in its own pattern, as "LiF (*.lif)" does, shows it once; other bracketed text
    // such as "(base game)" stays. Text without a "|" has no pattern and yields no filter.
    const struct {
        std::string filter;
        QStringList filters;
    } cases[] = {
        {"PEO files|*.peo", {"PEO files (*.peo *.PEO)"}},
        {"Ship files|*.peo;*.shp|All files|*.*",
         {"Ship files (*.peo *.PEO *.shp *.SHP)", "All files (*)"}},
        {"LiF (*.lif)|*.lif", {"LiF (*.lif *.LIF)"}},
        {"Grenmarch (base game)|*.mex", {"Grenmarch (base game) (*.mex *.MEX)"}},
        {"", {}},
        {"Dangling", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameFiltersFromFilter(c.filter), c.filters) << c.filter;
}

TEST(QtPrompts, MessageBoxShowsTheProgramTitleAndReturnsTheAnswer)
{
    const Preferences prefs = test::TestServices::defaultPrefs();
    QtPrompts prompts(prefs);
    QString caption, text;
    test::WhenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(prompts.MsgBox("Save changes?", MsgButtons::YesNoCancel, MsgIcon::Question, ""),
              MsgResult::No);
    // The empty title passed above is replaced by the program's own; the second box below shows
    // that a given title is kept.
    EXPECT_EQ(caption, "Hullforge v2.0 beta 2");
    EXPECT_EQ(text, "Save changes?");

    test::WhenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        caption = box->windowTitle();
        box->button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(prompts.MsgBox("x", MsgButtons::RetryCancel, MsgIcon::Critical, "Own title"),
              MsgResult::Retry);
    EXPECT_EQ(caption, "Own title");
}

TEST(QtPrompts, ToAllButtonsGiveTheirOwnAnswers)
{
    const Preferences prefs = test::TestServices::defaultPrefs();
    QtPrompts prompts(prefs);
    const struct {
        QMessageBox::StandardButton button;
        MsgResult result;
    } cases[] = {{QMessageBox::Yes, MsgResult::Yes},
                 {QMessageBox::YesToAll, MsgResult::YesToAll},
                 {QMessageBox::No, MsgResult::No},
                 {QMessageBox::NoToAll, MsgResult::NoToAll}};
    for (const auto &c : cases) {
        // Reset for each case, so a count left from the previous box cannot satisfy the check
        // below.
        int buttons = 0;
        test::WhenModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            buttons = static_cast<int>(box->buttons().size());
            box->button(c.button)->click();
        });
        EXPECT_EQ(prompts.MsgBox("Share?", MsgButtons::YesNoToAll, MsgIcon::Question, "t"),
                  c.result);
        EXPECT_EQ(buttons, 4);
    }
}

TEST(QtPrompts, InputBoxGivesTheTextOrNothingOnCancel)
{
    const Preferences prefs = test::TestServices::defaultPrefs();
    QtPrompts prompts(prefs);
    test::WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textValue(), "old");
        dialog->setTextValue("new name");
        dialog->accept();
    });
    EXPECT_EQ(prompts.InputBox("Name?", "", "old"), "new name");

    test::WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        // Text is entered before the rejection, so an empty result shows that cancelling discards
        // it.
        dialog->setTextValue("typed");
        dialog->reject();
    });
    EXPECT_EQ(prompts.InputBox("Name?", "", ""), "");
}

// A prompt of several sentences wraps: the box fits a 1280-pixel screen and shows its buttons
// whole.
TEST(QtPrompts, ALongInputPromptWraps)
{
    const Preferences prefs = test::TestServices::defaultPrefs();
    QtPrompts prompts(prefs);
    test::WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_LE(dialog->width(), 1280);
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            // A button's position is relative to its parent widget, so it is mapped into the
            // dialog's coordinates before the containment check.
            const QRect inDialog(button->mapTo(dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->rect().contains(inDialog)) << button->text().toStdString();
        }
        dialog->reject();
    });
    prompts.InputBox("Type the number of damage points you wish to have for this object. Be sure "
                     "that no damage points exist before continuing. (Type an integer number. "
                     "Damage points will be positioned ON object vertices, which are 'outside').",
                     "Number of damage points", "10");
}

TEST(QtPrompts, AcceptedFileMakesItsFolderCurrent)
{
    // The current directory belongs to the whole process, so it is kept here and restored below.
    const QString saved = QDir::currentPath();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("ships"));
    const QString file = dir.path() + "/ships/kav.peo";
    QFile(file).open(QIODevice::WriteOnly);

    const Preferences prefs = test::TestServices::defaultPrefs();
    QtPrompts prompts(prefs);
    FileChoice choice;
    choice.title = "Open";
    choice.filter = "PEO|*.peo|SHP|*.shp";
    // Counts from 1: of the two pairs in the filter, 2 preselects SHP.
    choice.filterIndex = 2;
    choice.initialDir = (dir.path() + "/ships").toStdString();

    QString selectedFilter;
    test::WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        selectedFilter = dialog->selectedNameFilter();
        dialog->selectFile(file);
        // QFileDialog::accept is protected, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept"); // the slot a click on "Open" runs
    });
    const auto chosen = prompts.OpenFileName(choice);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(QString::fromStdString(*chosen), file);
    EXPECT_EQ(selectedFilter, "SHP (*.shp *.SHP)");
    // The temporary path may lead through a symbolic link, hence the comparison with its canonical
    // form.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path() + "/ships").canonicalPath());

    // Restored before the second dialog, whose initialDir still names the ships folder: a
    // cancelled save that switched folders would show.
    QDir::setCurrent(saved);
    test::WhenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_FALSE(prompts.SaveFileName(choice));
    EXPECT_EQ(QDir::currentPath(), saved); // a cancelled dialog changes nothing
}

TEST(Twips, FifteenTwipsMakeAPixel)
{
    // Rounds to the nearest pixel, also below zero: 1700 / 15 = 113.33 gives 113, and -1100 / 15 =
    // -73.33 gives -73, where rounding down would give -74.
    static_assert(twips(1500) == 100);
    static_assert(twips(1700) == 113);
    static_assert(twips(-1100) == -73);
    // The halfway point is 7.5 twips, so 7 falls to 0 and 8 rises to 1; truncation would give 0
    // for both.
    EXPECT_EQ(twips(7), 0);
    EXPECT_EQ(twips(8), 1);
}

} // namespace
} // namespace hf
