/*
 * Drives the marker pages' click handlers against an in-memory ship and checks the records, the
 * tree, the panel, the scene and the saved bytes. Most tests build an EditFixture, select or click
 * a tree key, change panel inputs, call a handler and then read the results back. A marker's key
 * is its kind letter followed by its slot, and that slot indexes both the chunk table and the
 * preview objects. Selecting a node and clicking it are separate steps: some handlers go by the
 * tree's selection, others by the key the last click left in the page state. Prompts and errors
 * are recorded by the fixture, so a test queues answers beforehand and reads messages afterwards.
 */
#include "markers/MarkerEditing.h"

#include "base/Paths.h"
#include "markers/MexBuilder.h"
#include "markers/MexFile.h"
#include "markers/ShipDataGuns.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

// A ship with the markers of one MEX file read, and the marker pages' state.
struct EditFixture : MarkerFixture {
    // The page and edit state stand before e because members are built in declaration order and e
    // is built from both. Handlers called through e change this same page object, which is why
    // tests can read their results from it.
    MarkerPageState page;
    MarkerEditView edit;
    MarkerEditing e{ctx, page, edit};

    // With read set, the slots are filled in the order c0, r1, g2, g3, d4, e5, k6, s7, n8, and
    // later tests rely on these keys. The next added marker therefore takes slot 9. Tests that
    // supply their own nodes, default markers or file pass false.
    explicit EditFixture(int objects = 2, bool read = true)
        : MarkerFixture(objects)
    {
        if (read)
            GetMexInfoFromBytes(ctx, everyKindMex(false), "test.mex");
    }
    // Uses at(), so a slot outside the table throws and fails the test instead of reading past the
    // end.
    MexChunk &chunk(int i) { return ship.markers.mexChunks.at(std::size_t(i)); }
    Object3D &shown(int i) { return preview->mex3Dobjects.at(std::size_t(i)); }
    const std::string &text(const std::string &key)
    {
        return ship.markers.treeMex.NodeOf(key).text;
    }
    // Selects before calling the handler, since the handler gets the key as an argument and does
    // not stand in for the selection that Add, Mirror and Delete work from.
    void click(const std::string &key)
    {
        ship.markers.treeMex.Select(key);
        treeMex_NodeClick(e, key);
    }
    // Texts in the order they were asked, so back() is the latest message. Nothing clears the list
    // between steps of one test.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto &q : t.prompts.asked)
            out.push_back(q.text);
        return out;
    }
};

