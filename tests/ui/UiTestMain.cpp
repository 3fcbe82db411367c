#include "platform/ui/RendererThreads.h"

#include <dlfcn.h>
#include <link.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <system_error>

namespace {

// Keeps every library loaded so far in memory until the process ends: the GL driver is
// unloaded at exit, and the leak check then could not tell its leaks (which the suppression
// file names by library) from ours.
void keepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Opening a ship makes its folder the current directory, as the shell does; each test gets
// back the one the run started in (its scratch folder is gone by then).
class CurrentDirectoryKeeper : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo &) override
    {
        std::error_code ec;
        std::filesystem::current_path(start_, ec);
    }

private:
    std::filesystem::path start_ = std::filesystem::current_path();
};

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The renderer as the editor sets it up.
    hf::LimitSoftwareRendererThreads();
    QStandardPaths::setTestModeEnabled(true);
    // Without a runtime folder of the session Qt makes one of its own in the temporary folder
    // and keeps it; the run gets one that goes with it.
    std::optional<QTemporaryDir> runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.emplace().path()));
    QApplication app(argc, argv);
    // Settings never touch the user's own: they go to a folder that lives for the run.
    QTemporaryDir settingsDir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    testing::UnitTest::GetInstance()->listeners().Append(new CurrentDirectoryKeeper);
    const int result = RUN_ALL_TESTS();
    keepLoadedLibraries();
    return result;
}
