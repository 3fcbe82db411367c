/*
 * Drives the main window through start, load, failed load, resize, logging and close, and the load
 * summary through its messages and button. Window builds the form on scripted services and runs
 * Form_Load, so a command line path is already loaded when its constructor returns. Texts and
 * steps go in through the form's own services(), which show them and pass log lines on to the
 * scripted log. Between SetBusy(true) and SetBusy(false) the display changes at catch-ups with
 * events and once more at the end, so the tests compare what is shown with what was logged.
 */
#include "frame/ui/frmHullforge.h"
#include "frame/ui/frmLoad.h"

#include "platform/ui/EventPump.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/Twips.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/TestServices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace hf {
namespace {

// One main window on scripted services and fake ports, with its program folder in a scratch
// folder and the process end recorded instead of run.
struct Window {
    test::TestServices t;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder folder;
    // Set by the exit function handed to the form, so a test can see that the program would have
    // ended.
    bool ended = false;
    // Last member, hence destroyed first, while the ship, services and folder it was built on
    // still exist.
    std::unique_ptr<frmHullforge> w;

    // An empty command line loads nothing. The default format 1026 is one that ticks the GM save
    // type.
    explicit Window(std::string commandLine = {}, std::int32_t defaultFileFormat = 1026)
    {
        t.prefs.AlwaysShowBackup = false;
        t.prefs.DefaultFileFormat = defaultFileFormat;
        // The exit function holds this, so a Window must not be moved once built.
        FrameEnvironment env{folder.path(), std::move(commandLine), {}, [this] { ended = true; }};
        w = std::make_unique<frmHullforge>(ship, t.services, fakes.ports(), env);
        // Set before Form_Load, because a command line load runs in there and would otherwise take
        // the real date.
        w->pipeline().now = [] { return "today"; };
        w->Form_Load();
    }
    template <class T> T *find(const char *name) const
    {
        T *found = w->findChild<T *>(name);
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        // The name in the message tells which lookup failed.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QStringList items(const char *combo) const
    {
        QStringList list;
        auto *box = find<QComboBox>(combo);
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
};

QStringList tabCaptions(const QTabWidget *tabs)
{
    // Collected in index order, so comparing with a literal list checks the number and order of
    // the tabs as well as their captions.
    QStringList list;
    for (int i = 0; i < tabs->count(); ++i)
        list << tabs->tabText(i);
    return list;
}

TEST(frmHullforge, StartsAsTheFrameIsDesigned)
{
    Window win;
    EXPECT_EQ(win.w->windowTitle(), "Hullforge v2.0 beta 2");
    EXPECT_TRUE(win.w->isVisible());

    auto *tabs = win.find<QTabWidget>("SSTab1");
    EXPECT_EQ(tabCaptions(tabs),
              (QStringList{"General", "Tools", "Objects", "Materials", "Textures", "Ship Info",
                           "Animations", " Mesh Tools "}));
    // Without a ship just the first tab can be used.
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->isTabEnabled(i), i == 0) << i;
    EXPECT_EQ(tabs->currentIndex(), 0);
    auto *objects = win.find<QTabWidget>("SSTab2");
    EXPECT_EQ(tabCaptions(objects), (QStringList{"Heirachy", "Matrix", "Keyframes"}));
    EXPECT_FALSE(objects->isTabEnabled(2));
    auto *shipInfo = win.find<QTabWidget>("SSTab3");
    EXPECT_EQ(tabCaptions(shipInfo), (QStringList{"Elements", "Mex Data", "Ship File Data"}));
    EXPECT_FALSE(shipInfo->isTabEnabled(2));

    for (const char *name : {"mnuFileSave", "mnuFileSaveAs", "mnuBUC", "mnuRevBU", "mnuReload",
                             "mnuMovetoHOD_1", "mnuMovetoHOD_2", "mnuMovetoHOD_3"})
        EXPECT_FALSE(win.find<QAction>(name)->isEnabled()) << name;
    // Of the four move commands the first is on from the start, and so is saving SHP, which a
    // loaded PEO turns off.
    EXPECT_TRUE(win.find<QAction>("mnuMovetoHOD_0")->isEnabled());
    EXPECT_EQ(win.find<QAction>("mnuMovetoHOD_0")->text(), "move LOD&0 PEO to HOD");
    EXPECT_TRUE(win.find<QAction>("mnuFileSaveSHP")->isEnabled());
    EXPECT_TRUE(win.find<QAction>("mnuFileOpen")->isEnabled());
    EXPECT_EQ(win.find<QAction>("mnuFileSaveAs")->text(), "S&ave As...");
    EXPECT_FALSE(win.find<QPushButton>("cmdAddToLod")->isEnabled());
    EXPECT_FALSE(win.find<QPushButton>("cmdMultiFile")->isEnabled());

    EXPECT_EQ(win.items("cmbObjectSize"),
              (QStringList{"Fighter", "Corvette", "Frigate", "Destroyer", "Cruiser", "Mothership",
                           "Custom"}));
    EXPECT_EQ(win.find<QComboBox>("cmbObjectSize")->currentIndex(), 0);
    EXPECT_EQ(win.items("cmbApplyKeyframeType"),
              (QStringList{"Current keyframe only", "Current key all objects",
                           "All keys current object"}));
    EXPECT_EQ(win.find<QComboBox>("cmbApplyKeyframeType")->currentIndex(), 0);
    EXPECT_EQ(win.items("cmbRotateAmount"), (QStringList{"90", "180"}));
    EXPECT_EQ(win.find<QComboBox>("cmbRotateAmount")->currentIndex(), 0);
    EXPECT_EQ(win.items("cmbShpGunType"), (QStringList{"Fixed", "Turreted", "Missiles", "Mines"}));
    // Unlike the three lists above, this one starts with nothing chosen, which Qt gives as index
    // -1.
    EXPECT_EQ(win.find<QComboBox>("cmbShpGunType")->currentIndex(), -1);
    for (const char *name : {"chkScalePEO", "chkScaleMEX", "chkScaleMAD"})
        EXPECT_TRUE(win.find<QCheckBox>(name)->isChecked()) << name;

    EXPECT_FALSE(win.find<QProgressBar>("prgLoadTextures")->isVisible());
    EXPECT_FALSE(win.find<QProgressBar>("prgStatus2")->isVisible());
    // isHidden() reads the widget's own flag. isVisible() would be false as well for a widget
    // whose parent is not shown, such as one on a tab that is not in front, and so would prove
    // nothing here.
    EXPECT_TRUE(win.find<QWidget>("mexLabel_8")->isHidden());
    EXPECT_TRUE(win.find<QWidget>("txtMexOrt_2")->isHidden());
    EXPECT_TRUE(win.find<QWidget>("lblChunkID")->isHidden());
    // In milliseconds, which makes 25 ticks a second.
    EXPECT_EQ(win.find<QTimer>("Timer1")->interval(), 40);

    auto *textures = win.find<QTreeWidget>("lstTextures");
    ASSERT_EQ(textures->columnCount(), 4);
    EXPECT_EQ(textures->headerItem()->text(0), "Name");
    EXPECT_EQ(textures->headerItem()->text(3), "Flags");
    // Column widths are laid down in twips and converted to pixels, so the test converts them the
    // same way.
    EXPECT_EQ(textures->header()->sectionSize(0), twips(1700));
    EXPECT_EQ(textures->header()->sectionSize(1), twips(650));

    // -1 stands for no selected object, as 0 would be a valid index.
    EXPECT_EQ(win.ship.frame.selectedObject, -1);
    EXPECT_EQ(win.ship.frame.modelExtent, 1.0);
    EXPECT_EQ(win.w->currentFilePath(), "");
    // No marker or animation file has been read yet.
    EXPECT_EQ(win.find<QLabel>("StatusBar1_Panel2")->text(), "GM");
    EXPECT_EQ(win.find<QLabel>("StatusBar1_Panel3")->text(), "");
    EXPECT_EQ(win.find<QLabel>("StatusBar1_Panel4")->text(), "");
}

TEST(frmHullforge, TicksTheSaveTypeOfTheStoredFormat)
{
    struct Case {
        std::int32_t format;
        bool gm, gms;
    };
    // 1026 ticks GM and 1280 ticks GMS. A stored value that is neither, here 7, falls back to GM,
    // so exactly one of the two is ticked in each case.
    for (const Case &c : {Case{1026, true, false}, Case{1280, false, true}, Case{7, true, false}}) {
        Window win({}, c.format);
        EXPECT_EQ(win.find<QAction>("mnuSaveTypeGM")->isChecked(), c.gm) << c.format;
        EXPECT_EQ(win.find<QAction>("mnuSaveTypeGMS")->isChecked(), c.gms) << c.format;
    }
}

TEST(frmHullforge, StartDeletesTheProgramLog)
{
    test::ScratchFolder folder;
    test::TestServices t;
    Ship ship;
    folder.write("hullforge.log", "last run");
    // Built by hand and not through Window, whose constructor makes its own folder and runs
    // Form_Load at once, leaving no moment to put an old log there.
    frmHullforge w(ship, t.services, NullLoadPorts(),
                   FrameEnvironment{folder.path(), {}, {}, [] {}});
    w.Form_Load();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "hullforge.log"));
}