// Compares each component with gtest's float tolerance of four units in the last place. Under it
// -0 equals 0, which matters for mirrored coordinates.
void expectVec(const Vec3 &v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// ---- the naming rules -------------------------------------------------------------------

struct NameCase {
    // Goes into the trace, so a failing row of the table can be told by its description.
    const char *why;
    std::vector<std::pair<std::string, std::string>> nodes; // group key, text
    std::size_t which;                                      // the node whose name is checked
    const char *expected;
};

// The new number is the highest of the stem plus one, while the zeros come from the checked name,
// less one for each digit of the highest beyond its first. Gun0007 beside Gun150 has three zeros,
// loses two and gives Gun0151. Gun09 gives Gun010, because the highest, 9, has one digit. A lone 0
// is no padding: Gun0 gives Gun1, yet Gun00 gives Gun001.
TEST(CheckMexName, FollowsTheHighestNumberOfTheStemAcrossTheWholeTree)
{
    const NameCase cases[] = {
        {"one above the highest", {{"gRoot", "Gun03"}, {"gRoot", "Gun2"}}, 0, "Gun04"},
        {"zeros kept below ten", {{"gRoot", "Gun03"}, {"gRoot", "Gun3"}}, 0, "Gun04"},
        {"run grows past nine", {{"gRoot", "Gun09"}}, 0, "Gun010"},
        {"zeros by the highest", {{"gRoot", "Gun005"}, {"gRoot", "Gun12"}}, 0, "Gun013"},
        {"only gun", {{"gRoot", "Gun0"}}, 0, "Gun1"},
        {"two zeros", {{"gRoot", "Gun00"}}, 0, "Gun001"},
        {"text after the digits", {{"gRoot", "Turret2a"}}, 0, "Turret3a"},
        {"no digits", {{"gRoot", "Hardpoint"}}, 0, "Hardpoint1"},
        {"stems compare with case", {{"gRoot", "Gun2"}, {"gRoot", "gun5"}}, 0, "Gun3"},
        {"every group counts", {{"gRoot", "Gun2"}, {"dRoot", "Gun7"}}, 0, "Gun8"},
        {"the last digit run", {{"gRoot", "G2un4"}, {"gRoot", "G2un9"}}, 0, "G2un10"},
        {"hundreds keep two fewer", {{"gRoot", "Gun0007"}, {"gRoot", "Gun150"}}, 0, "Gun0151"},
        {"a thousand drops them", {{"gRoot", "Gun0007"}, {"gRoot", "Gun1500"}}, 0, "Gun1501"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.why);
        // A new fixture for each row, without the file's markers, because names left in the tree
        // would count towards the highest number.
        EditFixture f(2, false);
        std::vector<std::string> keys;
        // The key is the group's first letter plus the index in the row: gRoot then dRoot gives g0
        // and d1.
        for (std::size_t i = 0; i < c.nodes.size(); ++i) {
            keys.push_back(c.nodes[i].first.substr(0, 1) + std::to_string(i));
            f.ship.markers.treeMex.AddNode(keys.back(), c.nodes[i].first, c.nodes[i].second);
        }
        EXPECT_EQ(CheckMexName(f.ctx, keys[c.which]), c.expected);
        // The node keeps its text.
        EXPECT_EQ(f.text(keys[c.which]), c.nodes[c.which].second);
    }
}

// With an empty group the name starts at number 0. Docks, salvage points and navigation lights
// have a fixed chunk name, so for them the running number goes into the text the node shows.
TEST(GetNextChunkId, NamesANewMarkerOfEachKind)
{
    EditFixture f(2, false);
    const std::pair<const char *, const char *> ids[] = {
        {"g", "Gun0"}, {"d", "Dmg0"}, {"e", "Eng0"}, {"k", "DOCK"}, {"s", "SALVAGE"}, {"n", "NAV"}};
    for (const auto &[kind, id] : ids)
        EXPECT_EQ(GetNextChunkId(f.ctx, kind), id) << kind;
    EXPECT_EQ(GetNextChunkText(f.ctx, "k"), "Dock0");
    EXPECT_EQ(GetNextChunkText(f.ctx, "s"), "Salvage0");
    EXPECT_EQ(GetNextChunkText(f.ctx, "n"), "NavLight0");

    // Turret0 comes first and Gun5 has another stem, so the gun result is Turret1 and not a number
    // above 5.
    MexTree &tree = f.ship.markers.treeMex;
    tree.AddNode("g0", "gRoot", "Turret0");
    tree.AddNode("g1", "gRoot", "Gun5");
    tree.AddNode("k2", "kRoot", "Dock0");
    tree.AddNode("k3", "kRoot", "Dock1");
    // The first child decides the stem.
    EXPECT_EQ(GetNextChunkId(f.ctx, "g"), "Turret1");
    // The chunk name stays DOCK however many docks exist; only the text moves on, from Dock1 to
    // Dock2.
    EXPECT_EQ(GetNextChunkId(f.ctx, "k"), "DOCK");
    EXPECT_EQ(GetNextChunkText(f.ctx, "k"), "Dock2");
}

// ---- the value panel by kind -----------------------------------------------------------

struct PanelCase {
    const char *key;
    // Indexes run from 0 to 8. A label missing from this list is expected to be hidden, so a new
    // label for a kind has to be entered here.
    std::vector<int> labels; // mexLabel indexes shown
    // Expected visibility of the inputs, index by index. The same inputs carry different values by
    // kind: the second angle input holds the level of a box, and the ort row holds a sphere's
    // centre or a light's colour.
    std::array<bool, 3> pos, ort;
    std::array<bool, 2> angles;
    // In order: the point name input is shown, the chunk name is read-only, then the normalise
    // button, the automatic calculation button and the colour swatch are shown.
    bool name, readOnly, normalise, autoCalc, swatch;
    // Only a sample of the captions, given as label index and text; labels left out here are
    // checked for visibility alone.
    std::vector<std::pair<int, std::string>> captions;
};

// Each row gives the whole expected layout for one marker kind. Both shown and hidden controls are
// compared, so a control that a kind should not have fails the test as well.
TEST(treeMex_NodeClick, ConfiguresTheValuePanelByKind)
{
    const PanelCase cases[] = {
        {"c0",
         {0, 2, 3, 4, 5},
         {1, 0, 1},
         {1, 1, 1},
         {0, 0},
         false,
         false,
         false,
         true,
         false,
         {{0, "Level"}, {2, "Radius"}, {3, "Center X"}, {5, "Center Z"}}},
        {"r1",
         {0, 1, 2, 3, 4, 5, 7},
         {1, 1, 1},
         {1, 1, 1},
         {0, 1},
         false,
         false,
         false,
         true,
         false,
         {{0, "Corner X"}, {3, "Size X"}, {7, "Level"}}},
        {"g2",
         {0, 1, 2, 3, 4, 5, 6, 7},
         {1, 1, 1},
         {1, 1, 1},
         {1, 1},
         false,
         false,
         true,
         false,
         false,
         {{0, "Pos X"}, {3, "Normal X"}, {6, "coneAngle"}, {7, "edgeAngle"}}},
        {"d4",
         {0, 1, 2, 3, 4, 5, 6, 7},
         {1, 1, 1},
         {1, 1, 1},
         {1, 1},
         false,
         false,
         true,
         false,
         false,
         {{2, "Pos Z"}}},
        {"k6",
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {1, 1, 1},
         {1, 1, 1},
         {1, 1},
         true,
         true,
         true,
         false,
         false,
         {{8, "Chunk Name:"}}},
        {"n8",
         {0, 1, 2, 3, 4, 5, 8},
         {1, 1, 1},
         {1, 1, 1},
         {0, 0},
         true,
         true,
         false,
         false,
         true,
         {{0, "Position X"}, {3, "Colour R"}, {5, "Colour B"}}},
    };
    for (const PanelCase &c : cases) {
        SCOPED_TRACE(c.key);
        EditFixture f;
        // The panel passes through its cleared state: what one kind showed never lingers.
        f.click("e5");
        // The engine node clicked just before uses other controls than most rows do, so leftovers
        // from it would show up here.
        f.click(c.key);
        const MexPanel &p = f.page.panel;
        for (int i = 0; i < 9; ++i) {
            const bool wanted = std::find(c.labels.begin(), c.labels.end(), i) != c.labels.end();
            EXPECT_EQ(p.mexLabel[std::size_t(i)].visible, wanted) << "mexLabel " << i;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(p.txtMexPos[i].visible, c.pos[i]) << "txtMexPos " << i;
            EXPECT_EQ(p.txtMexOrt[i].visible, c.ort[i]) << "txtMexOrt " << i;
        }
        EXPECT_EQ(p.txtAngle[0].visible, c.angles[0]);
        EXPECT_EQ(p.txtAngle[1].visible, c.angles[1]);
        EXPECT_EQ(p.txtMexName.visible, c.name);
        EXPECT_EQ(p.chunkIdReadOnly, c.readOnly);
        EXPECT_EQ(p.normaliseVisible, c.normalise);
        EXPECT_EQ(p.autoCalcVisible, c.autoCalc);
        EXPECT_EQ(p.navColourVisible, c.swatch);
        EXPECT_TRUE(p.txtChunkId.visible && p.lblChunkIDVisible && p.applyEnabled);
        for (const auto &[i, caption] : c.captions)
            EXPECT_EQ(p.mexLabel[std::size_t(i)].text, caption);
        // The slot is read out of the key, k6 giving 6, and the panel must show the name of the
        // record in that slot. For a dock this is the chunk name, not the point name the node
        // shows.
        EXPECT_EQ(p.txtChunkId.text, f.chunk(MexTree::SlotOfKey(c.key).value()).name);
        EXPECT_EQ(f.page.mexKey, c.key);
        EXPECT_TRUE(f.t.errors.reported.empty());
    }
}

// Follows one panel through several clicks. The Add and Delete buttons depend on the node: neither
// for the sphere or the root, Add alone for a group, both for a gun.
TEST(treeMex_NodeClick, FillsThePanelAndSetsTheButtons)
{
    EditFixture f;
    f.click("c0");
    const MexPanel &p = f.page.panel;
    EXPECT_EQ(p.txtMexPos[0].text, "1");    // level
    EXPECT_EQ(p.txtMexPos[2].text, "12.5"); // radius
    EXPECT_EQ(p.txtMexPos[1].text, "0");    // hidden inputs hold 0
    // For a sphere the ort row holds the centre, so index 1 is the centre's Y and not a part of a
    // direction.
    EXPECT_EQ(p.txtMexOrt[1].text, "1");
    EXPECT_FALSE(f.page.addEnabled);
    EXPECT_FALSE(f.page.deleteEnabled);

    f.click("n8");
    EXPECT_EQ(p.txtMexName.text, "NavLightRed");
    EXPECT_EQ(p.navColour, (std::array<int, 3>{10, 20, 30}));

    // A group has no record to edit, so the panel closes, yet its key is still remembered in the
    // page state.
    f.click("gRoot");
    EXPECT_FALSE(p.applyEnabled);
    EXPECT_FALSE(p.txtChunkId.visible);
    EXPECT_TRUE(f.page.addEnabled);
    EXPECT_FALSE(f.page.deleteEnabled);
    EXPECT_EQ(f.page.mexKey, "gRoot");

    f.click("Root");
    EXPECT_FALSE(f.page.addEnabled);
    EXPECT_FALSE(f.page.deleteEnabled);
    EXPECT_FALSE(f.page.gunPageEnabled);

    f.click("g3");
    EXPECT_TRUE(f.page.addEnabled && f.page.deleteEnabled);
}

// The gun record is found through the number in the marker's name, not through its slot: Gun2 sits
// in slot 0 and opens record 2. The page also needs a record of the turreted type and a ship with
// ship data.
TEST(treeMex_NodeClick, OpensTheGunPageForATurretedGunOfAShipWithShipData)
{
    EditFixture f(2, false);
    // This gun store works on the ship's own shpGuns, so the test needs a context and a
    // MarkerEditing of its own; the fixture's e is bound to the fixture's guns.
    ShipDataGuns guns(&f.ship.shipData);
    MarkerContext ctx{f.ship, f.t.services, *f.preview, guns, f.checks, f.markerView};
    MarkerEditing e{ctx, f.page, f.edit};
    f.ship.frame.peoOnly = false;
    f.ship.frame.modelFiles.shpFile = "ship.shp";
    f.ship.shipData.shpGuns.resize(3);
    f.ship.shipData.shpGuns[2].type = kGunTypeTurreted;
    f.ship.shipData.shpGuns[2].recoilLength = 1.5f;
    f.ship.shipData.shpGuns[2].maxTurnAngle = 90;
    // The second argument is the chunk count written to the header and has to agree with the three
    // chunks appended below.
    MexBytes m(258, 3);
    m.chunk("Gun", "Gun2", 32).coneBody({0, 0, 0}, {0, 0, 1}, 10, 5);
    m.chunk("Gun", "Gun1", 32).coneBody({0, 0, 0}, {0, 0, 1}, 10, 5);
    m.chunk("Gun", "BEAM0", 32).coneBody({0, 0, 0}, {0, 0, 1}, 10, 5);
    GetMexInfoFromBytes(ctx, m.bytes, "guns.mex");

    f.ship.markers.treeMex.Select("g0");
    treeMex_NodeClick(e, "g0");
    EXPECT_TRUE(f.page.gunPageEnabled);
    EXPECT_EQ(f.page.gunPage.recoilLength, "1.5");
    EXPECT_EQ(f.page.gunPage.angles[1], "90");
    EXPECT_EQ(f.page.gunPage.azimuthCaption, "Azimuth:");

    // Gun1 has a record whose type was left at its default, and BEAM0 is not named like a gun. The
    // key is still taken over in both cases; only the gun page stays shut.
    for (const char *key : {"g1", "g2"}) {
        f.ship.markers.treeMex.Select(key);
        treeMex_NodeClick(e, key);
        EXPECT_FALSE(f.page.gunPageEnabled) << key;
        EXPECT_EQ(f.page.mexKey, key);
    }
    // The same turreted gun no longer opens the page once the ship counts as geometry only,
    // although its record is still there.
    f.ship.frame.peoOnly = true;
    f.ship.markers.treeMex.Select("g0");
    treeMex_NodeClick(e, "g0");
    EXPECT_FALSE(f.page.gunPageEnabled);
    EXPECT_TRUE(f.t.errors.reported.empty());

    // The gun page's Apply writes the gun record, then the panel.
    f.ship.frame.peoOnly = false;
    // Opens the page for g0 again, since the click before left it disabled.
    treeMex_NodeClick(e, "g0");
    // Lengths lose their sign, so -5 is stored as 5, and an empty input counts as 0 and is shown
    // as 0 afterwards. Angles keep their sign and take the leading number: 45x gives 45 and abc
    // gives 0.
    f.page.gunPage.recoilLength = "-5";
    f.page.gunPage.barrelLength = "";
    f.page.gunPage.angles = {"-45", "45x", "abc", "20"};
    f.page.gunPage.azimuthObject = "Turret";
    cmdApplyShpInfo_Click(e);
    const ShpGun &g = f.ship.shipData.shpGuns[2];
    EXPECT_FLOAT_EQ(g.recoilLength, 5);
    EXPECT_FLOAT_EQ(g.barrelLength, 0);
    EXPECT_EQ(f.page.gunPage.barrelLength, "0");
    EXPECT_FLOAT_EQ(g.minTurnAngle, -45);
    EXPECT_FLOAT_EQ(g.maxTurnAngle, 45);
    EXPECT_FLOAT_EQ(g.minDeclination, 0);
    EXPECT_FLOAT_EQ(g.maxDeclination, 20);
    EXPECT_EQ(g.azimuthObject, "Turret");
    // The marker was hidden until now; applying the gun page goes on to the value panel's Apply,
    // which shows it.
    EXPECT_TRUE(f.shown(0).visible);
    EXPECT_TRUE(f.t.errors.reported.empty());
}

// ---- Apply -------------------------------------------------------------------------------

TEST(cmdMexEditApply_Click, WritesThePanelBackAndShowsTheMarkerWhite)
{
    // Starts from g2 at (0, 5, 14) facing (0, 0, 1). Only some inputs are changed below, so the
    // expected vectors also prove that untouched inputs keep their values.
    EditFixture f;
    f.click("g2");
    MexPanel &p = f.page.panel;
    p.txtMexPos[0].text = "7";
    p.txtMexOrt[1].text = "1";
    p.txtAngle[0].text = "20";
    p.txtChunkId.text = "Gun9";
    cmdMexEditApply_Click(f.e);
    expectVec(f.chunk(2).position, 7, 5, 14);
    // The direction is stored as typed. (0, 1, 1) is not a unit vector, and Apply does not make it
    // one; that is left to the normalise button.
    expectVec(f.chunk(2).direction, 0, 1, 1);
    EXPECT_FLOAT_EQ(f.chunk(2).coneAngle, 20);
    EXPECT_EQ(f.chunk(2).name, "Gun9");
    EXPECT_EQ(f.text("g2"), "Gun9");
    // A new mesh, attached, with the faces of its cone, white.
    ASSERT_TRUE(f.shown(2).visible);
    ASSERT_GT(f.shown(2).meshBuilder->GetFaceCount(), 0);
    EXPECT_EQ(f.shown(2).meshBuilder->GetFace(0)->GetColor(), rm::PackColor(1, 1, 1, 1));
    // Apply shows the marker without ticking its node, so the tick does not tell whether a marker
    // is visible.
    EXPECT_FALSE(f.ship.markers.treeMex.Checked("g2"));

    // One input that is no number changes nothing.
    p.txtMexPos[1].text = "abc";
    // The x input is valid, yet must not reach the record. The inputs have to be checked together
    // before the first one is written, or the marker would end up half changed.
    p.txtMexPos[0].text = "99";
    cmdMexEditApply_Click(f.e);
    EXPECT_EQ(f.messages().back(), "Invalid numeric input, please check and re-enter.");
    expectVec(f.chunk(2).position, 7, 5, 14);

    // A renamed collision sphere: the record takes the name, the node keeps its text.
    f.click("c0");
    p.txtChunkId.text = "Col5";
    cmdMexEditApply_Click(f.e);
    EXPECT_EQ(f.chunk(0).name, "Col5");
    EXPECT_EQ(f.text("c0"), "Collision Sphere");

    // A navigation light's radius is the preference; its node shows the point name.
    f.click("n8");
    p.txtMexName.text = "NavLightGreen";
    p.txtMexOrt[1].text = "200";
    cmdMexEditApply_Click(f.e);
    EXPECT_FLOAT_EQ(f.chunk(8).coneAngle, 4);
    // For a navigation light the second ort input is the green part of its colour.
    EXPECT_FLOAT_EQ(f.chunk(8).green, 200);
    EXPECT_EQ(f.text("n8"), "NavLightGreen");
    EXPECT_TRUE(f.t.errors.reported.empty());
}

// ---- Add, Clone, Mirror, Delete, then the file ---------------------------------------------

TEST(MarkerEdits, AddCloneMirrorAndDeleteReachTheSavedFile)
{
    // One ship goes through the edits in sequence, and each step depends on the slots used before
    // it: the added gun takes 9, the mirrored gun 10, the damage point 11, the new dock 12 and the
    // copied dock 13.
    EditFixture f;
    MexTree &tree = f.ship.markers.treeMex;

    tree.Select("gRoot");
    cmdMexAdd_Click(f.e);
    // The file brings Gun0 and Gun1, so the next name is Gun2, while the key takes its number from
    // the slot and becomes g9.
    EXPECT_EQ(f.chunk(9).name, "Gun2");
    EXPECT_EQ(tree.SelectedKey(), "g9");
    // The group's caption carries the count and is renewed with each change: two guns from the
    // file and one added.
    EXPECT_EQ(f.text("gRoot"), "Guns (3)");
    EXPECT_TRUE(tree.Checked("g9"));
    EXPECT_TRUE(f.shown(9).visible);
    EXPECT_FLOAT_EQ(f.chunk(9).red, 255); // the gun colour, not the white of Apply
    EXPECT_TRUE(f.page.addEnabled);

    // A mirror copies the selected marker under a new name and leaves the source where it is. X
    // and Z are ticked and Y is not, so the height of 5 has to come through unchanged.
    tree.Select("g3");
    f.page.mirrorX = true;
    f.page.mirrorZ = true;
    cmdMexMirror_Click(f.e);
    EXPECT_EQ(f.chunk(10).name, "Gun3");
    expectVec(f.chunk(10).position, 0, 5, 14);
    expectVec(f.chunk(10).direction, 0, 0, 1);

    tree.Select("d4");
    f.page.mexKey = "d4";
    cmdMexDel_Click(f.e);
    // The record is renamed and stays in its slot. Closing the gap at once would shift the later
    // records away from their keys and preview objects; they are left out only when the file is
    // written.
    EXPECT_EQ(f.chunk(4).name, kDeletedChunkName);
    EXPECT_FALSE(tree.Contains("d4"));
    EXPECT_FALSE(f.shown(4).visible);
    EXPECT_EQ(f.text("dRoot"), "Damage points (0)");
    EXPECT_FALSE(f.page.panel.applyEnabled);

    tree.Select("dRoot");
    cmdMexAdd_Click(f.e);
    EXPECT_EQ(f.chunk(11).name, "Dmg0");
    // Add gives a new damage point these angles. Mirror on the same group leaves them at 0, as a
    // later test checks.
    EXPECT_FLOAT_EQ(f.chunk(11).coneAngle, 15);
    EXPECT_FLOAT_EQ(f.chunk(11).edgeAngle, 5);

    tree.Select("kRoot");
    cmdMexAdd_Click(f.e);
    // The group already has Latch1, so the new dock's point name becomes Latch2, while its chunk
    // name is the fixed one for docks.
    EXPECT_EQ(f.chunk(12).name, "DOCK");
    EXPECT_EQ(f.chunk(12).pointName, "Latch2");
    EXPECT_EQ(f.text("k12"), "Latch2");

    // A copy of a dock point continues its point name and keeps its chunk name.
    tree.Select("k6");
    cmdMexAdd_Click(f.e);
    EXPECT_EQ(f.chunk(13).name, "Dok0");
    EXPECT_EQ(f.chunk(13).pointName, "Latch3");
    EXPECT_TRUE(f.t.errors.reported.empty());

    // Writes the edited ship to bytes and reads them into a second, empty fixture, so what is
    // checked below comes from the file format and not from the first ship's memory.
    const std::vector<std::uint8_t> bytes = MexFileBytes(f.ship, f.t.services, false);
    EditFixture back(2, false);
    GetMexInfoFromBytes(back.ctx, bytes, "saved.mex");
    // Fourteen slots were used and one was deleted, which leaves 13.
    ASSERT_EQ(back.ship.markers.nMexChunks, 13);
    struct Want {
        const char *kind, *name, *pointName;
    };
    // The order is slot order with the deleted d4 taken out, so markers behind it move down by
    // one: the mirrored gun goes from slot 10 to 9 and the copied dock from 13 to 12.
    const Want want[] = {{"c", "Col0", ""},         {"r", "Rct0", ""},
                         {"g", "Gun0", ""},         {"g", "Gun1", ""},
                         {"e", "Eng0", ""},         {"k", "Dok0", "Latch1"},
                         {"s", "Sal0", "TowPoint"}, {"n", "Nav0", "NavLightRed"},
                         {"g", "Gun2", ""},         {"g", "Gun3", ""},
                         {"d", "Dmg0", ""},         {"k", "DOCK", "Latch2"},
                         {"k", "Dok0", "Latch3"}};
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        const MexChunk &c = back.chunk(i);
        EXPECT_EQ(c.kind, want[i].kind);
        EXPECT_EQ(c.name, want[i].name);
        EXPECT_EQ(c.pointName, want[i].pointName);
    }
    expectVec(back.chunk(9).position, 0, 5, 14);
    expectVec(back.chunk(9).direction, 0, 0, 1);
    EXPECT_FLOAT_EQ(back.chunk(10).coneAngle, 15);
    // The copied dock stands exactly where k6 stands, since copying changes the names but not the
    // position.
    expectVec(back.chunk(12).position, 0, -4, 0);
}

