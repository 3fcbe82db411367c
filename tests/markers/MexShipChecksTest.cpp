/*
 * Compares the markers of a MEX file with the ship data of an SHP text and tests which findings
 * are reported, in what wording and where. CheckRig reads the SHP text first and then the MEX
 * bytes through a context with the real checks; the findings arise during that read. Base game
 * findings go mostly to message boxes, recorded by the prompts, and expansion findings to the
 * notes of the load summary. Names are compared without regard to case. The reader also counts
 * dock points that look like salvage points and chooses marker colours, so some tests look at the
 * marker table as well.
 */
#include "markers/MexShipChecks.h"

#include "base/Error.h"
#include "markers/MexBuilder.h"
#include "markers/MexFile.h"
#include "markers/ShipDataGuns.h"
#include "markers/ShpFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <string>
#include <vector>

namespace hf::test {
namespace {

// The marker fixture with the ship-data checks plugged in and the load summary recorded; the
// reader pads and reads the ship data's own gun table, as in a ship opened by its SHP file.
struct CheckRig : MarkerFixture {
    std::vector<std::string> notes;
    // The callback holds the address of this rig, so a rig must stay where it was built; a copy
    // would still write its notes into the first one.
    MexShipChecks shipChecks{[this](const std::string &text) { notes.push_back(text); }};
    ShipDataGuns shipGuns{&ship.shipData};
    // A second context over the same ship, services and preview. The fixture's own ctx still has
    // the null checks and a separate gun table, so a MEX file read through that one yields no
    // findings.
    MarkerContext checked{ship, t.services, *preview, shipGuns, shipChecks, markerView};

