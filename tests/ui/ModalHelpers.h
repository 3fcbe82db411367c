#pragma once

// Driving modal dialogs from a test: the action runs once the dialog's own event loop shows
// it, so the code under test can call exec() as it does in the program.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace hf::test {

// Runs action on the next modal widget to appear (polling the event loop until one does).
inline void WhenModal(std::function<void(QWidget *)> action, int attemptsLeft = 500)
{
    QTimer::singleShot(0, [action = std::move(action), attemptsLeft]() mutable {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            action(modal);
            return;
        }
        if (attemptsLeft > 0)
            WhenModal(std::move(action), attemptsLeft - 1);
    });
}

} // namespace hf::test
