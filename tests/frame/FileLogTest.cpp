#include "frame/FileLog.h"
#include "base/Preferences.h"

#include <gtest/gtest.h>

#include <functional>

#include <random>
#include <unistd.h>

namespace hf {
namespace {

class FileLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder =
            fs::temp_directory_path() / ("hf-filelog-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        prefs.LogLevel = 1;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string read(const fs::path &path)
    {
        const auto bytes = ReadFileBytes(path);
        return {bytes.begin(), bytes.end()};
    }

    fs::path folder;
    Preferences prefs;
    std::string currentFile;
};

TEST_F(FileLogTest, WriteLogFiltersByLevelAndAlwaysLeavesTheFile)
{
    FileLog log(folder, prefs);
    const fs::path programLog = folder / "hullforge.log";

    log.WriteLog("too detailed", 2);
    ASSERT_TRUE(fs::exists(programLog)); // created although nothing was written
    EXPECT_EQ(read(programLog), "");

    log.WriteLog("kept", 1);
    log.WriteLog("below", -3); // negative levels always pass
    log.WriteLog("zero", 0);
    EXPECT_EQ(read(programLog), "[1] kept\r\n[-3] below\r\n[0] zero\r\n");

    prefs.LogLevel = -5; // the comparison is signed
    log.WriteLog("dropped", 0);
    log.WriteLog("still", -6);
    EXPECT_EQ(read(programLog), "[1] kept\r\n[-3] below\r\n[0] zero\r\n[-6] still\r\n");
    EXPECT_FALSE(log.admits(-5 + 1));
    EXPECT_TRUE(log.admits(-5));
}

TEST_F(FileLogTest, TheCurrentFileSelectsItsShipLog)
{
    FileLog log(folder, prefs);
    log.setCurrentFileProvider([this] { return currentFile; });

    log.WriteLog("program", 1);
    currentFile = TextFromPath(folder / "ships" / "kav.frigate.peo");
    fs::create_directories(folder / "ships");
    log.WriteLog("ship", 1);
    log.WriteMainLog("main");

    EXPECT_EQ(read(folder / "hullforge.log"), "[1] program\r\nmain\r\n");
    EXPECT_EQ(read(folder / "ships" / "kav.frigate.log"), "[1] ship\r\n");
}

TEST_F(FileLogTest, AShipInAFolderOfAnyScriptLogsBesideIt)
{
    // Cyrillic, CJK and Latin-1 letters, as the file system and the dialogs hold them (UTF-8).
    const std::string name =
        "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xB1\xD0\xBB\xD1\x8C \xE8\x88\xB9";
    const fs::path shipFolder = folder / name;
    fs::create_directories(shipFolder);
    currentFile = TextFromPath(shipFolder / "B\xC3\xA2timent.peo");
    FileLog log(folder, prefs);
    log.setCurrentFileProvider([this] { return currentFile; });
    log.WriteLog("Opening " + currentFile + "...", 1);
    const fs::path shipLog = shipFolder / "B\xC3\xA2timent.log";
    EXPECT_EQ(WriteLogTarget(folder, currentFile), shipLog);
    ASSERT_TRUE(fs::exists(shipLog));
    EXPECT_EQ(read(shipLog), "[1] Opening " + currentFile + "...\r\n");
}

TEST_F(FileLogTest, TargetFollowsTheLastDotOfTheCurrentPath)
{
    const struct {
        std::string current;
        fs::path target;
    } cases[] = {
        {"", folder / "hullforge.log"},
        {"/ships/a.b/ship.peo", "/ships/a.b/ship.log"},
        {"C:\\Ships\\hull.SHP", "C:/Ships/hull.log"},
        {"/old.ships/noextension", "/old.log"}, // the last dot may be a folder's
        {"plainname", "log"},                   // no dot: the bare name, in the current directory
    };
    for (const auto &c : cases)
        EXPECT_EQ(WriteLogTarget(folder, c.current), c.target) << c.current;
}

TEST_F(FileLogTest, LogLineFeedsTheBoxThenTheLogThenYields)
{
    FileLog log(folder, prefs);
    std::vector<std::string> events;
    log.setLineSink([&](const std::string &text) { events.push_back("box:" + text); });
    log.setYield([&] { events.push_back("yield:" + read(folder / "hullforge.log")); });

    log.LogLine("Loading");
    EXPECT_EQ(events, (std::vector<std::string>{"box:Loading", "yield:[1] Loading\r\n"}));

    prefs.LogLevel = 0; // the box still shows the line the log filters out
    log.LogLine("quiet");
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], "box:quiet");
}

