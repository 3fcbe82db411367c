#include "import/PeoRepair.h"

#include "base/Error.h"
#include "import/PeoImportFixtures.h"
#include "support/FakeFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace hf {
namespace {

using test::ScratchFolder;

std::int32_t at32(const std::vector<std::uint8_t> &b, std::size_t at)
{
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void put32(std::vector<std::uint8_t> &b, std::size_t at, std::int32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// A ship of five materials written by our writer: its first polygon list follows the five
// material records.
std::vector<std::uint8_t> fiveMaterialFile(bool expansion)
{
    test::TestServices ts;
    Ship ship = test::secondShip();
    ship.model.materials.push_back(test::makeMaterial(0, 11));
    ship.model.materials.push_back(test::makeMaterial(1, 12));
    test::finishTables(ship);
    return BuildPEO(ship, ts.services, expansion);
}

std::vector<std::size_t> changedBytes(const std::vector<std::uint8_t> &a,
                                      const std::vector<std::uint8_t> &b)
{
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            changed.push_back(i);
    return changed;
}

class PeoRepairEditions : public ::testing::TestWithParam<bool> {};

// Four public materials declared, five lie before the first polygon list: the window shows 4
// against 5, the repair writes 5 and 0 and nothing else, and then has nothing left to do.
TEST_P(PeoRepairEditions, RepairWritesOnlyTheCountFields)
{
    ScratchFolder scratch;
    std::vector<std::uint8_t> bytes = fiveMaterialFile(GetParam());
    put32(bytes, 24, 4);
    put32(bytes, 28, 3);
    const fs::path file = scratch.path() / "broken.peo";
    WriteFileAtomically(file, bytes);

    const PeoRepairInfo info = ReadPeoRepairInfo(bytes);
    EXPECT_EQ(info.version, GetParam() ? 1280 : 1026);
    EXPECT_EQ(info.objectCount, 3);
    EXPECT_EQ(info.headerMaterials, 7);
    ASSERT_TRUE(info.impliedMaterials);
    EXPECT_EQ(ImpliedMaterialsText(*info.impliedMaterials), "5");
    EXPECT_TRUE(info.countsDiffer);
    EXPECT_EQ(info.firstRecordPosition, 69);
    const int size = GetParam() ? 116 : 112;
    EXPECT_EQ(info.objectLines,
              (std::vector<std::string>{"1 @ 69", "2 @ " + std::to_string(69 + size),
                                        "3 @ " + std::to_string(69 + 2 * size)}));
    EXPECT_FALSE(info.failure);

    ASSERT_TRUE(RepairMaterialCounts(file));
    const std::vector<std::uint8_t> after = ReadFileBytes(file);
    ASSERT_EQ(after.size(), bytes.size());
    for (std::size_t i : changedBytes(bytes, after))
        EXPECT_TRUE(i >= 24 && i < 32) << "byte " << i << " changed";
    EXPECT_EQ(at32(after, 24), 5);
    EXPECT_EQ(at32(after, 28), 0);
    EXPECT_FALSE(ReadPeoRepairInfo(after).countsDiffer);
    EXPECT_FALSE(RepairMaterialCounts(file));
    EXPECT_EQ(ReadFileBytes(file), after);
    // The repaired file loads with its five materials.
    Ship back;
    test::TestServices ts;
    NullTexturePort none;
    ASSERT_TRUE(importPEO(back, ts.services, none, file));
    EXPECT_EQ(back.model.nMaterials, 5);
}

INSTANTIATE_TEST_SUITE_P(BaseAndExpansion, PeoRepairEditions, ::testing::Values(false, true));

TEST(PeoRepair, RoomThatIsNoWholeNumberOfRecordsShowsAFractionAndRoundsHalfToEven)
{
    ScratchFolder scratch;
    std::vector<std::uint8_t> bytes = fiveMaterialFile(false);
    put32(bytes, 32, at32(bytes, 32) + 16); // the list starts half a record later: 4.5
    const PeoRepairInfo info = ReadPeoRepairInfo(bytes);
    ASSERT_TRUE(info.impliedMaterials);
    EXPECT_EQ(ImpliedMaterialsText(*info.impliedMaterials), "4.5");
    EXPECT_TRUE(info.countsDiffer);
    const fs::path file = scratch.path() / "half.peo";
    WriteFileAtomically(file, bytes);
    ASSERT_TRUE(RepairMaterialCounts(file));
    EXPECT_EQ(at32(ReadFileBytes(file), 24), 4);
}

// A file counting a local list is measured from that list and keeps it in use.
TEST(PeoRepair, LocalListFileIsMeasuredAndRepairedThroughItsOwnList)
{
    ScratchFolder scratch;
    std::vector<std::uint8_t> bytes = fiveMaterialFile(false);
    const std::int32_t list = at32(bytes, 32);
    put32(bytes, 24, 0);
    put32(bytes, 28, 5);
    put32(bytes, 32, 0); // the public list offset says nothing here
    put32(bytes, 36, list);
    EXPECT_FALSE(ReadPeoRepairInfo(bytes).countsDiffer);

    put32(bytes, 28, 2);
    const PeoRepairInfo info = ReadPeoRepairInfo(bytes);
    EXPECT_EQ(*info.impliedMaterials, 5.0);
    const fs::path file = scratch.path() / "local.peo";
    WriteFileAtomically(file, bytes);
    ASSERT_TRUE(RepairMaterialCounts(file));
    const auto after = ReadFileBytes(file);
    EXPECT_EQ(at32(after, 24), 0);
    EXPECT_EQ(at32(after, 28), 5);
    Ship back;
    test::TestServices ts;
    NullTexturePort none;
    ASSERT_TRUE(importPEO(back, ts.services, none, file));
    EXPECT_EQ(back.model.nMaterials, 5);
}

TEST(PeoRepair, ObjectViewShowsRecordNameAndNormals)
{
    for (const bool expansion : {false, true}) {
        const std::vector<std::uint8_t> bytes = fiveMaterialFile(expansion);
        Ship read;
        test::TestServices ts;
        NullTexturePort none;
        ASSERT_TRUE(importPEO(read, ts.services, none, bytes, "five.peo"));
        const PeoObject &turret = read.model.objects[1];
        const PeoRepairObject shown = ReadPeoRepairObject(bytes, 1);
        EXPECT_FALSE(shown.failure) << *shown.failure;
        EXPECT_EQ(shown.record.name, "turret");
        EXPECT_EQ(shown.record.nFaceNormals, turret.nFaceNormals);
        EXPECT_EQ(shown.record.vertexNormalOffset != 0, expansion);
        ASSERT_EQ(shown.normals.size(), turret.vertexNormals.size());
        ASSERT_FALSE(shown.normals.empty());
        for (std::size_t i = 0; i < shown.normals.size(); ++i) {
            EXPECT_EQ(shown.normals[i].second.x, turret.vertexNormals[i].x) << i;
            EXPECT_EQ(shown.normals[i].second.z, turret.vertexNormals[i].z) << i;
            // The base format's first columns are the head of the normal list (face normals
            // first); the expansion's its own vertex-normal list, which our writer leaves zero.
            const Vec3 first = expansion ? Vec3{}
                               : i < turret.faceNormals.size()
                                   ? turret.faceNormals[i]
                                   : turret.vertexNormals[i - turret.faceNormals.size()];
            EXPECT_EQ(shown.normals[i].first.y, first.y) << i;
        }
    }
}

TEST(PeoRepair, NoVertexNormalsShowAnEmptyTable)
{
    std::vector<std::uint8_t> bytes = fiveMaterialFile(false);
    put32(bytes, 68 + 16, 0); // first record's vertex-normal count
    const PeoRepairObject shown = ReadPeoRepairObject(bytes, 0);
    EXPECT_TRUE(shown.normals.empty());
    EXPECT_FALSE(shown.failure);
}

// Every cut of a good file is shown as far as it goes, and refused with a message beyond.
TEST(PeoRepair, TruncatedFilesShowWhatTheyHoldAndNeverRepair)
{
    ScratchFolder scratch;
    const std::vector<std::uint8_t> whole = fiveMaterialFile(true);
    const fs::path file = scratch.path() / "cut.peo";
    for (std::size_t size = 0; size < whole.size(); size += 5) {
        const std::vector<std::uint8_t> bytes(whole.begin(),
                                              whole.begin() + static_cast<std::ptrdiff_t>(size));
        try {
            const PeoRepairInfo info = ReadPeoRepairInfo(bytes);
            EXPECT_LE(info.objectLines.size(), 3u);
            if (info.objectLines.size() < 3u) {
                EXPECT_TRUE(info.failure) << size;
            }
            for (int i = 0; i < static_cast<int>(info.objectLines.size()); ++i)
                ReadPeoRepairObject(bytes, i); // a failure is a message, never a crash
        } catch (const Error &) {
            EXPECT_LT(size, 68u + 116u);
        }
        WriteFileAtomically(file, bytes);
        try {
            RepairMaterialCounts(file);
        } catch (const Error &) {
        }
        // A file too short for its first record is never written.
        if (size < 68 + 116) {
            EXPECT_EQ(ReadFileBytes(file), bytes) << size;
        }
    }
}

TEST(PeoRepair, HostileCountsAndOffsetsGiveMessages)
{
    std::vector<std::uint8_t> bytes = fiveMaterialFile(false);
    put32(bytes, 40, 0x7fffffff);
    const PeoRepairInfo info = ReadPeoRepairInfo(bytes);
    EXPECT_LT(info.objectLines.size(), 100000u);
    ASSERT_TRUE(info.failure);
    EXPECT_NE(info.failure->find("2147483647"), std::string::npos);

    std::vector<std::uint8_t> far = fiveMaterialFile(false);
    put32(far, 68 + 16, 0x40000000); // vertex normals of the first object
    const PeoRepairObject shown = ReadPeoRepairObject(far, 0);
    ASSERT_TRUE(shown.failure);
    EXPECT_NE(shown.failure->find("outside the file"), std::string::npos);
    EXPECT_THROW(ReadPeoRepairObject(far, 40), Error);

    // A polygon list before the material list gives no count to write.
    ScratchFolder scratch;
    std::vector<std::uint8_t> before = fiveMaterialFile(false);
    put32(before, 32, at32(before, 32) + 4000);
    const fs::path file = scratch.path() / "before.peo";
    WriteFileAtomically(file, before);
    EXPECT_THROW(RepairMaterialCounts(file), Error);
    EXPECT_EQ(ReadFileBytes(file), before);
}

TEST(PeoRepair, ReadOnlyFileIsRefusedAndKept)
{
    ScratchFolder scratch;
    std::vector<std::uint8_t> bytes = fiveMaterialFile(false);
    put32(bytes, 24, 4);
    const fs::path file = scratch.path() / "locked.peo";
    WriteFileAtomically(file, bytes);
    ::chmod(file.c_str(), 0444);
    EXPECT_THROW(RepairMaterialCounts(file), Error);
    EXPECT_EQ(ReadFileBytes(file), bytes);
    ::chmod(file.c_str(), 0644);
}

} // namespace
} // namespace hf
