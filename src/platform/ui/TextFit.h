#pragma once

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace hf {

// The width a line edit gives its text: its contents rectangle less the text margins and the
// two pixels the edit keeps clear at each side.
inline int lineEditTextWidth(const QLineEdit &edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

// Shows the whole text in the edit: when its own font is too wide for the box, a smaller one
// (down to 6 points) is taken; the start of the text stays in view and the tool tip holds it.
// Each call starts again from the font the edit inherits, so a short value gets the usual size.
inline void showWholeText(QLineEdit &edit, const QString &text)
{
    QFont font = edit.parentWidget() ? edit.parentWidget()->font() : edit.font();
    edit.setFont(font);
    const int room = lineEditTextWidth(edit) - 1;
    if (font.pointSizeF() > 0) {
        while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > 6.0) {
            font.setPointSizeF(std::max(6.0, font.pointSizeF() - 0.5));
            edit.setFont(font);
        }
    } else {
        while (QFontMetrics(font).horizontalAdvance(text) > room && font.pixelSize() > 8) {
            font.setPixelSize(font.pixelSize() - 1);
            edit.setFont(font);
        }
    }
    edit.setText(text);
    edit.setCursorPosition(0);
    edit.setToolTip(text);
}

} // namespace hf
