#pragma once

// Driving modal dialogs from a test: the action runs once the dialog's own event loop shows
// it, so the code under test can call exec() as it does in the program.

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace hf::test {

// Runs action on the next modal widget to appear (polling the event loop until one does), as
// long as context lives: its end drops an action still waiting.
inline void WhenModal(QObject *context, std::function<void(QWidget *)> action,
                      int attemptsLeft = 500)
{
    QTimer::singleShot(0, context, [context, action = std::move(action), attemptsLeft]() mutable {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            action(modal);
            return;
        }
        if (attemptsLeft > 0)
            WhenModal(context, std::move(action), attemptsLeft - 1);
    });
}

// For an action that only uses what outlives the test.
inline void WhenModal(std::function<void(QWidget *)> action, int attemptsLeft = 500)
{
    WhenModal(qApp, std::move(action), attemptsLeft);
}

// An action for the next modal widget that holds the test's locals: it is dropped with this
// object if no dialog came, so it can never run after the locals are gone.
class ModalAction {
public:
    explicit ModalAction(std::function<void(QWidget *)> action, int attempts = 500)
        : context_(std::make_unique<QObject>())
    {
        WhenModal(context_.get(), std::move(action), attempts);
    }

private:
    std::unique_ptr<QObject> context_;
};

} // namespace hf::test
