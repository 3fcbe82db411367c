#include "platform/ui/TextEditor.h"

#include "base/Paths.h"

#include <QDesktopServices>
#include <QUrl>

#include <system_error>

namespace hf {

bool OpenInTextEditor(const std::string &pathText)
{
    if (pathText.empty())
        return false;
    // A bare name (a ship log without a folder) lives in the current directory.
    std::error_code ec;
    fs::path path = fs::absolute(PathFromText(pathText), ec);
    if (ec)
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

} // namespace hf
