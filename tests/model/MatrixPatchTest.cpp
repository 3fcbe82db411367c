/*
 * Saves small ships to disk, changes matrices or links in memory, lets applyMatrixToFile write
 * them into the saved file, and checks the outcome by reading it back or comparing bytes. The
 * fixture first writes one ship in two editions, so the tests start from files that match the
 * model. Records are paired with objects by name, and links are renumbered to the order of the
 * records in the file. Where patching is refused or fails, the tests expect a reason in the result
 * and an untouched file.
 */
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
    // The order matters: objects and links first, then the tables and the tree built from them,
    // then the saves. Tests change the ship afterwards, which leaves the files holding the old
    // state.
    void SetUp() override
    {
        // The folder carries the name of the running test, so tests run side by side do not share
        // files. It is removed first in case an earlier run ended before its TearDown.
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
        // The three numbers are the keys of mother, first daughter and next sister. Keys count
        // records from one and 0 means none, so the turret, record 2, has mother 1 and daughter 3.
        test::link(ship.model.objects[0], 0, 2, 0);
        test::link(ship.model.objects[1], 1, 3, 0);
        test::link(ship.model.objects[2], 2, 0, 0);
        test::finishTables(ship);
        BuildObjectTree(ship);
        // The last argument picks the edition: true writes object records of 116 bytes, false
        // records of 112.
        SavePEO(ship, t.services, dir / "lod0.peo", true);
        SavePEO(ship, t.services, dir / "lod1.peo", false);
        ASSERT_TRUE(t.errors.reported.empty());
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char *name) const { return (dir / name).string(); }

    // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After
    // a failed import the caller still gets the ship, so tests check the number of objects before
    // indexing.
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
        // What follows this offset is three links of 4 bytes and 64 bytes of matrix, 76 in all,
        // which ends the record in both editions: 36 + 76 = 112 and 40 + 76 = 116.
        std::size_t linkOffset;
    } editions[] = {{"lod1.peo", 112, 36}, {"lod0.peo", 116, 40}};
    for (const auto &edition : editions) {
        SCOPED_TRACE(edition.file);
        const auto before = ReadFileBytes(dir / edition.file);
        ASSERT_TRUE(applyMatrixToFile(ship, t.services, path(edition.file)).patched);
        EXPECT_TRUE(t.errors.reported.empty());

        const auto after = ReadFileBytes(dir / edition.file);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] == before[i])
                continue;
            // A changed header byte has to stop here, since i - 68 is unsigned and would wrap to a
            // huge number below.
            ASSERT_GE(i, 68u) << i;
            // Folds the position back into one record. In lod1.peo, byte 216 gives (216 - 68) %
            // 112 = 36, the first link byte of the turret, so it may change.
            const std::size_t inRecord = (i - 68) % edition.recordSize;
            EXPECT_TRUE(i < 68 + 3 * edition.recordSize && inRecord >= edition.linkOffset)
                << "byte " << i << " changed";
        }
        Ship back = readBack(edition.file);
        ASSERT_EQ(back.model.objects.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(back.model.objects[i].matrix, ship.model.objects[i].matrix) << i;
        // The barrel moved from the turret to the hull: its mother is now record 1, the turret has
        // lost its daughter, and the barrel follows the turret as its sister.
        EXPECT_EQ(back.model.objects[2].motherKey, 1);
        EXPECT_EQ(back.model.objects[1].daughterKey, 0);
        EXPECT_EQ(back.model.objects[1].sisterKey, 3);
    }
}

