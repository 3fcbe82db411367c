/*
 * Runs the main window's save, backup, reload and about commands against real files in scratch
 * folders, on a small disk or through a link to a device. LoadedWindow puts the window on a
 * scripted log and suits tests of what happens to the ship's files; FileLoggedWindow gives it the
 * real FileLog, for tests where the log itself fails. Both load their ship inside the constructor,
 * so the files must exist by then. Loading may already leave error reports, so the tests clear the
 * list or compare it with a count taken just before the command.
 */
#include "frame/FileLog.h"
#include "frame/SaveCommands.h"
#include "frame/ui/frmAbout.h"
#include "frame/ui/frmHullforge.h"

#include "support/FakeFrame.h"
#include "support/SmallDisk.h"
#include "support/TestServices.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace hf {
namespace {

std::string readAll(const std::string &path)
{
    // Binary mode keeps line ends as they are on disk. A file that can't be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A main window on scripted services and fake ports that has loaded ships/kav.peo.
struct LoadedWindow {
    test::TestServices t;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder folder;
    test::ScratchFolder ships;
    std::string peo;
    // Declared last so that it is destroyed first, before the ship, services and folders it was
    // built on.
    std::unique_ptr<frmHullforge> w;

    LoadedWindow()
    {
        // Written before Form_Load, which loads the path given as the command line.
        peo = ships.write("kav.peo", "edited peo");
        t.prefs.AlwaysShowBackup = false;
        FrameEnvironment env{folder.path(), peo, {}, [] {}};
        w = std::make_unique<frmHullforge>(ship, t.services, fakes.ports(), env);
        // A fixed text in place of the real date keeps the results the same on each run. It is set
        // before Form_Load because that already runs a load.
        w->pipeline().now = [] { return "today"; };
        w->Form_Load();
    }
    QAction *action(const char *name) const
    {
        auto *found = w->findChild<QAction *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    long reads() const
    {
        // Counts the whole run, the constructor's load included, so a test takes the count before
        // its command and expects one more after it.
        return std::count(fakes.trace.begin(), fakes.trace.end(), "importPEO " + peo);
    }
};

// A main window whose log is the program's own file log, wired as the start procedure wires
// it: the ship log follows the current file, and a log that fails is reported in the error
// window.
struct FileLoggedWindow {
    test::TestServices t;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder program;
    // Members are built in this order: the log needs the program folder and prefs, services refers
    // to the log, and the window is built on services.
    FileLog files{program.path(), t.prefs};
    Services services{files, t.prompts, t.errors, t.progress, t.prefs, t.switches};
    std::unique_ptr<frmHullforge> w;

    explicit FileLoggedWindow(const std::string &peo)
    {
        t.prefs.AlwaysShowBackup = false;
        FrameEnvironment env{program.path(), peo, {}, [] {}};
        w = std::make_unique<frmHullforge>(ship, services, fakes.ports(), env);
        w->pipeline().now = [] { return "today"; };
        // Set after the window exists, because the provider reads through w, and before Form_Load,
        // so the load already logs to the right place. Both callbacks hold this, so the object
        // must stay where it was built.
        files.setCurrentFileProvider([this] { return w->currentFilePath(); });
        files.setFailureSink([this](const std::string &reason) { t.errors.ReportError(reason); });
        w->Form_Load();
        // The fake ship has no material table, so its header may name no materials: the PEO
        // writer refuses counts that do not describe the table it writes.
        ship.model.nPublicMaterials = 0;
        ship.model.nLocalMaterials = 0;
    }
    QAction *action(const char *name) const { return w->findChild<QAction *>(name); }
    // The status label's whole text (an elided one keeps it as its tool tip).
    std::string status() const
    {
        const QString tip = w->lblStatus->toolTip();
        return (tip.isEmpty() ? w->lblStatus->text() : tip).toStdString();
    }
    long reportsStartingWith(const std::string &head) const
    {
        // rfind(head, 0) looks at position 0 alone, which makes it a prefix test. The descriptions
        // go on after the path with a reason that the tests leave open.
        return std::count_if(t.errors.reported.begin(), t.errors.reported.end(),
                             [&](const auto &r) { return r.description.rfind(head, 0) == 0; });
    }
};

std::vector<std::string> namesIn(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted to compare with
    // a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(frmHullforgeFiles, SaveAllOnAFullDiskReportsTheLogOnceAndKeepsTheOldFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk takes the superuser";
    test::SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.mounted());
    const std::string peo = (disk.path() / "kav.peo").string();
    {
        FILE *out = std::fopen(peo.c_str(), "wb");
        std::fputs("old peo", out);
        std::fclose(out);
    }
    FileLoggedWindow win(peo);
    ASSERT_EQ(win.w->currentFilePath(), peo);
    win.t.errors.reported.clear(); // what the fake ship's load said
    const std::filesystem::path shipLog = disk.path() / "kav.log";
    disk.fill({shipLog});

    // Twice: the second Save All used to end the program.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        win.action("mnuSaveAll")->trigger();
        EXPECT_EQ(readAll(peo), "old peo");
        // The listing is exact, so a partly written or temporary file left by the failed save
        // would show up here.
        EXPECT_EQ(namesIn(disk.path()), (std::vector<std::string>{"filler", "kav.log", "kav.peo"}));
        EXPECT_EQ(win.status(), "Save incomplete: " + peo + " not written. " + kLogNotWritten);
        EXPECT_TRUE(win.action("mnuSaveAll")->isEnabled());
    }
    // The log is reported once, under the command that logged; the failed write at each save.
    EXPECT_EQ(win.reportsStartingWith("Cannot open for appending " + shipLog.string())
                  + win.reportsStartingWith("Cannot write " + shipLog.string()),
              1);
    // Two rounds give two failed writes of the ship file, while the log's failure, whether on
    // opening or on writing, adds up to one.
    EXPECT_EQ(win.reportsStartingWith("Cannot write " + peo), 2);
    for (const auto &report : win.t.errors.reported)
        EXPECT_EQ(report.context.errProcedure, "mnuSaveAll_Click") << report.description;
}

TEST(frmHullforgeFiles, ASaveWhoseLogIsLostSaysSoBesideItsDoneText)
{
    test::ScratchFolder ships;
    const std::string peo = ships.write("kav.peo", "old peo");
    FileLoggedWindow win(peo);
    win.t.errors.reported.clear(); // what the fake ship's load said
    // The ship log leads to a device that is always full.
    std::filesystem::remove(ships.path() / "kav.log");
    // Opening /dev/full works and writing to it fails for lack of space, so the report expected
    // below is "Cannot write", not "Cannot open". The old log has to go first, as a link can't be
    // made over an existing name.
    std::filesystem::create_symlink("/dev/full", ships.path() / "kav.log");

    win.action("mnuSavePeo")->trigger();
    // Losing the log must not stop the save: the ship file has its new content.
    EXPECT_NE(readAll(peo), "old peo");
    EXPECT_EQ(win.status(), std::string(kSaveDone) + " " + kLogNotWritten);
    ASSERT_EQ(win.t.errors.reported.size(), 1u);
    EXPECT_EQ(win.reportsStartingWith("Cannot write " + (ships.path() / "kav.log").string()), 1);
    EXPECT_EQ(win.t.errors.reported[0].context.errProcedure, "mnuSavePeo_Click");

    // A later save whose lines all went through says nothing of the log.
    std::filesystem::remove(ships.path() / "kav.log");
    // With the link removed the log can be created as a plain file again. The error count below
    // stays at the one from the first save.
    win.action("mnuSavePeo")->trigger();
    EXPECT_EQ(win.status(), kSaveDone);
    EXPECT_EQ(win.t.errors.reported.size(), 1u);
}

TEST(frmHullforgeFiles, BackupCreateCopiesTheCurrentFileAndEnablesBothItems)
{
    LoadedWindow win;
    ASSERT_TRUE(win.action("mnuBUC")->isEnabled());
    ASSERT_FALSE(win.action("mnuRevBU")->isEnabled());
    // Written after the load, so "Backup of kav.peo" already exists when the command runs: it must
    // be replaced without a question.
    win.ships.write("Backup of kav.peo", "old backup");
    const std::size_t errorsBefore = win.t.errors.reported.size();

    win.action("mnuBUC")->trigger();
    EXPECT_EQ(readAll(win.ships.text() + "Backup of kav.peo"), "edited peo");
    EXPECT_TRUE(win.action("mnuBUC")->isEnabled());
    EXPECT_TRUE(win.action("mnuRevBU")->isEnabled());
    EXPECT_TRUE(win.t.prompts.asked.empty());
    EXPECT_EQ(win.t.errors.reported.size(), errorsBefore);
}

TEST(frmHullforgeFiles, AFailedBackupCreateIsReportedAndChangesNoItem)
{
    LoadedWindow win;
    // With the source file gone the copy has nothing to read, so it fails.
    std::filesystem::remove(win.peo);
    const std::size_t errorsBefore = win.t.errors.reported.size();
    win.action("mnuBUC")->trigger();
    ASSERT_EQ(win.t.errors.reported.size(), errorsBefore + 1);
    EXPECT_EQ(win.t.errors.reported.back().context.errProcedure, "mnuBUC_Click");
    EXPECT_FALSE(win.action("mnuRevBU")->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(win.ships.path() / "Backup of kav.peo"));
}

TEST(frmHullforgeFiles, BackupLoadRestoresThePeoAndReloadsTheShip)
{
    LoadedWindow win;
    const std::string mex = win.ships.write("kav.mex", "edited mex");
    win.ships.write("Backup of kav.peo", "saved peo");
    // The backup was written after the load, so the item is still off, and trigger() does nothing
    // on a disabled action.
    win.action("mnuRevBU")->setEnabled(true);
    // Leaves the first tab, so that index 0 at the end can come only from the reload.
    win.w->findChild<QTabWidget *>("SSTab1")->setCurrentIndex(3);
    const long before = win.reads();

    win.action("mnuRevBU")->trigger();
    EXPECT_EQ(readAll(win.peo), "saved peo");
    // There is no backup of the marker file, so the edited one stays.
    EXPECT_EQ(readAll(mex), "edited mex");
    EXPECT_EQ(win.reads(), before + 1);
    EXPECT_EQ(win.w->findChild<QTabWidget *>("SSTab1")->currentIndex(), 0);
    EXPECT_TRUE(win.t.prompts.asked.empty());
}

TEST(frmHullforgeFiles, BackupLoadWithOnlyAMarkerBackupRestoresItAndReloads)
{
    LoadedWindow win;
    const std::string mex = win.ships.write("kav.mex", "edited mex");
    win.ships.write("Backup of kav.mex", "saved mex");
    win.action("mnuRevBU")->setEnabled(true);
    const long before = win.reads();

    win.action("mnuRevBU")->trigger();
    // The ship file has no backup and keeps its edits, yet it is read again together with the
    // restored marker file.
    EXPECT_EQ(readAll(win.peo), "edited peo");
    EXPECT_EQ(readAll(mex), "saved mex");
    EXPECT_EQ(win.reads(), before + 1);
    EXPECT_TRUE(win.t.prompts.asked.empty());
}

TEST(frmHullforgeFiles, BackupLoadWithoutABackupSaysSoAndChangesNothing)
{
    LoadedWindow win;
    win.action("mnuRevBU")->setEnabled(true);
    const long before = win.reads();

    win.action("mnuRevBU")->trigger();
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    // The message names the file without its folder. No read follows, as nothing was restored.
    EXPECT_EQ(win.t.prompts.asked[0].text, "No backup of kav.peo exists!");
    EXPECT_EQ(readAll(win.peo), "edited peo");
    EXPECT_EQ(win.reads(), before);
}

TEST(frmHullforgeFiles, ReloadEmptiesTheLodListAndMarkerTreeAndReadsTheFileAgain)
{
    LoadedWindow win;
    // Entries put in by hand, since the reload has to clear what an earlier ship left in both
    // lists.
    win.w->lstLodFiles->addItem("kav_lod1.peo");
    new QTreeWidgetItem(win.w->treeMex, QStringList{"Guns"});
    const long before = win.reads();

    win.action("mnuReload")->trigger();
    EXPECT_EQ(win.w->lstLodFiles->count(), 0);
    EXPECT_EQ(win.w->treeMex->topLevelItemCount(), 0);
    EXPECT_EQ(win.reads(), before + 1);
    // The LOD list and marker tree are emptied, not filled again: the trace shows no LOD or SHP
    // file being loaded.
    EXPECT_TRUE(std::none_of(win.fakes.trace.begin(), win.fakes.trace.end(), [](auto &line) {
        return line.rfind("loadLodFile", 0) == 0 || line.rfind("loadShpFile", 0) == 0;
    }));
}

TEST(frmHullforgeFiles, HelpAboutShowsTheProgramAndClosesOnOK)
{
    LoadedWindow win;
    win.t.prefs.info.appVersion = "2.0";
    bool checked = false;
    // The trigger below does not return until the dialog is closed, so the checks are queued first
    // and run in the dialog's own event loop. The checked flag shows that they did run to their
    // end.
    QTimer::singleShot(0, [&] {
        auto *about = qobject_cast<frmAbout *>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), "About Hullforge");
        EXPECT_EQ(about->Label1->text(), "Hullforge");
        EXPECT_EQ(about->Label2->text(), "2.0");
        EXPECT_EQ(about->Label3->text(), "Contributions and thanks:");
        EXPECT_GT(about->Text1->document()->blockCount(), 1);
        EXPECT_EQ(about->cmdOK->text(), "OK");
        checked = true;
        about->cmdOK->click();
    });
    win.action("mnuHelpAbout")->trigger();
    EXPECT_TRUE(checked);
    EXPECT_EQ(win.w->findChild<frmAbout *>(), nullptr); // gone once closed
}

} // namespace
} // namespace hf
