/*
 * Checks the error window and the reporter that opens it: the report text, the controls, and what
 * Copy, Resume and End do. SetErrorContext or Guarded supplies the module, function and step
 * lines, while the description comes with the error itself. ReportError holds its caller until the
 * modal window closes, so a test registers its WhenModal handler before the call that fails, and
 * that handler has to close the window for the test to go on.
 */
#include "frame/ui/frmError.h"
#include "base/ErrorContext.h"
#include "base/Services.h"
#include "frame/ui/UiErrorReporter.h"
#include "support/TestServices.h"
#include "ui/ModalHelpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace hf {
namespace {

const std::string kTitle = "Hullforge v2.0 beta 2";

TEST(frmError, ReportHasAParametersLineOnlyForAStep)
{
    // An empty step drops the whole Parameters line instead of leaving it blank. The report's
    // lines end in CR LF.
    const struct {
        std::string step;
        std::string report;
    } cases[] = {
        {"", kTitle + "\r\nError: Overflow\r\nIn module: modPEO\r\nIn function: ReadPEO\r\n"},
        {"ship.peo", kTitle
                         + "\r\nError: Overflow\r\nIn module: modPEO\r\nIn function: "
                           "ReadPEO\r\nParameters: ship.peo\r\n"},
    };
    for (const auto &c : cases) {
        SetErrorContext("modPEO", "ReadPEO", c.step);
        EXPECT_EQ(ErrorReportText(kTitle, "Overflow"), c.report) << c.step;
    }
}

TEST(frmError, WindowHasItsControlsAndCaption)
{
    frmError window;
    EXPECT_EQ(window.windowTitle(), "An Error has occured!");
    for (const char *name : {"txtError", "Label1", "Label2"})
        EXPECT_NE(window.findChild<QWidget *>(name), nullptr) << name;
    const struct {
        const char *name;
        const char *caption;
    } buttons[] = {{"cmdClose", "Resume"}, {"cmdCopy", "Copy"}, {"cmdEndHullforge", "End"}};
    for (const auto &b : buttons) {
        auto *button = window.findChild<QPushButton *>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.caption);
    }
    EXPECT_EQ(window.findChild<QLabel *>("Label2")->text(),
              "Warning! Resuming may mean loss and/or corruption of data!");
}

// Throws from a nested call, so the failure unwinds through the guarded body before it is handled.
void subscriptOutOfRange()
{
    throw Error("Subscript out of range");
}

// A core procedure that fails, run under the shared failure handler as the program runs it.
bool failingProcedure(Services &services, bool &laterStepRan)
{
    // Guarded catches the throw and returns false, so laterStepRan keeps the caller's value.
    // "object 3" is the step that becomes the Parameters line.
    return Guarded(services, "modTest", "FailingProcedure", "object 3", [&] {
        subscriptOutOfRange();
        laterStepRan = true;
    });
}

TEST(frmError, ShowsTheFailureCopiesItAndResumeLetsTheCallerCarryOn)
{
    test::TestServices ts;
    UiErrorReporter reporter(ts.prefs);
    Services services{ts.log, ts.prompts, reporter, ts.progress, ts.prefs, ts.switches};

    const std::string expected = kTitle
                                 + "\r\nError: Subscript out of range\r\nIn module: modTest\r\n"
                                   "In function: FailingProcedure\r\nParameters: object 3\r\n";
    std::string shown;
    bool openAfterCopy = false;
    // A known text first, so a Copy that did nothing can't pass on leftovers.
    QGuiApplication::clipboard()->setText("something else");
    // Runs while the window is open, inside the failing Guarded call. A failed ASSERT leaves just
    // this lambda, not the test.
    test::WhenModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmError *>(modal);
        ASSERT_NE(window, nullptr);
        shown = window->txtError->toPlainText().toStdString();
        QTest::mouseClick(window->cmdCopy, Qt::LeftButton);
        openAfterCopy = window->isVisible();
        QTest::mouseClick(window->cmdClose, Qt::LeftButton);
    });

    bool laterStepRan = false;
    bool completed = true;
    bool callerCarriedOn = false;
    // The inner Guarded has already handled the error and returns false without rethrowing, so
    // this outer body runs to its end and yields true.
    const bool callerCompleted = Guarded(services, "modTest", "Caller", "", [&] {
        completed = failingProcedure(services, laterStepRan);
        callerCarriedOn = true;
    });

    EXPECT_FALSE(completed);
    EXPECT_FALSE(laterStepRan); // the rest of the failed procedure is skipped
    EXPECT_TRUE(callerCarriedOn);
    EXPECT_TRUE(callerCompleted);
    // The text box gives its lines back with LF, whereas the clipboard below must hold the CR LF
    // text.
    EXPECT_EQ(shown, "Hullforge v2.0 beta 2\nError: Subscript out of range\nIn module: modTest\n"
                     "In function: FailingProcedure\nParameters: object 3\n");
    EXPECT_TRUE(openAfterCopy);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
    // Resume hides the window; the reporter keeps it for the next error.
    ASSERT_NE(reporter.window(), nullptr);
    EXPECT_FALSE(reporter.window()->isVisible());
}

TEST(frmError, TheWindowIsReusedAndShowsFourLinesWithoutAStep)
{
    test::TestServices ts;
    UiErrorReporter reporter(ts.prefs);
    std::vector<std::string> shown;
    const auto readAndResume = [&](QWidget *modal) {
        auto *window = qobject_cast<frmError *>(modal);
        shown.push_back(window->txtError->toPlainText().toStdString());
        window->cmdClose->click();
    };

    SetErrorContext("modA", "First", "");
    test::WhenModal(readAndResume);
    reporter.ReportError("Overflow");
    frmError *first = reporter.window();
    // The second report must take its lines from this new context, with nothing left of modA.
    SetErrorContext("modB", "Second", "step");
    test::WhenModal(readAndResume);
    reporter.ReportError("Type mismatch");

    // The same pointer shows that the second error did not build another window.
    EXPECT_EQ(reporter.window(), first);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], kTitle + "\nError: Overflow\nIn module: modA\nIn function: First\n");
    EXPECT_EQ(shown[1], kTitle
                            + "\nError: Type mismatch\nIn module: modB\nIn function: "
                              "Second\nParameters: step\n");
}

TEST(frmError, EndEndsTheProcessAtOnce)
{
    test::TestServices ts;
    UiErrorReporter reporter(ts.prefs);
    std::vector<int> exits;
    // Records the exit code in place of ending the test process.
    reporter.setExitFunction([&](int code) {
        exits.push_back(code);
        // The real exit never returns; here the window is closed so the test goes on.
        reporter.window()->reject();
    });
    test::WhenModal(
        [](QWidget *modal) { qobject_cast<frmError *>(modal)->cmdEndHullforge->click(); });
    reporter.ReportError("Overflow");
    EXPECT_EQ(exits, std::vector<int>{0});
}

} // namespace
} // namespace hf
