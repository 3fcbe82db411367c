/*
 * Tests the edits of a ship's animation list: adding, deleting, cloning and the save and read
 * back. Most tests start from turretShip, call the edit functions directly on that ship and then
 * inspect its animations and key tracks. TestServices supplies scripted answers and records
 * messages, log lines and errors. A track holds a pad before the first animation, the keys in time
 * order and a pad after the last, and the expected indices count both pads.
 */
#include "animation/AnimationList.h"

#include "animation/MadFile.h"
#include "base/Paths.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// posX marks a key, so a test can tell which source key a copy came from; tension follows the time
// (0.1 at time 1) and gives the file round trip another value to compare.
Keyframe at(float time, float posX = 0)
{
    Keyframe k;
    k.time = time;
    k.posX = posX;
    k.tension = time / 10;
    return k;
}

std::vector<float> times(const MadObject &object)
{
    std::vector<float> t;
    for (const Keyframe &k : object.keys)
        t.push_back(k.time);
    return t;
}

// A ship with a turret animated over "Open" (0 to 2, keys at 0, 1, 2).
Ship turretShip()
{
    Ship ship;
    ship.model.objects = {test::makeObject("hull"), test::makeObject("turret")};
    ship.model.objects[1].animIndex = 0;
    ship.animation.animations = {{"Open", 0, 2, 1}};
    MadObject turret;
    turret.name = "turret";
    turret.keys = {at(-1), at(0, 1), at(1, 2), at(2, 3), at(3, 3)};
    ship.animation.madObjects = {turret};
    return ship;
}

// With an empty list the first animation starts at 0, the next at 2 + 1/30 = 2.0333333. At 32
// animations a further add gives a false result and changes nothing.
TEST(AddAnimation, EachStartsOneFrameAfterTheLatestEnd)
{
    Ship ship = turretShip();
    ship.animation.animations.clear();
    ASSERT_EQ(AddAnimation(ship), 0);
    EXPECT_EQ(ship.animation.animations[0], (MadAnimation{"Animation_#1", 0, 2, 0}));
    ASSERT_EQ(AddAnimation(ship), 1);
    const MadAnimation &second = ship.animation.animations[1];
    EXPECT_EQ(second.name, "Animation_#2");
    EXPECT_EQ(second.startTime, 2.0333333f);
    EXPECT_EQ(second.endTime, 2.0333333f + 2.0f);
    // The end pad follows the newest animation.
    EXPECT_EQ(ship.animation.madObjects[0].keys.back().time, second.endTime + 1.0f);
    while (ship.animation.animations.size() < 32)
        ASSERT_TRUE(AddAnimation(ship));
    const Animations before = ship.animation;
    EXPECT_FALSE(AddAnimation(ship));
    EXPECT_EQ(ship.animation, before);
}

TEST(DeleteAnimation, LaterAnimationsMoveUpWithTheirKeysWhereTheyWere)
{
    test::TestServices t;
    Ship ship = turretShip();
    ship.animation.animations = {{"A", 0, 2, 0}, {"B", 2.0333333f, 4, 0}, {"C", 4.1f, 6, 1}};
    ship.animation.madObjects[0].keys = {at(-1), at(0), at(1), at(3), at(5), at(6)};
    // B covers 2.0333333 to 4, so only the key at 3 goes. C moves from index 2 to 1 but keeps its
    // times.
    DeleteAnimation(ship, t.services, 1);
    ASSERT_EQ(ship.animation.animations.size(), 2u);
    EXPECT_EQ(ship.animation.animations[1], (MadAnimation{"C", 4.1f, 6, 1}));
    EXPECT_EQ(times(ship.animation.madObjects[0]), (std::vector<float>{-1, 0, 1, 5, 6}));
    std::vector<std::string> moves;
    for (const auto &line : t.log.lines)
        if (line.text.find(" -> ") != std::string::npos)
            moves.push_back(line.text);
    EXPECT_EQ(moves, std::vector<std::string>{"C -> B"});

    // The last one, whose keys are all the object has: the object is dropped.
    DeleteAnimation(ship, t.services, 1);
    DeleteAnimation(ship, t.services, 0);
    EXPECT_TRUE(ship.animation.animations.empty());
    // The entry stays in madObjects, marked as dropped; only the model object's link to it is
    // cleared.
    EXPECT_TRUE(ship.animation.madObjects[0].dropped());
    EXPECT_EQ(ship.model.objects[1].animIndex, -1);
}

// The start and the duration are both 2, and an answer of 2 is refused: the end must lie strictly
// above the start. Reversed, ten messages end the asking without a result. Forward, one more
// answer is read after the eleventh message.
TEST(AskCloneEndTime, RefusesUntilANumberAboveTheStart)
{
    const struct {
        bool reverse;
        std::deque<std::string> answers;
        std::optional<float> result;
        int messages;
    } cases[] = {
        {false, {"6"}, 6.0f, 0},
        {false, {"2", "1", "abc", "6.5"}, 6.5f, 3},
        {true, std::deque<std::string>(11, "x"), std::nullopt, 10},
        {false, std::deque<std::string>(11, "x"), 7.0f, 11},
        {false, std::deque<std::string>(12, ""), std::nullopt, 11},
    };
    for (const auto &c : cases) {
        test::TestServices t;
        t.prompts.inputs = c.answers;
        // This spare answer is returned only if the function asks again after the scripted ones,
        // as in the fourth case.
        t.prompts.inputs.push_back("7");
        EXPECT_EQ(AskCloneEndTime(t.services, 2, 2, c.reverse), c.result);
        EXPECT_EQ(static_cast<int>(t.prompts.asked.size()), c.messages);
    }
    test::TestServices t;
    t.prompts.inputs = {"2", "3"};
    AskCloneEndTime(t.services, 2, 2, false);
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text,
              "This is no good, if you can't handle it, stick to the default.");
    EXPECT_EQ(t.prompts.inputPrompts[0], "Type an end time for this anim.\n\n(The start time is 2 "
                                         "and the duration\n  of the anim to be cloned is 2 ).");
}

