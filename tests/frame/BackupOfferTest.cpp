/*
 * Checks the offer to back up a file that has no backup yet. An existing backup ends the check
 * with true and no question; otherwise the user's answer decides, and a copy that fails is
 * reported and gives false. The tests queue the answer in the test services before the call and
 * read the prompts and reports from there afterwards.
 */
#include "frame/BackupOffer.h"

#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace hf {
namespace {

// Binary mode keeps line ends as they are stored. A file that cannot be opened reads as an empty
// text, not as a failure.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BackupOffer, NamesTheBackupInTheFilesFolder)
{
    // Backslash and slash both end the folder part, and a bare name just gets the prefix.
    EXPECT_EQ(BackupNameOf("C:\\ships\\kav.peo"), "C:\\ships\\Backup of kav.peo");
    EXPECT_EQ(BackupNameOf("/home/m/ships/kav.peo"), "/home/m/ships/Backup of kav.peo");
    EXPECT_EQ(BackupNameOf("kav.peo"), "Backup of kav.peo");
}

TEST(BackupOffer, AnExistingBackupAsksNothing)
{
    test::ScratchFolder folder;
    const std::string file = folder.write("kav.peo");
    folder.write("Backup of kav.peo");
    test::TestServices t;
    EXPECT_TRUE(CheckForBackup(t.services, file));
    EXPECT_TRUE(t.prompts.asked.empty());
}

TEST(BackupOffer, AsksAndCopiesOnYes)
{
    test::ScratchFolder folder;
    const std::string file = folder.write("kav.peo", "geometry");
    test::TestServices t;
    t.prompts.answers = {MsgResult::Yes};
    EXPECT_TRUE(CheckForBackup(t.services, file));
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    // The question names the file without its folder.
    EXPECT_EQ(t.prompts.asked[0].text, "No backup of kav.peo exists!\n"
                                       "It is HIGHLY recommend that you backup now.\n"
                                       "       Backup?");
    EXPECT_EQ(t.prompts.asked[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(t.prompts.asked[0].title, "");
    EXPECT_EQ(readAll(folder.text() + "Backup of kav.peo"), "geometry");
}

TEST(BackupOffer, NoMakesNoCopy)
{
    test::ScratchFolder folder;
    const std::string file = folder.write("kav.peo");
    test::TestServices t;
    t.prompts.answers = {MsgResult::No};
    // A refusal gives false just as a failed copy does, but leaves no error report to tell them
    // apart by.
    EXPECT_FALSE(CheckForBackup(t.services, file));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Backup of kav.peo"));
}

TEST(BackupOffer, AFailedCopyIsReportedAndGivesFalse)
{
    test::ScratchFolder folder;
    const std::string missing = folder.text() + "gone.peo";
    test::TestServices t;
    t.prompts.answers = {MsgResult::Yes};
    EXPECT_FALSE(CheckForBackup(t.services, missing));
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errModule, "modGeneric");
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "CheckForBackup");
    // The step is the full path of the file, not that of its backup.
    EXPECT_EQ(t.errors.reported[0].context.errStep, missing);
}

} // namespace
} // namespace hf
