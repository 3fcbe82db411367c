/*
 * Tests the edits of single keys and whole tracks: finding an animation's keys, converting a key
 * to panel fields and back, applying, inserting, deleting, spacing in time and copying. Most tests
 * change a fresh editShip, whose objects cover a full track, a short track and no track at all.
 * Objects, animations and keys are passed by index, with -1 for no selected object. An object
 * reaches its track through animIndex, so several tests check that link as well as the keys.
 */
#include "animation/KeyframeEdits.h"

#include "preview/Math3D.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// Within one key the nine values after the time all differ, so a value written to the wrong field
// shows up in a comparison. A different base sets the keys of one track apart.
Keyframe at(float time, float base = 0)
{
    return {time,     base + 0.1f, base + 0.2f, base + 0.3f, base + 1,
            base + 2, base + 3,    base + 0.4f, base + 0.5f, base + 0.6f};
}

std::vector<float> times(const std::vector<Keyframe> &keys)
{
    std::vector<float> t;
    for (const Keyframe &k : keys)
        t.push_back(k.time);
    return t;
}

// Objects "a" and "b" (entries 0 and 1) and "c" without one; three animations.
Ship editShip()
{
    Ship ship;
    ship.model.objects = {test::makeObject("a"), test::makeObject("b"), test::makeObject("c")};
    ship.model.objects[0].animIndex = 0;
    ship.model.objects[1].animIndex = 1;
    // These three matrix elements are the position of "c", which InsertKeyframe puts into the
    // first key of a fresh track.
    ship.model.objects[2].matrix[3] = 1;
    ship.model.objects[2].matrix[7] = 2;
    ship.model.objects[2].matrix[11] = 3;
    ship.animation.animations = {{"A0", 0, 2, 0}, {"A1", 3, 5, 0}, {"A2", 6, 8, 0}};
    MadObject a, b;
    a.name = "a";
    // Pad, three keys of A0, two of A1, pad.
    a.keys = {at(-1), at(0, 1), at(1, 2), at(2, 3), at(3, 4), at(5, 5), at(9, 6)};
    b.name = "b";
    b.keys = {at(-1), at(0, 10), at(1, 11), at(2, 12), at(3, 13)};
    ship.animation.madObjects = {a, b};
    return ship;
}

// Both ends of the range count: with keys at 0 to 8, the range 4 to 7 holds four. For 0 to 1 the
// key at index 0 matches by time but is passed over as the pad, which leaves one.
TEST(FindPanelKeys, TheLeadingPadIsNeverTheFirstKey)
{
    MadObject object;
    for (int i = 0; i < 9; ++i)
        object.keys.push_back(at(float(i)));
    const PanelKeys keys = FindPanelKeys(object, {"A", 4, 7, 0});
    EXPECT_EQ(keys.first, 4);
    EXPECT_EQ(keys.last, 7);
    EXPECT_EQ(keys.count(), 4);
    const PanelKeys early = FindPanelKeys(object, {"A", 0, 1, 0});
    EXPECT_EQ(early.first, 1);
    EXPECT_EQ(early.count(), 1);
    EXPECT_FALSE(FindPanelKeys(object, {"A", 20, 30, 0}).any());
}

// The fields hold degrees and the key radians: pi / 2 becomes 90 and pi becomes 180. The way back
// may round, hence the tolerance on rotZ.
TEST(PanelFields, RotationZStandsInTheSecondBoxAndYInTheThird)
{
    Keyframe k;
    k.rotX = kPi32 / 2;
    k.rotZ = kPi32;
    const KeyfFields f = PanelFields(k);
    EXPECT_FLOAT_EQ(f[4], 90);
    EXPECT_FLOAT_EQ(f[5], 180);
    EXPECT_FLOAT_EQ(f[6], 0);
    const Keyframe back = KeyframeFromFields(f);
    EXPECT_NEAR(back.rotZ, k.rotZ, 1e-6);
    EXPECT_EQ(back.rotY, 0);
}

