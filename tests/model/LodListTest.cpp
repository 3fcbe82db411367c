#include "model/LodList.h"

#include "base/Paths.h"
#include "support/TestServices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace hf {
namespace {

class LodListTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
              / ("hf-lod-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "lods");
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const fs::path &path, const std::string &text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string folder() const { return dir.string() + "/"; }

    fs::path dir;
    test::TestServices t;
};

TEST_F(LodListTest, NamesInTheListBecomePathsInAFolderOfAnyScript)
{
    // The folder is the file system's (UTF-8, Cyrillic and CJK); the list holds CP1252 names,
    // which are UTF-8 on disk.
    const fs::path ships =
        dir / "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xB1\xD0\xBB\xD1\x8C" / "\xE8\x88\xB9";
    fs::create_directories(ships / "B\xC3\xA2timent");
    write(ships / "B\xC3\xA2timent" / "Coque.peo", "x");
    write(ships / "\xC3\xA9paule_l1.peo", "x");
    write(ships / "ship.lod",
          "pMeshFile B\xE2timent\\coque.peo\r\npMeshFile \xC9PAULE_L1.peo\r\npMeshFile "
          "\xE9paule_l2.geo\r\n");
    const std::string list = TextFromPath(ships / "ship.lod");
    LodListEntries entries;
    loadLodFile(t.services, list, true, "", entries);
    EXPECT_TRUE(t.errors.reported.empty());
    EXPECT_EQ(entries.currentFile, TextFromPath(ships / "B\xC3\xA2timent" / "Coque.peo"));
    const std::vector<std::string> added = {"\xC3\x89PAULE_L1.peo", "\xC3\xA9paule_l2.peo"};
    EXPECT_EQ(entries.added, added);

    // Without setting the current file, the current one (found through its letters in any
    // case) is left out.
    LodListEntries listed;
    loadLodFile(t.services, list, false, TextFromPath(ships / "\xC3\xA9paule_l1.peo"), listed);
    const std::vector<std::string> others = {"B\xC3\xA2timent\\coque.peo", "\xC3\xA9paule_l2.peo"};
    EXPECT_EQ(listed.added, others);
}

TEST_F(LodListTest, FirstMeshBecomesCurrentAndTheRestAreListed)
{
    write(dir / "lods" / "Ship_L1.peo", "x");
    write(dir / "ship.lod",
          "NUMBER_OF_LODS 3\r\npMeshFile  lods\\ship_l1.peo\r\npmeshfile other.peo\r\n"
          "pMeshFile\r\npMeshFile\tlods\\missing.geo\r\npMeshFile lods\\gone.geo\r\n");
    LodListEntries entries;
    loadLodFile(t.services, folder() + "ship.lod", true, "", entries);
    EXPECT_TRUE(t.errors.reported.empty());
    // Found case-insensitively, through a "\" path.
    EXPECT_EQ(entries.currentFile, (dir / "lods" / "Ship_L1.peo").string());
    // A tab does not separate: the whole line after the last blank is the path.
    const std::vector<std::string> expected = {"pMeshFile\tlods\\missing.peo", "lods\\gone.peo"};
    EXPECT_EQ(entries.added, expected);
}

TEST_F(LodListTest, OnlyAMeshThatExistsBecomesCurrent)
{
    write(dir / "real.peo", "x");
    fs::create_directories(dir / "outside");
    struct Case {
        const char *list;
        const char *current; // relative to the folder; "" for none
        std::vector<std::string> added;
    };
    const Case cases[] = {
        // A missing first mesh stays an entry; the next mesh that exists is the ship's file.
        {"pMeshFile ..\\outside\\victim.zzz\r\npMeshFile real.peo\r\n",
         "real.peo",
         {"..\\outside\\victim.peo"}},
        {"pMeshFile gone.peo\r\npMeshFile outside\r\npMeshFile real.peo\r\n",
         "real.peo",
         {"gone.peo", "outside"}},
        // No listed file exists: none becomes current.
        {"pMeshFile gone.peo\r\npMeshFile lost.geo\r\n", "", {"gone.peo", "lost.peo"}},
    };
    for (const Case &c : cases) {
        write(dir / "ship.lod", c.list);
        LodListEntries entries;
        loadLodFile(t.services, folder() + "ship.lod", true, "", entries);
        EXPECT_EQ(entries.currentFile, *c.current ? folder() + c.current : "") << c.list;
        EXPECT_EQ(entries.added, c.added) << c.list;
    }
}

TEST_F(LodListTest, WithoutSetCurrentTheCurrentFileIsNotListedAgain)
{
    write(dir / "a.peo", "x");
    write(dir / "b.peo", "x");
    write(dir / "ship.lod", "pMeshFile a.peo\npMeshFile b.peo\n");
    LodListEntries entries;
    loadLodFile(t.services, folder() + "ship.lod", false, folder() + "A.PEO", entries);
    EXPECT_TRUE(entries.currentFile.empty());
    EXPECT_EQ(entries.added, std::vector<std::string>{"b.peo"});
}

TEST_F(LodListTest, TheCurrentFileFoundThroughABackslashPathIsNotListedAgain)
{
    write(dir / "lods" / "Ship_L0.peo", "x");
    write(dir / "lods" / "Ship_L1.peo", "x");
    write(dir / "ship.lod", "pMeshFile lods\\ship_l0.peo\r\npMeshFile lods\\ship_l1.peo\r\n");
    LodListEntries opened;
    loadLodFile(t.services, folder() + "ship.lod", true, "", opened);
    ASSERT_EQ(opened.currentFile, (dir / "lods" / "Ship_L0.peo").string());

    // "Add to File List" later reads the same list against the file it made current.
    LodListEntries added;
    loadLodFile(t.services, folder() + "ship.lod", false, opened.currentFile, added);
    EXPECT_EQ(added.added, std::vector<std::string>{"lods\\ship_l1.peo"});
}

TEST_F(LodListTest, MissingListIsIgnoredAndBrokenListsReportButKeepWhatWasRead)
{
    LodListEntries entries;
    loadLodFile(t.services, folder() + "none.lod", true, "", entries);
    EXPECT_TRUE(t.errors.reported.empty());

    write(dir / "empty.lod", "");
    loadLodFile(t.services, folder() + "empty.lod", true, "", entries);
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "loadLodFile");

