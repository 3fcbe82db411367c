/*
 * Builds joint hierarchies from small hand-made ships and compares the joints, the engine chunks,
 * the questions asked and the text listing. The Hierarchy fixture holds one export, one model,
 * scripted prompts and a scratch folder, which its helpers share. A test sets up objects, engine
 * files and answers first, then calls build(), which runs the steps on the same export. The chunk
 * sizes are written as sums, so that each part can be matched to a field or a name.
 */
#include "hod/HodHierarchy.h"

#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <bit>

namespace hf::test {
namespace {

using namespace hod;

MexChunk marker(const char *kind, Vec3 position)
{
    MexChunk c;
    c.kind = kind;
    c.position = position;
    return c;
}

Markers markersOf(std::vector<MexChunk> chunks)
{
    Markers m;
    m.mexChunks = std::move(chunks);
    // The count is stored beside the vector, so it is derived here to keep the two in step.
    m.nMexChunks = static_cast<std::int32_t>(m.mexChunks.size());
    return m;
}

// The two default markers and what follows them.
Markers withDefaults(std::vector<MexChunk> more)
{
    // The two defaults come first and the test's own markers follow in the given order. A list
    // without them stands for a ship with no MEX file loaded.
    std::vector<MexChunk> all = {marker("c", {}), marker("r", {})};
    all.insert(all.end(), more.begin(), more.end());
    return markersOf(all);
}

// The mother is a one-based object number, with 0 for none: mother 1 is the first object in the
// list.
PeoObject objectAt(const std::string &name, std::int32_t mother, Vec3 translation)
{
    PeoObject o;
    o.name = name;
    o.motherKey = mother;
    // Row by row, with no rotation; the translation fills the fourth, eighth and twelfth entries.
    o.matrix = {1, 0, 0, translation.x, 0, 1, 0, translation.y, 0, 0, 1, translation.z, 0, 0, 0, 1};
    return o;
}

struct Hierarchy {
    TestServices t;
    ScratchFolder folder;
    HodExport hod;
    ShipModel model;

    // Gives each object its MULT chunk. The first one gets "Root" whatever the object is called,
    // which is why "hull" is not among the expected joints.
    void objects(std::vector<PeoObject> objects)
    {
        model.objects = std::move(objects);
        hod.hodOut.hvmd.mult.clear();
        for (std::size_t i = 0; i < model.objects.size(); ++i) {
            MultChunk mult;
            mult.parent = i == 0 ? "Root" : model.objects[i].name;
            hod.hodOut.hvmd.mult.push_back(mult);
        }
        hod.hodObjectCount = static_cast<std::int16_t>(model.objects.size());
    }
    void file(const std::string &name, const std::string &text)
    {
        WriteFileAtomically(folder.path() / name, text);
    }
    // The order matters: the gun joints are added to the list BuildHierarchy() has made, and the
    // listing is written from the export after both.
    void build(const Markers &markers)
    {
        BuildHierarchy(hod, model, markers, folder.path(), t.prompts);
        AddGunJoints(hod, markers, t.prompts);
        WriteHierarchyList(hod, folder.path());
    }
    const HierChunk &hier() const { return hod.hodOut.dtrm.hier; }
    // Reduces the joints to name and parent in list order, so one comparison covers both the order
    // and the tree.
    std::vector<std::pair<std::string, std::string>> joints() const
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const HodJoint &j : hier().joints)
            out.push_back({j.name, j.parent});
        return out;
    }
};