TEST(ApplyKeyframe, TheThreeModes)
{
    test::TestServices t;
    const Keyframe K = at(9, 100);
    {
        // Mode 0, "Time" cleared: the whole key, time included.
        Ship ship = editShip();
        // Mode 0 ignores the boxes: the key still takes the time 9 although its box is cleared.
        KeyfUse use = kAllKeyfUse;
        use[8] = false;
        EXPECT_TRUE(ApplyKeyframe(ship, t.services, 0, 0, 2, 0, K, use));
        EXPECT_EQ(ship.animation.madObjects[0].keys[2], K);
    }
    {
        // Mode 1 at index 3: "a" (7 keys) takes it, "b" keeps its key 3 only if it is its
        // trailing pad: here b has 5, so it takes it too; at index 4 only "a".
        Ship ship = editShip();
        const Ship before = ship;
        // Mode 1 works without a selected object and goes through all tracks. Index 4 is the last
        // key of "b", so that track stays as it was, and the call returns false.
        EXPECT_FALSE(ApplyKeyframe(ship, t.services, 1, -1, 4, 0, K, kAllKeyfUse));
        EXPECT_EQ(ship.animation.madObjects[0].keys[4], K);
        EXPECT_EQ(ship.animation.madObjects[1].keys, before.animation.madObjects[1].keys);
    }
    {
        // Mode 2 with only "Rotation" and "Y": every key of "a" in A0 takes rotation y alone.
        Ship ship = editShip();
        const Ship before = ship;
        KeyfUse use{};
        use[4] = use[1] = true;
        // The key index 1 does not narrow the change: keys 1 to 3 all lie in A0 and all take the
        // value.
        EXPECT_TRUE(ApplyKeyframe(ship, t.services, 2, 0, 1, 0, K, use));
        for (int i = 0; i < 7; ++i) {
            Keyframe expected = before.animation.madObjects[0].keys[std::size_t(i)];
            if (i >= 1 && i <= 3)
                expected.rotY = K.rotY;
            EXPECT_EQ(ship.animation.madObjects[0].keys[std::size_t(i)], expected) << i;
        }
    }
    {
        // Modes 0 and 2 need a selected object with an entry.
        Ship ship = editShip();
        EXPECT_THROW(ApplyKeyframe(ship, t.services, 0, 2, 1, 0, K, kAllKeyfUse), Error);
        EXPECT_THROW(ApplyKeyframe(ship, t.services, 2, -1, 1, 0, K, kAllKeyfUse), Error);
    }
}

// Boxes 0 to 2 pick x, y and z, but act only together with box 3 for position or 4 for rotation.
// The order here is x, y, z, unlike the panel fields, where z comes before y. Source and target
// differ in every field, so an extra copied value fails the comparison.
TEST(ApplyKeyframeValues, EachBoxChoosesItsField)
{
    test::TestServices t;
    const Keyframe source = at(9, 100), target = at(1, 0);
    const struct {
        std::vector<int> ticked;
        Keyframe expected;
    } cases[] = {
        {{}, target},
        {{0, 1, 2}, target}, // components without a group
        {{3, 0},
         [&] {
             Keyframe k = target;
             k.posX = source.posX;
             return k;
         }()},
        {{4, 2},
         [&] {
             Keyframe k = target;
             k.rotZ = source.rotZ;
             return k;
         }()},
        {{5},
         [&] {
             Keyframe k = target;
             k.bias = source.bias;
             return k;
         }()},
        {{6},
         [&] {
             Keyframe k = target;
             k.continuity = source.continuity;
             return k;
         }()},
        {{7},
         [&] {
             Keyframe k = target;
             k.tension = source.tension;
             return k;
         }()},
        {{8},
         [&] {
             Keyframe k = target;
             k.time = source.time;
             return k;
         }()},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, source},
    };
    for (const auto &c : cases) {
        KeyfUse use{};
        for (int i : c.ticked)
            use[std::size_t(i)] = true;
        Keyframe k = target;
        ApplyKeyframeValues(t.services, source, k, use);
        EXPECT_EQ(k, c.expected);
    }
}

TEST(InsertKeyframe, WhereTheNewKeyGoes)
{
    test::TestServices t;
    {
        // An object without an entry: a fresh track at its own position.
        Ship ship = editShip();
        // The result is the new key's index, 1, as a pad at -1 goes in front. The closing pad at
        // 9999999 does not take the object's position.
        EXPECT_EQ(InsertKeyframe(ship, t.services, 2, 0, std::nullopt), 1);
        ASSERT_EQ(ship.model.objects[2].animIndex, 2);
        const MadObject &entry = ship.animation.madObjects[2];
        EXPECT_EQ(entry.name, "c");
        EXPECT_EQ(times(entry.keys), (std::vector<float>{-1, 0, 9999999}));
        Keyframe expected;
        expected.posX = 1;
        expected.posY = 2;
        expected.posZ = 3;
        EXPECT_EQ(entry.keys[1], expected);
        EXPECT_EQ(entry.keys[2].posX, 0);
    }
    {
        // Animation 2 where "a" has no key: after the keys of the earlier animations.
        Ship ship = editShip();
        // A2 starts at 6, so the new key gets that time and goes in at index 6, ahead of the pad
        // at 9.
        EXPECT_EQ(InsertKeyframe(ship, t.services, 0, 2, std::nullopt), 6);
        EXPECT_EQ(times(ship.animation.madObjects[0].keys),
                  (std::vector<float>{-1, 0, 1, 2, 3, 5, 6, 9}));
    }
    {
        // At the shown key k: k and k + 1 both hold the old key, k with the start time.
        Ship ship = editShip();
        const Keyframe old = ship.animation.madObjects[0].keys[4];
        EXPECT_EQ(InsertKeyframe(ship, t.services, 0, 1, 4), 4);
        const auto &keys = ship.animation.madObjects[0].keys;
        ASSERT_EQ(keys.size(), 8u);
        EXPECT_EQ(keys[5], old);
        Keyframe moved = old;
        // Key 4 already lies at 3, the start of A1, so the two keys come out equal here.
        moved.time = 3;
        EXPECT_EQ(keys[4], moved);
    }
    Ship ship = editShip();
    EXPECT_THROW(InsertKeyframe(ship, t.services, -1, 0, std::nullopt), Error);
}