TEST(frmHullforge, ResizingLaysOutAndClearsTheSelectionLine)
{
    Window win;
    auto *selection = win.find<QLabel>("Dx_Label1");
    selection->setText("Selected object: Hull");
    win.w->resize(win.w->width() + 30, twips(7500));
    // The layout works from the outer height, title bar and borders included, so that is measured
    // after the resize instead of taking the 7500 asked for.
    const int outerHeight = pixelsToTwips(win.w->frameGeometry().height());
    EXPECT_EQ(selection->text(), "");
    // The tabs get the outer height less 1100 twips and the canvas, further down, the height less
    // 1600. An outer height of 8000 would give 6900 and 6400.
    EXPECT_EQ(win.find<QTabWidget>("SSTab1")->height(), twips(outerHeight - 1100));
    EXPECT_LT(win.find<QPlainTextEdit>("Text1")->geometry().bottom(),
              win.find<QLabel>("lblStatus")->y());
    EXPECT_EQ(win.find<QWidget>("RMCanvas1")->height(), twips(outerHeight - 1600));

    // At 1500 twips or less nothing moves and the line keeps its text.
    const int tabHeight = win.find<QTabWidget>("SSTab1")->height();
    // The layout's size limit, the minimum size, the menu bar and the status bar would each keep
    // the window taller than the test needs, so they go first.
    win.w->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    win.w->setMinimumSize(0, 0);
    win.w->menuBar()->hide();
    win.w->statusBar()->hide();
    selection->setText("Selected object: Gun");
    // What the title bar and borders add. Taking it off the inner height brings the outer height
    // to 1500 exactly.
    const int frame = win.w->frameGeometry().height() - win.w->height();
    win.w->resize(win.w->width(), twips(1500) - frame);
    // The checks below mean something only on the limit itself, so the test stops if the window
    // did not get there.
    ASSERT_EQ(pixelsToTwips(win.w->frameGeometry().height()), 1500);
    EXPECT_EQ(selection->text(), "Selected object: Gun");
    EXPECT_EQ(win.find<QTabWidget>("SSTab1")->height(), tabHeight);
}