TEST_F(MatrixPatchTest, LogsTheFileAndEachRecordItChecks)
{
    // Drops whatever SetUp logged, because the complete list is compared below.
    t.log.lines.clear();
    ASSERT_TRUE(applyMatrixToFile(ship, t.services, path("lod1.peo")).patched);
    std::vector<std::pair<std::string, int>> lines;
    for (const auto &line : t.log.lines)
        lines.emplace_back(line.text, line.level);
    // Nothing has changed since the save, yet each record is still reported as patched: equal
    // matrices are not skipped. The file is logged at level 1, its records at level 2.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Applying matrix to: " + path("lod1.peo"), 1},
        {"-> Checking object hull", 2},
        {"  -> Applying matrix", 2},
        {"-> Checking object turret", 2},
        {"  -> Applying matrix", 2},
        {"-> Checking object barrel", 2},
        {"  -> Applying matrix", 2},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(MatrixPatchTest, SkipsFilesThatAreNotThisShipAndNeverCreatesOne)
{
    // Another ship: no object of it is named like one of this ship.
    Ship other = ship;
    for (PeoObject &o : other.model.objects)
        o.name = "other " + o.name;
    SavePEO(other, t.services, dir / "other.peo", true);
    const auto otherBytes = ReadFileBytes(dir / "other.peo");
    // The text is longer than the 68-byte header, so the file is refused for its content and not
    // for being too short.
    WriteFileAtomically(
        dir / "notes.peo",
        std::string_view(
            "not a geometry file at all, but long enough to hold a header of sixty-eight bytes"));
    fs::create_directories(dir / "folder.peo");

    // Taken after the save above, so the difference at the end counts the four skips alone.
    const std::size_t linesBefore = t.log.boxLines.size();
    // A folder with a fitting name is treated like a missing file. None of these skips counts as
    // an error; the reason in the result and the log box carry the message.
    const struct {
        const char *file;
        const char *reason;
    } cases[] = {
        {"other.peo", "none of its objects is named like an object of this ship"},
        {"notes.peo", "not a PEO file of version 1026 or 1280"},
        {"missing.peo", "no such file"},
        {"folder.peo", "no such file"},
    };
    for (const auto &c : cases) {
        const MatrixPatchResult result = applyMatrixToFile(ship, t.services, path(c.file));
        EXPECT_FALSE(result.patched) << c.file;
        EXPECT_EQ(result.reason, c.reason) << c.file;
    }
    EXPECT_FALSE(fs::exists(dir / "missing.peo"));
    EXPECT_EQ(ReadFileBytes(dir / "other.peo"), otherBytes);
    EXPECT_TRUE(t.errors.reported.empty());
    // Each skip says why in the log box too.
    EXPECT_EQ(t.log.boxLines.size(), linesBefore + 4);
}

TEST_F(MatrixPatchTest, ATruncatedFileIsReportedAndLeftAsItWas)
{
    auto bytes = ReadFileBytes(dir / "lod0.peo");
    // Keeps the header, one whole record and 10 bytes of the second, 194 bytes in all, so the
    // header is valid but the second of three records is cut.
    bytes.resize(68 + 116 + 10);
    WriteFileAtomically(dir / "cut.peo", bytes);
    const MatrixPatchResult result = applyMatrixToFile(ship, t.services, path("cut.peo"));
    EXPECT_FALSE(result.patched);
    EXPECT_FALSE(result.reason.empty());
    // Unlike a skipped file, a damaged one also goes to the error list.
    EXPECT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(ReadFileBytes(dir / "cut.peo"), bytes);
}

// A lower level of detail: fewer objects than the model, in another order, with a record the
// model does not have.
TEST_F(MatrixPatchTest, ALowerLevelWithOtherObjectsIsMatchedByName)
{
    // The file's records are hull 1, barrel 2, antenna 3 and turret 4, while the model has the
    // turret as 2 and the barrel as 3. Copying the model's keys unchanged would link the wrong
    // records.
    Ship lod;
    lod.model.objects = {test::makeObject("hull", 1), test::makeObject("barrel", 1),
                         test::makeObject("antenna", 1), test::makeObject("turret", 1)};
    lod.model.materials = ship.model.materials;
    lod.model.textures = ship.model.textures;
    // antenna under barrel, barrel under hull, turret under hull.
    test::link(lod.model.objects[0], 0, 2, 0);
    test::link(lod.model.objects[1], 1, 3, 4);
    test::link(lod.model.objects[2], 2, 0, 0);
    test::link(lod.model.objects[3], 1, 0, 0);
    lod.model.objects[2].matrix[3] = -3.0f;
    test::finishTables(lod);
    BuildObjectTree(lod);
    // Each pass saves lod2.peo anew from the unchanged lod ship, so the second edition does not
    // start from links already patched in the first.
    for (bool expansion : {true, false}) {
        SCOPED_TRACE(expansion);
        SavePEO(lod, t.services, dir / "lod2.peo", expansion);
        // Each object gets a different matrix element, so matrices given to the wrong record would
        // show.
        ship.model.objects[0].matrix[7] = 1.5f;
        ship.model.objects[1].matrix[3] = 2.0f;
        ship.model.objects[2].matrix[11] = -0.5f;

        const MatrixPatchResult result = applyMatrixToFile(ship, t.services, path("lod2.peo"));
        ASSERT_TRUE(result.patched) << result.reason;
        EXPECT_TRUE(t.errors.reported.empty());
        Ship back = readBack("lod2.peo");
        ASSERT_EQ(back.model.objects.size(), 4u);
        const auto &o = back.model.objects;
        EXPECT_EQ(o[0].matrix, ship.model.objects[0].matrix);
        EXPECT_EQ(o[3].matrix, ship.model.objects[1].matrix); // turret
        EXPECT_EQ(o[1].matrix, ship.model.objects[2].matrix); // barrel
        EXPECT_EQ(o[2].matrix, lod.model.objects[2].matrix);  // antenna keeps its own
        // The barrel hangs under the turret's record (4) as in the model; the antenna keeps
        // its mother; daughters and sisters follow.
        EXPECT_EQ(o[0].motherKey, 0);
        EXPECT_EQ(o[1].motherKey, 4);
        EXPECT_EQ(o[2].motherKey, 2);
        EXPECT_EQ(o[3].motherKey, 1);
        // The turret is now the hull's first daughter, as the barrel has left that level. The
        // barrel in turn loses its sister 4 but keeps the antenna, record 3, as daughter.
        EXPECT_EQ(o[0].daughterKey, 4);
        EXPECT_EQ(o[3].daughterKey, 2);
        EXPECT_EQ(o[3].sisterKey, 0);
        EXPECT_EQ(o[1].daughterKey, 3);
        EXPECT_EQ(o[1].sisterKey, 0);
        EXPECT_EQ(o[2].daughterKey, 0);
    }
}

TEST_F(MatrixPatchTest, EachRecordIsUsedOnceAndAMotherWithoutARecordKeepsTheLink)
{
    // The model: two guns, one under the hull and one under the turret.
    ship.model.objects.push_back(test::makeObject("gun", 1));
    ship.model.objects.push_back(test::makeObject("gun", 1));
    ship.model.objects[3].matrix[3] = 10.0f;
    ship.model.objects[4].matrix[3] = 20.0f;
    test::finishTables(ship);
    // The tree takes the object's index and its mother's index, both from zero: the first gun
    // hangs under the hull, the second under the turret.
    ship.objectTree.AddNode(3, "gun", 0);
    ship.objectTree.AddNode(4, "gun", 1);

    // The file: hull, gun, gun, with the second gun hung under the first; no turret.
    Ship lod;
    lod.model.objects = {test::makeObject("hull", 1), test::makeObject("gun", 1),
                         test::makeObject("gun", 1)};
    lod.model.materials = ship.model.materials;
    lod.model.textures = ship.model.textures;
    test::link(lod.model.objects[0], 0, 2, 0);
    test::link(lod.model.objects[1], 1, 3, 0);
    test::link(lod.model.objects[2], 2, 0, 0);
    test::finishTables(lod);
    BuildObjectTree(lod);
    SavePEO(lod, t.services, dir / "lod3.peo", false);

    ASSERT_TRUE(applyMatrixToFile(ship, t.services, path("lod3.peo")).patched);
    Ship back = readBack("lod3.peo");
    ASSERT_EQ(back.model.objects.size(), 3u);
    // Equal names are paired in order: the first gun record takes the first gun of the model, the
    // second takes the next. Reusing a match would put 10 into both.
    EXPECT_FLOAT_EQ(back.model.objects[1].matrix[3], 10.0f);
    EXPECT_FLOAT_EQ(back.model.objects[2].matrix[3], 20.0f);
    EXPECT_EQ(back.model.objects[1].motherKey, 1);
    EXPECT_EQ(back.model.objects[2].motherKey, 2); // its turret has no record: kept
    EXPECT_EQ(back.model.objects[0].daughterKey, 2);
    EXPECT_EQ(back.model.objects[1].daughterKey, 3);
}

TEST_F(MatrixPatchTest, AFileWhoseKeptLinksWouldMakeALoopIsSkipped)
{
    // The model holds base > hull > turret; the file turret > hull and no base. The turret
    // takes the hull as its mother, the hull keeps the turret (its own mother has no record).
    Ship model;
    model.model.objects = {test::makeObject("base", 1), test::makeObject("hull", 1),
                           test::makeObject("turret", 1)};
    model.model.materials = ship.model.materials;
    model.model.textures = ship.model.textures;
    // Here only mother keys are set. With records counted from one, the hull points to base and
    // the turret to the hull.
    test::link(model.model.objects[1], 1, 0, 0);
    test::link(model.model.objects[2], 2, 0, 0);
    test::finishTables(model);
    BuildObjectTree(model);

    Ship lod;
    lod.model.objects = {test::makeObject("turret", 1), test::makeObject("hull", 1)};
    lod.model.materials = ship.model.materials;
    lod.model.textures = ship.model.textures;
    // In the file the turret is record 1 and the hull record 2. Patching would give the turret
    // mother 2 while the hull keeps mother 1, so each would be the other's mother.
    test::link(lod.model.objects[1], 1, 0, 0);
    test::finishTables(lod);
    BuildObjectTree(lod);
    SavePEO(lod, t.services, dir / "lod4.peo", true);
    const auto before = ReadFileBytes(dir / "lod4.peo");

    const MatrixPatchResult result = applyMatrixToFile(model, t.services, path("lod4.peo"));
    EXPECT_FALSE(result.patched);
    // rfind with position 0 tests whether the reason starts with this text; more may follow it.
    EXPECT_EQ(result.reason.rfind("its hierarchy would become a loop", 0), 0u) << result.reason;
    EXPECT_EQ(ReadFileBytes(dir / "lod4.peo"), before);
}

} // namespace
} // namespace hf
