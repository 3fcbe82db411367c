#pragma once

#include "base/Services.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace hf {

struct Preferences;

// A "Text|*.a;*.b|Other|*.c" filter as Qt name filters ("Text (*.a *.b)", ...). "*.*" means
// every file; patterns get their upper-case twin, as the game's files come from a platform
// that ignores case.
QStringList NameFiltersFromFilter(const std::string &filter);

// The core's questions on Qt dialogs. Texts pass as the program's 8-bit text. A message or
// input box without a title of its own shows the program title.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(const Preferences &prefs, QWidget *parent = nullptr);

    MsgResult MsgBox(const std::string &text, MsgButtons buttons, MsgIcon icon,
                     const std::string &title) override;
    std::string InputBox(const std::string &prompt, const std::string &title,
                         const std::string &defaultText) override;
    std::optional<std::string> OpenFileName(const FileChoice &choice) override;
    std::optional<std::string> SaveFileName(const FileChoice &choice) override;
    std::optional<std::pair<std::string, int>>
    OpenFileNameAndFilter(const FileChoice &choice) override;

    // The window the dialogs are centred on (none: the dialogs have no owner).
    void setParentWindow(QWidget *parent) { parent_ = parent; }

private:
    QString titleOr(const std::string &title) const;
    std::optional<std::string> fileName(const FileChoice &choice, bool save,
                                        int *selectedFilter = nullptr);

    const Preferences &prefs_;
    QWidget *parent_;
};

} // namespace hf