    // A line naming no usable file is logged and skipped; the lines after it still count.
    write(dir / "short.lod", "pMeshFile one.geo\npMeshFile x\npMeshFile two.geo\n");
    loadLodFile(t.services, folder() + "short.lod", false, "", entries);
    EXPECT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(entries.added, (std::vector<std::string>{"one.peo", "two.peo"}));
    const auto logged = [&](const std::string &text) {
        return std::any_of(t.log.lines.begin(), t.log.lines.end(),
                           [&](const test::LoggedLine &l) { return l.text == text; });
    };
    EXPECT_TRUE(logged("Skipped line 2 of the LOD list " + folder()
                       + "short.lod: The LOD list names a mesh file that does not exist: x"));
    EXPECT_EQ(t.log.boxLines.back(), "The LOD list " + folder()
                                         + "short.lod has 1 line naming no mesh file; skipped "
                                           "(see the ship log).");
}

TEST_F(LodListTest, ALongListIsReadWithoutScanningTheFolderPerLine)
{
    // Many meshes, missing and present under another letter case, in a folder of many files.
    for (int i = 0; i < 300; ++i)
        write(dir / "lods" / ("Mesh" + std::to_string(i) + ".PEO"), "x");
    std::string list;
    const int lines = 300000;
    for (int i = 0; i < lines; ++i)
        list += i % 3 == 2 ? "pMeshFile ?\r\n"
                           : "pMeshFile lods\\mesh" + std::to_string(i % 600) + ".geo\r\n";
    write(dir / "long.lod", list);
    LodListEntries entries;
    t.log.logLevel = 0;
    loadLodFile(t.services, folder() + "long.lod", false, folder() + "lods/MESH7.peo", entries);
    EXPECT_TRUE(t.errors.reported.empty());
    // Good lines but those naming the current file, up to the list's limit.
    EXPECT_EQ(entries.added.size(), kMaxLodListEntries);
    EXPECT_EQ(entries.added[0], "lods\\mesh0.peo");
    EXPECT_EQ(entries.added[300], "lods\\mesh451.peo");
}

TEST_F(LodListTest, AListBeyondTheLimitListsTheFirstMeshesAndSaysHowManyAreLeftOut)
{
    write(dir / "a.peo", "x");
    std::string list = "pMeshFile a.peo\r\n";
    for (std::size_t i = 0; i < kMaxLodListEntries + 2; ++i)
        list += "pMeshFile m" + std::to_string(i) + ".peo\r\n";
    write(dir / "many.lod", list);
    LodListEntries entries;
    loadLodFile(t.services, folder() + "many.lod", true, "", entries);
    EXPECT_TRUE(t.errors.reported.empty());
    EXPECT_EQ(entries.currentFile, folder() + "a.peo");
    ASSERT_EQ(entries.added.size(), kMaxLodListEntries);
    EXPECT_EQ(entries.added.back(), "m" + std::to_string(kMaxLodListEntries - 1) + ".peo");
    ASSERT_FALSE(t.log.boxLines.empty());
    EXPECT_EQ(t.log.boxLines.back(), "The LOD list " + folder()
                                         + "many.lod names more meshes than the 10000 a LOD file "
                                           "list holds; 2 meshes are not listed.");
}

TEST_F(LodListTest, RelativePathsMayClimbOutOfTheListFolder)
{
    write(dir / "top.peo", "x");
    write(dir / "lods" / "ship.lod", "pMeshFile ..\\top.peo\r\n");
    LodListEntries entries;
    loadLodFile(t.services, (dir / "lods" / "ship.lod").string(), true, "", entries);
    EXPECT_TRUE(fs::equivalent(entries.currentFile, dir / "top.peo"));
}

} // namespace
} // namespace hf