TEST(frmHullforge, TheLogBoxEndsAboveTheStatusLabelsAtEveryWindowSize)
{
    Window win;
    const auto *log = win.find<QPlainTextEdit>("Text1");
    const auto *status = win.find<QLabel>("lblStatus");
    const auto *status2 = win.find<QLabel>("lblStatus2");
    const auto *bar = win.find<QWidget>("prgLoadTextures");
    // As the window comes up.
    EXPECT_LT(log->geometry().bottom(), status->y());
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        win.w->resize(size);
        // Lets pending events run, so the geometry read below is that of the new size.
        QTest::qWait(1);
        const int outerHeight = pixelsToTwips(win.w->frameGeometry().height());
        EXPECT_LT(log->geometry().bottom(), status->y());
        EXPECT_LT(log->geometry().bottom(), status2->y());
        // The labels keep their place: above the progress bar, at the layout's row.
        EXPECT_EQ(status->y(), status2->y());
        EXPECT_LT(status->geometry().bottom(), bar->y());
        // The row is the outer height less 2350 twips less the height of the tab row. With an
        // outer height of 9000 and a tab row of 300 it lies at 6350.
        EXPECT_EQ(status->y(), twips(outerHeight - 2350 - tabRowTwips(win.w->SSTab1)));
        // The box still holds lines.
        EXPECT_GT(log->height(), twips(1000));
    }
}

TEST(frmHullforge, CommandLineLoadShowsTheShip)
{
    test::ScratchFolder ships;
    const std::string file = ships.write("kav.peo");
    bool busyDuringLoad = false;
    // The ship is loaded within this constructor, so its file has to be on disk already.
    Window win(file);
    EXPECT_EQ(win.w->currentFilePath(), file);
    EXPECT_EQ(win.find<QLabel>("lblStatus")->text(), "Ship loaded");
    // The material counts as the reader left them.
    EXPECT_EQ(win.find<QLineEdit>("txtPublic")->text(), "3");
    EXPECT_EQ(win.find<QLineEdit>("txtLocal")->text(), "2");
    auto *tabs = win.find<QTabWidget>("SSTab1");
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(tabs->isTabEnabled(i)) << i;
    EXPECT_TRUE(win.find<QAction>("mnuFileSave")->isEnabled());
    EXPECT_TRUE(win.find<QAction>("mnuFileSaveAs")->isEnabled());
    EXPECT_TRUE(win.find<QAction>("mnuReload")->isEnabled());
    // The reverse of the state at start, where this command is on.
    EXPECT_FALSE(win.find<QAction>("mnuFileSaveSHP")->isEnabled());
    EXPECT_TRUE(win.find<QPushButton>("cmdAddToLod")->isEnabled());
    EXPECT_TRUE(win.find<QTimer>("Timer1")->isActive());
    EXPECT_TRUE(win.w->menuBar()->isEnabled());

    // A second load: while it runs the commands are out of reach.
    win.fakes.model->duringImport = [&] {
        // Runs in the middle of the import. The state has to be noted here, as everything is
        // enabled again by the time trigger() returns, and it counts as busy only if menu bar,
        // tabs and canvas are all disabled.
        busyDuringLoad = !win.w->menuBar()->isEnabled() && !tabs->isEnabled()
                         && !win.find<QWidget>("RMCanvas1")->isEnabled();
    };
    win.find<QAction>("mnuReload")->trigger();
    EXPECT_TRUE(busyDuringLoad);
    EXPECT_TRUE(win.w->menuBar()->isEnabled());
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_TRUE(win.find<QWidget>("RMCanvas1")->isEnabled());
}