    // Has to run before read(), because the checks compare with the ship data present at that
    // moment. It clears peoOnly, which the fixture sets and which turns the checks off; a test
    // that wants it set must do so after this call.
    void shp(const std::string &text)
    {
        ReadShpText(ship, t.services, "ship.shp", text);
        ship.frame.peoOnly = false;
        ship.frame.modelFiles.shpFile = "ship.shp";
    }
    void read(const std::vector<std::uint8_t> &mex) { GetMexInfoFromBytes(checked, mex, "test"); }
    // Texts of the prompts in the order they were asked. Prompts from the reader itself are among
    // them, such as the one for an unknown edition.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const auto &q : t.prompts.asked)
            out.push_back(q.text);
        return out;
    }
};

// The ship data that matches everyKindMex: two guns, the red light, Latch1 and TowPoint.
const std::string kCounts = "NUMBER_OF_GUNS 2\nNUMBER_OF_NAV_LIGHTS 1\n"
                            "NUMBER_OF_SALVAGE_POINTS 1\nNUMBER_OF_DOCK_POINTS 2\n"
                            "GUN 0\nGUN 1\n";

// The 2 is one dock marker plus one salvage marker of everyKindMex; the 1 is the dock list of the
// SHP text.
const std::string kDockSum258 = "The number of dock and salvage points found in your MEX-file "
                                "does not correspond to the number of dock points found in your "
                                "SHP-file (resp. 2 and 1).\n";

// Both lists are compared whole and in order, so an extra, missing or swapped message fails the
// case.
struct Case {
    const char *what;
    bool expansion;
    std::string shpText;
    std::vector<std::string> boxes;
    std::vector<std::string> notes;
};

// Each case varies the SHP text against the same nine markers. In the third, dock markers alone
// differ from the SHP's list (1 and 2) but dock and salvage markers together match it (2 and 2),
// so the summed message is absent. In the expansion cases salvage points are listed as dock
// points, so a matching file has two DockPoint lines.
TEST(MexShipChecks, FindingsGoToTheirEditionsPlace)
{
    const std::vector<Case> cases = {
        {"base game, everything listed",
         false,
         "NUMBER_OF_GUNS 2\nNUMBER_OF_NAV_LIGHTS 1\nNUMBER_OF_SALVAGE_POINTS 1\n"
         "NUMBER_OF_DOCK_POINTS 1\nGUN 0\nGUN 1\nNavLight navlightred\n"
         "SalvagePoint towpoint,Latch\nDockPoint LATCH1\n",
         {},
         // Agreeing dock counts still compare dock and salvage markers with the dock list.
         {kDockSum258}},
        {"base game, names and declared counts wrong",
         false,
         "NUMBER_OF_GUNS 3\nNUMBER_OF_NAV_LIGHTS 1\nNUMBER_OF_SALVAGE_POINTS 1\n"
         "NUMBER_OF_DOCK_POINTS 1\nGUN 0\nGUN 1\nNavLight Other\nDockPoint Latch2\n",
         {"Dock point Latch1 not found in SHP-file.",
          "Salvage point TowPoint not found in SHP-file!",
          "Navlight NavLightRed not found in SHP-file",
          "The 'NUMBER_OF_GUNS' parameter in the SHP-file does not correspond to the number of "
          "guns found in the SHP-file.",
          "The 'NUMBER_OF_SALVAGE_POINTS' parameter in the SHP-file does not correspond to the "
          "number of salvage points found in the SHP-file.",
          "The number of salvage points found in your MEX-file does not correspond\n to the "
          "number of salvage points found in your SHP-file (resp. 1 and 0).\n"},
         {kDockSum258}},
        {"base game, lights and docks counted apart",
         false,
         "NUMBER_OF_GUNS 2\nNUMBER_OF_NAV_LIGHTS 2\nNUMBER_OF_SALVAGE_POINTS 1\n"
         "NUMBER_OF_DOCK_POINTS 2\nGUN 0\nGUN 1\nNavLight NavLightRed\nNavLight NavLightGreen\n"
         "SalvagePoint TowPoint,Latch\nDockPoint Latch1\nDockPoint Latch3\n",
         {"The number of navlights found in your MEX-file does not correspond\n to the number "
          "of navlights found in your SHP-file (resp. 1 and 2).\n",
          "The number of dock points found in your MEX-file does not correspond\n to the number "
          "of dock points found in your SHP-file (resp. 1 and 2).\n"},
         {}},
        {"expansion, salvage among the dock points",
         true,
         kCounts + "DockPoint latch1\nDockPoint towpoint,dpt_salvagelatch\n",
         {},
         // The light's name is never looked up; its count still is.
         {"The 'NUMBER_OF_NAV_LIGHTS' parameter in the SHP-file does not correspond to the "
          "number of navlights found in the SHP-file.",
          "The 'NUMBER_OF_SALVAGE_POINTS' parameter in the SHP-file does not correspond to the "
          "number of salvage points found in the SHP-file.",
          "The number of navlights found in your MEX-file does not correspond to the number of "
          "navlights found in your SHP-file (resp. 1 and 0).\n"}},
        {"expansion, names missing and salvage docks short",
         true,
         "NUMBER_OF_GUNS 2\nNUMBER_OF_DOCK_POINTS 1\nGUN 0\nGUN 1\nDockPoint Other\n",
         {},
         {"Dock point Latch1 in MEX not found in SHP-file.",
          "Salvage point TowPoint in MEX not found in SHP-file.",
          "The number of 'Sundering'-type salvage points among 1 dock points in your SHP-file "
          "does not match the number of salvage points found in your MEX file (resp. 0, and "
          "1).\n",
          "The number of navlights found in your MEX-file does not correspond to the number of "
          "navlights found in your SHP-file (resp. 1 and 0).\n",
          "The number of dock and salvage points found in your MEX-file does not correspond to "
          "the number of dock points found in your SHP-file (resp. 2 and 1).\n",
          "Hullforge identified 1 dock points as possible Sundering salvage points among 2 dock "
          "and salvage points in your MEX file."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CheckRig rig;
        rig.shp(c.shpText);
        rig.read(everyKindMex(c.expansion));
        ASSERT_TRUE(rig.t.errors.reported.empty()) << rig.t.errors.reported[0].description;
        // An expansion case expects no boxes and a base game case expects its summed dock count in
        // the notes, so a finding sent to the wrong place fails both comparisons.
        EXPECT_EQ(rig.boxes(), c.boxes);
        EXPECT_EQ(rig.notes, c.notes);
        for (const auto &q : rig.t.prompts.asked)
            EXPECT_EQ(q.buttons, MsgButtons::OK);
        // Nothing else follows from a finding: every marker is made.
        EXPECT_EQ(rig.ship.markers.nMexChunks, 9);
    }
}

// Edition 300 draws the reader's own prompt first and is then treated like 258: the missing dock
// name goes to a box and the summed dock count to the notes.
TEST(MexShipChecks, AnUnknownEditionReportsLikeTheBaseGame)
{
    CheckRig rig;
    rig.shp("NUMBER_OF_GUNS 2\nNUMBER_OF_NAV_LIGHTS 1\nNUMBER_OF_SALVAGE_POINTS 1\n"
            "NUMBER_OF_DOCK_POINTS 1\nGUN 0\nGUN 1\nNavLight NavLightRed\n"
            "SalvagePoint TowPoint,Latch\nDockPoint Other\n");
    auto mex = everyKindMex(false);
    // The edition follows the 8-byte signature, low byte first: 44 + 256 * 1 = 300. The rest of
    // the bytes stay those of the base game file.
    mex[8] = 44; // edition 300
    mex[9] = 1;
    rig.read(mex);
    const auto boxes = rig.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].starts_with("Unknown MEX file version detected: 300"));
    EXPECT_EQ(boxes[1], "Dock point Latch1 not found in SHP-file.");
    EXPECT_EQ(rig.notes, std::vector<std::string>{kDockSum258});
}

TEST(MexShipChecks, AShipFromItsGeometryFileIsNotChecked)
{
    CheckRig rig;
    rig.shp("NUMBER_OF_GUNS 7\nDockPoint Other\n");
    // Must come after shp(), which clears the flag. The SHP text disagrees with the markers in
    // guns and dock points, so silence here shows that the checks were skipped.
    rig.ship.frame.peoOnly = true; // the ship data is an earlier ship's
    for (const bool expansion : {false, true}) {
        rig.read(everyKindMex(expansion));
        EXPECT_TRUE(rig.boxes().empty());
        EXPECT_TRUE(rig.notes.empty());
        // The salvage rule for dock names is skipped as well, so the counter stays at 0 in both
        // editions.
        EXPECT_EQ(rig.ship.markers.nMexSalvageDocks, 0);
    }
}

TEST(MexShipChecks, GunCountsCarryTheirHint)
{
    // Declared and listed guns agree at 3, while everyKindMex holds two gun markers. That leaves
    // the comparison between the two files as the gun finding.
    const std::string shp = "NUMBER_OF_GUNS 3\nGUN 0\nGUN 1\nGUN 2\n";
    {
        CheckRig rig;
        rig.shp(shp);
        rig.read(everyKindMex(false));
        const auto boxes = rig.boxes();
        const std::string head = "The number of guns found in your MEX-file does not "
                                 "correspond\n to the number of guns found in your SHP-file "
                                 "(resp. 2 and 3).\n\n    (";
        // The SHP text lists no lights or points, so other findings turn up too. The search is by
        // the start of the message, and exactly one may match.
        ASSERT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [&](const std::string &b) { return b.starts_with(head); }),
                  1);
    }
    {
        CheckRig rig;
        rig.shp(shp);
        rig.read(everyKindMex(true));
        const std::string head = "The number of guns found in your MEX-file does not correspond "
                                 "to the number of guns found in your SHP-file (resp. 2 and 3). ";
        // The expansion's wording has no line break in the sentence and ends with its hint in
        // brackets; both ends are checked without fixing the words of the hint.
        ASSERT_EQ(std::count_if(rig.notes.begin(), rig.notes.end(),
                                [&](const std::string &n) {
                                    return n.starts_with(head) && n.ends_with(".)\n");
                                }),
                  1);
        EXPECT_TRUE(rig.boxes().empty());
    }
}

