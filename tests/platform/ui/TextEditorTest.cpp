#include "platform/ui/TextEditor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace hf {
namespace {

// A desktop of the test's own: the freedesktop folders point into a scratch folder, and the
// variables go back to what they were afterwards. (The test run puts the user's own folders
// elsewhere: the system's ones are where these cases live.)
class Desktop {
public:
    Desktop()
    {
        for (const char *name : kVariables)
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        // A launcher that starts and finds nothing to open the file with, as xdg-open does on
        // a desktop without a handler: its start alone says nothing.
        write("bin/xdg-open", "#!/bin/sh\nexit 3\n");
        QFile(path("bin/xdg-open"))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ExeOwner);
        qputenv("PATH", path("bin").toUtf8() + ":" + saved_.back().value);
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_DATA_DIRS", path("system").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", path("xdg").toUtf8());
    }
    ~Desktop()
    {
        for (const Saved &s : saved_)
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
    }
    QString path(const QString &relative) const { return dir_.filePath(relative); }
    void write(const QString &relative, const QByteArray &text) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile out(path(relative));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

private:
    static constexpr const char *kVariables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS",
                                                 "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "PATH"};
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir dir_;
    std::vector<Saved> saved_;
};

TEST(TextEditor, ALogOpensOnlyWhereTheDesktopHasAnApplicationForIt)
{
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\n";
    const struct {
        const char *name;
        std::function<void(const Desktop &)> install;
        bool handled;
    } cases[] = {
        {"nothing installed", [](const Desktop &) {}, false},
        {"an editor of plain text, which a log is",
         [&](const Desktop &d) {
             d.write("system/applications/mimeinfo.cache",
                     "[MIME Cache]\ntext/plain=editor.desktop;\n");
             d.write("system/applications/editor.desktop", entry);
         },
         true},
        {"an editor the cache names but that is gone",
         [](const Desktop &d) {
             d.write("system/applications/mimeinfo.cache",
                     "[MIME Cache]\ntext/plain=editor.desktop;\n");
         },
         false},
        {"the desktop's configured choice for text",
         [&](const Desktop &d) {
             d.write("xdg/mimeapps.list", "[Default Applications]\ntext/plain=mine.desktop;\n");
             d.write("system/applications/mine.desktop", entry);
         },
         true},
        {"an application for another type only",
         [&](const Desktop &d) {
             d.write("system/applications/mimeinfo.cache",
                     "[MIME Cache]\nimage/png=viewer.desktop;\n");
             d.write("system/applications/viewer.desktop", entry);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop;
        desktop.write("ships/kav.log", "[1] Loading\r\n");
        c.install(desktop);
        const std::string log = desktop.path("ships/kav.log").toStdString();
        EXPECT_EQ(HasDesktopHandler(log), c.handled);
        // Without an application the launcher is not even started: it would fail unseen.
        if (!c.handled)
            EXPECT_FALSE(OpenInTextEditor(log));
    }
}

} // namespace
} // namespace hf
