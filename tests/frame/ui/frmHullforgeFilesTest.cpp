#include "frame/ui/frmAbout.h"
#include "frame/ui/frmHullforge.h"

#include "support/FakeFrame.h"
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
    std::unique_ptr<frmHullforge> w;

    LoadedWindow()
    {
        peo = ships.write("kav.peo", "edited peo");
        t.prefs.AlwaysShowBackup = false;
        FrameEnvironment env{folder.path(), peo, {}, [] {}};
        w = std::make_unique<frmHullforge>(ship, t.services, fakes.ports(), env);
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
        return std::count(fakes.trace.begin(), fakes.trace.end(), "importPEO " + peo);
    }
};

TEST(frmHullforgeFiles, BackupCreateCopiesTheCurrentFileAndEnablesBothItems)
{
    LoadedWindow win;
    ASSERT_TRUE(win.action("mnuBUC")->isEnabled());
    ASSERT_FALSE(win.action("mnuRevBU")->isEnabled());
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
    win.action("mnuRevBU")->setEnabled(true);
    win.w->findChild<QTabWidget *>("SSTab1")->setCurrentIndex(3);
    const long before = win.reads();

    win.action("mnuRevBU")->trigger();
    EXPECT_EQ(readAll(win.peo), "saved peo");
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
    EXPECT_EQ(win.t.prompts.asked[0].text, "No backup of kav.peo exists!");
    EXPECT_EQ(readAll(win.peo), "edited peo");
    EXPECT_EQ(win.reads(), before);
}

TEST(frmHullforgeFiles, ReloadEmptiesTheLodListAndMarkerTreeAndReadsTheFileAgain)
{
    LoadedWindow win;
    win.w->lstLodFiles->addItem("kav_lod1.peo");
    new QTreeWidgetItem(win.w->treeMex, QStringList{"Guns"});
    const long before = win.reads();

    win.action("mnuReload")->trigger();
    EXPECT_EQ(win.w->lstLodFiles->count(), 0);
    EXPECT_EQ(win.w->treeMex->topLevelItemCount(), 0);
    EXPECT_EQ(win.reads(), before + 1);
    EXPECT_TRUE(std::none_of(win.fakes.trace.begin(), win.fakes.trace.end(), [](auto &line) {
        return line.rfind("loadLodFile", 0) == 0 || line.rfind("loadShpFile", 0) == 0;
    }));
}

TEST(frmHullforgeFiles, HelpAboutShowsTheProgramAndClosesOnOK)
{
    LoadedWindow win;
    win.t.prefs.info.appVersion = "2.0";
    bool checked = false;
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