TEST_F(FileLogTest, ALogThatCannotBeWrittenIsReportedOnceAndNeverFailsItsCaller)
{
    // A log in a folder that is gone cannot be opened; one that leads to /dev/full opens and
    // then finds no room for its line, as on a full disk.
    const fs::path ship = folder / "ships" / "ship.peo";
    const struct {
        const char *name;
        std::function<void()> breakLog;
        std::function<void()> mendLog;
        const char *reason;
        // The lines lost before the mend: a filtered line is lost only where the log cannot
        // even be made. The report's own line counts too.
        std::uint64_t lost;
    } cases[] = {
        {"folder gone", [] {}, [&] { fs::create_directories(ship.parent_path()); },
         "Cannot open for appending ", 4},
        {"disk full",
         [&] {
             fs::create_directories(ship.parent_path());
             fs::create_symlink("/dev/full", folder / "ships" / "ship.log");
         },
         [&] { fs::remove(folder / "ships" / "ship.log"); }, "Cannot write ", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "ships");
        FileLog log(folder, prefs);
        std::vector<std::string> reports;
        log.setFailureSink([&](const std::string &reason) {
            reports.push_back(reason);
            log.WriteLog("logged while reporting", 1); // the report may log in turn
        });
        log.setCurrentFileProvider([&] { return TextFromPath(ship); });
        c.breakLog();

        EXPECT_NO_THROW(log.WriteLog("lost", 1));
        EXPECT_NO_THROW(log.WriteLog("filtered", 9));
        EXPECT_NO_THROW(log.LogLine("lost too"));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].rfind(c.reason + TextFromPath(folder / "ships" / "ship.log"), 0), 0u)
            << reports[0];
        EXPECT_EQ(log.WriteFailures(), c.lost);

        // The program log is a log of its own: its lines still go through.
        log.WriteMainLog("main");
        EXPECT_EQ(read(folder / "hullforge.log"), "main\r\n");
        EXPECT_EQ(reports.size(), 1u);

        // Once a line gets through again, the next failure is news again.
        c.mendLog();
        log.WriteLog("found", 1);
        EXPECT_EQ(read(folder / "ships" / "ship.log"), "[1] found\r\n");
        fs::remove_all(folder / "ships");
        c.breakLog();
        log.WriteLog("lost again", 1);
        EXPECT_EQ(reports.size(), 2u);
        EXPECT_EQ(log.WriteFailures(), c.lost + 2);
        fs::remove(folder / "hullforge.log");
    }
}

TEST_F(FileLogTest, AProgramLogThatCannotBeWrittenIsReportedOnce)
{
    fs::create_symlink("/dev/full", folder / "hullforge.log");
    FileLog log(folder, prefs);
    std::vector<std::string> reports;
    log.setFailureSink([&](const std::string &reason) { reports.push_back(reason); });
    EXPECT_NO_THROW(log.WriteMainLog("header"));
    EXPECT_NO_THROW(log.WriteLog("no ship open", 1));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(log.WriteFailures(), 2u);
}

TEST_F(FileLogTest, TheOpenLogFollowsTheCurrentFileAndRetriesAfterAFailure)
{
    FileLog log(folder, prefs);
    log.setCurrentFileProvider([this] { return currentFile; });
    const fs::path ship = folder / "ships" / "ship.peo";
    currentFile = TextFromPath(ship);
    log.WriteLog("lost", 1); // no folder yet
    EXPECT_EQ(log.WriteFailures(), 1u);
    fs::create_directories(ship.parent_path());
    log.WriteLog("found", 1);
    log.WriteLog("filtered", 2);
    currentFile.clear();
    log.WriteLog("program", 1);
    log.WriteMainLog("main"); // the program log through its own handle, in order
    currentFile = TextFromPath(ship);
    log.WriteLog("again", 1);

    EXPECT_EQ(read(folder / "ships" / "ship.log"), "[1] found\r\n[1] again\r\n");
    EXPECT_EQ(read(folder / "hullforge.log"), "[1] program\r\nmain\r\n");
    EXPECT_EQ(log.WriteFailures(), 1u);
}