TEST(frmHullforge, AQuotedCommandLineIsRefused)
{
    // The path comes with its quotes, as a shell might pass it on. It is answered with one message
    // and leaves no current file.
    Window win("\"/ships/kav.peo\"");
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text, "Sorry this file type is not supported!");
    EXPECT_EQ(win.w->currentFilePath(), "");
}

TEST(frmHullforge, LogLinesGoToTheLogBoxAndTheShipLog)
{
    Window win;
    // The line goes through the form's own services, which add it to the box and hand it on to the
    // log the form was built with. Logging straight to t.log would bypass the box.
    win.w->services().log.LogLine("Saving kav.peo");
    EXPECT_EQ(win.find<QPlainTextEdit>("Text1")->toPlainText(), "Saving kav.peo");
    ASSERT_FALSE(win.t.log.lines.empty());
    EXPECT_EQ(win.t.log.lines.back().text, "Saving kav.peo");
    // A line logged without a level goes on with level 1.
    EXPECT_EQ(win.t.log.lines.back().level, 1);
}

TEST(frmHullforge, ClosingWithoutLogsAsksNothing)
{
    Window win;
    // Without a load there is no log to ask about, so the window closes at once and the recorded
    // exit runs.
    win.find<QAction>("mnuFileExit")->trigger();
    EXPECT_TRUE(win.t.prompts.asked.empty());
    EXPECT_TRUE(win.ended);
    EXPECT_FALSE(win.w->isVisible());
}

TEST(frmHullforge, AFailedLoadShowsNoShipAndLeavesNoCommandOnTheEmptiedTables)
{
    test::ScratchFolder ships;
    const std::string good = ships.write("kav.peo");
    const std::string broken = ships.write("broken.peo");
    Window win(good);
    auto *tabs = win.find<QTabWidget>("SSTab1");
    ASSERT_TRUE(tabs->isTabEnabled(1));
    // Filled by hand, so that the empty texts expected after the failed load show that it cleared
    // them.
    for (const char *panel : {"StatusBar1_Panel3", "StatusBar1_Panel4"})
        win.find<QLabel>(panel)->setText("MEX");
    win.find<QLabel>("lblNoOfObjs")->setText("5");

    // The file itself exists; it is the fake reader that fails, after a good ship has been shown.
    win.fakes.model->readSucceeds = false;
    win.w->LoadThisFile(broken);

    // As before the first load: no current file, only "General", no command on a ship.
    EXPECT_EQ(win.w->currentFilePath(), "");
    EXPECT_EQ(win.find<QLabel>("StatusBar1_Panel1")->text(), "");
    EXPECT_EQ(win.find<QLabel>("StatusBar1_Panel2")->text(), "GM");
    for (const char *panel : {"StatusBar1_Panel3", "StatusBar1_Panel4"})
        EXPECT_EQ(win.find<QLabel>(panel)->text(), "") << panel;
    EXPECT_EQ(win.find<QLabel>("lblNoOfObjs")->text(), "");
    EXPECT_TRUE(tabs->isTabEnabled(0));
    for (int i = 1; i < tabs->count(); ++i)
        EXPECT_FALSE(tabs->isTabEnabled(i)) << i;
    EXPECT_EQ(tabs->currentIndex(), 0);
    for (const char *command :
         {"mnuFileSave", "mnuFileSaveAs", "mnuReload", "mnuBUC", "mnuRevBU", "mnuFileSaveSHP"})
        EXPECT_FALSE(win.find<QAction>(command)->isEnabled()) << command;
    for (const char *button : {"cmdAddToLod", "cmdMultiFile"})
        EXPECT_FALSE(win.find<QPushButton>(button)->isEnabled()) << button;
    EXPECT_FALSE(win.find<QTimer>("Timer1")->isActive());
    EXPECT_FALSE(win.w->pipeline().shipLoaded());
    // The label keeps a text that was too long for it in its tool tip. An empty tool tip means the
    // label shows all of it.
    EXPECT_EQ(win.find<QLabel>("lblStatus")->toolTip().isEmpty()
                  ? win.find<QLabel>("lblStatus")->text()
                  : win.find<QLabel>("lblStatus")->toolTip(),
              QString::fromStdString("Load failed: " + broken));

    // The next good load shows its ship again.
    win.fakes.model->readSucceeds = true;
    // The failure must leave nothing behind that stops a later load from enabling the tabs again.
    win.w->LoadThisFile(good);
    EXPECT_EQ(win.w->currentFilePath(), good);
    EXPECT_TRUE(tabs->isTabEnabled(1));
}

