#include "frame/ui/DesktopServices.h"

#include "frame/Paths.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include <iostream>

namespace hf {

namespace {

// Accepts each line and drops it, so code can log without testing whether a log exists.
class SilentLog : public Log {
public:
    void WriteLog(const std::string &, int) override {}
    void WriteMainLog(const std::string &) override {}
    void LogLine(const std::string &) override {}
};

QString qt(const std::string &text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// "Text|*.a;*.b|Other|*.c" as Qt's "Text (*.a *.b);;Other (*.c)".
QStringList qtFilters(const std::string &filter) {
    // The parts alternate between label and patterns: "Ships|*.peo;*.geo" yields the single entry
    // "Ships (*.peo *.geo)". A last label without patterns is dropped, because the loop needs both
    // halves of a pair.
    const QStringList parts = qt(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters;
}

class DesktopPrompts : public Prompts {
public:
    // Keeps a reference, not a copy, so the preferences must outlive this object, and a later
    // change of the title shows in the next dialog.
    explicit DesktopPrompts(const Preferences &prefs)
        : prefs_(prefs) {}
    MsgResult MsgBox(const std::string &text, MsgButtons buttons, MsgIcon icon,
                     const std::string &title) override {
        QMessageBox box(QApplication::activeWindow());
        box.setText(qt(text));
        box.setWindowTitle(qt(title.empty() ? prefs_.info.appTitle : title));
        box.setIcon(icon == MsgIcon::Critical      ? QMessageBox::Critical
                    : icon == MsgIcon::Question    ? QMessageBox::Question
                    : icon == MsgIcon::Exclamation ? QMessageBox::Warning
                    : icon == MsgIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::NoIcon);
        if (buttons == MsgButtons::YesNo)
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        else if (buttons == MsgButtons::YesNoCancel)
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        else if (buttons == MsgButtons::OKCancel)
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        else
            box.setStandardButtons(QMessageBox::Ok);
        // Any button not listed here counts as OK, which covers the box that has only an OK
        // button.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        case QMessageBox::Cancel:
            return MsgResult::Cancel;
        default:
            return MsgResult::OK;
        }
    }
    std::string InputBox(const std::string &prompt, const std::string &title,
                         const std::string &defaultText) override {
        bool ok = false;
        const QString text = QInputDialog::getText(
            QApplication::activeWindow(), qt(title.empty() ? prefs_.info.appTitle : title),
            qt(prompt), QLineEdit::Normal, qt(defaultText), &ok);
        // A cancelled dialog and an emptied field both come back as an empty string, so callers
        // cannot tell them apart.
        return ok ? Utf8ToCp1252(text.toStdString()) : std::string();
    }
    std::optional<std::string> OpenFileName(const FileChoice &choice) override {
        return ask(choice, QFileDialog::AcceptOpen);
    }
    std::optional<std::string> SaveFileName(const FileChoice &choice) override {
        return ask(choice, QFileDialog::AcceptSave);
    }

private:
    std::optional<std::string> ask(const FileChoice &choice, QFileDialog::AcceptMode mode) {
        QFileDialog dialog(QApplication::activeWindow(), qt(choice.title), qt(choice.initialDir));
        dialog.setAcceptMode(mode);
        const QStringList filters = qtFilters(choice.filter);
        dialog.setNameFilters(filters);
        // filterIndex counts from 1, so 1 selects filters[0]. With two filters, 0 or 3 is out of
        // range and leaves the dialog's own selection in place.
        if (choice.filterIndex >= 1 && choice.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[choice.filterIndex - 1]);
        if (!choice.fileName.empty())
            dialog.selectFile(qt(choice.fileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = dialog.selectedFiles().first();
        std::error_code ec;
        // Makes the chosen file's folder the working directory of the whole process, so relative
        // paths resolve there from now on. The error code keeps a failed change from throwing, and
        // the chosen name is returned all the same.
        fs::current_path(fs::path(chosen.toStdString()).parent_path(), ec);
        return Utf8ToCp1252(chosen.toStdString());
    }
    const Preferences &prefs_;
};

class DesktopErrors : public ErrorReporter {
public:
    void ReportError(const std::string &description) override {
        // The module, function and parameters come from the shared error context as it stands now,
        // so they name whatever was set last before the report. The parameters line is left out
        // when no step was recorded.
        const ErrorContext &c = errorContext();
        std::string text = "Error: " + description + "\nIn module: " + c.errModule
                           + "\nIn function: " + c.errProcedure;
        if (!c.errStep.empty())
            text += "\nParameters: " + c.errStep;
        QMessageBox::critical(QApplication::activeWindow(), "Hullforge", qt(text));
    }
};

// Lets code report its progress where nothing displays it; status texts sent here are lost.
class NoProgress : public Progress {
public:
    void SetBusy(bool) override {}
    void SetStatus(const std::string &) override {}
    void SetProgress(int, int, int) override {}
};

Preferences firstStartPrefs() {
    Preferences p;
    p.info = {"Hullforge", "2.0 beta 2", "Hullforge v2.0 beta 2"};
    // 1026 is the base-game format, the value SetSaveType sets when the expansion is not chosen.
    p.DefaultFileFormat = 1026;
    return p;
}

} // namespace

// The services value is built from the objects behind the pointers, so they must exist first, and
// the prompts need prefs. Members are initialised in the order the class declares them, not in the
// order of this list, so reordering the declarations can break this.
DesktopServices::DesktopServices()
    : prefs(firstStartPrefs())
    , log(std::make_unique<SilentLog>())
    , prompts(std::make_unique<DesktopPrompts>(prefs))
    , errors(std::make_unique<DesktopErrors>())
    , progress(std::make_unique<NoProgress>())
    , services{*log, *prompts, *errors, *progress, prefs, switches} {}

DesktopServices::~DesktopServices() = default;

} // namespace hf
