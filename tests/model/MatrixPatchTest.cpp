#include "model/MatrixPatch.h"

#include "base/Paths.h"
#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// A hull with a turret and a barrel under the turret, saved in both editions.
class MatrixPatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
              / ("hf-patch-"
                 + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        t.prefs.ObjectSharing = false;
        ship.model.objects = {test::makeObject("hull", 3), test::makeObject("turret", 2, 0.5f),
                              test::makeObject("barrel", 1, 0.25f)};
        ship.model.materials = {test::makeMaterial(0)};
        ship.model.textures = {PeoTexture{"hull_tex", false, nullptr}};
        test::link(ship.model.objects[0], 0, 2, 0);
        test::link(ship.model.objects[1], 1, 3, 0);
        test::link(ship.model.objects[2], 2, 0, 0);
        test::finishTables(ship);
        BuildObjectTree(ship);
        SavePEO(ship, t.services, dir / "lod0.peo", true);
        SavePEO(ship, t.services, dir / "lod1.peo", false);
        ASSERT_TRUE(t.errors.reported.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char *name) const { return (dir / name).string(); }

    Ship readBack(const char *name)
    {
        Ship back;
        NullTexturePort textures;
        EXPECT_TRUE(importPEO(back, t.services, textures, dir / name));
        return back;
    }

    fs::path dir;
    test::TestServices t;
    Ship ship;
};

TEST_F(MatrixPatchTest, ChangesOnlyLinksAndMatricesInEitherEdition)
{
    ship.model.objects[2].matrix[3] = 4.5f;  // barrel moved along x
    ship.model.objects[1].matrix[1] = -1.0f; // a turn in the turret's block
    // The barrel goes straight under the hull.
    ASSERT_EQ(ship.objectTree.Drop(2, 0), ObjectTree::DropResult::Moved);

    // Records start at 68; links follow the list offsets, then the 16 matrix floats.
    const struct {
        const char *file;
        std::size_t recordSize;
        std::size_t linkOffset;
    } editions[] = {{"lod1.peo", 112, 36}, {"lod0.peo", 116, 40}};
    for (const auto &edition : editions) {
        SCOPED_TRACE(edition.file);
        const auto before = ReadFileBytes(dir / edition.file);
        ASSERT_TRUE(applyMatrixToFile(ship, t.services, path(edition.file)));
        EXPECT_TRUE(t.errors.reported.empty());

        const auto after = ReadFileBytes(dir / edition.file);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] == before[i])
                continue;
            ASSERT_GE(i, 68u) << i;
            const std::size_t inRecord = (i - 68) % edition.recordSize;
            EXPECT_TRUE(i < 68 + 3 * edition.recordSize && inRecord >= edition.linkOffset)
                << "byte " << i << " changed";
        }
        Ship back = readBack(edition.file);
        ASSERT_EQ(back.model.objects.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(back.model.objects[i].matrix, ship.model.objects[i].matrix) << i;
        EXPECT_EQ(back.model.objects[2].motherKey, 1);
        EXPECT_EQ(back.model.objects[1].daughterKey, 0);
        EXPECT_EQ(back.model.objects[1].sisterKey, 3);
    }
}

TEST_F(MatrixPatchTest, LogsTheFileAndEachRecordItChecks)
{
    t.log.lines.clear();
    ASSERT_TRUE(applyMatrixToFile(ship, t.services, path("lod1.peo")));
    std::vector<std::pair<std::string, int>> lines;
    for (const auto &line : t.log.lines)
        lines.emplace_back(line.text, line.level);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Applying matrix to: " + path("lod1.peo"), 1},
        {"-> Checking object hull", 2},
        {"-> Checking object turret", 2},
        {"-> Checking object barrel", 2},
        {"  -> Applying matrix", 2},
        {"  -> Applying matrix", 2},
        {"  -> Applying matrix", 2},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(MatrixPatchTest, SkipsFilesThatAreNotThisShipAndNeverCreatesOne)
{
    // Another ship: same count, other names.
    Ship other = ship;
    other.model.objects[1].name = "engine";
    SavePEO(other, t.services, dir / "other.peo", true);
    const auto otherBytes = ReadFileBytes(dir / "other.peo");
    WriteFileAtomically(
        dir / "notes.peo",
        std::string_view(
            "not a geometry file at all, but long enough to hold a header of sixty-eight bytes"));

    const std::size_t linesBefore = t.log.boxLines.size();
    EXPECT_FALSE(applyMatrixToFile(ship, t.services, path("other.peo")));
    EXPECT_FALSE(applyMatrixToFile(ship, t.services, path("notes.peo")));
    EXPECT_FALSE(applyMatrixToFile(ship, t.services, path("missing.peo")));
    EXPECT_FALSE(fs::exists(dir / "missing.peo"));
    EXPECT_EQ(ReadFileBytes(dir / "other.peo"), otherBytes);
    EXPECT_TRUE(t.errors.reported.empty());
    // Each skip says why.
    EXPECT_EQ(t.log.boxLines.size(), linesBefore + 3);
}

TEST_F(MatrixPatchTest, ATruncatedFileIsReportedAndLeftAsItWas)
{
    auto bytes = ReadFileBytes(dir / "lod0.peo");
    bytes.resize(68 + 116 + 10);
    WriteFileAtomically(dir / "cut.peo", bytes);
    EXPECT_FALSE(applyMatrixToFile(ship, t.services, path("cut.peo")));
    EXPECT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(ReadFileBytes(dir / "cut.peo"), bytes);
}

} // namespace
} // namespace hf
