/*
 * Checks the keyframe text dump and the position scaling on one small ship built by hand. dumpShip
 * gives it a hull with no link set, a turret with three keys and a linked object without keys, and
 * kTurretDump holds the exact text the turret must give. The dump tests go from the text in memory
 * to the file on disk, then to the cases where no file appears. Errors are read back from the list
 * in TestServices, so the tests that look at it make their own.
 */
#include "animation/KeyframeTools.h"

#include "base/Paths.h"
#include "preview/Math3D.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

Keyframe key(float time, float x, float y, float z, float rx = 0, float ry = 0, float rz = 0)
{
    Keyframe k;
    k.time = time;
    k.posX = x;
    k.posY = y;
    k.posZ = z;
    k.rotX = rx;
    k.rotY = ry;
    k.rotZ = rz;
    return k;
}

// Keeps the raw bytes, so the \r\n line ends of the dump are compared as they stand on disk.
std::string fileText(const fs::path &file)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

Ship dumpShip()
{
    Ship ship;
    ship.model.objects = {test::makeObject("hull"), test::makeObject("turret"),
                          test::makeObject("empty")};
    // These links are positions in madObjects below: 0 is the turret, 1 is the object without
    // keys.
    ship.model.objects[1].animIndex = 0;
    ship.model.objects[2].animIndex = 1;
    MadObject turret;
    turret.name = "turret";
    // The middle key mixes a fraction, a negative and two angles in radians, which the dump shows
    // in degrees: pi/2 gives 90 and pi gives 180. The time 9999999 must come out in plain digits.
    turret.keys = {key(-1, 0, 0, 0), key(0, 0, 12.5f, -3, kPi32 / 2, 0, kPi32),
                   key(9999999, 0, 0, 0)};
    MadObject empty;
    empty.name = "empty";
    ship.animation.madObjects = {turret, empty};
    return ship;
}

const char *const kTurretDump = "Keyframes for object: turret\r\n\r\n\r\n"
                                "All keyframes: \r\n"
                                "    0: -1\r\n"
                                "      Pos X: 0 Y: 0 Z: 0\r\n"
                                "      Rot X: 0 Y: 0 Z: 0\r\n"
                                "    1: 0\r\n"
                                "      Pos X: 0 Y: 12.5 Z: -3\r\n"
                                "      Rot X: 90 Y: 0 Z: 180\r\n"
                                "    2: 9999999\r\n"
                                "      Pos X: 0 Y: 0 Z: 0\r\n"
                                "      Rot X: 0 Y: 0 Z: 0\r\n"
                                "\r\n\r\n";

TEST(KeyframeDump, TheLayoutOfOneObject)
{
    const Ship ship = dumpShip();
    EXPECT_EQ(KeyframeDumpText("turret", ship.animation.madObjects[0]), kTurretDump);
}

TEST(KeyframeDump, AppendsEveryAnimatedObjectWithKeys)
{
    test::TestServices t;
    test::ScratchFolder folder;
    Ship ship = dumpShip();
    const auto file = DumpAllKeyframes(ship, t.services, folder.path());
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, folder.path() / "keyframes.tmp");
    const std::string once = kTurretDump;
    EXPECT_EQ(fileText(*file), once);
    // A second dump adds to the file instead of replacing it, so the turret's text is there twice.
    DumpAllKeyframes(ship, t.services, folder.path());
    EXPECT_EQ(fileText(*file), once + once);
    EXPECT_TRUE(t.errors.reported.empty());
}

TEST(KeyframeDump, NothingToDumpLeavesNoFile)
{
    test::TestServices t;
    test::ScratchFolder folder;
    Ship ship = dumpShip();
    // With the turret unlinked, the one object still linked has no keys. The path is returned all
    // the same, but no file is made.
    ship.model.objects[1].animIndex = -1;
    const auto file = DumpAllKeyframes(ship, t.services, folder.path());
    ASSERT_TRUE(file);
    EXPECT_FALSE(fs::exists(*file));
}

TEST(KeyframeDump, AnUnwritableFolderIsShownInTheErrorWindow)
{
    test::TestServices t;
    test::ScratchFolder folder;
    Ship ship = dumpShip();
    EXPECT_FALSE(DumpAllKeyframes(ship, t.services, folder.path() / "missing"));
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "DumpAllKeyframes");
}

TEST(ScaleMADkeyfPos, PositionsOnlyPadsIncluded)
{
    test::TestServices t;
    Ship ship = dumpShip();
    ship.animation.madObjects[0].keys[1] = key(0.5f, 1, -2.5f, 0, 0.25f, 0.5f, 0.75f);
    const Ship before = ship;
    // Scaling by 2 turns the position 1, -2.5, 0 into 2, -5, 0, while the time and the angles
    // stay.
    EXPECT_TRUE(ScaleMADkeyfPos(ship, t.services, 0, 2.0f));
    const auto &keys = ship.animation.madObjects[0].keys;
    EXPECT_EQ(keys[1], key(0.5f, 2, -5, 0, 0.25f, 0.5f, 0.75f));
    EXPECT_EQ(keys[0], before.animation.madObjects[0].keys[0]);
    // Index 5 is past the table of two objects, so the call fails and reports the index and the
    // factor as 5|2.
    EXPECT_FALSE(ScaleMADkeyfPos(ship, t.services, 5, 2.0f));
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errStep, "5|2");
    EXPECT_EQ(ship.animation.madObjects[0].keys, keys);
}

} // namespace
} // namespace hf
