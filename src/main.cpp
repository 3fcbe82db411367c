#include "base/MemoryReuse.h"
#include "base/NumberRules.h"
#include "base/OptionSwitches.h"
#include "base/Paths.h"
#include "base/Preferences.h"
#include "base/QuietServices.h"
#include "frame/CommandLine.h"
#include "frame/FileLog.h"
#include "frame/HullforgePrefs.h"
#include "frame/ui/MainWiring.h"
#include "frame/ui/UiErrorReporter.h"
#include "frame/ui/frmHullforge.h"
#include "frame/ui/frmLoad.h"
#include "model/ui/ObjectsPage.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/QtPrompts.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RendererThreads.h"
#include "platform/ui/SettingsStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QListWidget>
#include <QLocale>
#include <QStandardPaths>

namespace {

// The system's own date and time texts for the program-log header.
std::string systemDateTimeText()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    // The long time format without its time zone, which the header does not need.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    const QString text = locale.toString(now.date(), QLocale::ShortFormat) + " "
                         + locale.toString(now.time(), timeFormat.trimmed());
    return hf::Utf8ToCp1252(text.toStdString());
}

// One 8-bit character of a locale separator; the fallback when the system's is wider.
char separatorChar(const QString &separator, char fallback)
{
    if (separator.size() != 1 || separator[0].unicode() > 0x7F)
        return fallback;
    return static_cast<char>(separator[0].unicode());
}

void takeSystemNumberLocale()
{
    const QLocale locale = QLocale::system();
    hf::NumberLocale &numbers = hf::systemNumberLocale();
    numbers.decimalPoint = separatorChar(locale.decimalPoint(), '.');
    numbers.groupSeparator = separatorChar(locale.groupSeparator(), ',');
    if (numbers.groupSeparator == numbers.decimalPoint)
        numbers.groupSeparator = numbers.decimalPoint == ',' ? '.' : ',';
}

} // namespace

// Main: the start procedure. The preferences, the logs and the error window live as long as
// the main window does.
int main(int argc, char **argv)
{
    // Taken before the toolkit removes the options it knows: the editor has none, and the
    // whole text after the program name is one file path.
    const std::string commandLine = hf::CommandLineText(argc, argv);
    hf::KeepLargeBlocksForReuse();
    hf::LimitSoftwareRendererThreads();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Grenmarch Tools");
    QCoreApplication::setApplicationName("Hullforge");

    // Decided once: the executable's folder when it is writable, else the per-user data folder.
    const hf::fs::path userDataFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    const hf::fs::path programFolder = hf::ChooseProgramFolder(
        QCoreApplication::applicationDirPath().toStdString(), userDataFolder);
    takeSystemNumberLocale();

    hf::Preferences prefs;
    hf::OptionSwitches switches;
    hf::FileLog log(programFolder, prefs);
    hf::UiErrorReporter errors(prefs);
    // A log that cannot be written says so once, in the error window, and loses the line.
    log.setFailureSink([&errors](const std::string &reason) { errors.ReportError(reason); });
    hf::QtPrompts prompts(prefs);
    hf::SettingsStore store;
    // The window puts its own status label and progress bars in place of this.
    hf::QuietProgress progress;
    hf::Services services{log, prompts, errors, progress, prefs, switches};

    hf::Ship ship;
    hf::MainWiring wiring(ship, services, log);

    hf::FrameEnvironment environment;
    environment.programFolder = programFolder;
    // A path on the command line is the file system's own: its bytes are kept exactly.
    std::error_code here;
    environment.commandLine = hf::CommandLineFile(commandLine, hf::fs::current_path(here));
    environment.checkForHullforgePrefs = [&] {
        hf::CheckForHullforgePrefs(prefs, store, log, errors, systemDateTimeText);
        log.WriteMainLog("Program folder: " + hf::TextFromPath(programFolder));
    };
    environment.endProcess = [] { QCoreApplication::quit(); };
    // The save type is stored at once when it changes.
    environment.prefsStore = &store;

    hf::frmHullforge window(ship, services, wiring.ports(), std::move(environment));
    // The ship log follows the current file; progress lines let the windows catch up (the
    // window's own LogLine adds the line to its log box first).
    log.setCurrentFileProvider([&window] { return window.currentFilePath(); });
    // A ship opened from a read-only place logs to the per-user data folder, and says so.
    log.setFallbackFolder(userDataFolder);
    log.setNoticeSink([&window](const std::string &text) { window.LogLine(text); });
    wiring.connect(window);
    log.setYield([] { hf::CatchUpWithEvents(); });
    window.Form_Load();
    return app.exec();
}