TEST(HodHierarchy, OneObjectWithoutEnginesOrGunsIsTheRootAlone)
{
    Hierarchy h;
    h.objects({objectAt("hull", 0, {5, 5, 5})});
    h.build(withDefaults({marker("d", {1, 1, 1})}));
    ASSERT_EQ(h.hier().jointCount, 1);
    // 4 bytes for the joint count, 59 for the joint and 4 for the name "Root", with an empty
    // parent.
    EXPECT_EQ(h.hier().size, 67);
    EXPECT_TRUE(h.hod.hodOut.dtrm.etsh.empty());
    EXPECT_TRUE(h.hod.hodOut.dtrm.burn.empty());
    const HodJoint &root = h.hier().joints[0];
    EXPECT_EQ(root.parentLength, 0);
    EXPECT_EQ(root.scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(root.freedom, (std::array<std::uint8_t, 3>{1, 1, 1}));
    // The root is listed at 0 0 0 although the hull object was placed at 5 5 5.
    const auto text = ReadFileBytes(h.folder.path() / "Hierarchy.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "Hierarchy listing for Root (parent = ).\r\n0 0 0\r\n0 0 0\r\n\r\n");
    EXPECT_TRUE(h.t.prompts.asked.empty());
}

TEST(HodHierarchy, EngineNozzlesObjectsAndEngineFiles)
{
    Hierarchy h;
    h.objects({objectAt("hull", 0, {}), objectAt("turret", 1, {8, 4, 2}),
               objectAt("barrel", 2, {0, 0, 4})});
    // Two shapes, of 3 and 4 points. The comment line after the first "#" must not add an empty
    // shape, and both kinds of line ending occur in one file.
    h.file("ETSH1.obj", "g shape\r\nv 1 2 3\r\nv 0 0 0\r\nv 4 4 4\r\n#\r\n# a comment\r\n"
                        "v 1 1 1\nv 2 2 2\nv 3 3 3\nv 4 4 4\n#\n");
    h.file("BURN1.obj", "v 1 2 3\r\nvn 0 0 1\r\n\r\nv 4 5 6\r\n");
    h.build(withDefaults({marker("e", {8, 4, 2})}));
    ASSERT_EQ(
        h.joints(),
        (std::vector<std::pair<std::string, std::string>>{
            {"Root", ""}, {"EngineNozzle1", "Root"}, {"turret", "Root"}, {"barrel", "turret"}}));
    const HodJoint &nozzle = h.hier().joints[1];
    // The marker at (8, 4, 2) is turned and divided by four: x is -4 / 4, y is 8 / 4 and z is 2 /
    // 4. The turret at the same place must give the same position.
    EXPECT_EQ(nozzle.position, (Vec3{-1, 2, 0.5f}));
    EXPECT_EQ(nozzle.rotation, (Vec3{0, 3.1415927f, 0}));
    EXPECT_EQ(h.hier().joints[2].position, (Vec3{-1, 2, 0.5f}));
    EXPECT_EQ(h.hier().joints[3].position, (Vec3{0, 0, 1}));

    ASSERT_EQ(h.hod.hodOut.dtrm.etsh.size(), 1u);
    const EtshChunk &etsh = h.hod.hodOut.dtrm.etsh[0];
    EXPECT_EQ(etsh.name, "EngineShape1");
    EXPECT_EQ(etsh.parent, "EngineNozzle1");
    ASSERT_EQ(etsh.shapes.size(), 2u);
    EXPECT_EQ(etsh.shapes[0].count, 3);
    EXPECT_EQ(etsh.shapes[1].count, 4);
    // 8 for two text lengths, 12 and 13 for the names, then 4 + 36 and 4 + 48 for the two shapes.
    EXPECT_EQ(etsh.size, 125);
    // A shape point is turned and scaled; a burn point stands as it is.
    EXPECT_EQ(etsh.shapes[0].points[0], (Vec3{-0.5f, 0.25f, 0.75f}));
    const BurnChunk &burn = h.hod.hodOut.dtrm.burn.at(0);
    EXPECT_EQ(burn.points, (std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(burn.pointCount, 2);
    EXPECT_EQ(burn.burnFlag, 1);
    // 16 covers two text lengths, the point count and the flag; 11 and 13 are the names, and 24 is
    // two points of twelve bytes.
    EXPECT_EQ(burn.size, 16 + 11 + 13 + 24);
    // The joint count, then for each joint 59 bytes, its name and its parent's name. The root has
    // no parent name to add.
    EXPECT_EQ(h.hier().size, 4 + (59 + 4) + (59 + 13 + 4) + (59 + 6 + 4) + (59 + 6 + 6));

    const auto text = ReadFileBytes(h.folder.path() / "Hierarchy.txt");
    const std::string listing(text.begin(), text.end());
    EXPECT_NE(listing.find("Hierarchy listing for EngineNozzle1 (parent = Root).\r\n-1 2 0.5\r\n"
                           "0 3.141593 0\r\n\r\n"),
              std::string::npos);
    // A second phase 1 appends a second listing.
    h.build(withDefaults({marker("e", {8, 4, 2})}));
    const auto twice = ReadFileBytes(h.folder.path() / "Hierarchy.txt");
    // Exactly twice the size also shows that the second build starts the joint list anew; joints
    // piled up from the first would make the second listing longer.
    EXPECT_EQ(twice.size(), 2 * text.size());
}

TEST(HodHierarchy, EngineFilesCloseOnlyOpenShapesAndEndAtTheEndOfTheFile)
{
    struct Case {
        const char *text;
        std::vector<std::int32_t> counts;
    };
    const Case cases[] = {
        {"#\r\n#\r\nv 1 1 1\r\n#\r\n#\r\n", {1}},           // "#" closes only an open shape
        {"v 1 1 1\r\nv 2 2 2\r\n#\r\nv 3 3 3\r\n", {2, 1}}, // the end closes the last
        {"", {}},
        {"vn 1 1 1\r\nf 1 2 3\r\n", {}},
    };
    for (const Case &c : cases) {
        const EtshChunk etsh = ReadEngineShapes(c.text, 2, "ETSH2.obj");
        std::vector<std::int32_t> counts;
        // The size without any shape: two text lengths, "EngineShape2" and "EngineNozzle2". Each
        // shape then adds its count and its points.
        std::int32_t size = 8 + 12 + 13;
        for (const EtshShape &s : etsh.shapes) {
            counts.push_back(s.count);
            EXPECT_EQ(s.count, static_cast<std::int32_t>(s.points.size()));
            size += 4 + 12 * s.count;
        }
        EXPECT_EQ(counts, c.counts) << c.text;
        EXPECT_EQ(etsh.size, size) << c.text;
    }
    // A burn file without points still has its tag and names.
    const BurnChunk burn = ReadEngineBurn("# nothing\r\n", 3, "BURN3.obj");
    EXPECT_EQ(burn.tag, "BURN");
    EXPECT_EQ(burn.name, "EngineBurn3");
    EXPECT_EQ(burn.parent, "EngineNozzle3");
    // No points leaves the 16 fixed bytes and the names "EngineBurn3" and "EngineNozzle3".
    EXPECT_EQ(burn.size, 16 + 11 + 13);
}

TEST(HodHierarchy, AMissingEngineFileIsNamedAndWithoutAMexFileThereAreNoEngines)
{
    Hierarchy h;
    h.objects({objectAt("hull", 0, {})});
    // Just the shape file is written, so the burn file is the one that must be named in the error.
    h.file("ETSH1.obj", "v 1 1 1\r\n#\r\n");
    try {
        BuildHierarchy(h.hod, h.model, withDefaults({marker("e", {})}), h.folder.path(),
                       h.t.prompts);
        FAIL() << "a missing burn file was not reported";
    } catch (const Error &e) {
        EXPECT_NE(std::string(e.what()).find("BURN1.obj"), std::string::npos) << e.what();
    }
    Hierarchy none;
    none.objects({objectAt("hull", 0, {})});
    none.t.prompts.inputs = {"Only"};
    // Two markers without the defaults. The engine marker leads to a message instead of a nozzle,
    // and the one scripted answer names the gun.
    none.build(markersOf({marker("e", {}), marker("g", {})}));
    ASSERT_EQ(none.t.prompts.asked.size(), 1u);
    EXPECT_EQ(none.t.prompts.asked[0].text, "Make sure a MEX file is loaded!");
    // Guns still get their joints.
    EXPECT_EQ(none.hier().jointCount, 1 + 4);
}

TEST(HodHierarchy, GunsAskANameAndHangUnderTheirPositionOrLatitude)
{
    Hierarchy h;
    // The latitude object hangs under the hull here, not under the weapon's position, to bring up
    // the message about its parent.
    h.objects({objectAt("hull", 0, {}), objectAt("Weapon_Main_Position", 1, {4, 0, 0}),
               objectAt("Weapon_Main_Latitude", 1, {0, 0, 0})});
    // Four answers for three guns, because the empty one is refused and the question is asked
    // again.
    h.t.prompts.inputs = {"", "Main", "Side", "Side"};
    h.build(withDefaults({marker("g", {8, 4, 2}), marker("g", {0, 4, 0}), marker("g", {4, 0, 0})}));
    // The empty answer is refused once, then every gun has its name.
    ASSERT_GE(h.t.prompts.asked.size(), 2u);
    EXPECT_EQ(h.t.prompts.asked[0].text, "Please enter at least one character");
    EXPECT_EQ(h.t.prompts.asked[1].text,
              "A 'Latitude' object was found in the hierarchy, but its\r\n parent object is "
              "Root, not Weapon_Main_Position !");
    using J = std::pair<std::string, std::string>;
    // The first gun finds its position among the objects and adds three joints, with the muzzle
    // under the latitude. The second has no such object and adds four. The third repeats the name
    // "Side", so it adds three more under the position already there.
    EXPECT_EQ(h.joints(), (std::vector<J>{{"Root", ""},
                                          {"Weapon_Main_Position", "Root"},
                                          {"Weapon_Main_Latitude", "Weapon_Main_Position"},
                                          {"Weapon_Main_Muzzle", "Weapon_Main_Latitude"},
                                          {"Weapon_Main_Rest", "Weapon_Main_Position"},
                                          {"Weapon_Main_Direction", "Weapon_Main_Position"},
                                          {"Weapon_Side_Position", "Root"},
                                          {"Weapon_Side_Muzzle", "Weapon_Side_Position"},
                                          {"Weapon_Side_Rest", "Weapon_Side_Position"},
                                          {"Weapon_Side_Direction", "Weapon_Side_Position"},
                                          {"Weapon_Side_Muzzle", "Weapon_Side_Position"},
                                          {"Weapon_Side_Rest", "Weapon_Side_Position"},
                                          {"Weapon_Side_Direction", "Weapon_Side_Position"}}));
    const auto &j = h.hier().joints;
    // The length of "Weapon_Main_Position", so the stored length has followed the change of parent
    // from "Root".
    EXPECT_EQ(j[2].parentLength, 20);
    EXPECT_EQ(j[6].position, (Vec3{-1, 0, 0}));
    EXPECT_EQ(j[7].position, (Vec3{0, 0, 0.2f}));
    EXPECT_EQ(j[8].position, (Vec3{0, 0, 4.8f}));
    // Compared as bit patterns, so a result that differs in the last bit fails.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(j[9].position.y), 0x406B7EBBu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(j[9].position.z), 0x3DBB8412u);
    EXPECT_EQ(j[9].rotation, (Vec3{0, 0, 0}));
    EXPECT_EQ(h.t.prompts.inputs.size(), 0u);
}

} // namespace
} // namespace hf::test
