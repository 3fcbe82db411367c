#pragma once

#include "frame/ui/frmHullforge.h"

#include <QLabel>

#include <string>

namespace hf::test {

// The window's whole status outcome: a text too long for its label is elided there and whole
// in the label's tool tip.
inline std::string StatusText(const frmHullforge &window)
{
    const QString whole = window.lblStatus->toolTip();
    return (whole.isEmpty() ? window.lblStatus->text() : whole).toStdString();
}

} // namespace hf::test
