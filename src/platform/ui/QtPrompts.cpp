/*
 * Puts the program's message, input and file questions to the user as modal Qt dialogs and turns
 * the answers back into the program's own values. A message passes through the helper switches
 * twice: the button set and icon become Qt's on the way in, and the clicked button becomes a
 * result on the way out. The file questions share one routine, which builds its filter list from
 * the program's filter string. That routine also uses the process's current directory, both as the
 * starting folder when none is given and as the record of the last accepted choice.
 */
#include "platform/ui/QtPrompts.h"

#include "base/Paths.h"
#include "base/Preferences.h"
#include "platform/ui/QtText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace hf {

namespace {

// A set added to MsgButtons needs a case here, in firstButton and in resultOf. Without one, the
// box shows a lone OK button, yet closing it without a click answers Cancel.
QMessageBox::StandardButtons standardButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
        return QMessageBox::Ok;
    case MsgButtons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::YesNoToAll:
        return QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll;
    }
    return QMessageBox::Ok;
}

// The first button of each set is the default, as the callers expect.
QMessageBox::StandardButton firstButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
    case MsgButtons::OKCancel:
        return QMessageBox::Ok;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo:
    case MsgButtons::YesNoToAll:
        return QMessageBox::Yes;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

MsgResult resultOf(QMessageBox::StandardButton button, MsgButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return MsgResult::OK;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Abort:
        return MsgResult::Abort;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    case QMessageBox::Ignore:
        return MsgResult::Ignore;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::YesToAll:
        return MsgResult::YesToAll;
    case QMessageBox::NoToAll:
        return MsgResult::NoToAll;
    // Takes in NoButton, which is what a box reports when no button was clicked; the set of
    // buttons then decides.
    default:
        break;
    }
    // Closed some other way: the answer a window's close box gives for the set.
    switch (buttons) {
    case MsgButtons::OK:
        return MsgResult::OK;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoToAll:
        return MsgResult::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgResult::Abort;
    // The remaining sets, OKCancel, YesNoCancel and RetryCancel, all offer Cancel, so the answer
    // is still one of the box's own buttons.
    default:
        return MsgResult::Cancel;
    }
}

// As a wildcard "*.*" asks for a dot in the name and would hide a file called README, so it
// becomes "*".
QString qtPattern(QString pattern)
{
    pattern = pattern.trimmed();
    return pattern == "*.*" ? QString("*") : pattern;
}

} // namespace

// For example, "Ships|*.peo; *.obj|All|*.*" gives "Ships (*.peo *.PEO *.obj *.OBJ)" and "All (*)".
QStringList NameFiltersFromFilter(const std::string &filter)
{
    const QStringList parts = toQt(filter).split('|');
    QStringList filters;
    // Parts go in pairs, description then patterns. A last part without a partner is dropped, so
    // an empty filter string gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString &raw : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString pattern = qtPattern(raw);
            // SkipEmptyParts drops only pieces with no characters; a piece of blanks, as in "*.a;
            // ;*.b", becomes empty once trimmed and is dropped here.
            if (pattern.isEmpty())
                continue;
            patterns << pattern;
            if (pattern.toUpper() != pattern)
                patterns << pattern.toUpper();
        }
        // A pair without patterns still yields a filter, which keeps list positions in step with
        // the pairs that filterIndex counts.
        if (patterns.isEmpty())
            patterns << "*";
        // Qt reads the patterns from the last parenthesised group; a description that already
        // names its patterns ("PEO (*.peo)") loses that group so they show once.
        const qsizetype open = description.lastIndexOf('(');
        // In "PEO (*.peo)" the parenthesis opens at 4 of 11 characters, so the 5 from position 5,
        // "*.peo", are tested and "PEO" remains. "Ships (old)" has no asterisk and stays whole.
        if (description.endsWith(')') && open >= 0) {
            const QString named = description.mid(open + 1, description.size() - open - 2);
            if (named.contains('*'))
                description = description.left(open).trimmed();
        }
        // Both values go into one arg call, so a "%2" inside a description is not taken for a
        // placeholder.
        filters << QString("%1 (%2)").arg(description, patterns.join(' '));
    }
    return filters;
}