TEST(frmHullforge, ClosingAfterLoadsOffersToDeleteTheLogs)
{
    test::ScratchFolder ships;
    const std::string file = ships.write("kav.peo");
    Window win(file);
    // The scripted log writes no file, so the ship's log is put there by hand for the closing
    // window to find.
    ships.write("kav.log", "ship log");
    // The question is whether to keep the logs, so No is the answer that deletes them.
    win.t.prompts.answers = {MsgResult::No};
    win.w->close();
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text,
              "Hullforge has generated 1 logfiles. Do you want to keep them?");
    EXPECT_EQ(win.t.prompts.asked[0].title, "Hullforge 2.0, initiating shutdown sequence...");
    EXPECT_FALSE(std::filesystem::exists(ships.path() / "kav.log"));
    EXPECT_TRUE(win.ended);
}

// An outcome naming a long path keeps its head and its file's name with what follows, elides
// the folder in the middle and holds the whole text in its tool tip; the log box gets nothing
// of it. A short one shows as it is.
TEST(frmHullforge, OutcomeMessagesAreNotCut)
{
    Window win;
    auto *label = win.find<QLabel>("lblStatus");
    const std::string folder = "/home/modder/Grenmarch/Data/R1/Ships/Destroyer/Version2/";
    const struct {
        std::string text;
        std::string end; // what the label must still show at its end
    } cases[] = {
        {"Load failed: " + folder + "destroyer_long_name.peo", "/destroyer_long_name.peo"},
        {"Save incomplete: " + folder + "destroyer.peo not written", "/destroyer.peo not written"},
        {"Save incomplete: C:\\Grenmarch\\Data\\R1\\Ships\\Destroyer\\Version2\\kav.peo not "
         "written",
         "\\kav.peo not written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The box may already hold lines from the start, so it is compared with itself before and
        // after.
        const QString logBefore = win.w->logBox()->toPlainText();
        win.w->services().progress.SetStatus(c.text);
        const QString shown = label->text();
        // Keeps the head, the colon and space and one character of the path. For "Load failed:
        // /home" the colon is at 11, so the first 14 characters, "Load failed: /", must match.
        EXPECT_EQ(shown.left(shown.indexOf(": ") + 3).toStdString(),
                  c.text.substr(0, c.text.find(": ") + 3));
        EXPECT_TRUE(shown.endsWith(QString::fromStdString(c.end))) << shown.toStdString();
        // Shorter than the whole text, so it was elided; the next check, in pixels, shows that it
        // was elided enough to fit.
        EXPECT_LT(shown.size(), static_cast<qsizetype>(c.text.size()));
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown),
                  label->contentsRect().width());
        EXPECT_EQ(label->toolTip().toStdString(), c.text);
        EXPECT_EQ(win.w->logBox()->toPlainText(), logBefore);
    }

    win.w->services().progress.SetStatus("Ship loaded");
    // A text that fits also has to clear the tool tip left by the long one before it.
    EXPECT_EQ(label->text(), "Ship loaded");
    EXPECT_TRUE(label->toolTip().isEmpty());
}

// A line of a megabyte (a name from a hostile file) is shown cut to its first 1,024
// characters and "..."; the ship log keeps it whole.
TEST(frmHullforge, AVeryLongLineIsShownCutAndLoggedWhole)
{
    Window win;
    // The head takes 15 characters, so the cut text expected below has the head, 1,009 times "n"
    // and the three dots.
    const std::string huge = "Adding object: " + std::string(1 << 20, 'n');
    const QString cut = QString::fromStdString(huge.substr(0, 1024)) + "...";
    // A cut never splits a character: one that would lose its second half goes whole.
    const std::string clef = "\xF0\x9D\x84\x9E"; // U+1D11E, two UTF-16 units
    // The clef takes UTF-16 units 1023 and 1024, counted from 0. A cut after 1,024 units would
    // keep its first half alone, so the text has to end after the 1,023 letters.
    const std::string straddling = std::string(1023, 'a') + clef + std::string(100, 'b');
    const QString cutBefore = QString(1023, 'a') + "...";
    auto *label = win.find<QLabel>("lblStatus");
    const struct {
        const char *where;
        std::string text;
        // Sends the text to the place under test; shown reads it back from there. For the status
        // label that is the tool tip, because the label itself is elided further to fit its width.
        std::function<void(const std::string &)> show;
        std::function<QString()> shown;
        QString expected;
    } cases[] = {
        {"log box", huge, [&](const std::string &t) { win.w->services().log.LogLine(t); },
         [&] { return win.w->logBox()->document()->lastBlock().text(); }, cut},
        {"log box, astral", straddling,
         [&](const std::string &t) { win.w->services().log.LogLine(t); },
         [&] { return win.w->logBox()->document()->lastBlock().text(); }, cutBefore},
        {"status", huge, [&](const std::string &t) { win.w->services().progress.SetStatus(t); },
         [&] { return label->toolTip(); }, cut},
        {"second status", huge,
         [&](const std::string &t) { win.w->services().progress.SetStatus2(t); },
         [&] { return win.find<QLabel>("lblStatus2")->text(); }, cut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        // Cleared for each case. The last two cases are status texts, so the log must still be
        // empty after the loop.
        win.t.log.lines.clear();
        c.show(c.text);
        EXPECT_EQ(c.shown(), c.expected);
    }
    ASSERT_EQ(win.t.log.lines.size(), 0u); // the status lines are not logged
    win.w->services().log.LogLine(huge);
    ASSERT_EQ(win.t.log.lines.size(), 1u);
    EXPECT_EQ(win.t.log.lines[0].text, huge);
    // The label still holds the huge status from the third case, which must fit its width too.
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
              label->contentsRect().width());
}

