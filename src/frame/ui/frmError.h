#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hf {

// The report shown for a failure: the program title, the failure and the error context, each
// line ended by CR LF; the "Parameters: " line only when the context has a step.
std::string ErrorReportText(const std::string &appTitle, const std::string &description);

// The error window: shows a run-time failure with the error context recorded last. Shown
// modally without an owner; "Resume" closes it so the failed procedure's caller carries on,
// "End" ends the process at once.
class frmError : public QDialog {
    Q_OBJECT
public:
    explicit frmError(QWidget *parent = nullptr);

    // The failure to show; the report is built from it (and the current error context) every
    // time the window is activated.
    void setFailure(std::string appTitle, std::string description);
    // Ends the process; replaceable so tests can watch "End" without ending the test run.
    void setExitFunction(std::function<void(int)> exitFunction);

    void Form_Activate();
    void cmdClose_Click();
    void cmdCopy_Click();
    void cmdEndHullforge_Click();

    QPlainTextEdit *txtError;
    QLabel *Label1;
    QLabel *Label2;
    QPushButton *cmdClose;
    QPushButton *cmdCopy;
    QPushButton *cmdEndHullforge;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::string appTitle_;
    std::string description_;
    std::function<void(int)> exit_;
};

} // namespace hf