TEST(DeleteKeyframe, MovesTheRestUpOrAsksForTheLast)
{
    test::TestServices t;
    Ship ship = editShip();
    ship.animation.madObjects[0].keys.clear();
    for (int i = 0; i < 9; ++i)
        ship.animation.madObjects[0].keys.push_back(at(float(i)));
    // No question is asked while more keys remain; the count of two prompts below belongs to the
    // two calls on "b".
    EXPECT_EQ(DeleteKeyframe(ship, t.services, 0, 5), DeleteKeyframeResult::Deleted);
    EXPECT_EQ(times(ship.animation.madObjects[0].keys),
              (std::vector<float>{0, 1, 2, 3, 4, 6, 7, 8}));
    ship.animation.madObjects[1].keys.resize(2);
    t.prompts.answers = {MsgResult::No, MsgResult::Yes};
    EXPECT_EQ(DeleteKeyframe(ship, t.services, 1, 1), DeleteKeyframeResult::Kept);
    EXPECT_EQ(ship.animation.madObjects[1].keys.size(), 2u);
    // Yes removes the pad along with the last key, but the entry and the object's link to it stay,
    // so a later insert fills the same entry again.
    EXPECT_EQ(DeleteKeyframe(ship, t.services, 1, 1), DeleteKeyframeResult::Emptied);
    EXPECT_TRUE(ship.animation.madObjects[1].keys.empty());
    EXPECT_EQ(ship.model.objects[1].animIndex, 1);
    ASSERT_EQ(t.prompts.asked.size(), 2u);
    EXPECT_EQ(t.prompts.asked[0].text, "There's only one keyframe left, delete it?");
    EXPECT_EQ(t.prompts.asked[0].title, "Animation Keyframe Removal");
    // Then "Insert keyframe" builds a fresh track.
    EXPECT_EQ(InsertKeyframe(ship, t.services, 1, 0, std::nullopt), 1);
    EXPECT_EQ(times(ship.animation.madObjects[1].keys), (std::vector<float>{-1, 0, 9999999}));
}

// Five keys over a length of 2 leave four gaps of 0.5, counted from the first key. Only the asked
// key moves; its neighbours keep their times.
TEST(AutoKeyframeTime, SpreadsFromTheFirstKeysTime)
{
    test::TestServices t;
    Ship ship = editShip();
    auto &keys = ship.animation.madObjects[0].keys;
    keys = {at(-1), at(0.5f), at(1), at(2), at(3), at(3.1f), at(3.2f), at(3.3f), at(5), at(6)};
    // Keys 4 to 8 in A1 (3 to 5): key 6 goes to 3 + 2 * 0.5.
    EXPECT_FLOAT_EQ(AutoKeyframeTime(ship, t.services, 0, 1, 6), 4.0f);
    EXPECT_FLOAT_EQ(keys[6].time, 4.0f);
    // The first key of an animation stays, also when it starts later than 0.
    EXPECT_FLOAT_EQ(AutoKeyframeTime(ship, t.services, 0, 1, 4), 3.0f);
    ship.animation.animations[0].startTime = 0.5f;
    EXPECT_FLOAT_EQ(AutoKeyframeTime(ship, t.services, 0, 0, 1), 0.5f);
    // A single key in the animation has no spacing.
    keys = {at(-1), at(6.5f), at(9)};
    // One key leaves no gap to divide the length by. The error comes before anything is written,
    // so the key at index 0 keeps its time.
    EXPECT_THROW(AutoKeyframeTime(ship, t.services, 0, 2, 0), Error);
    EXPECT_EQ(keys[0].time, -1);
}

// A target without an entry gets a new one under its own name. Copying an object onto itself must
// leave its list whole, an unknown name gives false, and a missing source object throws.
TEST(CopyAllKeys, TheTargetGetsTheWholeList)
{
    Ship ship = editShip();
    EXPECT_TRUE(CopyAllKeys(ship, 0, "c"));
    ASSERT_EQ(ship.model.objects[2].animIndex, 2);
    EXPECT_EQ(ship.animation.madObjects[2].name, "c");
    EXPECT_EQ(ship.animation.madObjects[2].keys, ship.animation.madObjects[0].keys);
    const std::vector<Keyframe> own = ship.animation.madObjects[0].keys;
    EXPECT_TRUE(CopyAllKeys(ship, 0, "a"));
    EXPECT_EQ(ship.animation.madObjects[0].keys, own);
    EXPECT_FALSE(CopyAllKeys(ship, 0, "nobody"));
    EXPECT_THROW(CopyAllKeys(ship, -1, "a"), Error);
}

} // namespace
} // namespace hf