TEST_F(FileLogTest, ALogDeletedOrMovedWhileOpenIsMadeAnew)
{
    FileLog log(folder, prefs);
    log.setCurrentFileProvider([this] { return currentFile; });
    const fs::path ship = folder / "ship.peo";
    const fs::path shipLog = folder / "ship.log";
    currentFile = TextFromPath(ship);

    // A reload deletes the ship log before its first line.
    log.WriteLog("before", 1);
    ASSERT_TRUE(fs::remove(shipLog));
    log.WriteLog("after", 1);
    EXPECT_EQ(read(shipLog), "[1] after\r\n");

    // Moved away (a backup): the old lines stay with it, new ones go to a new log.
    fs::rename(shipLog, folder / "ship.log.bak");
    log.WriteLog("new", 1);
    EXPECT_EQ(read(folder / "ship.log.bak"), "[1] after\r\n");
    EXPECT_EQ(read(shipLog), "[1] new\r\n");

    // Replaced by another file of the same name: the lines go to the one the name shows.
    WriteFileAtomically(shipLog, std::string("other\r\n"));
    log.WriteLog("appended", 1);
    EXPECT_EQ(read(shipLog), "other\r\n[1] appended\r\n");

    // A filtered line still leaves the log in existence, once it was deleted too.
    fs::remove(shipLog);
    log.WriteLog("filtered", 2);
    ASSERT_TRUE(fs::exists(shipLog));
    EXPECT_EQ(read(shipLog), "");

    // The program log the same way, for its lines and the main-log lines.
    currentFile.clear();
    log.WriteLog("program", 1);
    fs::remove(folder / "hullforge.log");
    log.WriteMainLog("main");
    log.WriteLog("last", 1);
    EXPECT_EQ(read(folder / "hullforge.log"), "main\r\n[1] last\r\n");
}

TEST_F(FileLogTest, ALogReachedThroughALinkFollowsWhereTheLinkLeads)
{
    FileLog log(folder, prefs);
    log.setCurrentFileProvider([this] { return currentFile; });
    currentFile = TextFromPath(folder / "ship.peo");
    const fs::path shipLog = folder / "ship.log";
    fs::create_symlink(folder / "first.log", shipLog);
    log.WriteLog("first", 1);

    // The link pointed elsewhere: the lines follow it.
    fs::remove(shipLog);
    fs::create_symlink(folder / "second.log", shipLog);
    log.WriteLog("second", 1);
    EXPECT_EQ(read(folder / "first.log"), "[1] first\r\n");
    EXPECT_EQ(read(folder / "second.log"), "[1] second\r\n");

    // The file it leads to deleted: made anew where the link leads.
    fs::remove(folder / "second.log");
    log.WriteLog("again", 1);
    EXPECT_EQ(read(folder / "second.log"), "[1] again\r\n");
}

TEST_F(FileLogTest, AShipInAFolderThatCannotBeWrittenLogsToTheFallbackFolder)
{
    // A folder this process cannot write to: /proc refuses new files even to the superuser.
    fs::path readOnly = "/proc/self";
    if (::geteuid() != 0) {
        readOnly = folder / "installed";
        fs::create_directories(readOnly);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    }
    FileLog log(folder, prefs);
    std::vector<std::string> notices;
    log.setFallbackFolder(folder / "data");
    log.setNoticeSink([&](const std::string &text) { notices.push_back(text); });
    log.setCurrentFileProvider([&] { return TextFromPath(readOnly / "sample.peo"); });

    log.WriteLog("first", 1);
    log.WriteLog("hidden", 2);
    log.WriteLog("second", 1);
    const fs::path moved = folder / "data" / "sample.log";
    EXPECT_EQ(read(moved), "[1] first\r\n[1] second\r\n");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "The ship's folder cannot be written: its log is " + TextFromPath(moved));
    EXPECT_EQ(log.ShipLogPath(readOnly / "sample.log"), moved);
    EXPECT_EQ(log.ShipLogPath(folder / "other.log"), folder / "other.log");
    if (readOnly != "/proc/self")
        fs::permissions(readOnly, fs::perms::owner_all);
}

} // namespace
} // namespace hf