// Runs the same steps with and without ship data. With it, Add on the gun group raises the two gun
// records to three; without it the records stay at two although a marker is added.
TEST(MarkerEdits, AddOnAGunGroupAddsAGunRecordOnlyWithShipData)
{
    for (const bool peoOnly : {true, false}) {
        SCOPED_TRACE(peoOnly);
        EditFixture f;
        f.ship.frame.peoOnly = peoOnly;
        // Two records to match the two gun markers that the file brought.
        f.guns.guns.resize(2);
        f.ship.markers.treeMex.Select("gRoot");
        cmdMexAdd_Click(f.e);
        EXPECT_EQ(f.guns.count(), peoOnly ? 2 : 3);
        f.ship.markers.treeMex.Select("g2");
        cmdMexMirror_Click(f.e); // the mirror adds none
        EXPECT_EQ(f.guns.count(), peoOnly ? 2 : 3);
    }
}

// Covers the edits at the edges: the root, a reused name, a mirror without an axis and a mirror on
// a group. Slots are still handed out in sequence, from 9 to 12.
TEST(MarkerEdits, TheRootRefusesAndADeletedGunNameIsFreeAgain)
{
    EditFixture f;
    MexTree &tree = f.ship.markers.treeMex;
    tree.Select("Root");
    cmdMexAdd_Click(f.e);
    cmdMexMirror_Click(f.e);
    EXPECT_EQ(f.messages(),
              (std::vector<std::string>{"Can't add from root!", "Can't add from root!"}));
    // Neither refusal may leave a record behind.
    EXPECT_EQ(f.ship.markers.nMexChunks, 9);

    tree.Select("gRoot");
    cmdMexAdd_Click(f.e);
    EXPECT_EQ(f.chunk(9).name, "Gun2");
    tree.Select("g9");
    cmdMexDel_Click(f.e);
    tree.Select("gRoot");
    cmdMexAdd_Click(f.e);
    // Deleting took Gun2 out of the tree, so the highest number is Gun1 again. The name returns
    // but the slot does not: the new gun goes to 10, and slot 9 keeps its deleted record.
    EXPECT_EQ(f.chunk(10).name, "Gun2");

    // Mirror with no axis ticked: the copy stands where the original stands.
    tree.Select("e5");
    cmdMexMirror_Click(f.e);
    expectVec(f.chunk(11).position, 0, 0, -30);
    // Mirror on a group: a new damage point without angles.
    tree.Select("dRoot");
    cmdMexMirror_Click(f.e);
    EXPECT_FLOAT_EQ(f.chunk(12).coneAngle, 0);
    EXPECT_TRUE(f.t.errors.reported.empty());
}