// While an operation runs, the log box takes the lines logged since the last catch-up with
// events in one append, and each progress bar its last step: many lines and steps cost what
// the catch-ups do. Each line still reaches the log at once, and all show as the operation
// ends.
TEST(frmHullforge, WhileBusyTheLogBoxAndTheBarsChangeOncePerCatchUp)
{
    Window win;
    Services &s = win.w->services();
    int catchUps = 0;
    // Calls back at each catch-up with events for as long as it lives, which gives the number the
    // changes are measured against.
    const CatchUpFlush counter([&] { ++catchUps; });
    int appends = 0;
    // The signal also comes for text that is taken out, so only changes that add characters count
    // as appends.
    QObject::connect(win.w->logBox()->document(), &QTextDocument::contentsChange,
                     [&](int, int, int added) { appends += added > 0; });
    const struct {
        const char *where;
        std::function<void(int)> step;
        // Null for the two bars, whose changes are counted in barSteps instead.
        std::function<int()> changes;
    } cases[] = {
        {"log box", [&](int i) { s.log.LogLine("Adding object: Object" + std::to_string(i)); },
         [&] { return appends; }},
        {"first bar", [&](int i) { s.progress.SetProgress(0, i + 1, 2000); }, nullptr},
        {"second bar", [&](int i) { s.progress.SetProgress(1, i + 1, 2000); }, nullptr},
    };
    int barSteps[2] = {0, 0};
    for (int bar : {0, 1})
        QObject::connect(win.find<QProgressBar>(bar == 0 ? "prgLoadTextures" : "prgStatus2"),
                         &QProgressBar::valueChanged, [&, bar] { ++barSteps[bar]; });
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(cases[c].where);
        win.w->ClearLogBox();
        win.t.log.lines.clear();
        appends = 0;
        barSteps[0] = barSteps[1] = 0;
        s.progress.SetBusy(true);
        // Reset after SetBusy(true), so that anything it sets off itself is not counted as part of
        // the operation.
        catchUps = 0;
        for (int i = 0; i < 2000; ++i)
            cases[c].step(i);
        // Taken before SetBusy(false), whose own update is the one extra change allowed below.
        const int passes = catchUps;
        s.progress.SetBusy(false);
        // The bars are cases 1 and 2, so c - 1 picks their counters 0 and 1.
        const int changes = cases[c].changes ? cases[c].changes() : barSteps[c - 1];
        // With three catch-ups, 2,000 steps may change the display four times at the most. The
        // next check keeps a display that never changed from passing.
        EXPECT_LE(changes, passes + 1);
        EXPECT_GE(changes, 1);
    }
    // The log box's case: every line in order in the log and in the box.
    win.w->ClearLogBox();
    win.t.log.lines.clear();
    s.progress.SetBusy(true);
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        s.log.LogLine("line " + std::to_string(i));
        expected << QString("line %1").arg(i);
    }
    s.progress.SetBusy(false);
    EXPECT_EQ(win.w->logBox()->toPlainText(), expected.join('\n'));
    ASSERT_EQ(win.t.log.lines.size(), 300u);
    EXPECT_EQ(win.t.log.lines[299].text, "line 299");
    // Left from the third case: however many steps were skipped on the way, the bar ends on the
    // last one.
    EXPECT_EQ(win.find<QProgressBar>("prgStatus2")->value(), 2000);
}

// A damaged ship can log hundreds of thousands of lines: the box keeps the latest 10,000, in
// order, and the ship log every one.
TEST(frmHullforge, TheLogBoxKeepsTheLatestTenThousandLinesAndTheShipLogEveryLine)
{
    Window win;
    Services &s = win.w->services();
    // Lines reach the box in batches while busy and one at a time otherwise; the limit has to hold
    // either way.
    for (bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "during an operation" : "outside one");
        win.w->ClearLogBox();
        win.t.log.lines.clear();
        s.progress.SetBusy(busy);
        for (int i = 0; i < 12345; ++i)
            s.log.LogLine("line " + std::to_string(i));
        s.progress.SetBusy(false);
        const QTextDocument *box = win.w->logBox()->document();
        ASSERT_EQ(box->blockCount(), 10000);
        EXPECT_EQ(box->firstBlock().text(), "line 2345");
        EXPECT_EQ(box->lastBlock().text(), "line 12344");
        ASSERT_EQ(win.t.log.lines.size(), 12345u);
        EXPECT_EQ(win.t.log.lines.front().text, "line 0");
    }
}

