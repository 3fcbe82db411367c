/*
 * Checks animation playback from its arithmetic up to a moving object. The first tests cover the
 * change from seconds to frames and the search for an animation's first and last key.
 * PlanInterpolator builds on that search and turns the keys into a list of timed poses, splitting
 * large turns. The last tests play such a plan on a headless preview, where PlayingShip replaces
 * the clock with a number that the test moves by hand before each timer tick.
 */
#include "animation/Playback.h"

#include "platform/rm/Frame.h"
#include "preview/Math3D.h"
#include "preview/PreviewFixture.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hf {
namespace {

Keyframe at(float time, float rotX = 0, float rotY = 0, float rotZ = 0, float posX = 0)
{
    Keyframe k;
    k.time = time;
    k.rotX = rotX;
    k.rotY = rotY;
    k.rotZ = rotZ;
    k.posX = posX;
    return k;
}

// Puts the keys into a single object with index 0. The first and last key act as pads, so callers
// pass those as well.
Animations tablesWith(std::vector<Keyframe> keys,
                      std::vector<MadAnimation> animations = {{"A", 0, 2, 0}})
{
    Animations tables;
    tables.animations = std::move(animations);
    MadObject object;
    object.name = "turret";
    object.keys = std::move(keys);
    tables.madObjects = {object};
    return tables;
}

TEST(SecondsToFrames, WholeFramesWithHalvesToEven)
{
    // There are 30 frames to a second, and halves go to the even number: 7.5 gives 8 and 22.5
    // gives 22. 1092 seconds give 32760 frames, while 1093 would give 32790, past the 16-bit limit
    // of 32767, and must throw.
    const struct {
        double seconds;
        float frames;
    } cases[] = {{0, 0}, {0.5, 15}, {0.51, 15}, {0.25, 8}, {0.75, 22}, {-1, -30}, {1092, 32760}};
    for (const auto &c : cases)
        EXPECT_EQ(SecondsToFrames(c.seconds), c.frames) << c.seconds;
    EXPECT_THROW(SecondsToFrames(1093), Error);
    EXPECT_THROW(SecondsToFrames(std::nan("")), Error);
}

TEST(AnimKeyLookups, StartRoundsAndFinalComparesExactly)
{
    test::TestServices t;
    // Pad, 0.5, 1, a key a hair past the end, pad.
    const Animations tables = tablesWith({at(-1), at(0.5f), at(1), at(2.0004f), at(3)});
    EXPECT_EQ(GetAnimStartKeyf(tables, t.services, 0, 0), 1);
    // The key at 2.0004 is past the end at 2 when compared exactly, so the last key is the one at
    // 1.
    EXPECT_EQ(GetAnimFinalKeyf(tables, t.services, 0, 0), 2);
    // Here 2.0004 rounds to 2.000 and counts as the first key, but the exact test for the last key
    // rejects it and gives 0. The last key then lies before the first.
    const Animations late = tablesWith({at(-1), at(2.0004f), at(3)});
    EXPECT_EQ(GetAnimStartKeyf(late, t.services, 0, 0), 1);
    EXPECT_EQ(GetAnimFinalKeyf(late, t.services, 0, 0), 0);
    // Index -1 means no object and gives 0 quietly, whereas index 4, past the table, also reports
    // an error.
    EXPECT_EQ(GetAnimStartKeyf(tables, t.services, -1, 0), 0);
    EXPECT_EQ(GetAnimFinalKeyf(tables, t.services, -1, 0), 0);
    EXPECT_TRUE(t.errors.reported.empty());
    EXPECT_EQ(GetAnimStartKeyf(tables, t.services, 4, 0), 0);
    EXPECT_EQ(t.errors.reported.size(), 1u);
}

TEST(PlanInterpolator, StepsFromHalfATurnAreSplitIntoQuarterTurnsAtMost)
{
    test::TestServices t;
    // The largest turn that must not be split, one float step below pi.
    const float below = std::nextafter(kPi32, 0.0f);
    const struct {
        const char *what;
        Keyframe from, to;
        int subKeys;
        int axis;
    } cases[] = {
        {"3.5 rad on X", at(0), at(1, 3.5f), 3, 0},
        {"exactly pi on Y", at(0), at(1, 0, kPi32), 3, 1},
        {"just below pi", at(0), at(1, 0, 0, below), 1, -1},
        {"X and Y both jump: X only", at(0), at(1, 4, -4), 3, 0},
        {"a negative turn on Z", at(0, 0, 0, 1), at(1, 0, 0, -6.5f), 5, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The pad before the first key has no turn to it.
        Keyframe pad = c.from;
        pad.time = -1;
        const Animations tables = tablesWith({pad, c.from, c.to, at(2)}, {{"A", 0, 1, 0}});
        const InterpolatorPlan plan = PlanInterpolator(tables, t.services, 0, 0);
        // Key 1 at index 0, then the sub-keys of key 2, then the hold key.
        ASSERT_EQ(plan.keys.size(), std::size_t(2 + c.subKeys));
        EXPECT_FLOAT_EQ(plan.length, 1.0f);
        const float rotFrom[3] = {c.from.rotX, c.from.rotY, c.from.rotZ};
        const float rotTo[3] = {c.to.rotX, c.to.rotY, c.to.rotZ};
        for (int j = 1; j <= c.subKeys; ++j) {
            const InterpolatorKey &k = plan.keys[std::size_t(j)];
            EXPECT_NEAR(k.index, float(j) / float(c.subKeys), 1e-6);
            const float angles[3] = {k.angles.x, k.angles.y, k.angles.z};
            for (int axis = 0; axis < 3; ++axis) {
                // The split axis moves in equal steps, so 3.5 passes through 1.167 and 2.333. The
                // other axes take their end value from the first sub-key on.
                const float expected = axis == c.axis ? rotFrom[axis]
                                                            + (rotTo[axis] - rotFrom[axis])
                                                                  * float(j) / float(c.subKeys)
                                                      : rotTo[axis];
                EXPECT_NEAR(angles[axis], expected, 1e-5) << "sub-key " << j << " axis " << axis;
            }
        }
        const InterpolatorKey &hold = plan.keys.back();
        // The hold key repeats the last pose two seconds after it and does not count in the
        // length.
        EXPECT_FLOAT_EQ(hold.index, 3.0f);
        EXPECT_EQ(hold.angles.x, c.to.rotX);
    }
}

TEST(PlanInterpolator, IndexesRunFromTheAnimationStart)
{
    test::TestServices t;
    const Animations tables = tablesWith({at(-1), at(0.5f), at(1, 0, 0, 0, 2), at(2.5f), at(9)},
                                         {{"A", 0, 1, 0}, {"B", 2.5f, 4, 0}});
    const InterpolatorPlan plan = PlanInterpolator(tables, t.services, 0, 0);
    ASSERT_EQ(plan.keys.size(), 3u);
    EXPECT_FLOAT_EQ(plan.keys[0].index, 0.5f);
    EXPECT_FLOAT_EQ(plan.keys[1].index, 1.0f);
    EXPECT_FLOAT_EQ(plan.keys[1].position.x, 2.0f);
    EXPECT_FLOAT_EQ(plan.keys[2].index, 3.0f);
    EXPECT_FLOAT_EQ(plan.length, 1.0f);
    // Animation B starts at 2.5, so its one key gets index 0. The length goes by the last key and
    // not by the end at 4, which makes it 0.
    const InterpolatorPlan second = PlanInterpolator(tables, t.services, 0, 1);
    ASSERT_EQ(second.keys.size(), 2u);
    EXPECT_FLOAT_EQ(second.keys[0].index, 0.0f);
    EXPECT_FLOAT_EQ(second.length, 0.0f);
}

TEST(PlanInterpolator, AnObjectWhoseLastKeyLiesBeforeItsFirstHasNoKeys)
{
    test::TestServices t;
    const Animations tables = tablesWith({at(-1), at(2.0004f), at(3)});
    // The first key is 1 and the last is 0, so the range is empty and the plan must be too.
    EXPECT_TRUE(PlanInterpolator(tables, t.services, 0, 0).keys.empty());
}

// A headless preview of a two-object ship whose turret turns through animation 0.
struct PlayingShip : test::PreviewFixture {
    // The player is tied to the ship of the base class, which is built before this member.
    AnimationPlayback player{ship};
    double now = 100;

    explicit PlayingShip(std::uint8_t loop = 0)
    {
        ship.model.objects = {test::makeObject("hull"), test::makeObject("turret")};
        ship.model.objects[1].motherKey = 1;
        load();
        // Animation 1 starts at 3, after the last key at 2.5, so it has nothing to play.
        ship.animation.animations = {{"Swing", 0, 2, loop}, {"Still", 3, 4, 0}};
        MadObject turret;
        turret.name = "turret";
        turret.keys = {at(-1), at(0), at(1, 0, 1.5f, 0, 2), at(2), at(2.5f)};
        ship.animation.madObjects = {turret};
        ship.model.objects[1].animIndex = 0;
        player.attach(preview.get());
        // The lambda holds this object's address, so the rig must stay where it was built.
        player.clock = [this] { return now; };
    }
    // Gives the turret's transform relative to its parent frame.
    Matrix pose() { return rec(1).frame->GetTransform(rec(1).frame->GetParent()); }
};

TEST(AnimationPlayback, TheObjectMovesWithTimeAndAOnceAnimationEnds)
{
    PlayingShip s;
    ASSERT_TRUE(s.player.PlayAll(s.t.services, 0));
    EXPECT_TRUE(s.player.playingAnimation());
    // Play mode -1 stands for all objects, while 0 and up is a single MAD object.
    EXPECT_EQ(s.preview->playback.playMode, -1);
    EXPECT_FLOAT_EQ(s.player.animPreviewLength, 2.0f);
    std::vector<Matrix> poses;
    for (double elapsed : {0.0, 0.5, 1.0}) {
        s.now = 100 + elapsed;
        EXPECT_EQ(s.player.Timer1_Timer(), AnimationPlayback::Tick::Played);
        poses.push_back(s.pose());
    }
    EXPECT_NE(poses[0], poses[1]);
    EXPECT_NE(poses[1], poses[2]);
    EXPECT_NEAR(poses[2][3], 2.0f, 1e-5); // at key 2, position x 2
    // 2.1 seconds have passed and the length is 2, so an animation that does not loop has ended.
    // The test then calls Stop, after which a tick is idle.
    s.now = 102.1;
    EXPECT_EQ(s.player.Timer1_Timer(), AnimationPlayback::Tick::Ended);
    EXPECT_EQ(s.player.Stop(), std::vector<int>{1});
    EXPECT_FALSE(s.player.playingAnimation());
    EXPECT_EQ(s.player.Timer1_Timer(), AnimationPlayback::Tick::Idle);
}

TEST(AnimationPlayback, ALoopingAnimationWrapsRound)
{
    PlayingShip s(1);
    ASSERT_TRUE(s.player.PlayAll(s.t.services, 0));
    s.now = 100.5;
    s.player.Timer1_Timer();
    const Matrix early = s.pose();
    // 2.5 seconds less one length of 2 is 0.5, so the pose must match the first one.
    s.now = 102.5; // one length later
    EXPECT_EQ(s.player.Timer1_Timer(), AnimationPlayback::Tick::Played);
    const Matrix wrapped = s.pose();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(wrapped[std::size_t(i)], early[std::size_t(i)], 1e-4) << i;
}

TEST(AnimationPlayback, NothingPlaysWithoutKeysOrWithoutAnObject)
{
    PlayingShip s;
    EXPECT_FALSE(s.player.PlayAll(s.t.services, 1));
    EXPECT_FALSE(s.player.playingAnimation());
    // Object -1 is refused, while object 0 plays and its number becomes the play mode.
    EXPECT_FALSE(s.player.PlayObject(s.t.services, -1, 0));
    EXPECT_TRUE(s.player.PlayObject(s.t.services, 0, 0));
    EXPECT_EQ(s.player.playMode(), 0);
    // The spin's state is the same state: while it spins the tick is not the animation's.
    s.preview->playback.playMode = -2;
    EXPECT_EQ(s.player.Timer1_Timer(), AnimationPlayback::Tick::Idle);
}

} // namespace
} // namespace hf
