#include "animation/SmdImport.h"

#include "animation/MadFile.h"
#include "ship/Ship.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace hf {
namespace {

using test::TestServices;

struct Node {
    const char *name;
    int parent;
};
struct Bone {
    float pos[3];
    float rot[3];
};

// An SMD file of the nodes and one frame per header number, every node's bone taken from bone
// (node index, frame index).
std::string smdText(const std::vector<Node> &nodes, const std::vector<float> &headers,
                    Bone (*bone)(int node, int frame))
{
    std::string text = "version 1\nnodes\n";
    for (std::size_t n = 0; n < nodes.size(); ++n)
        text += std::to_string(n) + " \"" + nodes[n].name + "\" " + std::to_string(nodes[n].parent)
                + "\n";
    text += "end\nskeleton\n";
    char line[200];
    for (std::size_t f = 0; f < headers.size(); ++f) {
        std::snprintf(line, sizeof line, "time %g\n", headers[f]);
        text += line;
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            const Bone b = bone(static_cast<int>(n), static_cast<int>(f));
            std::snprintf(line, sizeof line, "%zu %.9g %.9g %.9g %.9g %.9g %.9g\n", n, b.pos[0],
                          b.pos[1], b.pos[2], b.rot[0], b.rot[1], b.rot[2]);
            text += line;
        }
    }
    return text + "end\n";
}

Bone movingBones(int node, int frame)
{
    return {{float(node + frame), float(2 * node), float(-frame)}, {node == 1 ? 0.5f : 0.f, 0, 0}};
}