// The source lasts 2 and the clone 4, so the times 0, 1, 2 become s, s + 2, s + 4. Reversed, the
// values run 3, 2, 1 while the times still rise.
TEST(CloneAnimationKeys, CopiesScaledOntoWholeFramesForwardOrReversed)
{
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        test::TestServices t;
        Ship ship = turretShip();
        // A second model object shares the MAD object: it is copied once.
        ship.model.objects.push_back(test::makeObject("turret"));
        ship.model.objects[2].animIndex = 0;
        ASSERT_EQ(AddAnimation(ship), 1);
        const float s = ship.animation.animations[1].startTime;
        ship.animation.animations[1].endTime = s + 4;
        CloneAnimationKeys(ship, t.services, 0, 1, s + 4, reverse);
        const MadObject &turret = ship.animation.madObjects[0];
        // Five keys plus three copies; copying once per model object would give eleven. Index 0 is
        // the leading pad, 1 to 3 the source, 4 to 6 the copies and 7 the end pad.
        ASSERT_EQ(turret.keys.size(), 8u);
        const float expected[3] = {s, s + 2 * 30 * 0.033333335f, s + 4};
        for (int i = 0; i < 3; ++i) {
            // The copy at i holds the values of source key i, or of key 2 - i reversed.
            const Keyframe &copy = turret.keys[std::size_t(4 + i)];
            EXPECT_FLOAT_EQ(copy.time, expected[i]);
            EXPECT_EQ(copy.posX, float(reverse ? 3 - i : 1 + i));
        }
        EXPECT_EQ(turret.keys[7].posX, turret.keys[6].posX);
        EXPECT_FLOAT_EQ(turret.keys[7].time, s + 5);
        // The source's keys are where they were.
        EXPECT_EQ(turret.keys[3].time, 2.0f);
    }
}

TEST(CloneAnimationKeys, AKeyAHairPastTheEndNeverShortensTheList)
{
    test::TestServices t;
    Ship ship = turretShip();
    ship.animation.madObjects[0].keys = {at(-1), at(2.0004f), at(5)};
    ASSERT_EQ(AddAnimation(ship), 1);
    // Taken after AddAnimation, which itself moves the end pad.
    const std::vector<Keyframe> before = ship.animation.madObjects[0].keys;
    CloneAnimationKeys(ship, t.services, 0, 1, 8, false);
    EXPECT_EQ(ship.animation.madObjects[0].keys, before);
}

TEST(CloneAnimationKeys, AnEndPadInsideTheSourceIsCopiedAsItWas)
{
    test::TestServices t;
    Ship ship = turretShip();
    // The end pad (3) lies inside the source range.
    ship.animation.animations[0].endTime = 3;
    // Added by hand, because AddAnimation would move the end pad out of the source range.
    ship.animation.animations.push_back({"Next", 4, 7, 0});
    CloneAnimationKeys(ship, t.services, 0, 1, 7, false);
    const MadObject &turret = ship.animation.madObjects[0];
    // Source keys 1 to 4 are copied to indices 4 to 7. The first copy takes the old pad's place,
    // yet the pad's values still reach index 7; a new pad follows at index 8.
    ASSERT_EQ(turret.keys.size(), 9u);
    EXPECT_EQ(turret.keys[4].posX, 1.0f);
    EXPECT_EQ(turret.keys[7].posX, 3.0f);
    EXPECT_FLOAT_EQ(turret.keys[7].time, 7.0f);
}

TEST(AnimationList, EditsSaveAndReadBack)
{
    test::TestServices t;
    test::ScratchFolder folder;
    Ship ship = turretShip();
    ASSERT_EQ(AddAnimation(ship), 1);
    ship.animation.animations[1].name = "Clone of Open";
    CloneAnimationKeys(ship, t.services, 0, 1, ship.animation.animations[1].endTime, true);
    const std::string file = folder.text() + "edited.mad";
    ASSERT_EQ(ExportMad(ship, t.services, file), MadWriteResult::Written);
    Ship read;
    read.model.objects = ship.model.objects;
    // Cleared so that the link checked at the end must come from the reader.
    for (PeoObject &o : read.model.objects)
        o.animIndex = -1;
    ASSERT_EQ(GetMadInfo(read, t.services, file), MadReadResult::Read);
    EXPECT_EQ(read.animation.animations, ship.animation.animations);
    ASSERT_EQ(read.animation.madObjects.size(), 1u);
    const auto &a = read.animation.madObjects[0].keys;
    const auto &b = ship.animation.madObjects[0].keys;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].time, b[i].time) << i;
        EXPECT_EQ(a[i].posX, b[i].posX) << i;
        EXPECT_EQ(a[i].tension, b[i].tension) << i;
    }
    EXPECT_EQ(read.model.objects[1].animIndex, 0);
    EXPECT_TRUE(t.errors.reported.empty());
}

} // namespace
} // namespace hf
