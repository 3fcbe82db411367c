// A progress bar's step is painted with the next pass of the event loop, not at once: in the
// main window each immediate repaint flushed the whole window.
#include "platform/ui/ProgressBars.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace hf {
namespace {

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A long operation moves its bar thousands of times between two catch-ups with the window;
// the bar is painted at the catch-up, once, never at each step (each would be a paint and a
// flush of the whole window). The steps include range changes and a value beyond the old
// range, which the toolkit's bar answers with a paint of its own.
TEST(ShowProgress, StepsArePaintedAtTheNextCatchUpOnly)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new QProgressBar(&window);
    layout->addWidget(bar);
    window.resize(300, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);

    PaintCounter painted;
    bar->installEventFilter(&painted);
    for (int maximum : {4000, 0, 100, 4000}) {
        for (int i = 0; i <= maximum; ++i)
            ShowProgress(*bar, i, maximum);
    }
    EXPECT_EQ(painted.paints, 0);
    EXPECT_EQ(bar->value(), 4000);
    EXPECT_EQ(bar->maximum(), 4000);
    QTest::qWait(50);
    EXPECT_GE(painted.paints, 1);
    bar->removeEventFilter(&painted);
}

TEST(ShowProgress, PaintsTheStepWithTheNextPassOfTheEventLoop)
{
    QWidget window;
    auto *bar = new QProgressBar(&window);
    bar->setTextVisible(true);
    (new QVBoxLayout(&window))->addWidget(bar);
    window.resize(300, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct {
        const char *what;
        int value;
        int maximum;
        int shownValue;
        int shownMaximum;
    } cases[] = {
        {"a step", 37, 100, 37, 100},
        {"an empty list's full bar", 0, 0, 1, 1},
        {"a step again", 3, 10, 3, 10},
    };
    PaintCounter counter;
    bar->installEventFilter(&counter);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QCoreApplication::processEvents();
        counter.paints = 0;
        ShowProgress(*bar, c.value, c.maximum);
        EXPECT_EQ(counter.paints, 0);
        EXPECT_EQ(bar->value(), c.shownValue);
        EXPECT_EQ(bar->maximum(), c.shownMaximum);
        EXPECT_TRUE(bar->updatesEnabled());
        QTest::qWait(50);
        EXPECT_GE(counter.paints, 1);
    }
}

} // namespace
} // namespace hf
