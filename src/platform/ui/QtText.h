#pragma once

#include "base/Paths.h"

#include <QString>

#include <string>

namespace hf {

// The program's 8-bit (CP1252) text as a Qt string for a widget, and a widget's text back.
inline QString toQt(const std::string &text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

inline std::string fromQt(const QString &text)
{
    return Utf8ToCp1252(text.toStdString());
}

} // namespace hf
