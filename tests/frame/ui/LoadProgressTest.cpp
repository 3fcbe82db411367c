// The progress bars of the main window as the long operations drive them.
#include "frame/ui/frmHullforge.h"

#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <QProgressBar>

#include <gtest/gtest.h>

namespace hf {
namespace {

// A bar whose range is empty is Qt's busy indicator, which animates without end: under a modal
// window (an error during a load) it would keep repainting the main window. A step with
// nothing to do (an empty list, a ship without textures) shows a full bar instead.
TEST(LoadProgress, AStepWithNothingToDoShowsAFullBarNotTheBusyIndicator)
{
    test::TestServices t;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder folder;
    FrameEnvironment env{folder.path(), {}, {}, [] {}};
    frmHullforge w(ship, t.services, fakes.ports(), env);
    Progress &progress = w.services().progress;
    const struct {
        int bar;
        QProgressBar *shown;
    } bars[] = {{0, w.prgLoadTextures}, {1, w.prgStatus2}};
    for (const auto &b : bars) {
        progress.SetProgress(b.bar, 0, 0);
        EXPECT_LT(b.shown->minimum(), b.shown->maximum()) << b.bar;
        EXPECT_EQ(b.shown->value(), b.shown->maximum()) << b.bar;
        progress.SetProgress(b.bar, 3, 10);
        EXPECT_EQ(b.shown->maximum(), 10) << b.bar;
        EXPECT_EQ(b.shown->value(), 3) << b.bar;
        progress.SetProgress(b.bar, 12, 10);
        EXPECT_EQ(b.shown->value(), 10) << b.bar;
    }
}

} // namespace
} // namespace hf