// The reader adds blank gun records for gun markers beyond the GUN blocks read; the checks and
// the gun colour count the GUN blocks, not the records.
TEST(MexShipChecks, GunCountsAreTheGunBlocksReadNotThePaddedTable)
{
    // One SHP text and a number of gun markers, with the expected count message and the expected
    // colour of the first gun.
    struct GunCase {
        const char *what;
        std::string shpText;
        int mexGuns;
        std::string countMessage;      // the "(resp. ...)" of the gun-count message, empty for none
        std::optional<bool> gun0Green; // unasked where the colour is not the point
    };
    const GunCase cases[] = {
        {"no GUN block, one gun marker", "NUMBER_OF_GUNS 0\n", 1, "(resp. 1 and 0)", true},
        {"no GUN block, two gun markers", "NUMBER_OF_GUNS 0\n", 2, "(resp. 2 and 0)", {}},
        {"one GUN block, three gun markers", "NUMBER_OF_GUNS 1\nGUN 0\n", 3, "(resp. 3 and 1)",
         false},
        {"two GUN blocks, two gun markers", "NUMBER_OF_GUNS 2\nGUN 0\nGUN 1\n", 2, "", false},
    };
    const std::string declared = "The 'NUMBER_OF_GUNS' parameter";
    const std::string counted = "The number of guns found in your MEX-file";
    for (const GunCase &c : cases) {
        SCOPED_TRACE(c.what);
        CheckRig rig;
        rig.shp(c.shpText);
        // Taken before the read, which may add blank records to shpGuns. Comparing with it
        // afterwards shows that the padding leaves the count of GUN blocks alone.
        const int blocks = rig.ship.shipData.nShpGuns();
        MexBytes mex(258, static_cast<std::int16_t>(c.mexGuns));
        // Guns differ in name and z position but have the same cone of 10 and edge of 5, so no
        // missing-angle case gets mixed in.
        for (int g = 0; g < c.mexGuns; ++g)
            mex.chunk("Gun", "Gun" + std::to_string(g), 32)
                .coneBody({0, 5, float(g)}, {0, 0, 1}, 10, 5);
        rig.read(mex.bytes);
        ASSERT_TRUE(rig.t.errors.reported.empty()) << rig.t.errors.reported[0].description;
        // A record for every gun marker, and the GUN blocks still count as read.
        EXPECT_GE(rig.ship.shipData.shpGuns.size(), std::size_t(c.mexGuns));
        EXPECT_EQ(rig.ship.shipData.nShpGuns(), blocks);
        const auto boxes = rig.boxes();
        // The declared number equals the GUN blocks in all four cases. A message here would mean
        // that the padded records had been counted.
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [&](const std::string &b) { return b.starts_with(declared); }),
                  0);
        std::vector<std::string> countMessages;
        for (const std::string &b : boxes)
            if (b.starts_with(counted))
                countMessages.push_back(b.substr(b.find("(resp."), 15));
        if (c.countMessage.empty())
            EXPECT_TRUE(countMessages.empty());
        else
            EXPECT_EQ(countMessages, std::vector<std::string>{c.countMessage});
        if (c.gun0Green) {
            const MexChunk &gun0 = rig.ship.markers.mexChunks.at(0);
            // Green stands for a ship without GUN blocks, red for one with at least one. Counting
            // the padded records would turn the first case red.
            EXPECT_EQ(gun0.green, *c.gun0Green ? 255 : 0);
            EXPECT_EQ(gun0.red, *c.gun0Green ? 0 : 255);
        }
    }
}

