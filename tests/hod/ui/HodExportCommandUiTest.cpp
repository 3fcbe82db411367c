/*
 * Drives the HOD export from its menu actions and checks which phases become available, what the
 * user is told and what is left on disk. ExportWindow builds a main window over a two-object ship
 * and a scratch work folder; tests trigger its actions and read the answers back from the scripted
 * prompts. The four phases run in order, since a later one builds on what an earlier one left in
 * ship.hodExport. One test works on the command object without a window, to watch the busy state
 * and the pointer at each question. A QApplication must already exist, because widgets are created
 * and the override cursor is read.
 */
#include "frame/ui/frmHullforge.h"
#include "hod/HodFixtures.h"
#include "hod/ui/HodExportCommand.h"
#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace hf {
namespace {

struct ExportWindow {
    // Members are built in this order and destroyed in reverse, so the services, ports, ship and
    // environment handed to the window exist before it and outlive it. Keep w last.
    test::TestServices t;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder program;
    test::ScratchFolder work;
    FrameEnvironment env{program.path(), "", {}, [] {}};
    frmHullforge w{ship, t.services, fakes.ports(), env};

    ExportWindow()
    {
        ship.model = test::texturedShip({"hull"}, {0}, {{0, 0}, {0}});
        ship.model.objects[1].motherKey = 1;
        work.write("hull[1].dds", test::ddsFile(8, 8, 1));
        work.write("hull[2].dds", test::ddsFile(8, 8, 1));
        auto *command = w.findChild<HodExportCommand *>("hodExportCommand");
        // A fatal ASSERT returns from its function and so cannot be used in a constructor; the
        // failure is recorded here and the null check below keeps the setup from crashing.
        EXPECT_NE(command, nullptr);
        if (command)
            command->setCurrentFolder(work.path());
    }
    // Gives null when the window has no action of that name, so a test asserts all four before it
    // calls enabled(), which dereferences them unchecked.
    QAction *item(int i) const { return w.findChild<QAction *>(QString("mnuMovetoHOD_%1").arg(i)); }
    std::vector<bool> enabled() const
    {
        return {item(0)->isEnabled(), item(1)->isEnabled(), item(2)->isEnabled(),
                item(3)->isEnabled()};
    }
    // With nothing asked yet the result is empty, so a missing message fails the comparison
    // instead of reading the back of an empty vector.
    std::string lastMessage() const
    {
        return t.prompts.asked.empty() ? std::string() : t.prompts.asked.back().text;
    }
};

TEST(HodExportCommandUi, EachPhaseOpensTheNextAndClosesTheOnesBeyond)
{
    ExportWindow x;
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(x.item(i), nullptr) << i;
    EXPECT_EQ(x.item(0)->text(), "move LOD&0 PEO to HOD");
    // Opening the later phases by hand makes their closing visible: phase 1 must turn the row into
    // true, true, false, false.
    for (QAction *a : {x.item(1), x.item(2), x.item(3)})
        a->setEnabled(true); // as after a whole export

    x.item(0)->trigger();
    EXPECT_EQ(x.lastMessage(), "All LOD0 loaded, you may continue to phase 2, loading LOD1.");
    // The hourglass is gone and the menus are back once the phase is over.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(x.w.menuBar()->isEnabled());
    EXPECT_EQ(x.enabled(), (std::vector<bool>{true, true, false, false}));
    // Phase 1 stores how many objects it converted; phase 2 holds the ship's current count against
    // it.
    EXPECT_EQ(x.ship.hodExport.hodObjectCount, 2);

    // A ship of more objects than phase 1 converted is refused; nothing changes.
    x.ship.model.objects.push_back(x.ship.model.objects.back());
    x.item(1)->trigger();
    EXPECT_NE(x.lastMessage().find("phase 1 of the HOD export converted 2"), std::string::npos)
        << x.lastMessage();
    EXPECT_EQ(x.enabled(), (std::vector<bool>{true, true, false, false}));
    // Still the one LOD from phase 1, so the refused phase left no second one in the export being
    // built.
    EXPECT_EQ(x.ship.hodExport.hodOut.hvmd.mult[0].lodCount, 1);
    // Two objects again, matching the stored count, so phase 2 can be repeated without redoing
    // phase 1.
    x.ship.model.objects.pop_back();

    x.item(1)->trigger();
    EXPECT_EQ(x.enabled(), (std::vector<bool>{true, true, true, false}));
    x.item(2)->trigger();
    EXPECT_EQ(x.enabled(), (std::vector<bool>{true, true, true, true}));
    x.item(3)->trigger();
    EXPECT_EQ(x.lastMessage(), "HOD ready & saved..");
    EXPECT_EQ(x.enabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_TRUE(std::filesystem::exists(x.work.path() / "kav_osprey.hod"));
}

// Notes, at each question, whether the command was busy and whether the normal pointer showed.
class PointerWatchingPrompts : public test::ScriptedPrompts {
public:
    explicit PointerWatchingPrompts(const test::RecordingProgress &progress)
        : progress_(progress)
    {}
    MsgResult MsgBox(const std::string &text, MsgButtons buttons, MsgIcon icon,
                     const std::string &title) override
    {
        // The state is sampled before the base class answers, so each entry describes the moment
        // the question comes up.
        busyAt.push_back(progress_.busy);
        const QCursor *pointer = QApplication::overrideCursor();
        // No override cursor counts as false, so a true entry means that an arrow was set as the
        // override while the question was open.
        arrowAt.push_back(pointer && pointer->shape() == Qt::ArrowCursor);
        return ScriptedPrompts::MsgBox(text, buttons, icon, title);
    }
    std::vector<bool> busyAt;
    std::vector<bool> arrowAt;

private:
    const test::RecordingProgress &progress_;
};

TEST(HodExportCommandUi, APhaseIsBusyThroughoutAndAsksItsQuestionsWithTheNormalPointer)
{
    test::TestServices t;
    // The watcher refers to the same progress object that goes into the services below, so it sees
    // the busy flag the command sets. That object must outlive it.
    PointerWatchingPrompts prompts(t.progress);
    Services services{t.log, prompts, t.errors, t.progress, t.prefs, t.switches};
    test::ScratchFolder work;
    work.write("hull[1].dds", test::ddsFile(8, 8, 1));
    work.write("hull[2].dds", test::ddsFile(8, 8, 1));
    Ship ship;
    ship.model = test::texturedShip({"hull"}, {0}, {{0, 0}});
    HodExportCommand command(ship, services, {});
    command.setCurrentFolder(work.path());

    command.mnuMovetoHOD_Click(0);
    // The shader question on the way and the closing message at least.
    ASSERT_GE(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked.back().text,
              "All LOD0 loaded, you may continue to phase 2, loading LOD1.");
    // The expected vector takes its length from the questions asked, so this checks both that each
    // question was sampled and that each sample was true.
    EXPECT_EQ(prompts.busyAt, std::vector<bool>(prompts.asked.size(), true));
    EXPECT_EQ(prompts.arrowAt, std::vector<bool>(prompts.asked.size(), true));
    EXPECT_FALSE(t.progress.busy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(HodExportCommandUi, TheGoblinCommandSaysTwiceThatItIsNotThereYet)
{
    ExportWindow x;
    auto *goblins = x.w.findChild<QAction *>("mnuMoveGtoHOD");
    ASSERT_NE(goblins, nullptr);
    EXPECT_EQ(goblins->text(), "move &Goblins to HOD");
    goblins->trigger();
    // Fatal on a wrong count, because the next two lines index both entries.
    ASSERT_EQ(x.t.prompts.asked.size(), 2u);
    EXPECT_EQ(x.t.prompts.asked[0].text, "Not implemented yet.");
    EXPECT_EQ(x.t.prompts.asked[1].text, "Not implemented yet.");
}

} // namespace
} // namespace hf
