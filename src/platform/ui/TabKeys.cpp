#include "platform/ui/TabKeys.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

namespace hf {

namespace {

// The innermost tab set of the window that holds the focus, else the window's main one.
QTabWidget *tabSetOfFocus(QWidget &window, QTabWidget &main)
{
    for (QWidget *w = QApplication::focusWidget(); w && w != &window; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w); tabs && tabs->window() == &window)
            return tabs;
    return &main;
}

// The next enabled and visible tab in the direction step, wrapping round; the current one when
// no other is enabled.
void stepTab(QTabWidget &tabs, int step)
{
    const int count = tabs.count();
    int page = tabs.currentIndex();
    for (int pass = 1; pass < count; ++pass) {
        page = (page + step + count) % count;
        if (tabs.isTabEnabled(page) && tabs.isTabVisible(page)) {
            tabs.setCurrentIndex(page);
            return;
        }
    }
}

} // namespace

void InstallTabKeys(QWidget &window, QTabWidget &main)
{
    for (QTabWidget *tabs : window.findChildren<QTabWidget *>())
        tabs->tabBar()->setFocusPolicy(Qt::StrongFocus);
    const QPointer<QTabWidget> mainTabs(&main);
    const auto bind = [&](QKeySequence keys, int step) {
        auto *shortcut = new QShortcut(keys, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, [&window, mainTabs, step] {
            if (mainTabs)
                stepTab(*tabSetOfFocus(window, *mainTabs), step);
        });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

} // namespace hf