TEST(MexShipChecks, TowAndPoiNamesCountAsSalvageAndTurnBlue)
{
    CheckRig rig;
    // Three names serve four markers: POI2 and Poi2 both match poi2.
    rig.shp("NUMBER_OF_DOCK_POINTS 3\nDockPoint poi2\nDockPoint Latch\nDockPoint Po\n");
    MexBytes m(262, 4);
    m.chunk("Dok", "Dok0", 52).coneBody({0, 0, 0}, {0, 1, 0}, 0, 0).text("POI2", 20, 0xCD);
    m.chunk("Dok", "Dok1", 52).coneBody({1, 0, 0}, {0, 1, 0}, 0, 0).text("Latch", 20, 0xCD);
    m.chunk("Dok", "Dok2", 52).coneBody({2, 0, 0}, {0, 1, 0}, 0, 0).text("Po", 20, 0xCD);
    m.chunk("Dok", "Dok3", 52).coneBody({3, 0, 0}, {0, 1, 0}, 0, 0).text("Poi2", 20, 0xCD);
    rig.read(m.bytes);
    const Markers &mk = rig.ship.markers;
    ASSERT_EQ(mk.nMexChunks, 4);
    // The count is per marker, not per listed name, so two markers that match the same SHP entry
    // count twice.
    EXPECT_EQ(mk.nMexSalvageDocks, 2); // POI2 and Poi2; "Po" is too short
    // Possible salvage points are drawn blue, the other dock points purple.
    const auto colour = [&](int i) {
        // Reads the slot's three colour values as red, green, blue, which is not the order of the
        // file's bytes.
        const MexChunk &c = mk.mexChunks[static_cast<std::size_t>(i)];
        return std::vector<float>{c.red, c.green, c.blue};
    };
    EXPECT_EQ(colour(0), (std::vector<float>{0, 0, 255}));
    EXPECT_EQ(colour(1), (std::vector<float>{200, 0, 255}));
    EXPECT_EQ(colour(2), (std::vector<float>{200, 0, 255}));
    EXPECT_EQ(colour(3), (std::vector<float>{0, 0, 255}));
    // All four are listed (without regard to case): no name finding.
    for (const auto &n : rig.notes)
        EXPECT_FALSE(n.starts_with("Dock point")) << n;
}

