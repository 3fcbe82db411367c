#pragma once

#include "base/Paths.h"

#include <QFile>
#include <QString>

#include <string>

namespace hf {

// The program's text as a Qt string for a widget: CP1252 names from the game's files and the
// file system's UTF-8 paths among them both shown as they are (see ShownUtf8).
inline QString toQt(const std::string &text)
{
    return QString::fromStdString(ShownUtf8(text));
}

// A widget's text back as a name for the game's files (CP1252).
inline std::string fromQt(const QString &text)
{
    return Utf8ToCp1252(text.toStdString());
}

// A path the program holds as text for a widget, and a widget's (a dialog's) path back as the
// program's path text: the file system's bytes, exactly.
inline QString pathToQt(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string pathFromQt(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace hf
