/*
 * Keeps one list of pointers to the live registrations' flushes, and one timer that makes a call
 * too soon after the last pass return at once.
 */
#include "platform/ui/EventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace hf {

namespace {
constexpr qint64 kCatchUpMilliseconds = 40;

std::vector<const std::function<void()> *> &flushes()
{
    // Built on first use, so a registration with static lifetime finds it ready and is destroyed
    // before it.
    static std::vector<const std::function<void()> *> registered;
    return registered;
}
} // namespace

CatchUpFlush::CatchUpFlush(std::function<void()> flush)
    : flush_(std::move(flush))
{
    flushes().push_back(&flush_);
}

CatchUpFlush::~CatchUpFlush()
{
    auto &registered = flushes();
    registered.erase(std::remove(registered.begin(), registered.end(), &flush_), registered.end());
}

void CatchUpWithEvents()
{
    static QElapsedTimer sinceLastPass;
    if (sinceLastPass.isValid() && sinceLastPass.elapsed() < kCatchUpMilliseconds)
        return;
    // On a copy of the list, which a flush may change.
    const auto now = flushes();
    for (const auto *flush : now)
        (*flush)();
    QCoreApplication::processEvents();
    // Counted from the pass's end: even after a 100 ms pass, the next 40 ms go to the caller's
    // work.
    sinceLastPass.start();
}

} // namespace hf