// Calls the name lookup directly on a bare Ship, without reader or services, to test which list
// each kind word selects and when the salvage counter moves.
TEST(MexShipChecks, PointNameListsAndKinds)
{
    Ship ship;
    ship.shipData.shpDockPoints = {{"Dock1", ""}};
    ship.shipData.shpSalvagePoints = {{"Salv1"}};
    ship.shipData.shpNavLights = {{"Light1"}};
    EXPECT_TRUE(CheckShpPointName(ship, "dock", "DOCK1"));
    EXPECT_FALSE(CheckShpPointName(ship, "dock", "Salv1"));
    EXPECT_TRUE(CheckShpPointName(ship, "salv", "salv1"));
    EXPECT_TRUE(CheckShpPointName(ship, "light", "light1"));
    // The whole name has to match; the beginning of a listed name is not enough.
    EXPECT_FALSE(CheckShpPointName(ship, "light", "light"));
    // "nav" is not one of the kind words, so the answer is false although Light1 is in the light
    // list.
    EXPECT_FALSE(CheckShpPointName(ship, "nav", "Light1"));
    // Only the dock kind applies the salvage rule.
    EXPECT_FALSE(CheckShpPointName(ship, "salv", "TowPoint"));
    EXPECT_EQ(ship.markers.nMexSalvageDocks, 0);
    // The result and the counter are independent: TowPoint is not in the dock list, so the call
    // returns false, yet it still raises nMexSalvageDocks. Asking twice about the same dock marker
    // would therefore count it twice.
    EXPECT_FALSE(CheckShpPointName(ship, "dock", "TowPoint"));
    EXPECT_EQ(ship.markers.nMexSalvageDocks, 1);
}

// The fixture has read no markers, so slot 0 is already one past the end, and -1 lies before the
// start. Both are refused with an Error before a slot is used, one with the base game's edition
// number and one with the expansion's.
TEST(MexShipChecks, AMarkerOutsideTheTableIsRefused)
{
    CheckRig rig;
    // Set by hand because shp() is not called here; with the flag still set the checks would be
    // skipped for this ship.
    rig.ship.frame.peoOnly = false;
    EXPECT_THROW(rig.shipChecks.PointNameRead(rig.ship, rig.t.services, "Dok", 0, 258), Error);
    EXPECT_THROW(rig.shipChecks.PointNameRead(rig.ship, rig.t.services, "Dok", -1, 262), Error);
}

} // namespace
} // namespace hf::test
