/*
 * Checks the MAD writer and reader against each other and against a file laid out by hand.
 * smallShip holds the tables and smallShipFixture the bytes they must give, so each direction can
 * be tested alone before the round trips join them. The fixture is also the base for the damaged
 * files, which patch single fields at fixed offsets, so a change to its layout moves those offsets
 * too. The last tests cover the table helpers that count keys, find links and clear out a deleted
 * animation, whose result must also survive a save.
 */
#include "animation/MadFile.h"

#include "animation/AnimationModel.h"
#include "base/Paths.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>

namespace hf {
namespace {

// Little-endian bytes laid down by hand, field by field, for the fixtures.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes &i32(std::int32_t v)
    {
        // The shift is done on the unsigned value, low byte first: 280 is 0x118 and gives 18 01 00
        // 00 in hex.
        const auto u = static_cast<std::uint32_t>(v);
        for (int s = 0; s < 32; s += 8)
            b.push_back(static_cast<std::uint8_t>(u >> s));
        return *this;
    }
    // Passes the bit pattern on unchanged, so a negative zero keeps its sign bit.
    Bytes &f32(float v) { return i32(std::bit_cast<std::int32_t>(v)); }
    // The length is given because the texts hold zero bytes, where a plain C string would end.
    Bytes &text(const char *t, std::size_t n)
    {
        b.insert(b.end(), t, t + n);
        return *this;
    }
};

// The nine values besides the time all differ within a key, so two fields swapped by the reader or
// the writer show up as a mismatch.
Keyframe key(float time, float base)
{
    return {time,     base + 0.1f, base + 0.2f, base + 0.3f, base + 1,
            base + 2, base + 3,    base + 0.4f, base + 0.5f, base + 0.6f};
}

// Two model objects, the second animated by the one MAD object; two animations.
Ship smallShip()
{
    Ship ship;
    ship.model.objects = {test::makeObject("hull"), test::makeObject("turret")};
    ship.model.objects[1].animIndex = 0;
    ship.animation.animations = {{"Open", 0, 2, 1}, {"Close", 2.0333333f, 4, 0}};
    MadObject turret;
    turret.name = "turret";
    // The pads hold stale values on purpose: the writer sets them.
    turret.keys = {key(-7, 50), key(0.5f, 1), key(3, 10), key(9, 60)};
    ship.animation.madObjects = {turret};
    return ship;
}

// The MAD file of smallShip, laid out by hand.
std::vector<std::uint8_t> smallShipFixture()
{
    // The header takes 40 bytes, the two animations 16 each and the object record 48, so the
    // tracks start at 120. The tracks fill 160 bytes, which puts the 18 bytes of names at 280.
    Bytes f;
    f.text("Quarvex\0", 8).f32(0.91f).i32(18).i32(280).f32(4).f32(30).i32(1).i32(72).i32(2);
    // An animation record is the offset of its name in the name block, start, end and loop. "Open"
    // and its zero take 5 bytes, so "Close" is at 5 and "turret" at 11.
    f.i32(0).f32(0).f32(2).i32(1);
    f.i32(5).f32(2.0333333f).f32(4).i32(0);
    // The third value is the animation mask: key 0.5 lies in Open and key 3 in Close, so bits 0
    // and 1 give 3. The fourth is the number of keys, pads included.
    f.i32(11).i32(0).i32(3).i32(4);
    // A track of four floats takes 16 bytes. The second track holds three floats per key and takes
    // 48, hence the step from 136 to 184.
    for (int offset : {120, 136, 184, 200, 216, 232, 248, 264})
        f.i32(offset);
    // After the pads are set: key 0 is key 1 at -1 s, key 3 is key 2 one second later.
    const Keyframe k[4] = {key(-1, 1), key(0.5f, 1), key(3, 10), key(4, 10)};
    for (const Keyframe &x : k)
        f.f32(x.time);
    for (const Keyframe &x : k)
        f.f32(x.tension).f32(x.continuity).f32(x.bias);
    // The position tracks come in the order Z, X, Y with Z negated. Of the rotations below, Y and
    // Z are negated and X is not. The reader has to undo exactly this.
    for (const Keyframe &x : k)
        f.f32(-x.posZ);
    for (const Keyframe &x : k)
        f.f32(x.posX);
    for (const Keyframe &x : k)
        f.f32(x.posY);
    for (const Keyframe &x : k)
        f.f32(x.rotX);
    for (const Keyframe &x : k)
        f.f32(-x.rotY);
    for (const Keyframe &x : k)
        f.f32(-x.rotZ);
    f.text("Open\0Close\0turret\0", 18);
    return f.b;
}

struct MadRig {
    test::TestServices t;
    test::ScratchFolder folder;
    // Built from folder, so folder must be declared before it.
    std::string file = folder.text() + "kav.mad";
};

TEST(MadFile, WriterBytesEqualTheLayout)
{
    MadRig rig;
    // Not const, because the writer sets the pads in the ship's own tables.
    Ship ship = smallShip();
    ASSERT_EQ(ExportMad(ship, rig.t.services, rig.file), MadWriteResult::Written);
    EXPECT_EQ(ReadFileBytes(PathFromText(rig.file)), smallShipFixture());
    EXPECT_EQ(rig.t.log.boxLines.front(), "Saving MAD anim: " + rig.file);
    EXPECT_TRUE(rig.t.errors.reported.empty());
}

TEST(MadFile, ReaderMapsTheAxesAndLinksByName)
{
    MadRig rig;
    Ship ship;
    // Two objects share the MAD object's name and must both be linked, while "Turret" differs in
    // case and must stay unlinked.
    ship.model.objects = {test::makeObject("turret"), test::makeObject("Turret"),
                          test::makeObject("other"), test::makeObject("turret")};
    ship.model.objects[2].animIndex = 0; // kept: no MAD object of its name
    ReadMadBytes(ship, rig.t.services, smallShipFixture());

    Ship expected = smallShip();
    // smallShip carries stale pads and no mask, so the expected tables take both from what the
    // fixture holds.
    MadObject &turret = expected.animation.madObjects[0];
    turret.keys[0] = key(-1, 1);
    turret.keys[3] = key(4, 10);
    turret.animBits = 3;
    EXPECT_EQ(ship.animation, expected.animation);
    EXPECT_EQ(ship.model.objects[0].animIndex, 0);
    EXPECT_EQ(ship.model.objects[1].animIndex, -1);
    EXPECT_EQ(ship.model.objects[2].animIndex, 0);
    EXPECT_EQ(ship.model.objects[3].animIndex, 0);
}

TEST(MadFile, WriteThenReadGivesTheSameTables)
{
    for (bool invert : {false, true}) {
        MadRig rig;
        rig.t.switches.chkSaveKeyframesXrotInvert = invert;
        Ship ship;
        // The names are parts of one another: "Open" begins "Opening", and "ar" begins "arm" and
        // "arms". A lookup that stopped at a partial match would give the wrong name or link.
        ship.model.objects = {test::makeObject("base"), test::makeObject("Open"),
                              test::makeObject("ar"), test::makeObject("arm")};
        // 255 is the highest loop value the reader takes; 256 is refused in the damaged files
        // below.
        ship.animation.animations = {{"Opening", 0, 1.5f, 0}, {"arms", 1.5333f, 3, 255}};
        for (int m = 0; m < 3; ++m) {
            MadObject o;
            o.name = ship.model.objects[static_cast<std::size_t>(m + 1)].name;
            // The six times run from -0.5 to 2. The first and last are pads, which the writer
            // moves to -1 and to 2.5, one second after the key at 1.5.
            for (int k = 0; k < 6; ++k)
                o.keys.push_back(key(0.5f * static_cast<float>(k) - 0.5f, float(m * 10 + k)));
            o.keys[2].rotY = 0.00005f; // below the floor: comes back 0
            ship.animation.madObjects.push_back(o);
            ship.model.objects[static_cast<std::size_t>(m + 1)].animIndex = m;
        }
        ASSERT_EQ(ExportMad(ship, rig.t.services, rig.file), MadWriteResult::Written);

        Ship back;
        back.model.objects = ship.model.objects;
        // Clears the links, so the ones compared at the end come from the reader.
        for (PeoObject &o : back.model.objects)
            o.animIndex = -1;
        ASSERT_EQ(GetMadInfo(back, rig.t.services, rig.file), MadReadResult::Read);

        Animations expected = ship.animation; // with the pads the writer set
        for (std::int32_t m = 0; m < expected.nMadObjects(); ++m) {
            MadObject &o = expected.madObjects[static_cast<std::size_t>(m)];
            o.animBits = CalcAnimBits(expected, m);
            o.keys[2].rotY = 0;
            // With the switch on, writing and reading do not cancel out: the X rotation comes back
            // with the opposite sign.
            if (invert)
                for (Keyframe &k : o.keys)
                    k.rotX = -k.rotX;
        }
        EXPECT_EQ(back.animation, expected) << invert;
        for (std::size_t i = 0; i < ship.model.objects.size(); ++i)
            EXPECT_EQ(back.model.objects[i].animIndex, ship.model.objects[i].animIndex);
        EXPECT_EQ(rig.t.progress.panels.back(), (std::pair<int, std::string>{4, "MAD"}));
        EXPECT_TRUE(rig.t.errors.reported.empty());
    }
}

// Tables read and saved unchanged give the file they came from, byte for byte: a zero
// rotation or position of either sign keeps its sign through the axis mapping.
TEST(MadFile, AnUnchangedSaveWritesTheBytesItRead)
{
    MadRig rig;
    Ship ship;
    ship.model.objects = {test::makeObject("base"), test::makeObject("turret")};
    ship.animation.animations = {{"Swing", 0, 2, 1}};
    MadObject turret;
    turret.name = "turret";
    const auto still = [](float time) {
        Keyframe k{};
        k.time = time;
        return k;
    };
    turret.keys = {still(-1), still(0), still(1), still(2), still(3)};
    // Negative and positive zero compare equal as floats, so comparing tables would miss a lost
    // sign. The test compares the bytes of two saves instead.
    turret.keys[2].rotX = -0.0f;
    turret.keys[2].rotY = -0.0f;
    turret.keys[2].rotZ = -0.0f;
    turret.keys[2].posX = -0.0f;
    turret.keys[2].posZ = -0.0f;
    turret.keys[3].rotY = 0.5f;
    ship.animation.madObjects = {turret};
    ship.model.objects[1].animIndex = 0;
    ASSERT_EQ(ExportMad(ship, rig.t.services, rig.file), MadWriteResult::Written);
    const std::vector<std::uint8_t> written = ReadFileBytes(PathFromText(rig.file));

    Ship back;
    back.model.objects = ship.model.objects;
    back.model.objects[1].animIndex = -1;
    ASSERT_EQ(GetMadInfo(back, rig.t.services, rig.file), MadReadResult::Read);
    EXPECT_EQ(BuildMad(back, rig.t.services, rig.file), written);
}

TEST(MadFile, TimesInExponentFormAreRepaired)
{
    // A time below 0.0001 or from ten million up in size is cut to its first digit, with the
    // exponent made negative: 1.5e-5 gives 1e-5 and 1.2e7 gives 1e-7. The sign goes too, as
    // -2.3e-6 gives 2e-6. Digits are cut, not rounded, so 0.00009999 gives 0.00009. 0.0001 and
    // 9999999 are the last values left alone.
    const std::pair<float, float> cases[] = {
        {0.000015f, 0.00001f},
        {-0.0000023f, 0.000002f},
        {1.2e7f, 0.0000001f},
        {0.0001f, 0.0001f},
        {0.5f, 0.5f},
        {0, 0},
        {-3.25f, -3.25f},
        {9999999.0f, 9999999.0f},
        {0.00009999999f, 0.00009f},
        {0.00009999f, 0.00009f},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(RepairMadTime(in), out) << in;
}

TEST(MadFile, WriterLeavesOutWhatCannotBeReadBack)
{
    MadRig rig;
    Ship ship = smallShip();
    MadObject dropped;
    dropped.name = kDeletedMadObject;
    MadObject single;
    single.name = "single";
    single.keys = {key(1, 1)};
    MadObject orphan; // live, but no model object links to it
    orphan.name = "orphan";
    orphan.keys = {key(0, 1), key(1, 2), key(2, 3)};
    ship.animation.madObjects.push_back(dropped);
    ship.animation.madObjects.push_back(single);
    ship.animation.madObjects.push_back(orphan);
    // A link does not save an object with one key, just as the lack of one does not drop the
    // orphan.
    ship.model.objects[0].animIndex = 2; // "hull" -> the single key
    ASSERT_EQ(ExportMad(ship, rig.t.services, rig.file), MadWriteResult::Written);

    Ship back;
    back.model.objects = {test::makeObject("orphan")};
    ASSERT_EQ(GetMadInfo(back, rig.t.services, rig.file), MadReadResult::Read);
    // Of the four objects, two are written and numbered anew, so the orphan moves from index 3 to
    // 1.
    ASSERT_EQ(back.animation.nMadObjects(), 2);
    EXPECT_EQ(back.animation.madObjects[0].name, "turret");
    EXPECT_EQ(back.animation.madObjects[1].name, "orphan");
    EXPECT_EQ(back.animation.madObjects[1].keys.size(), 3u);
    EXPECT_EQ(back.model.objects[0].animIndex, 1);
}

TEST(MadFile, NothingToWriteLeavesTheFile)
{
    MadRig rig;
    const std::string old = rig.folder.write("kav.mad", "old");
    // Three ways to have no usable link: none at all, a link to an object without keys, and a link
    // to index 5 in a table of one. An object without a link is thus written only if another one
    // in the ship has a usable link.
    Ship unlinked = smallShip();
    unlinked.model.objects[1].animIndex = -1;
    Ship noKeys = smallShip();
    noKeys.animation.madObjects[0].keys.clear();
    Ship outOfTable = smallShip();
    outOfTable.model.objects[1].animIndex = 5;
    for (Ship *ship : {&unlinked, &noKeys, &outOfTable}) {
        EXPECT_EQ(ExportMad(*ship, rig.t.services, old), MadWriteResult::NothingToWrite);
        EXPECT_EQ(ReadFileBytes(old), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    }
    // This case is told in the log and is not counted as an error.
    EXPECT_NE(rig.t.log.boxLines.back().find("No MAD file written"), std::string::npos);
    EXPECT_TRUE(rig.t.errors.reported.empty());
}

TEST(MadFile, MasksCoverThirtyTwoAnimations)
{
    Animations tables;
    for (int i = 0; i < 33; ++i)
        tables.animations.push_back({"A" + std::to_string(i), float(i), float(i) + 0.5f, 0});
    MadObject o;
    o.name = "x";
    // Key 0.25 lies in animation 0 and 31.25 in animation 31, which sets the lowest and the
    // highest bit.
    o.keys = {key(-1, 0), key(0.25f, 0), key(31.25f, 0), key(32.25f, 0)};
    tables.madObjects = {o};
    // The last key (32.25, in animation 32) never counts; bit 31 is the highest one.
    EXPECT_EQ(CalcAnimBits(tables, 0), 0x80000001u);

    // The reader takes any 32-bit mask.
    MadRig rig;
    Ship ship;
    ship.model.objects = {test::makeObject("turret")};
    std::vector<std::uint8_t> bytes = smallShipFixture();
    const std::uint32_t all = 0xFFFFFFFFu;
    // The object record starts at 72 and its mask is the third 32-bit field.
    std::memcpy(&bytes[72 + 8], &all, 4);
    ReadMadBytes(ship, rig.t.services, bytes);
    EXPECT_EQ(ship.animation.madObjects[0].animBits, all);
}

TEST(MadFile, HostileFilesFailWithAMessage)
{
    struct Case {
        const char *what;
        std::size_t offset; // where a 32-bit value is patched, or the size to cut to
        std::int32_t value;
        bool cut;
    };
    // The offsets follow the fixture: 12 and 16 are the size and place of the name block, 28 and
    // 36 the object and animation counts, 40 and 52 the first animation's name and loop, 72 and 84
    // the object's name and key count, and 88 onward its track offsets. Several values are the
    // first ones out of range: name 18 in an 18-byte block, or 39 bytes of a 40-byte header. The
    // huge counts would overflow 32 bits when multiplied by a record size.
    const Case cases[] = {
        {"truncated header", 39, 0, true},
        {"truncated tracks", 200, 0, true},
        {"no animation", 36, 0, false},
        {"no object", 28, 0, false},
        {"too many objects", 28, 0x7FFFFFFF, false},
        {"too many animations", 36, 1000, false},
        {"block beyond the file", 12, 10000, false},
        {"negative block offset", 16, -4, false},
        {"name beyond the block", 40, 18, false},
        {"negative name", 72, -1, false},
        {"loop 256", 52, 256, false},
        {"negative loop", 52, -1, false},
        {"no keys", 84, 0, false},
        {"huge key count", 84, 0x10000000, false},
        {"track beyond the file", 104, 290, false},
        {"negative track", 88, -8, false},
    };
    for (const Case &c : cases) {
        test::TestServices t;
        Ship ship;
        std::vector<std::uint8_t> bytes = smallShipFixture();
        if (c.cut)
            bytes.resize(c.offset);
        else
            std::memcpy(&bytes[c.offset], &c.value, 4);
        // ReadMadBytes throws to its caller, while GetMadInfo turns the same failure into a report
        // and a Failed result.
        EXPECT_THROW(ReadMadBytes(ship, t.services, bytes), Error) << c.what;
    }
}

TEST(MadFile, ReadFailureKeepsWhatWasReadAndNoLinkPointsPastTheTable)
{
    MadRig rig;
    std::vector<std::uint8_t> bytes = smallShipFixture();
    const std::int32_t noKeys = 0;
    // The key count of the object is set to 0, so reading fails after both animations have been
    // taken in.
    std::memcpy(&bytes[84], &noKeys, 4);
    rig.folder.write("kav.mad", std::string(bytes.begin(), bytes.end()));
    Ship ship;
    ship.model.objects = {test::makeObject("a"), test::makeObject("b")};
    ship.model.objects[1].animIndex = 7; // a link into a table that is being replaced
    EXPECT_EQ(GetMadInfo(ship, rig.t.services, rig.file), MadReadResult::Failed);
    ASSERT_EQ(rig.t.errors.reported.size(), 1u);
    EXPECT_EQ(rig.t.errors.reported[0].context.errModule, "modMad");
    EXPECT_EQ(rig.t.errors.reported[0].context.errProcedure, "GetMadInfo");
    EXPECT_EQ(rig.t.errors.reported[0].context.errStep, rig.file);
    EXPECT_EQ(ship.animation.animations.size(), 2u);
    EXPECT_EQ(ship.animation.animations[1].name, "Close");
    // Link 7 matches no object in the table and is cleared even though the read failed.
    EXPECT_EQ(ship.model.objects[1].animIndex, -1);
}

TEST(MadFile, MissingFileChangesNothing)
{
    MadRig rig;
    Ship ship = smallShip();
    const Animations before = ship.animation;
    // A missing file has its own result, apart from Failed, and the read stops before it shows any
    // progress.
    EXPECT_EQ(GetMadInfo(ship, rig.t.services, rig.file), MadReadResult::NoFile);
    EXPECT_EQ(ship.animation, before);
    EXPECT_TRUE(rig.t.progress.panels.empty());
}

TEST(AnimationModel, DeletingAnAnimationDropsObjectsLeftWithTheirPads)
{
    test::TestServices t;
    Ship ship = smallShip();
    // Animation 0 runs from 0 to 2, so the keys at 0.5 and 1.5 go and just the two pads are left.
    // The second object below keeps 2.5 between its pads.
    ship.animation.madObjects[0].keys = {key(-1, 0), key(0.5f, 0), key(1.5f, 0), key(2.5f, 0)};
    MadObject second;
    second.name = "hull";
    second.keys = {key(-1, 0), key(0.5f, 0), key(1.0f, 0), key(2.5f, 0), key(3.5f, 0)};
    ship.animation.madObjects.push_back(second);
    ship.model.objects[0].animIndex = 1;

    ASSERT_TRUE(CheckAllAnimObjects(ship, t.services, 0));
    const MadObject &turret = ship.animation.madObjects[0];
    // The dropped object stays in its slot under a marker name, so the hull's link to index 1
    // still holds. The slot disappears at the next save.
    EXPECT_EQ(turret.name, kDeletedMadObject);
    EXPECT_EQ(turret.keyCount(), 0);
    EXPECT_EQ(ship.model.objects[1].animIndex, -1);
    const MadObject &hull = ship.animation.madObjects[1];
    ASSERT_EQ(hull.keyCount(), 3);
    EXPECT_EQ(hull.keys[1].time, 2.5f);
    EXPECT_EQ(ship.model.objects[0].animIndex, 1);

    // The dropped object is left out of the next save.
    MadRig rig;
    ASSERT_EQ(ExportMad(ship, rig.t.services, rig.file), MadWriteResult::Written);
    Ship back;
    back.model.objects = ship.model.objects;
    GetMadInfo(back, rig.t.services, rig.file);
    ASSERT_EQ(back.animation.nMadObjects(), 1);
    EXPECT_EQ(back.animation.madObjects[0].name, "hull");
}

TEST(AnimationModel, KeyCountsRoundToThousandths)
{
    test::TestServices t;
    Animations tables;
    tables.animations = {{"a", 0, 2, 0}, {"b", 2.0004f, 4, 0}};
    MadObject o;
    o.name = "x";
    o.keys = {key(-1, 0), key(0, 0), key(1.9996f, 0), key(2.0004f, 0), key(3, 0), key(4.0004f, 0)};
    tables.madObjects = {o};
    // 1.9996 rounds to 2.000, within a; 2.0004 rounds to 2.000, in both; the end pad at 4.0004
    // rounds into b.
    EXPECT_EQ(GetNoOfKeyframesForAnim(tables, t.services, 0, 0), 3);
    // The start of b also rounds to 2.000, so 1.9996 counts here as well: with 2.0004, 3 and
    // 4.0004 that makes four.
    EXPECT_EQ(GetNoOfKeyframesForAnim(tables, t.services, 0, 1), 4);
    // There is no object 1, so the count is 0 and an error is reported.
    EXPECT_EQ(GetNoOfKeyframesForAnim(tables, t.services, 1, 0), 0);
    EXPECT_EQ(t.errors.reported.size(), 1u);
}

TEST(AnimationModel, FirstModelObjectOfAMadObject)
{
    test::TestServices t;
    Ship ship = smallShip();
    ship.model.objects.push_back(test::makeObject("turret2"));
    ship.model.objects[2].animIndex = 0;
    // Objects 1 and 2 both link to MAD object 0, and the lower index wins. With no link at all the
    // answer is -1.
    EXPECT_EQ(GetObjIdxFromMADobjNo(ship, t.services, 0), 1);
    EXPECT_EQ(GetObjIdxFromMADobjNo(ship, t.services, 1), -1);
}

} // namespace
} // namespace hf
