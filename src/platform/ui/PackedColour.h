#pragma once

#include <QColor>
#include <QColorDialog>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <cstdint>
#include <optional>

// Colours as the editor keeps them: red + 256 green + 65536 blue.
namespace hf {

inline QColor QColorFromPacked(std::uint32_t packed)
{
    return QColor(int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF));
}

// Fills a swatch (a label that paints its background) with the colour.
inline void PaintPackedColour(QLabel *swatch, std::uint32_t packed)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColorFromPacked(packed));
    swatch->setPalette(p);
}

// The colour dialog opened on start: the chosen colour, or nothing when it was cancelled.
inline std::optional<std::uint32_t> ChoosePackedColour(std::uint32_t start, QWidget *parent)
{
    const QColor c = QColorDialog::getColor(QColorFromPacked(start), parent);
    if (!c.isValid())
        return std::nullopt;
    return std::uint32_t(c.red()) + 256u * std::uint32_t(c.green())
           + 65536u * std::uint32_t(c.blue());
}

} // namespace hf
