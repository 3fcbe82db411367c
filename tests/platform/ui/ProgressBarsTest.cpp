// A progress bar's step is painted with the next pass of the event loop, not at once: in the
// main window each immediate repaint composited the whole window.
#include "platform/ui/ProgressBars.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace hf {
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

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