// While an operation runs, each catch-up shows the latest lines at the box's end; the lines
// before those go into the box when the operation ends, instead of each at its catch-up, so a
// long operation's lines cost the box about what the lines it keeps do.
TEST(frmHullforge, WhileBusyTheLogBoxShowsTheLatestLinesAndTakesTheRestAtTheEnd)
{
    Window win;
    Services &s = win.w->services();
    const QPlainTextEdit *box = win.w->logBox();
    const QScrollBar *scroll = box->verticalScrollBar();
    // Logged outside the operation. It accounts for the one line more than the loop logs in the
    // count at the end.
    s.log.LogLine("before");
    qint64 inserted = 0, logged = 0;
    // Adds up the characters put into the box, those dropped again later included, so it measures
    // the work done and not what is left.
    QObject::connect(box->document(), &QTextDocument::contentsChange,
                     [&](int, int, int added) { inserted += added; });
    const int lines = 200000;
    s.progress.SetBusy(true);
    for (int i = 0; i < lines; ++i) {
        const std::string line = "line " + std::to_string(i);
        // One more for the line break.
        logged += static_cast<qint64>(line.size()) + 1;
        s.log.LogLine(line);
        // Every 5,000 lines, first at i = 4999, which makes 40 catch-ups in the run.
        if (i % 5000 == 4999) {
            QCoreApplication::processEvents(); // a catch-up
            ASSERT_EQ(box->document()->lastBlock().text().toStdString(), line);
            // The view has to follow the newest line, or the user would look at old ones during a
            // long operation.
            EXPECT_EQ(scroll->value(), scroll->maximum());
        }
    }
    s.progress.SetBusy(false);
    const QTextDocument *document = box->document();
    ASSERT_EQ(document->blockCount(), 10000);
    // The first line kept is 200,000 - 10,000 = 190000. The loop then checks that the lines follow
    // without a gap or a repeat.
    int expected = lines - 10000;
    for (QTextBlock b = document->firstBlock(); b.isValid(); b = b.next(), ++expected)
        ASSERT_EQ(b.text(), QString("line %1").arg(expected));
    EXPECT_EQ(scroll->value(), scroll->maximum());
    // The loop logs 2,288,890 characters, breaks included, and the 10,000 lines kept take about
    // 120,000 of them. Putting each line into the box would reach the full figure, so half is a
    // wide limit.
    EXPECT_LT(inserted, logged / 2);
    EXPECT_EQ(win.t.log.lines.size(), std::size_t(lines + 1));
}

// The lines the box drops to keep its latest 10,000 are not laid out one by one: a load logs
// tens of thousands of lines, and laying out a line shapes its text. (The box may lay out the
// line its view starts at once per catch-up.)
TEST(frmHullforge, TheLogBoxDropsItsOldestLinesWithoutLayingThemOut)
{
    // Notes the text of each line whose size is asked for, which is when a line gets laid out. A
    // set counts a line once however often that happens, and it is mutable because the overridden
    // method is const.
    struct CountingLayout : QPlainTextDocumentLayout {
        using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
        mutable std::set<QString> laidOut;
        QRectF blockBoundingRect(const QTextBlock &block) const override
        {
            laidOut.insert(block.text());
            return QPlainTextDocumentLayout::blockBoundingRect(block);
        }
    };
    Window win;
    Services &s = win.w->services();
    QPlainTextEdit *box = win.w->logBox();
    QTextDocument document;
    // The document takes ownership of its layout, so nothing deletes it here.
    auto *layout = new CountingLayout(&document);
    document.setDocumentLayout(layout);
    document.setUndoRedoEnabled(false);
    // The replacement must have the limit of the form's own document, or it would drop no lines
    // and the test would prove nothing.
    document.setMaximumBlockCount(box->document()->maximumBlockCount());
    box->setDocument(&document);
    s.progress.SetBusy(true);
    // Fills the box exactly to its limit, so each line added later pushes one of these out.
    for (int i = 0; i < 10000; ++i)
        s.log.LogLine("old " + std::to_string(i));
    s.progress.SetBusy(false);
    // Forgets the lines laid out while filling; what counts is what the next 5,000 lines cause.
    layout->laidOut.clear();

    int catchUps = 0;
    const CatchUpFlush counter([&] { ++catchUps; });
    s.progress.SetBusy(true);
    for (int i = 0; i < 5000; ++i)
        s.log.LogLine("new " + std::to_string(i));
    s.progress.SetBusy(false);
    ASSERT_EQ(document.blockCount(), 10000);
    // 5,000 new lines push out "old 0" to "old 4999".
    EXPECT_EQ(document.firstBlock().text(), "old 5000");
    EXPECT_EQ(document.lastBlock().text(), "new 4999");
    int droppedLaidOut = 0;
    for (int i = 0; i < 5000; ++i)
        droppedLaidOut += int(layout->laidOut.count(QString("old %1").arg(i)));
    // One line for each catch-up and one for the update at the end, where laying out the dropped
    // lines singly would give 5,000.
    EXPECT_LE(droppedLaidOut, catchUps + 1);
    // The local document is destroyed before the window, being declared after it, so the box must
    // let go of it first. Given null, it makes a new document of its own.
    box->setDocument(nullptr);
}

