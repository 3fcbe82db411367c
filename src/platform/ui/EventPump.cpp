#include "platform/ui/EventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace hf {

namespace {
constexpr qint64 kCatchUpMilliseconds = 40;
}

void CatchUpWithEvents()
{
    static QElapsedTimer sinceLastPass;
    if (sinceLastPass.isValid() && sinceLastPass.elapsed() < kCatchUpMilliseconds)
        return;
    QCoreApplication::processEvents();
    sinceLastPass.start();
}

} // namespace hf