class File {
public:
    explicit File(const std::string &text)
    {
        std::random_device seed;
        path_ = fs::temp_directory_path() / ("hf-smd-" + std::to_string(seed()) + ".smd");
        FILE *out = std::fopen(path_.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    ~File() { fs::remove(path_); }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// Object 0 is named like the root bone, which must still not be matched; "turret" differs
// from the bone "Turret" by case only.
Ship turretShip()
{
    Ship ship;
    for (const char *name : {"root", "Turret", "Barrel", "turret", "Spare"})
        ship.model.objects.push_back(test::makeObject(name));
    ship.model.objects[4].animIndex = 7; // an earlier link that must not survive
    return ship;
}

const std::vector<Node> kTurretNodes = {{"root", -1}, {"Turret", 0}, {"Barrel", 1}};

std::vector<float> secondsUpTo(int last)
{
    std::vector<float> headers;
    for (int t = 0; t <= last; ++t)
        headers.push_back(static_cast<float>(t));
    return headers;
}

std::optional<SmdSequence> imported(Ship &ship, TestServices &t, const std::string &text)
{
    const File file(text);
    auto sequence = PrepareSmdImport(ship, t.services, file.path(), 0);
    if (sequence) {
        EXPECT_TRUE(ApplySmdImport(ship, t.services, *sequence, 0));
    }
    return sequence;
}

TEST(SmdImport, ThirtyFramesBecomeOneAnimationOfTheMatchedBones)
{
    Ship ship = turretShip();
    TestServices t;
    const auto sequence = imported(ship, t, smdText(kTurretNodes, secondsUpTo(29), movingBones));
    ASSERT_TRUE(sequence);
    EXPECT_TRUE(t.prompts.asked.empty());
    EXPECT_TRUE(t.errors.reported.empty());

    const Animations &a = ship.animation;
    ASSERT_EQ(a.animations.size(), 1u);
    EXPECT_EQ(a.animations[0].name, "Animation_#1");
    EXPECT_EQ(a.animations[0].startTime, 0);
    EXPECT_EQ(a.animations[0].endTime, 29);
    EXPECT_EQ(a.animations[0].loop, 0);
    ASSERT_EQ(a.madObjects.size(), 2u);
    EXPECT_EQ(a.madObjects[0].name, "Turret");
    EXPECT_EQ(a.madObjects[1].name, "Barrel");
    const std::vector<int> links = {-1, 0, 1, -1, -1};
    for (std::size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(ship.model.objects[i].animIndex, links[i]) << i;

    const MadObject &turret = a.madObjects[0];
    EXPECT_EQ(turret.animBits, 1u);
    ASSERT_EQ(turret.keys.size(), 32u);
    EXPECT_EQ(turret.keys.front().time, -1.0f);
    EXPECT_EQ(turret.keys.back().time, 30.0f);
    for (int k = 1; k <= 30; ++k)
        EXPECT_EQ(turret.keys[k].time, static_cast<float>(k - 1)) << k;
    // The root's only child takes the root's translation, y and z exchanged and z negated;
    // the root's own bone is (frame, 0, -frame).
    EXPECT_EQ(turret.keys[4].posX, 3);
    EXPECT_EQ(turret.keys[4].posY, -3);
    EXPECT_EQ(turret.keys[4].posZ, -0.0f);
    // A turn about the file's X axis comes out as the opposite turn about X.
    EXPECT_NEAR(turret.keys[4].rotX, -0.5f, 1e-6);
    // The grandchild keeps its own translation, in the file's axes.
    EXPECT_EQ(a.madObjects[1].keys[4].posX, 5);
    EXPECT_EQ(a.madObjects[1].keys[4].posY, 4);
    EXPECT_EQ(a.madObjects[1].keys[4].posZ, -3);
    // The pads repeat the first and the last frame.
    EXPECT_EQ(turret.keys.front().posX, turret.keys[1].posX);
    EXPECT_EQ(turret.keys.back().posX, turret.keys[30].posX);

    // The root is reset in every frame, and the rest carry their preview orientation.
    EXPECT_EQ(sequence->frames[3].bones[0].posX, 0);
    EXPECT_TRUE(sequence->frames[3].bones[0].converted);
    EXPECT_EQ(sequence->nodes[1].madIndex, 0);
    EXPECT_EQ(sequence->nodes[2].madIndex, 1);
    EXPECT_NEAR(sequence->frames[3].bones[1].qInverse.s, 0.9689124f, 1e-6);

    // What is saved reads back as it was made.
    Ship copy = turretShip();
    const std::vector<std::uint8_t> bytes = BuildMad(ship, t.services, "anim.mad");
    ASSERT_FALSE(bytes.empty());
    ReadMadBytes(copy, t.services, bytes);
    EXPECT_EQ(copy.animation, ship.animation);
    EXPECT_EQ(copy.model.objects[2].animIndex, 1);
}

TEST(SmdImport, ANewAnimationStartsAfterTheOneThereIs)
{
    Ship ship = turretShip();
    ship.animation.animations.push_back({"Open", 0, 5.0f, 0});
    TestServices t;
    ASSERT_TRUE(imported(ship, t, smdText(kTurretNodes, {0, 2, 4}, movingBones)));
    const MadAnimation &entry = ship.animation.animations.at(0);
    EXPECT_EQ(entry.name, "Animation_#1");
    EXPECT_EQ(entry.startTime, static_cast<float>(5.0 + 0.03334));
    EXPECT_EQ(entry.endTime, static_cast<float>(5.0 + static_cast<float>(4 + 0.03334)));
    const auto &keys = ship.animation.madObjects.at(0).keys;
    EXPECT_EQ(keys[3].time, static_cast<float>(5.0 + static_cast<float>(4 + 0.03334)));
    EXPECT_EQ(keys.back().time, static_cast<float>(double{entry.endTime} + 1.0));
}

// Two nodes under the root keep their translations; a bone named like object 0 or like an
// object only in another case is not matched; of two objects of one name the later wins.
TEST(SmdImport, BonesMatchObjectsByTheirExactNames)
{
    Ship ship = turretShip();
    ship.model.objects.push_back(test::makeObject("Barrel"));
    TestServices t;
    t.prompts.answers = {MsgResult::Yes};
    const std::vector<Node> nodes = {{"base", -1}, {"Barrel", 0}, {"turret", 0}, {"root", 0}};
    const auto sequence = imported(ship, t, smdText(nodes, {0, 1}, movingBones));
    ASSERT_TRUE(sequence);
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text, "Not all bone names match! Do you wish to continue? ");
    ASSERT_EQ(ship.animation.madObjects.size(), 2u);
    EXPECT_EQ(sequence->nodes[1].objectLink, 5);
    EXPECT_EQ(sequence->nodes[2].objectLink, 3);
    EXPECT_EQ(sequence->nodes[3].objectLink, -1);
    EXPECT_EQ(ship.model.objects[5].animIndex, 0);
    EXPECT_EQ(ship.model.objects[2].animIndex, -1);
    // Node 1's own translation in frame 1: (2, 2, -1).
    EXPECT_EQ(ship.animation.madObjects[0].keys[2].posX, 2);
    EXPECT_EQ(ship.animation.madObjects[0].keys[2].posY, 2);
    EXPECT_EQ(ship.animation.madObjects[0].keys[2].posZ, -1);
}

Bone badlyTurned(int node, int)
{
    return {{0, 0, 0}, {0, 0, node == 1 ? 2.0f : 0.f}};
}

// Every question comes before anything changes: a No leaves the ship as it was.
TEST(SmdImport, ANoToAQuestionChangesNothing)
{
    const Ship before = [] {
        Ship s = turretShip();
        s.animation.animations.push_back({"Open", 0, 5.0f, 1});
        s.animation.madObjects.push_back({"Spare", 1, {Keyframe{}, Keyframe{}}});
        s.model.objects[4].animIndex = 0;
        return s;
    }();
    struct Case {
        const char *what;
        std::vector<Node> nodes;
        Bone (*bone)(int, int);
        std::vector<MsgResult> answers;
        std::size_t questions;
    };
    const Case cases[] = {
        {"rotation, No at once", kTurretNodes, badlyTurned, {MsgResult::No}, 1},
        {"rotation, Yes twice then No",
         kTurretNodes,
         badlyTurned,
         {MsgResult::Yes, MsgResult::Yes, MsgResult::No},
         3},
        {"bone names", {{"root", -1}, {"Nobody", 0}}, movingBones, {MsgResult::No}, 1},
    };
    for (const Case &c : cases) {
        Ship ship = before;
        TestServices t;
        t.prompts.answers.assign(c.answers.begin(), c.answers.end());
        const File file(smdText(c.nodes, {0, 1, 2, 3}, c.bone));
        EXPECT_FALSE(PrepareSmdImport(ship, t.services, file.path(), 0)) << c.what;
        EXPECT_EQ(t.prompts.asked.size(), c.questions) << c.what;
        EXPECT_EQ(ship.animation, before.animation) << c.what;
        EXPECT_EQ(ship.model.objects[4].animIndex, 0) << c.what;
    }
    // With every rotation question answered Yes, the import goes on: one per frame.
    Ship ship = before;
    TestServices t;
    t.prompts.answers.assign(4, MsgResult::Yes);
    ASSERT_TRUE(imported(ship, t, smdText(kTurretNodes, {0, 1, 2, 3}, badlyTurned)));
    EXPECT_EQ(t.prompts.asked.size(), 4u);
    EXPECT_EQ(ship.model.objects[4].animIndex, -1);
}

TEST(SmdImport, RefusalsAndFailuresLeaveTheShipAlone)
{
    const std::string good = smdText(kTurretNodes, {0, 1}, movingBones);
    {
        Ship ship = turretShip();
        TestServices t;
        const File file(good);
        EXPECT_FALSE(PrepareSmdImport(ship, t.services, file.path(), 32));
        ASSERT_EQ(t.prompts.asked.size(), 1u);
        EXPECT_EQ(t.prompts.asked[0].text, "Can't have more than 32 animations!");
        EXPECT_EQ(t.prompts.asked[0].title, kSmdImportTitle);
    }
    {
        Ship empty;
        TestServices t;
        const File file(good);
        EXPECT_FALSE(PrepareSmdImport(empty, t.services, file.path(), 0));
        EXPECT_EQ(t.prompts.asked.size(), 1u);
        EXPECT_TRUE(empty.animation.animations.empty());
    }
    {
        Ship ship = turretShip();
        TestServices t;
        EXPECT_FALSE(PrepareSmdImport(ship, t.services, "/nonexistent/x.smd", 0));
        EXPECT_TRUE(t.prompts.asked.empty());
        EXPECT_TRUE(t.errors.reported.empty());
    }
    // A matched node whose id names no bone line, and a file without frames: the error
    // window, nothing changed.
    for (const std::string &text :
         {std::string("v\nnodes\n0 \"root\" -1\n9 \"Turret\" 0\nend\nskeleton\ntime 0\n"
                      "0 0 0 0 0 0 0\n1 0 0 0 0 0 0\nend\n"),
          std::string("v\nnodes\n0 \"root\" -1\nend\nskeleton\nend\n")}) {
        Ship ship = turretShip();
        TestServices t;
        const File file(text);
        EXPECT_FALSE(PrepareSmdImport(ship, t.services, file.path(), 0));
        ASSERT_EQ(t.errors.reported.size(), 1u);
        EXPECT_EQ(t.errors.reported[0].context.errModule, "modSmd");
        EXPECT_EQ(t.errors.reported[0].context.errProcedure, "getSMDInfo");
        EXPECT_TRUE(ship.animation.animations.empty());
    }
}

} // namespace
} // namespace hf
