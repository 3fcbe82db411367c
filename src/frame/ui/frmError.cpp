/*
 * Turns a failure into a text report and shows it in a dialog that can copy it, carry on or end
 * the process. setFailure only stores the title and description; showing the window runs
 * showEvent, which has Form_Activate build the report from them and the shared error context as it
 * is at that moment. So setFailure has to come before the window is shown.
 */
#include "frame/ui/frmError.h"

#include "base/ErrorContext.h"
#include "base/Paths.h"
#include "platform/ui/QtText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace hf {

std::string ErrorReportText(const std::string &appTitle, const std::string &description)
{
    const ErrorContext &context = errorContext();
    std::string report = appTitle + "\r\n";
    report += "Error: " + description + "\r\n";
    report += "In module: " + context.errModule + "\r\n";
    report += "In function: " + context.errProcedure + "\r\n";
    // A report has four lines without a step and five with one.
    if (!context.errStep.empty())
        report += "Parameters: " + context.errStep + "\r\n";
    return report;
}

frmError::frmError(QWidget *parent)
    : QDialog(parent)
    , exit_([](int code) {
        // At once: no shutdown question, no clean-up; the logs are closed after every line.
        std::_Exit(code);
    })
{
    setObjectName("frmError");
    setWindowTitle("An Error has occured!");
    setModal(true);

    txtError = new QPlainTextEdit(this);
    txtError->setObjectName("txtError");
    txtError->setReadOnly(true);
    txtError->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtError->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setText("Please report this error to the Hullforge maintainers: press \"Copy\" and "
                    "paste the report below into your message, together with what you were "
                    "doing and the file you were working on.");

    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    Label2->setText("Warning! Resuming may mean loss and/or corruption of data!");

    cmdClose = new QPushButton("Resume", this);
    cmdClose->setObjectName("cmdClose");
    cmdCopy = new QPushButton("Copy", this);
    cmdCopy->setObjectName("cmdCopy");
    cmdEndHullforge = new QPushButton("End", this);
    cmdEndHullforge->setObjectName("cmdEndHullforge");
    // Enter presses Resume unless another button has the focus.
    cmdClose->setDefault(true);

    // Created without a parent: addLayout below hands it to the main layout, which then owns it.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdCopy);
    buttons->addStretch();
    buttons->addWidget(cmdEndHullforge);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    // The stretch of 1 gives the report box the extra height when the window grows.
    layout->addWidget(txtError, 1);
    layout->addWidget(Label2);
    layout->addLayout(buttons);
    resize(480, 300);

    connect(cmdClose, &QPushButton::clicked, this, &frmError::cmdClose_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &frmError::cmdCopy_Click);
    connect(cmdEndHullforge, &QPushButton::clicked, this, &frmError::cmdEndHullforge_Click);
}

void frmError::setFailure(std::string appTitle, std::string description)
{
    appTitle_ = std::move(appTitle);
    description_ = std::move(description);
}

void frmError::setExitFunction(std::function<void(int)> exitFunction)
{
    exit_ = std::move(exitFunction);
}

void frmError::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without this call a reused window would still show the previous failure, since setFailure
    // leaves the box alone.
    Form_Activate();
}

void frmError::Form_Activate()
{
    // The box shows lines; the CR LF of the report come back when it is copied.
    QString report = toQt(ErrorReportText(appTitle_, description_));
    report.replace("\r\n", "\n");
    txtError->setPlainText(report);
}

void frmError::cmdClose_Click()
{
    accept();
}

void frmError::cmdCopy_Click()
{
    QString text = txtError->toPlainText();
    // The box returns bare line feeds, so no CR is doubled: "a\nb" becomes "a\r\nb". Line feeds
    // inside the description become CR LF too.
    text.replace("\n", "\r\n");
    QGuiApplication::clipboard()->setText(text);
}

void frmError::cmdEndHullforge_Click()
{
    // Nothing here closes the window, so it stays open if a replaced exit function returns.
    exit_(0);
}

} // namespace hf
