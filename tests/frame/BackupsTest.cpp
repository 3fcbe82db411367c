/*
 * Checks making and restoring backups on real files in a scratch folder. CreateBackup throws when
 * it cannot copy, RestoreBackup returns false when there is no backup, and RevertToBackups handles
 * a ship file and the marker file beside it and turns the result into an outcome, a message or an
 * error report. The files get different texts, such as "edited peo" and "saved peo", so the
 * content read afterwards shows which version won.
 */
#include "frame/Backups.h"

#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace hf {
namespace {

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Backups, CreateReplacesAnOlderBackup)
{
    test::ScratchFolder folder;
    const std::string file = folder.write("kav.peo", "new geometry");
    folder.write("Backup of kav.peo", "old");
    CreateBackup(file);
    EXPECT_EQ(readAll(folder.text() + "Backup of kav.peo"), "new geometry");
    // The file itself must survive: a backup is a copy, not a rename.
    EXPECT_EQ(readAll(file), "new geometry");
}

TEST(Backups, CreateOfAMissingFileFailsAndKeepsTheOlderBackup)
{
    test::ScratchFolder folder;
    folder.write("Backup of kav.peo", "old");
    EXPECT_THROW(CreateBackup(folder.text() + "kav.peo"), Error);
    // With the ship file gone this is the only copy left, so the old backup must not be cleared
    // before the new copy has worked.
    EXPECT_EQ(readAll(folder.text() + "Backup of kav.peo"), "old");
}

TEST(Backups, RestoreWithoutABackupChangesNothing)
{
    test::ScratchFolder folder;
    const std::string file = folder.write("kav.peo", "edited");
    EXPECT_FALSE(RestoreBackup(file));
    EXPECT_EQ(readAll(file), "edited");
    // A backup made here by mistake would be taken for a saved state by the next restore.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Backup of kav.peo"));
}

// One row: the backups that exist before the call, then what the two files must hold and whether
// the user gets a message. The name ends up in the test's name, so gtest needs it unique and made
// of letters and digits.
struct RevertCase {
    const char *name;
    bool peoBackup;
    bool mexBackup;
    const char *mexName; // the marker file as it lies beside the ship
    RevertOutcome outcome;
    const char *peoAfter;
    const char *mexAfter;
    bool told; // the user hears that there is no backup
};

class RevertToBackupsCases : public testing::TestWithParam<RevertCase> {};

TEST_P(RevertToBackupsCases, RestoresWhatHasABackup)
{
    const RevertCase &c = GetParam();
    test::ScratchFolder folder;
    const std::string peo = folder.write("kav.peo", "edited peo");
    // Where the file system tells case apart, the "kav.MEX" row passes only if the lookup accepts
    // more than the lower-case extension.
    const std::string mex = folder.write(c.mexName, "edited mex");
    if (c.peoBackup)
        folder.write("Backup of kav.peo", "saved peo");
    if (c.mexBackup)
        folder.write(std::string("Backup of ") + c.mexName, "saved mex");
    // This backup exists in the "Neither" row too, which still expects NoBackup, so it must not
    // count towards the outcome.
    folder.write("kav.mad", "edited mad");
    folder.write("Backup of kav.mad", "saved mad");

    test::TestServices t;
    EXPECT_EQ(RevertToBackups(t.services, peo), c.outcome);
    EXPECT_EQ(readAll(peo), c.peoAfter);
    EXPECT_EQ(readAll(mex), c.mexAfter);
    EXPECT_EQ(readAll(folder.text() + "kav.mad"), "edited mad"); // never restored
    // One restored file is enough to keep quiet; the message comes only when both backups are
    // missing, and it names just the ship file.
    if (c.told) {
        ASSERT_EQ(t.prompts.asked.size(), 1u);
        EXPECT_EQ(t.prompts.asked[0].text, "No backup of kav.peo exists!");
    } else {
        EXPECT_TRUE(t.prompts.asked.empty());
    }
    EXPECT_TRUE(t.errors.reported.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Backups, RevertToBackupsCases,
    testing::Values(RevertCase{"Both", true, true, "kav.mex", RevertOutcome::Restored, "saved peo",
                               "saved mex", false},
                    RevertCase{"OnlyPeo", true, false, "kav.mex", RevertOutcome::Restored,
                               "saved peo", "edited mex", false},
                    RevertCase{"OnlyMex", false, true, "kav.mex", RevertOutcome::Restored,
                               "edited peo", "saved mex", false},
                    RevertCase{"Neither", false, false, "kav.mex", RevertOutcome::NoBackup,
                               "edited peo", "edited mex", true},
                    RevertCase{"UpperCaseMex", true, true, "kav.MEX", RevertOutcome::Restored,
                               "saved peo", "saved mex", false}),
    [](const testing::TestParamInfo<RevertCase> &info) { return std::string(info.param.name); });

TEST(Backups, AFailedRestoreIsReportedAndKeepsTheFile)
{
    // The "file" is a folder: the copy cannot replace it, and what it holds survives.
    test::ScratchFolder folder;
    const std::string inside = folder.write("kav.peo/keep", "kept");
    folder.write("Backup of kav.peo", "saved peo");
    test::TestServices t;
    EXPECT_EQ(RevertToBackups(t.services, folder.text() + "kav.peo"), RevertOutcome::Failed);
    ASSERT_EQ(t.errors.reported.size(), 1u);
    // The report names the inner routine, although the test called RevertToBackups.
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "RestoreBackup");
    EXPECT_EQ(readAll(inside), "kept");
}

} // namespace
} // namespace hf