// The first Add runs on the group and makes a new gun, which becomes the selection. The second Add
// therefore runs on that gun and copies it, giving Gun3 under the same group.
TEST(MarkerEdits, AnObjectCloneAddsAGunAndThenCopiesIt)
{
    EditFixture f;
    ASSERT_TRUE(SelectGunsNode(f.ctx));
    cmdMexAdd_Click(f.e);
    cmdMexAdd_Click(f.e);
    EXPECT_EQ(f.chunk(9).name, "Gun2");
    EXPECT_EQ(f.chunk(10).name, "Gun3");
    EXPECT_EQ(f.ship.markers.treeMex.NodeOf("g10").parentKey, "gRoot");
    f.ship.markers.treeMex.Clear();
    // With the tree cleared there is no gun group to select, and the caller learns this from the
    // result.
    EXPECT_FALSE(SelectGunsNode(f.ctx));
}

// ---- zoom, normalise, colour -----------------------------------------------------------

TEST(mexZoom_Click, PutsTheCameraFiftyInFrontOfTheSelectedMarker)
{
    EditFixture f;
    // Measured relative to the rotation frame, in which the marker positions are given too.
    const Vec3 before = f.preview->cameraFrame->GetPosition(f.preview->rotationFrame);
    f.ship.markers.treeMex.Select("c0");
    // Selecting alone does not set the page's key, and the zoom goes by that key, so the camera
    // must stay where it was.
    mexZoom_Click(f.e); // no node click yet
    const Vec3 still = f.preview->cameraFrame->GetPosition(f.preview->rotationFrame);
    expectVec(still, before.x, before.y, before.z);

    // The position is changed in the record before the click. The camera then has to stand at z =
    // 10 + 50 = 60.
    f.chunk(0).position = {0, 0, 10};
    f.click("c0");
    mexZoom_Click(f.e);
    expectVec(f.preview->cameraFrame->GetPosition(f.preview->rotationFrame), 0, 0, 60);
}