// A question or the error window during an operation comes up over the latest lines and
// status, not over what the last catch-up showed.
TEST(frmHullforge, AModalWindowDuringAnOperationShowsOverTheLatestState)
{
    struct Seen {
        QString log;
        QString status;
    };
    std::vector<Seen> seen;
    // The prompts and errors are built before the window they look at, so look goes through this
    // pointer, which is set before Form_Load can call either of them.
    frmHullforge *window = nullptr;
    const auto look = [&] {
        seen.push_back({window->logBox()->toPlainText(), window->lblStatus->text()});
    };
    struct LookingPrompts : test::ScriptedPrompts {
        std::function<void()> look;
        MsgResult MsgBox(const std::string &text, MsgButtons buttons, MsgIcon icon,
                         const std::string &title) override
        {
            // Looks before passing the call on, at the moment the real window would come up.
            look();
            return ScriptedPrompts::MsgBox(text, buttons, icon, title);
        }
    } prompts;
    prompts.look = look;
    struct LookingErrors : test::RecordingErrorReporter {
        std::function<void()> look;
        void ReportError(const std::string &description) override
        {
            look();
            RecordingErrorReporter::ReportError(description);
        }
    } errors;
    errors.look = look;
    test::TestServices t;
    // Takes prompts and errors from the two looking fakes and the rest from the test services.
    Services services{t.log, prompts, errors, t.progress, t.prefs, t.switches};
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder folder;
    FrameEnvironment env{folder.path(), {}, {}, [] {}};
    frmHullforge w(ship, services, fakes.ports(), env);
    window = &w;
    w.Form_Load();
    // The form's own services are used for the calls below, as these bring the display up to date
    // before they hand the question or error on.
    Services &s = w.services();
    const std::function<void()> modals[] = {
        [&] { s.prompts.MsgBox("Overwrite?", MsgButtons::YesNo); },
        [&] { s.errors.ReportError("Out of memory"); },
    };
    for (const auto &modal : modals) {
        w.ClearLogBox();
        seen.clear();
        s.progress.SetBusy(true);
        for (int i = 0; i < 50; ++i)
            s.log.LogLine("line " + std::to_string(i));
        s.progress.SetStatus("Reading line 49");
        modal();
        s.progress.SetBusy(false);
        // One look for each modal call, so seen[0] is the state under that window.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].log.endsWith("line 49")) << seen[0].log.toStdString();
        EXPECT_EQ(seen[0].status, "Reading line 49");
    }
}

// The LOD list's command shows its "&" as text, not as an access key.
TEST(frmHullforge, AnAmpersandInACaptionShowsAsText)
{
    Window win;
    // Unless an icon text is set, Qt makes it from the action's text without the access key marks.
    // A single "&" in the caption would be missing here.
    EXPECT_EQ(win.find<QAction>("mnuLodCommandsMatrix")->iconText(),
              "Apply matrix & heirachy to all files");
}

TEST(frmLoad, ShowsTheSummaryAndEmptiesItOnItsButton)
{
    frmLoad summary("Hullforge v2.0 beta 2");
    // The title is the program title given to the constructor with the rest added after it.
    EXPECT_EQ(summary.windowTitle(), "Hullforge v2.0 beta 2 Sundering PEO load summary");
    EXPECT_EQ(summary.Label1->text(), "Hullforge Load Summary Report");
    EXPECT_EQ(summary.Label2->text(), "(for Sundering SHP loading of PEO & MEX file).");
    EXPECT_EQ(summary.GetGoing->text(), "Ah, I've seen it ...  now get going !");
    EXPECT_TRUE(summary.NotesEmpty());
    summary.AddLoadMessage("first");
    summary.AddLoadMessage("second");
    // Each message is added with its own line break, so the text ends in one.
    EXPECT_EQ(summary.AdequateNotes->toPlainText(), "first\nsecond\n");
    summary.GetGoing->click();
    EXPECT_TRUE(summary.NotesEmpty());
}

} // namespace
} // namespace hf
