#include "platform/ui/TextEditor.h"

#include "base/Paths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <system_error>

namespace hf {

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The desktop entries a freedesktop association file names for one type ("a.desktop;b.desktop;").
QStringList entriesFor(const QString &file, const QString &group, const QString &type)
{
    if (!QFileInfo::exists(file))
        return {};
    // Values hold ";" lists and no quoting; read as plain lines, not as QSettings (which would
    // take the ";" for a comment and "\" for an escape).
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inGroup = false;
    const QString header = "[" + group + "]";
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.startsWith('[')) {
            inGroup = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inGroup && equals > 0 && line.left(equals).trimmed() == type)
            return line.mid(equals + 1).split(';', Qt::SkipEmptyParts);
    }
    return {};
}
#endif

} // namespace

bool HasDesktopHandler(const std::string &pathText)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // What xdg-open and the desktops look up: the file's type and the types it derives from
    // (a log is a kind of plain text), each in the association files and in the caches of the
    // installed applications, counting only applications that are there.
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QString::fromStdString(PathFromText(pathText).string()));
    QStringList types;
    if (mime.isValid())
        types << mime.name() << mime.allAncestors();
    // What this opens is text of our own making (a log, a dump), whatever the type database
    // makes of its name.
    if (!types.contains("text/plain"))
        types << "text/plain";
    const QStringList applications =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const auto installed = [&](const QStringList &entries) {
        for (const QString &entry : entries)
            for (const QString &folder : applications)
                if (QFileInfo::exists(QDir(folder).filePath(entry.trimmed())))
                    return true;
        return false;
    };
    QStringList lists;
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << QDir(folder).filePath("mimeapps.list");
    for (const QString &folder : applications)
        lists << QDir(folder).filePath("mimeapps.list") << QDir(folder).filePath("defaults.list");
    for (const QString &type : types) {
        for (const QString &list : lists)
            for (const char *group : {"Default Applications", "Added Associations"})
                if (installed(entriesFor(list, group, type)))
                    return true;
        for (const QString &folder : applications)
            if (installed(entriesFor(QDir(folder).filePath("mimeinfo.cache"), "MIME Cache", type)))
                return true;
    }
    return false;
#else
    (void)pathText;
    return true;
#endif
}

bool OpenInTextEditor(const std::string &pathText)
{
    if (pathText.empty())
        return false;
    // A bare name (a ship log without a folder) lives in the current directory.
    std::error_code ec;
    fs::path path = fs::absolute(PathFromText(pathText), ec);
    if (ec)
        return false;
    // The desktop's launcher starts whether or not anything can open the file, and then fails
    // out of sight: without a handler nothing would happen at all.
    if (!HasDesktopHandler(TextFromPath(path)))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

} // namespace hf