TEST(cmdMexNormalise_Click, MakesAUnitVectorAndLeavesZeroAlone)
{
    EditFixture f;
    auto &row = f.page.panel.txtMexOrt;
    // A 3-4-5 triangle: the length is 5, so the row becomes 0.6, 0 and 0.8. No marker is clicked,
    // because the command works on the inputs alone.
    row[0].text = "3", row[1].text = "0", row[2].text = "4";
    cmdMexNormalise_Click(f.e);
    EXPECT_EQ(row[0].text, "0.6");
    EXPECT_EQ(row[1].text, "0");
    EXPECT_EQ(row[2].text, "0.8");

    row[0].text = "0", row[1].text = "0", row[2].text = "0";
    cmdMexNormalise_Click(f.e);
    EXPECT_EQ(row[0].text, "0");
    // The one message comes from the zero vector, which has no direction to scale; dividing by its
    // length would fill the inputs with values that are not numbers.
    EXPECT_EQ(f.messages().size(), 1u);
    EXPECT_TRUE(f.t.errors.reported.empty());
}

TEST(picNavColour_Click, TheSwatchAndTheInputsTakeTheDialogsColour)
{
    struct Chooser : MarkerView {
        // The answer the dialog gives. Left empty it stands for Cancel.
        std::optional<int> answer;
        // The colour the dialog was opened with. Packed colours are not negative, so -1 means that
        // the dialog was not opened.
        int opened = -1;
        std::optional<int> ChooseColour(int initial) override
        {
            opened = initial;
            return answer;
        }
    } chooser;
    EditFixture f;
    // The chooser has to be in place when the context is built, so this test makes its own context
    // and does not use the fixture's.
    MarkerContext ctx{f.ship, f.t.services, *f.preview, f.guns, f.checks, chooser};
    MarkerEditing e{ctx, f.page, f.edit};
    auto &row = f.page.panel.txtMexOrt;
    row[0].text = "255", row[1].text = "128", row[2].text = "0";
    picNavColour_Click(e);
    // Red is the lowest byte, then green, then blue: 255 + 128 * 256 + 0 = 33023. The dialog is
    // cancelled here, and the swatch still takes the colour of the inputs.
    EXPECT_EQ(chooser.opened, 255 + 128 * 256);
    EXPECT_EQ(f.page.panel.navColour, (std::array<int, 3>{255, 128, 0}));
    EXPECT_EQ(row[1].text, "128");

    row[0].text = "12.5";
    picNavColour_Click(e);
    // The answer is still empty. The inputs are written back from the packed whole numbers, so
    // 12.5 turns into 12 even on Cancel.
    EXPECT_EQ(row[0].text, "12");

    // Packs red 1, green 2 and blue 3 into 197121, with blue in the highest of the three bytes.
    chooser.answer = 1 + 2 * 256 + 3 * 65536;
    picNavColour_Click(e);
    EXPECT_EQ(f.page.panel.navColour, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(row[2].text, "3");

    // An input that is no number: no dialog, no change.
    chooser.opened = -1;
    row[0].text = "red";
    picNavColour_Click(e);
    EXPECT_EQ(chooser.opened, -1);
    EXPECT_EQ(row[0].text, "red");
}

// ---- attach and scale --------------------------------------------------------------------

struct TempDir {
    fs::path path;
    // The folder is named after the running test and emptied first, so files left by an
    // interrupted run cannot reach the test. A loop may create one in each round, as the
    // destructor removes the folder before the next round begins.
    TempDir()
    {
        path = fs::temp_directory_path()
               / ("hf_markedit_"
                  + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

TEST(cmdAttachMexFile_Click, ReplacesEveryMarkerByTheFilesMarkers)
{
    TempDir dir;
    const fs::path file = dir.path / "other.mex";
    WriteFileAtomically(file, everyKindMex(true));
    EditFixture f(2, false);
    // Gives the ship a sphere in slot 0 and a box in slot 1, which the file's nine markers must
    // replace and not extend.
    MakeDefaultMarkers(f.ctx);
    treeMex_NodeCheck(f.ctx, "Root", true);
    f.click("r1");
    ASSERT_TRUE(f.shown(0).visible);
    // Holding the pointer keeps the old frame alive after the read, so its missing parent can be
    // checked below.
    const rm::FramePtr oldFrame = f.shown(0).frame;

    // Queues the file dialog's answer. It is used up by the first call, so the second call further
    // down finds no answer and counts as cancelled.
    f.t.prompts.files.push_back(TextFromPath(file));
    cmdAttachMexFile_Click(f.e);
    EXPECT_TRUE(f.t.errors.reported.empty());
    ASSERT_EQ(f.t.prompts.fileChoices.size(), 1u);
    EXPECT_EQ(f.t.prompts.fileChoices[0].filter, "Grenmarch MEX Files (*.mex)|*.mex");
    EXPECT_EQ(f.ship.markers.nMexChunks, 9);
    EXPECT_EQ(f.chunk(8).pointName, "NavLightRed");
    // The remembered key belonged to the old table. Had r1 been kept, a later Apply would write
    // the old panel values into the new file's slot 1.
    EXPECT_EQ(f.page.mexKey, "");
    EXPECT_EQ(f.ship.markers.treeMex.SelectedKey(), "Root");
    EXPECT_FALSE(f.page.deleteEnabled);
    EXPECT_FALSE(f.page.panel.applyEnabled);
    for (const auto &n : f.ship.markers.treeMex.Nodes())
        EXPECT_TRUE(n.checked) << n.key;
    // The ticks and the visible objects are checked apart: the new nodes are ticked, but no object
    // is shown after the read.
    for (const Object3D &r : f.preview->mex3Dobjects)
        EXPECT_FALSE(r.visible) << r.name;
    EXPECT_FALSE(oldFrame->GetParent());
    EXPECT_EQ(f.t.progress.panels.back(), (std::pair<int, std::string>{3, "MEX"}));

    // Cancel changes nothing.
    cmdAttachMexFile_Click(f.e);
    EXPECT_EQ(f.ship.markers.nMexChunks, 9);
}

TEST(cmdAttachMexFile_Click, AFailureAfterTheTreeWasRebuiltIsShown)
{
    TempDir dir;
    const fs::path file = dir.path / "other.mex";
    WriteFileAtomically(file, everyKindMex(false));
    struct Failing : MarkerView {
        // Throws from a step that runs once the new markers are in place, to show how the handler
        // deals with a late failure.
        void SetDeleteEnabled(bool) override { throw Error("The delete button is gone"); }
    } failing;
    EditFixture f(2, false);
    MarkerContext ctx{f.ship, f.t.services, *f.preview, f.guns, f.checks, failing};
    MarkerEditing e{ctx, f.page, f.edit};
    f.t.prompts.files.push_back(TextFromPath(file));
    cmdAttachMexFile_Click(e);
    // The exception is caught in the handler and reported once under its name; it does not reach
    // the test.
    ASSERT_EQ(f.t.errors.reported.size(), 1u);
    EXPECT_EQ(f.t.errors.reported[0].description, "The delete button is gone");
    EXPECT_EQ(f.t.errors.reported[0].context.errProcedure, "cmdAttachMexFile_Click");
    // What was done before the failure stands.
    EXPECT_EQ(f.ship.markers.nMexChunks, 9);
}

// A MEX file that cannot be read is said to be so and leaves the ship's markers as they were:
// the table, the tree with its ticks, the frames and meshes in the scene, the gun records, and
// so the file a save then writes.
TEST(cmdAttachMexFile_Click, AFileThatCannotBeReadKeepsEveryMarker)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> cutInThirdChunk = everyKindMex(false);
    // Keeps 12 bytes, two whole chunks of 36 and 44 bytes, then 16 and 10 bytes of the third: 118
    // in all. Two chunks can be read before the failure, so a reader that stored them as it went
    // would be caught.
    cutInThirdChunk.resize(12 + (16 + 20) + (16 + 28) + 16 + 10);
    const Case cases[] = {
        {"shorter than its header", {'T', 'o', 'v', 'v', 'a'}},
        {"more chunks counted than it holds", MexBytes(258, 16).bytes},
        {"ends inside its third chunk", cutInThirdChunk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.path / "broken.mex";
        WriteFileAtomically(file, c.bytes);
        EditFixture f;
        // Three records beside two gun markers, so the count would give away a failed read that
        // fitted the records to the markers.
        f.guns.guns.assign(3, GunArcRecord{2});
        // Shows the guns only, which gives a mix of shown and hidden objects that has to survive.
        treeMex_NodeCheck(f.ctx, "gRoot", true);
        // Everything up to the attach is a snapshot. Records and nodes are copied by value, and
        // the frames are kept as pointers so that rebuilt frames would not pass for the old ones.
        const std::vector<MexChunk> chunks = f.ship.markers.mexChunks;
        const std::vector<MexTree::Node> nodes = f.ship.markers.treeMex.Nodes();
        std::vector<std::pair<rm::FramePtr, bool>> shown;
        for (const Object3D &r : f.preview->mex3Dobjects)
            shown.emplace_back(r.frame, r.visible);
        const rm::FramePtr root = f.preview->peo3Dobjects[0].frame;
        const std::size_t frames = root->GetChildren().size();
        const std::vector<std::uint8_t> saved = MexFileBytes(f.ship, f.t.services, false);

        f.t.prompts.files.push_back(TextFromPath(file));
        cmdAttachMexFile_Click(f.e);
        ASSERT_EQ(f.t.errors.reported.size(), 1u);
        // The error is reported under the reading step's name, not the click handler's, unlike a
        // failure after the read.
        EXPECT_EQ(f.t.errors.reported[0].context.errProcedure, "GetMexInfo");
        EXPECT_EQ(f.ship.markers.nMexChunks, 9);
        ASSERT_EQ(f.ship.markers.mexChunks.size(), chunks.size());
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(f.chunk(int(i)).name, chunks[i].name);
            EXPECT_EQ(f.chunk(int(i)).pointName, chunks[i].pointName);
        }
        ASSERT_EQ(f.ship.markers.treeMex.Nodes().size(), nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_EQ(f.ship.markers.treeMex.Nodes()[i].key, nodes[i].key);
            EXPECT_EQ(f.ship.markers.treeMex.Nodes()[i].checked, nodes[i].checked);
        }
        ASSERT_EQ(f.preview->mex3Dobjects.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(f.shown(int(i)).frame, shown[i].first);
            EXPECT_EQ(f.shown(int(i)).frame->GetParent(), root);
            EXPECT_EQ(f.shown(int(i)).visible, shown[i].second);
        }
        EXPECT_EQ(root->GetChildren().size(), frames); // no frame of the failed read stays
        EXPECT_EQ(f.guns.count(), 3);
        // Equal bytes also cover the fields that the loops above do not compare one by one.
        EXPECT_EQ(MexFileBytes(f.ship, f.t.services, false), saved);
    }
}

// Lengths in model space are scaled and the rest is left. The box uses direction for its size, so
// (20, 8, 60) doubles, while a gun's direction stays a unit vector and a light's radius stays at
// its preference of 4.
TEST(ScaleMexChunks, TwoHundredPercentScalesPositionsRadiusAndBox)
{
    EditFixture f;
    treeMex_NodeCheck(f.ctx, "gRoot", true);
    treeMex_NodeCheck(f.ctx, "n8", true);
    // Makes c0 the page's marker, so that scaling has a panel to refresh.
    f.click("c0");
    ScaleMexChunks(f.e, 2);
    EXPECT_TRUE(f.t.errors.reported.empty());
    expectVec(f.chunk(0).position, 0, 2, 4);
    EXPECT_FLOAT_EQ(f.chunk(0).coneAngle, 25);
    expectVec(f.chunk(1).position, -20, -8, -60);
    expectVec(f.chunk(1).direction, 40, 16, 120);
    expectVec(f.chunk(2).position, 0, 10, 28);
    expectVec(f.chunk(2).direction, 0, 0, 1);
    expectVec(f.chunk(8).position, 20, 0, 0);
    EXPECT_FLOAT_EQ(f.chunk(8).coneAngle, 4);
    // Shown markers stay shown with their new shapes, hidden ones stay hidden.
    EXPECT_TRUE(f.shown(2).visible && f.shown(3).visible && f.shown(8).visible);
    EXPECT_FALSE(f.shown(0).visible || f.shown(1).visible || f.shown(4).visible);
    // The hidden box gets a new mesh too, so ticking it later shows the scaled shape.
    EXPECT_GT(f.shown(1).meshBuilder->GetFaceCount(), 0);
    // The panel shows the selected marker's scaled values.
    EXPECT_EQ(f.page.panel.txtMexPos[2].text, "25");
    EXPECT_EQ(f.page.panel.txtMexOrt[2].text, "4");

    const std::vector<std::uint8_t> bytes = MexFileBytes(f.ship, f.t.services, false);
    // Reads the scaled ship back from its bytes, to prove that scaling reached the records and not
    // just the preview.
    EditFixture back(2, false);
    GetMexInfoFromBytes(back.ctx, bytes, "scaled.mex");
    EXPECT_FLOAT_EQ(back.chunk(0).coneAngle, 25);
    expectVec(back.chunk(1).direction, 40, 16, 120);
    expectVec(back.chunk(6).position, 0, -8, 0);
}

// The panel is refreshed only when the page's key leads to an existing record. Scaling itself goes
// ahead in either case.
TEST(ScaleMexChunks, AKeyWhoseSlotIsGoneLeavesThePanelAlone)
{
    EditFixture f;
    // Slot 40 lies far beyond the nine markers, as can happen with a key left from an earlier,
    // longer table.
    f.page.mexKey = "g40";
    f.page.panel.txtMexPos[0].text = "keep";
    ScaleMexChunks(f.e, 0.5f);
    EXPECT_TRUE(f.t.errors.reported.empty());
    EXPECT_EQ(f.page.panel.txtMexPos[0].text, "keep");
    // Halved from (5, 0, 5), which shows that the markers were scaled despite the stale key.
    expectVec(f.chunk(7).position, 2.5f, 0, 2.5f);
    // A group key names no slot at all, the second way to have nothing to refresh.
    f.page.mexKey = "gRoot";
    ScaleMexChunks(f.e, 2);
    EXPECT_EQ(f.page.panel.txtMexPos[0].text, "keep");
}

// ---- the markers computed from the geometry ------------------------------------------------

TEST(cmdBBAutoCalc_Click, MeasuresTheSphereAndTheBoxOnTheModel)
{
    EditFixture f(1, false);
    MakeDefaultMarkers(f.ctx);
    // Wrong values on purpose, so the test can pass only if the command overwrites both the centre
    // and the radius.
    f.chunk(0).position = {5, 5, 5};
    f.chunk(0).coneAngle = 1;
    f.click("c0");
    cmdBBAutoCalc_Click(f.e);
    expectVec(f.chunk(0).position, 0, 0, 0);
    // The model reaches from (-1, -1, -2) to (1, 1, 2), so the farthest vertex from the centre is
    // at the root of 1 + 1 + 4, about 2.45.
    EXPECT_FLOAT_EQ(f.chunk(0).coneAngle, std::sqrt(6.0f));
    EXPECT_EQ(f.chunk(0).level, 1);
    EXPECT_TRUE(f.shown(0).visible);

    f.chunk(1).position = {9, 9, 9};
    f.click("r1");
    cmdBBAutoCalc_Click(f.e);
    // A box is stored as its lowest corner and its size, not as two corners: from -1 to 1 gives 2,
    // and from -2 to 2 gives 4.
    expectVec(f.chunk(1).position, -1, -1, -2);
    expectVec(f.chunk(1).direction, 2, 2, 4);

    // Only the selection changes; the page's key is still r1. The command goes by the selection,
    // finds no sphere or box, and hides its button.
    f.ship.markers.treeMex.Select("gRoot");
    f.page.panel.autoCalcVisible = true;
    cmdBBAutoCalc_Click(f.e);
    EXPECT_FALSE(f.page.panel.autoCalcVisible);
    EXPECT_TRUE(f.t.errors.reported.empty());
}

// Three ships in turn: no object selected, input that is no number, and damage points already
// present.
TEST(cmdRDP_Click, AsksForANumberAtMostTenTimes)
{
    EditFixture f(1);
    f.ship.frame.selectedObject = -1;
    cmdRDP_Click(f.e);
    EXPECT_EQ(f.messages(), (std::vector<std::string>{"Please select an object first"}));

    EditFixture g(1);
    g.ship.frame.selectedObject = 0;
    for (int i = 0; i < 12; ++i)
        g.t.prompts.inputs.push_back("abc");
    cmdRDP_Click(g.e);
    // Twelve answers are queued but only ten are taken. The tenth bad answer ends the command
    // without a message, which leaves nine.
    EXPECT_EQ(g.t.prompts.inputPrompts.size(), 10u);
    EXPECT_EQ(g.messages(), std::vector<std::string>(9, "Please enter an (integer) number"));

    // An existing damage point stops it; once deleted the command goes on.
    EditFixture h(1);
    h.ship.frame.selectedObject = 0;
    // One answer for each run. The number is asked for before the existing points are noticed, so
    // the first run uses up the 3 and the second one takes the 8.
    h.t.prompts.inputs = {"3", "8"};
    cmdRDP_Click(h.e);
    EXPECT_EQ(h.messages().back(), "Please delete all existing damage points before proceeding");
    h.ship.markers.treeMex.Select("d4");
    cmdMexDel_Click(h.e);
    cmdRDP_Click(h.e);
    // Nine slots from the file and eight new points. The deleted d4 still holds its slot, so it
    // counts here.
    EXPECT_EQ(h.ship.markers.nMexChunks, 17);
    EXPECT_TRUE(h.t.errors.reported.empty());
}

// The default markers take slots 0 and 1, so point k lands in slot 2 + k. Asking for as many
// points as there are candidates takes them in vertex order, so the result is fixed even with the
// default random source.
TEST(RandomizeDamagePoints, PutsPointsOnTheOutwardVerticesOfACube)
{
    EditFixture f(1, false);
    MakeDefaultMarkers(f.ctx);
    RandomizeDamagePoints(f.e, 0, 8);
    EXPECT_TRUE(f.t.errors.reported.empty());
    ASSERT_EQ(f.ship.markers.nMexChunks, 10);
    const PeoObject &cube = f.ship.model.objects[0];
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const MexChunk &d = f.chunk(2 + k);
        EXPECT_EQ(d.name, "Dmg" + std::to_string(k));
        EXPECT_EQ(d.pointName, d.name);
        EXPECT_EQ(d.kind, "d");
        expectVec(d.position, cube.vertices[std::size_t(k)].x, cube.vertices[std::size_t(k)].y,
                  cube.vertices[std::size_t(k)].z);
        EXPECT_FLOAT_EQ(d.coneAngle, 15);
        EXPECT_FLOAT_EQ(d.green, 255);
        // Keyed by slot, named from Dmg0.
        EXPECT_EQ(f.text("d" + std::to_string(2 + k)), d.name);
        EXPECT_TRUE(f.shown(2 + k).visible);
        EXPECT_EQ(f.shown(2 + k).frame->GetName(), "mex_d" + std::to_string(2 + k));
    }
    // The normals point outwards: each component has the sign of the vertex's offset.
    EXPECT_GT(f.chunk(9).direction.x, 0);
    // Slot 9 holds vertex 7 and slot 2 holds vertex 0, so opposite ends of the vertex list are
    // looked at.
    EXPECT_LT(f.chunk(2).direction.y, 0);
}

TEST(RandomizeDamagePoints, TooFewOrTooManyCandidates)
{
    EditFixture f(1, false);
    MakeDefaultMarkers(f.ctx);
    RandomizeDamagePoints(f.e, 0, 12);
    // Index 1, because another message comes before this one.
    EXPECT_EQ(f.messages()[1],
              "Not enough positions identified for new damage points, adding only 8");
    // Twelve were asked for, eight were possible, and two default markers were there before.
    EXPECT_EQ(f.ship.markers.nMexChunks, 10);

    EditFixture g(1, false);
    MakeDefaultMarkers(g.ctx);
    // Draws that repeat a candidate are drawn again.
    std::vector<double> draws{0.9, 0.9, 0.1, 0.9, 0.5};
    std::size_t next = 0;
    // The last argument replaces the random source. Each draw is scaled by the eight candidates
    // and cut to a whole number: 0.9 gives 7, the second 0.9 repeats it, 0.1 gives 0, 0.9 repeats
    // again and 0.5 gives 4. The points stand in the order drawn, and at() throws if more than
    // five draws are made.
    RandomizeDamagePoints(g.e, 0, 3, [&] { return draws.at(next++); });
    ASSERT_EQ(g.ship.markers.nMexChunks, 5);
    const PeoObject &cube = g.ship.model.objects[0];
    expectVec(g.chunk(2).position, cube.vertices[7].x, cube.vertices[7].y, cube.vertices[7].z);
    expectVec(g.chunk(3).position, cube.vertices[0].x, cube.vertices[0].y, cube.vertices[0].z);
    expectVec(g.chunk(4).position, cube.vertices[4].x, cube.vertices[4].y, cube.vertices[4].z);
}

TEST(RandomizeDamagePoints, InwardNormalsGiveNoCandidate)
{
    EditFixture f(1, false);
    MakeDefaultMarkers(f.ctx);
    // Turn every triangle round: the normals point into the cube.
    for (PeoPolygon &p : f.ship.model.objects[0].polygons)
        std::swap(p.vertex1, p.vertex2);
    // Swapping two corners reverses a triangle's winding and with it the normal, so no vertex
    // passes as facing outwards.
    RandomizeDamagePoints(f.e, 0, 3);
    EXPECT_EQ(f.messages().back(),
              "No positions were identified for suitable automatic damage point generation");
    // Only the two default markers remain; finding no candidate ends the command before a record
    // is added.
    EXPECT_EQ(f.ship.markers.nMexChunks, 2);
}

} // namespace
} // namespace hf::test
