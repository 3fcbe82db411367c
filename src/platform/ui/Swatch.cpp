/*
 * Reports a left press at once, without waiting for the release.
 */
#include "platform/ui/Swatch.h"

#include <QMouseEvent>

namespace hf {

void Swatch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

} // namespace hf
