/*
 * Checks how entries of a LOD list become file paths and how paths become entries again, when two
 * spellings count as one file, and what text is shown after an apply. The path tests compare exact
 * strings, so separators must come through as they were written. The same-file test also puts a
 * real file in a scratch folder, because some spellings match there that differ as text.
 */
#include "frame/LodFiles.h"

#include "support/FakeFrame.h"

#include <fstream>
#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(LodFiles, EntriesResolveAgainstTheLodPathUnlessTheyAreFullPaths)
{
    // The LOD path goes in front unchanged, so it must bring its own closing separator. A leading
    // slash, a leading backslash or a drive letter makes the entry a full path, and an empty entry
    // yields the folder itself.
    const struct {
        const char *lodPath;
        const char *entry;
        const char *file;
    } cases[] = {
        {"/ships/kav/", "lods\\kav_l1.peo", "/ships/kav/lods\\kav_l1.peo"},
        {"", "kav_l1.peo", "kav_l1.peo"},
        {"/ships/kav/", "/elsewhere/kav_l2.peo", "/elsewhere/kav_l2.peo"},
        {"/ships/kav/", "C:\\Games\\kav_l2.peo", "C:\\Games\\kav_l2.peo"},
        {"/ships/kav/", "\\kav_l2.peo", "\\kav_l2.peo"},
        {"/ships/kav/", "", "/ships/kav/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LodEntryPath(c.lodPath, c.entry), c.file) << c.lodPath << " + " << c.entry;
}

TEST(LodFiles, MeshesOfAListOutsideTheLodPathAreListedByFullPath)
{
    // In the LOD path folder (letter case and separators aside) the mesh stays relative.
    EXPECT_EQ(LodEntryFromList("/ships/kav/", "/ships/kav/", "lods\\a.peo"), "lods\\a.peo");
    EXPECT_EQ(LodEntryFromList("/Ships/Kav\\", "/ships/kav/", "a.peo"), "a.peo");
    // Elsewhere, or with no LOD path (a ship opened through its PEO file), it gets its folder.
    EXPECT_EQ(LodEntryFromList("/ships/kav/", "/ships/other/", "a.peo"), "/ships/other/a.peo");
    EXPECT_EQ(LodEntryFromList("", "/ships/other/", "a.peo"), "/ships/other/a.peo");
}

TEST(LodFiles, SameFileIgnoresCaseSeparatorsAndSpelling)
{
    test::ScratchFolder folder;
    // The temporary stream closes at the end of this statement, so the file exists before the
    // comparisons run.
    std::ofstream(folder.path() / "kav.peo") << "x";
    EXPECT_TRUE(SameLodFile("/Ships\\KAV.peo", "/ships/kav.peo"));
    // These differ as text by "./" and still name one existing file.
    EXPECT_TRUE(SameLodFile(folder.text() + "kav.peo", folder.text() + "./kav.peo"));
    EXPECT_FALSE(SameLodFile(folder.text() + "kav.peo", folder.text() + "kav_l1.peo"));
    EXPECT_FALSE(SameLodFile("", folder.text() + "kav.peo"));
}

TEST(LodFiles, TheApplyMessageCountsThePatchedFilesAndNamesEachSkippedOne)
{
    EXPECT_EQ(LodApplyMessage(0, {}), "Apply matrix/Hierarchy operation completed!");
    EXPECT_EQ(LodApplyMessage(1, {}), "Apply matrix/Hierarchy operation completed!\r\n\r\n"
                                      "1 file patched.");
    // The number counts patched files alone: here two were patched and two more were skipped. The
    // last line carries no line break.
    EXPECT_EQ(LodApplyMessage(2, {{"a.peo", "no such file"}, {"b.peo", "not a PEO file"}}),
              "Apply matrix/Hierarchy operation completed!\r\n\r\n"
              "2 files patched.\r\n"
              "Skipped a.peo: no such file.\r\n"
              "Skipped b.peo: not a PEO file.");
}

} // namespace
} // namespace hf