// Only a reference to the preferences is kept, so they must outlive this object; the title is read
// anew for each dialog that needs it.
QtPrompts::QtPrompts(const Preferences &prefs, QWidget *parent)
    : prefs_(prefs)
    , parent_(parent)
{}

QString QtPrompts::titleOr(const std::string &title) const
{
    return toQt(title.empty() ? prefs_.info.appTitle : title);
}

MsgResult QtPrompts::MsgBox(const std::string &text, MsgButtons buttons, MsgIcon icon,
                            const std::string &title)
{
    QMessageBox box(messageIcon(icon), titleOr(title), toQt(text), standardButtons(buttons),
                    parent_);
    box.setObjectName("MsgBox");
    box.setDefaultButton(firstButton(buttons));
    box.exec();
    return resultOf(box.standardButton(box.clickedButton()), buttons);
}

// Cancelling returns an empty string, the same as accepting an empty field.
std::string QtPrompts::InputBox(const std::string &prompt, const std::string &title,
                                const std::string &defaultText)
{
    QInputDialog dialog(parent_);
    dialog.setObjectName("InputBox");
    dialog.setWindowTitle(titleOr(title));
    // Comes before the search for labels, because QInputDialog creates its label on demand.
    dialog.setLabelText(toQt(prompt));
    // A long prompt wraps, so the box stays narrower than the screen with its buttons whole.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setWordWrap(true);
    dialog.setTextValue(toQt(defaultText));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return fromQt(dialog.textValue());
}

std::optional<std::string> QtPrompts::OpenFileName(const FileChoice &choice)
{
    return fileName(choice, false);
}

std::optional<std::string> QtPrompts::SaveFileName(const FileChoice &choice)
{
    return fileName(choice, true);
}

std::optional<std::pair<std::string, int>>
QtPrompts::OpenFileNameAndFilter(const FileChoice &choice)
{
    int selected = choice.filterIndex;
    auto name = fileName(choice, false, &selected);
    if (!name)
        return std::nullopt;
    return std::pair{std::move(*name), selected};
}

// Returns nothing on cancel, and then leaves selectedFilter and the current directory untouched.
std::optional<std::string> QtPrompts::fileName(const FileChoice &choice, bool save,
                                               int *selectedFilter)
{
    QFileDialog dialog(parent_, toQt(choice.title));
    dialog.setObjectName(save ? "SaveFileDialog" : "OpenFileDialog");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = NameFiltersFromFilter(choice.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1, so 2 picks filters[1]; 0 or a number past the end leaves Qt's
        // own selection.
        if (choice.filterIndex >= 1 && choice.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[choice.filterIndex - 1]);
    }
    // Precedes selectFile, which can move the dialog to the folder of a full path; setting the
    // directory afterwards would undo that.
    dialog.setDirectory(choice.initialDir.empty() ? QDir::currentPath()
                                                  : pathToQt(choice.initialDir));
    if (!choice.fileName.empty())
        dialog.selectFile(pathToQt(choice.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().first();
    if (selectedFilter) {
        // The position is turned back into a count from 1. If the dialog's filter is not in the
        // list, the caller's starting index stands.
        const qsizetype at = filters.indexOf(dialog.selectedNameFilter());
        if (at >= 0)
            *selectedFilter = static_cast<int>(at) + 1;
    }
    // Files named without a folder are looked for in the current directory, which an
    // accepted choice makes the folder of the file chosen.
    QDir::setCurrent(QFileInfo(chosen).absolutePath());
    // Uses the path conversion, not fromQt: CP1252 cannot hold every file name, and an altered
    // name would no longer lead to the file.
    return pathFromQt(chosen);
}

} // namespace hf
