/*
 * Checks how ship-data text becomes records and how gun values go back into an existing file. Most
 * tests write a text into a scratch folder, load it with loadShpFile and compare the records, the
 * companion paths, the reported errors and the questions asked. The save tests run saveSHPfile on
 * such a file and compare its bytes afterwards. kFrigate, frigateRecords and frigateSaved describe
 * one ship as source text, as records and as saved text, so a change to one usually needs the same
 * change in the others.
 */
#include "markers/ShpFile.h"

#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <fstream>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace hf {
namespace {

// A ship-data file as the game lays them out: companion paths, declared counts, three GUN
// blocks (turreted, a fixed slave, a mine launcher the reader does not know), bindings, lights,
// salvage and dock points. Lines end in "\n" here; the tests turn them into CR LF as needed.
const char *const kFrigate = "; Kav frigate ship data\n"
                             "LODFile              Data\\kav_frigate.lod\n"
                             "pMexData             Data\\kav_frigate.mex\n"
                             "NUMBER_OF_GUNS       3\n"
                             "NUMBER_OF_NAV_LIGHTS 2\n"
                             "NUMBER_OF_SALVAGE_POINTS 1\n"
                             "NUMBER_OF_DOCK_POINTS\t2\n"
                             "\n"
                             "GUN 0\n"
                             "{\n"
                             "Type                                GUN_NewGimble\n"
                             "BarrelLength                        1.234\n"
                             "RecoilLength                        0.5\n"
                             "  minturnangle                      -90\n"
                             "maxturnangle                        90\n"
                             "mindeclination                      -5.5\n"
                             "maxdeclination                      45\n"
                             "}\n"
                             "GUN 1\n"
                             "{\n"
                             "Type    GUN_HiddenGimble\n"
                             "BarrelLength                        2\n"
                             "RecoilLength                        0\n"
                             "SlaveDriver                         0\n"
                             "}\n"
                             "GUN 2\n"
                             "{\n"
                             "Type GUN_MineLauncher\n"
                             "BarrelLength 0.125\n"
                             "RecoilLength 1.005\n"
                             "}\n"
                             "BindGun turret_front GUN0,azimuth\n"
                             "BindGun barrel_front GUN0,declination,recoil\n"
                             "NavLight  NavLightRed\n"
                             "NavLight\tNavLightGreen\n"
                             "SalvagePoint SalvageA,Latch\n"
                             "DockPoint Dock1,dpt_Salvage,extra\n"
                             "DockPoint Dock2 DPT_Launch\n";

// Only "\n" is replaced, so a text whose last line is open stays open, and passing "\n" as the end
// returns the text unchanged.
std::string withLineEnd(std::string text, const std::string &end)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

// Binary mode keeps each CR LF pair as stored, so comparisons see the real line ends on every
// platform. A file that cannot be opened gives an empty string.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The records kFrigate must produce. They are compared as a whole, so a field left unset here also
// states that the reader keeps its default.
ShipData frigateRecords()
{
    ShipData d;
    ShpGun g0;
    g0.type = kGunTypeTurreted;
    g0.barrelLength = 1.234f;
    g0.recoilLength = 0.5f;
    g0.azimuthObject = "turret_front";
    g0.declinationObject = "barrel_front";
    g0.recoilObject = "barrel_front";
    g0.minTurnAngle = -90;
    g0.maxTurnAngle = 90;
    g0.minDeclination = -5.5f;
    g0.maxDeclination = 45;
    g0.bound = true;
    ShpGun g1;
    g1.type = kGunTypeFixed;
    g1.barrelLength = 2;
    g1.slaveDriver = 0;
    // A slave without a binding of its own gets a text pointing to its master, built from
    // slaveDriver 0. Its recoilObject gets no such text.
    g1.azimuthObject = g1.declinationObject = "(see master GUN0)";
    ShpGun g2;
    g2.barrelLength = 0.125f;
    g2.recoilLength = 1.005f;
    d.shpGuns = {g0, g1, g2};
    d.shpNavLights = {{"NavLightRed"}, {"NavLightGreen"}};
    d.shpSalvagePoints = {{"SalvageA"}};
    d.shpDockPoints = {{"Dock1", "dpt_Salvage"}, {"Dock2", "DPT_Launch"}};
    // Of the two dock points only "dpt_Salvage" counts as a salvage dock; "DPT_Launch" does not.
    d.nShpSalvageDocks = 1;
    d.shpNumberOfGuns = 3;
    d.shpNumberOfNavLights = 2;
    d.shpNumberOfSalvagePoints = 1;
    d.shpNumberOfDockPoints = 2;
    return d;
}

// Holds the services, folder and ship of one load. Tests with several cases make a new rig for
// each, so errors and answers of one case cannot show up in the next.
struct ShpRig {
    test::TestServices t;
    test::ScratchFolder folder;
    Ship ship;

    // The file name matters beyond the write: the path of the .mad file is derived from it, so the
    // default name leads to kav.mad.
    bool load(const std::string &text, const std::string &name = "kav.shp")
    {
        return loadShpFile(ship, t.services, folder.write(name, text));
    }
};

TEST(ShpFile, ReadsEveryRecordWhateverTheLineEndsAndSeparators)
{
    struct Case {
        const char *lineEnd;
        char separator;
    };
    for (const Case c :
         {Case{"\r\n", '\\'}, Case{"\n", '\\'}, Case{"\r\n", '/'}, Case{"\n", '/'}}) {
        ShpRig rig;
        std::string text = withLineEnd(kFrigate, c.lineEnd);
        // Backslashes occur only in the two companion paths of kFrigate, so this changes the path
        // separator and nothing else.
        for (char &ch : text)
            if (ch == '\\')
                ch = c.separator;
        // Set beforehand so that the check for false below proves that a successful load clears
        // it.
        rig.ship.frame.peoOnly = true;
        const std::string file = rig.folder.write("kav.shp", text);
        ASSERT_TRUE(loadShpFile(rig.ship, rig.t.services, file)) << c.lineEnd << c.separator;
        EXPECT_EQ(rig.ship.shipData, frigateRecords()) << c.separator;
        const ModelFiles &files = rig.ship.frame.modelFiles;
        // A companion path is taken relative to the folder of the ship file, and the separator
        // inside it stays as the file wrote it.
        EXPECT_EQ(files.lodFile, rig.folder.text() + "Data" + c.separator + "kav_frigate.lod");
        EXPECT_EQ(files.mexFile, rig.folder.text() + "Data" + c.separator + "kav_frigate.mex");
        // No line of the text names this file. The path is that of the ship file with its
        // extension changed, kav.shp to kav.mad.
        EXPECT_EQ(files.madFile, rig.folder.text() + "kav.mad");
        EXPECT_EQ(files.shpFile, file);
        EXPECT_FALSE(rig.ship.frame.peoOnly);
        EXPECT_TRUE(rig.t.errors.reported.empty());
        EXPECT_TRUE(rig.t.prompts.asked.empty());
    }
}

TEST(ShpFile, ANewReadStartsFromEmptyTablesAndKeepsPathsTheFileLacks)
{
    ShpRig rig;
    // The ship starts out full, so any gun, light or count that survives the short text below
    // would show.
    rig.ship.shipData = frigateRecords();
    rig.ship.frame.modelFiles.lodFile = "kept.lod";
    ASSERT_TRUE(rig.load("GUN 0\r\n"));
    EXPECT_EQ(rig.ship.shipData.nShpGuns(), 1);
    EXPECT_EQ(rig.ship.shipData.shpGuns[0], ShpGun{});
    EXPECT_EQ(rig.ship.shipData.nShpNavLights(), 0);
    // This is the count declared by a NUMBER_OF_GUNS line, not the number of blocks read. The text
    // has one block and no such line, so the two differ: 1 and 0.
    EXPECT_EQ(rig.ship.shipData.shpNumberOfGuns, 0);
    EXPECT_EQ(rig.ship.frame.modelFiles.lodFile, "kept.lod");
}

TEST(ShpFile, LineRules)
{
    struct Case {
        const char *text;
        ShpGun gun; // the record of the one gun the text sets up
    };
    ShpGun fixed;
    fixed.type = kGunTypeFixed;
    ShpGun turreted;
    turreted.type = kGunTypeTurreted;
    ShpGun unbound; // a binding without a comma fails; the gun stays as it was
    ShpGun azimuthOnly;
    azimuthOnly.azimuthObject = "hull";
    // A binding that names only azimuth marks the declination as "(none)", while recoilObject
    // keeps its default.
    azimuthOnly.declinationObject = "(none)";
    azimuthOnly.bound = true;
    ShpGun recoilOnly;
    recoilOnly.recoilObject = "hull";
    // A binding for recoil alone marks both other axes as "(none)" and, unlike azimuthOnly, leaves
    // bound at its default.
    recoilOnly.azimuthObject = recoilOnly.declinationObject = "(none)";
    ShpGun leading;
    // Numbers are read as far as they make sense and the rest of the word is dropped: "12abc"
    // gives 12, and "1.5E2x" gives 1.5 times 100, which is 150.
    leading.barrelLength = 12;
    leading.recoilLength = 150;
    const Case cases[] = {
        {"GUN 0\ntype GUN_Gimble\n", ShpGun{}},              // keys compare with case
        {"GUN 0\n\t  Type GUN_Gimble\n", fixed},             // indented keys count
        {"Type GUN_Gimble\nGUN 0\n", ShpGun{}},              // before the first gun: ignored
        {"GUN 0\nType GUN_VisibleGimble\n", turreted},       // the alias
        {"GUN 0\nType GUN_Gimble\nType GUN_Other\n", fixed}, // unknown names change nothing
        {"GUN 0\nBindGun hull GUN0,azimuth\n", azimuthOnly},
        {"GUN 0\nBindGun hull GUN0, azimuth\n", unbound},  // the blank after the comma
        {"GUN 0\nBindGun hull XYZ0,Recoil\n", recoilOnly}, // any three letters, any case
        {"GUN 0\nBarrelLength 12abc\nRecoilLength 1.5E2x\n", leading},
    };
    for (const Case &c : cases) {
        ShpRig rig;
        rig.load(c.text);
        // Has to be an assert, since the next line indexes the first gun.
        ASSERT_EQ(rig.ship.shipData.nShpGuns(), 1) << c.text;
        EXPECT_EQ(rig.ship.shipData.shpGuns[0], c.gun) << c.text;
    }
}

TEST(ShpFile, SlaveDriverAfterABindingKeepsTheBoundNames)
{
    ShpRig rig;
    // The binding comes before the SlaveDriver line. The driver number is stored, but the names
    // are not overwritten with the "(see master GUN0)" text that an unbound slave gets.
    ASSERT_TRUE(rig.load("GUN 0\nGUN 1\nBindGun hull GUN1,azimuth\nSlaveDriver 0\n"));
    const ShpGun &slave = rig.ship.shipData.shpGuns[1];
    EXPECT_EQ(slave.slaveDriver, 0);
    EXPECT_EQ(slave.azimuthObject, "hull");
    EXPECT_EQ(slave.declinationObject, "(none)");
}

TEST(ShpFile, PointRules)
{
    ShpRig rig;
    // A dock type is matched by its whole name in any case: D1 and D2 count as salvage docks, D4
    // only begins like one and does not. A missing type is stored as an empty text, and a blank
    // after the comma does no harm here.
    ASSERT_TRUE(rig.load("DockPoint D1, dpt_salvagelatch\n"
                         "DockPoint D2,DPT_SALVAGEPROCESS\n"
                         "DockPoint D3\n"
                         "DockPoint D4,dpt_salvage_not\n"
                         "SalvagePoint S1,x,y\n"));
    const ShipData &d = rig.ship.shipData;
    EXPECT_EQ(d.shpDockPoints, (std::vector<ShpDockPoint>{{"D1", "dpt_salvagelatch"},
                                                          {"D2", "DPT_SALVAGEPROCESS"},
                                                          {"D3", ""},
                                                          {"D4", "dpt_salvage_not"}}));
    EXPECT_EQ(d.nShpSalvageDocks, 2);
    // Only the word before the first comma is kept for a salvage point.
    EXPECT_EQ(d.shpSalvagePoints, std::vector<ShpPointName>{{"S1"}});
}

TEST(ShpFile, ReadFailuresStopTheReadAndKeepWhatWasRead)
{
    // Each text puts a failing line between two lights, so finding A without B shows where the
    // read stopped. The failures are a word instead of a number, numbers that are too large (40000
    // for a count, 99999 for a driver), a missing number, and a blank after the comma of a salvage
    // point, which a dock point would accept.
    const char *const cases[] = {
        "NavLight A\nNUMBER_OF_GUNS abc\nNavLight B\n",
        "NavLight A\nNUMBER_OF_GUNS 40000\nNavLight B\n",
        "NavLight A\nNUMBER_OF_GUNS\nNavLight B\n",
        "NavLight A\nSalvagePoint S1, Latch\nNavLight B\n",
        "NavLight A\nGUN 0\nSlaveDriver 99999\nNavLight B\n",
    };
    for (const char *text : cases) {
        ShpRig rig;
        rig.ship.frame.modelFiles.madFile = "old.mad";
        EXPECT_FALSE(rig.load(text)) << text;
        EXPECT_EQ(rig.ship.shipData.shpNavLights, std::vector<ShpPointName>{{"A"}}) << text;
        // The .mad path is replaced only by a read that reaches its end, so a failed one leaves
        // the old path in place.
        EXPECT_EQ(rig.ship.frame.modelFiles.madFile, "old.mad") << text;
        ASSERT_EQ(rig.t.errors.reported.size(), 1u) << text;
        EXPECT_EQ(rig.t.errors.reported[0].context.errModule, "modShp");
        EXPECT_EQ(rig.t.errors.reported[0].context.errProcedure, "loadShpFile");
    }
    // An empty file and a missing one both count as failed reads, with one error each.
    ShpRig empty;
    EXPECT_FALSE(empty.load(""));
    EXPECT_EQ(empty.t.errors.reported.size(), 1u);
    ShpRig missing;
    EXPECT_FALSE(loadShpFile(missing.ship, missing.t.services, missing.folder.text() + "no.shp"));
    EXPECT_EQ(missing.t.errors.reported.size(), 1u);
}

TEST(ShpFile, BindingFailuresAreReportedAndTheReadGoesOn)
{
    ShpRig rig;
    // Unlike a bad count, a bad binding costs only its own line: each of the four is reported
    // once, the gun stays at its defaults, the light after them is still read, and the load
    // returns true.
    ASSERT_TRUE(rig.load("GUN 0\n"
                         "BindGun hull GUN0, azimuth\n" // no comma in the third word
                         "BindGun hull GUN1,azimuth\n"  // no such gun
                         "BindGun hull GUNx,azimuth\n"  // no number
                         "BindGun hull GUN-1,azimuth\n"
                         "NavLight after\n"));
    ASSERT_EQ(rig.t.errors.reported.size(), 4u);
    for (const auto &e : rig.t.errors.reported)
        EXPECT_EQ(e.context.errProcedure, "setGunBinding");
    EXPECT_EQ(rig.ship.shipData.shpGuns[0], ShpGun{});
    EXPECT_EQ(rig.ship.shipData.shpNavLights, std::vector<ShpPointName>{{"after"}});
}

TEST(ShpFile, SlaveDriverNamingNoGunIsDropped)
{
    ShpRig rig;
    // Whether a driver number names a gun can be told only once all blocks are read, since GUN 0
    // refers to GUN 1 before that block appears. With three guns, 5 is out of range and 2 is the
    // gun itself, so both fall back to -1 with one error each.
    ASSERT_TRUE(rig.load("GUN 0\nSlaveDriver 1\nGUN 1\nSlaveDriver 5\nGUN 2\nSlaveDriver 2\n"));
    const auto &guns = rig.ship.shipData.shpGuns;
    EXPECT_EQ(guns[0].slaveDriver, 1); // a master that comes later is fine
    EXPECT_EQ(guns[1].slaveDriver, -1);
    EXPECT_EQ(guns[2].slaveDriver, -1); // a gun is not its own master
    EXPECT_EQ(rig.t.errors.reported.size(), 2u);
    // Dropped drivers do not make the read fail, so the .mad path is set as after a clean one.
    EXPECT_EQ(rig.ship.frame.modelFiles.madFile, rig.folder.text() + "kav.mad");
}

TEST(ShpFile, LimitsOfAGunNotTurretedAskFirst)
{
    ShpRig rig;
    // The answers are used in the order of the questions. No drops the minimum of -30, so it stays
    // 0, and Yes lets the maximum of 30 through. By the time mindeclination is read the Type line
    // has made the gun turreted, so no third question comes.
    rig.t.prompts.answers = {MsgResult::No, MsgResult::Yes};
    ASSERT_TRUE(rig.load("GUN 0\nminturnangle -30\nmaxturnangle 30\nType GUN_NewGimble\n"
                         "mindeclination -10\n"));
    ASSERT_EQ(rig.t.prompts.asked.size(), 2u);
    EXPECT_EQ(rig.t.prompts.asked[0].text, kShpLimitQuestion);
    EXPECT_EQ(rig.t.prompts.asked[0].title, "Hullforge SHP file reader");
    EXPECT_EQ(rig.t.prompts.asked[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(rig.t.prompts.asked[0].icon, MsgIcon::Exclamation);
    const ShpGun &g = rig.ship.shipData.shpGuns[0];
    EXPECT_EQ(g.minTurnAngle, 0);
    EXPECT_EQ(g.maxTurnAngle, 30);
    EXPECT_EQ(g.minDeclination, -10);
}

TEST(ShpFile, SetterOfGunMinusOneDoesNothing)
{
    // There are no guns in this record, so a setter that went on with index -1 would reach outside
    // the list. The limit setter must also return before it asks its question.
    ShipData d;
    test::TestServices t;
    setGunType(d, "GUN_Gimble", -1);
    setGunBarrelLength(d, 1, -1);
    setGunSlaveDriver(d, 0, -1);
    setGunMinTurnAngle(d, t.services, 1, -1);
    EXPECT_EQ(d, ShipData{});
    EXPECT_TRUE(t.prompts.asked.empty());
}

// The writer's output for the frigate: the three value lines of each known gun rewritten from
// column 37, everything else as it was, every line ending in CR LF.
std::string frigateSaved()
{
    std::string text = kFrigate;
    // Changes the first match only. The assert leaves just this lambda, so a text that is not
    // found is recorded as a failure and the remaining replacements still run.
    auto replace = [&](const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // Both paddings end at column 36: "Type" has 4 letters plus 32 blanks, "BarrelLength" and
    // "RecoilLength" have 12 plus 24. The Type line of GUN 0 already has this layout and needs no
    // replacement.
    const std::string pad32(32, ' '), pad24(24, ' ');
    replace("BarrelLength                        1.234\n", "BarrelLength" + pad24 + "1.23\n");
    replace("RecoilLength                        0.5\n", "RecoilLength" + pad24 + "0.50\n");
    // GUN_HiddenGimble and GUN_Gimble are read as the same type code, so the saved line carries
    // the one name that GetGunTypeName gives for it.
    replace("Type    GUN_HiddenGimble\n", "Type" + pad32 + "GUN_Gimble\n");
    replace("BarrelLength                        2\n", "BarrelLength" + pad24 + "2.00\n");
    replace("RecoilLength                        0\n", "RecoilLength" + pad24 + "0.00\n");
    // The mine launcher's Type line stays: the reader did not know the type.
    replace("BarrelLength 0.125\n", "BarrelLength" + pad24 + "0.13\n");
    // The float nearest to 1.005 is slightly smaller, about 1.004999995, so this is no tie and
    // goes down to 1.00.
    replace("RecoilLength 1.005\n", "RecoilLength" + pad24 + "1.00\n");
    return withLineEnd(text, "\r\n");
}

TEST(ShpFile, SaveRewritesOnlyTheGunValueLines)
{
    // Both runs expect the same bytes, since a file that came with bare "\n" is saved with CR LF
    // as well.
    for (const char *lineEnd : {"\r\n", "\n"}) {
        ShpRig rig;
        const std::string file = rig.folder.write("kav.shp", withLineEnd(kFrigate, lineEnd));
        ASSERT_TRUE(loadShpFile(rig.ship, rig.t.services, file));
        EXPECT_EQ(saveSHPfile(rig.ship.shipData, rig.t.services, file), ShpSaveResult::Written);
        EXPECT_EQ(readFile(file), frigateSaved()) << "line end " << (lineEnd[0] == '\r');
        EXPECT_FALSE(std::filesystem::exists(file + ".new"));
        EXPECT_TRUE(rig.t.errors.reported.empty());
    }
}

TEST(ShpFile, SaveKeepsTheFilesLinkAndModeAndTouchesNoOtherFile)
{
    namespace stdfs = std::filesystem;
    // Each case prepares the folder around kav.shp and names the file that must then hold the
    // saved text.
    const struct {
        const char *name;
        // Runs after the load and returns the path of the real file, which for a link is not the
        // path handed to saveSHPfile.
        std::function<stdfs::path(const stdfs::path &folder)> prepare;
        std::function<void(const stdfs::path &folder)> check;
    } cases[] = {
        {"a link to the file elsewhere",
         [](const stdfs::path &folder) {
             stdfs::create_directories(folder / "real");
             stdfs::rename(folder / "kav.shp", folder / "real" / "kav.shp");
             // The target is relative to the folder of the link. A save that replaced kav.shp
             // itself would turn the link into a plain file and leave the real one with its old
             // text.
             stdfs::create_symlink("real/kav.shp", folder / "kav.shp");
             return folder / "real" / "kav.shp";
         },
         [](const stdfs::path &folder) { EXPECT_TRUE(stdfs::is_symlink(folder / "kav.shp")); }},
        {"a file only its owner may read",
         [](const stdfs::path &folder) {
             // If the save puts a new file in place of the old one, it has to carry this mode
             // over; default permissions would usually let others read the file too.
             stdfs::permissions(folder / "kav.shp",
                                stdfs::perms::owner_read | stdfs::perms::owner_write);
             return folder / "kav.shp";
         },
         [](const stdfs::path &folder) {
             EXPECT_EQ(stdfs::status(folder / "kav.shp").permissions(),
                       stdfs::perms::owner_read | stdfs::perms::owner_write);
         }},
        {"a link planted at its old working name",
         [](const stdfs::path &folder) {
             std::FILE *out = std::fopen((folder / "victim").c_str(), "wb");
             std::fputs("victim", out);
             std::fclose(out);
             // Opening this name for writing would follow the link and overwrite victim, so both
             // the link and the text behind it are checked afterwards.
             stdfs::create_symlink("victim", folder / "kav.shp.new");
             return folder / "kav.shp";
         },
         [](const stdfs::path &folder) {
             EXPECT_EQ(readFile((folder / "victim").string()), "victim");
             EXPECT_TRUE(stdfs::is_symlink(folder / "kav.shp.new"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShpRig rig;
        const std::string file = rig.folder.write("kav.shp", kFrigate);
        ASSERT_TRUE(loadShpFile(rig.ship, rig.t.services, file));
        std::vector<std::string> before;
        const stdfs::path holder = c.prepare(rig.folder.path());
        // The list is taken after the preparation, so the files made there are not mistaken for
        // leftovers. Both lists are sorted because the order of a directory walk is unspecified.
        for (const auto &entry : stdfs::recursive_directory_iterator(rig.folder.path()))
            before.push_back(entry.path().string());
        std::sort(before.begin(), before.end());

        EXPECT_EQ(saveSHPfile(rig.ship.shipData, rig.t.services, file), ShpSaveResult::Written);
        EXPECT_EQ(readFile(holder.string()), frigateSaved());
        c.check(rig.folder.path());
        std::vector<std::string> after;
        for (const auto &entry : stdfs::recursive_directory_iterator(rig.folder.path()))
            after.push_back(entry.path().string());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before); // no temporary left, nothing made or removed
        EXPECT_TRUE(rig.t.errors.reported.empty());
    }
}

TEST(ShpFile, SaveTakesTheValuesOfTheRecords)
{
    ShpRig rig;
    const std::string file = rig.folder.write("kav.shp", "GUN 0\r\nType x\r\nBarrelLength 1\r\n}"
                                                         "\r\nRecoilLength 5\r\n");
    // These records are built by hand and differ from the text on disk, so the saved values can
    // only come from them.
    ShipData d;
    d.shpGuns.resize(1);
    d.shpGuns[0].type = kGunTypeMines;
    d.shpGuns[0].barrelLength = 2.5f;
    // The closing brace ends the block: the RecoilLength line after it has no gun.
    EXPECT_EQ(saveSHPfile(d, rig.t.services, file), ShpSaveResult::Failed);
    // The Type and BarrelLength lines before the failure could have been rewritten, yet the file
    // is unchanged: a save that fails partway must not leave half of its result behind.
    EXPECT_EQ(readFile(file), "GUN 0\r\nType x\r\nBarrelLength 1\r\n}\r\nRecoilLength 5\r\n");
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
    ASSERT_EQ(rig.t.errors.reported.size(), 1u);
    EXPECT_EQ(rig.t.errors.reported[0].context.errProcedure, "saveSHPfile");

    // The writer is stricter about keys than the reader: only a key at the start of the line and
    // followed by a blank is rewritten. The indented lines and the one with a tab after Type are
    // copied as they are. "GUN " without a number stands for gun 0, and the last line gets a line
    // end although it had none.
    rig.folder.write("kav.shp", "GUN \nType x\n\tType y\nType\tz\n BarrelLength 1\nBarrelLength 7");
    EXPECT_EQ(saveSHPfile(d, rig.t.services, file), ShpSaveResult::Written);
    EXPECT_EQ(readFile(file), "GUN \r\nType" + std::string(32, ' ')
                                  + "GUN_MineLauncher\r\n"
                                    "\tType y\r\nType\tz\r\n BarrelLength 1\r\nBarrelLength"
                                  + std::string(24, ' ') + "2.50\r\n");
}

TEST(ShpFile, SaveFailuresLeaveTheFile)
{
    ShpRig rig;
    ShipData d;
    d.shpGuns.resize(1);
    // A missing file has a result of its own and is not reported as an error, nor is a file
    // created for it.
    EXPECT_EQ(saveSHPfile(d, rig.t.services, rig.folder.text() + "none.shp"),
              ShpSaveResult::NoFile);
    EXPECT_FALSE(std::filesystem::exists(rig.folder.text() + "none.shp.new"));
    EXPECT_TRUE(rig.t.errors.reported.empty());

    // "GUN" without a blank after it does not open a block, so the Type line below has no gun to
    // take its value from.
    const std::string noBlank = rig.folder.write("a.shp", "GUN\nType GUN_Gimble\n");
    EXPECT_EQ(saveSHPfile(d, rig.t.services, noBlank), ShpSaveResult::Failed);
    EXPECT_EQ(readFile(noBlank), "GUN\nType GUN_Gimble\n");
    const std::string empty = rig.folder.write("b.shp", "");
    EXPECT_EQ(saveSHPfile(d, rig.t.services, empty), ShpSaveResult::Failed);
    // The number on the GUN line picks the record, and with a single record index 3 is out of
    // range.
    const std::string beyond = rig.folder.write("c.shp", "GUN 3\nRecoilLength 1\n");
    EXPECT_EQ(saveSHPfile(d, rig.t.services, beyond), ShpSaveResult::Failed);
    // One error for each of the three Failed results; the NoFile case added none.
    EXPECT_EQ(rig.t.errors.reported.size(), 3u);
}

TEST(ShpFile, GunTypeNames)
{
    // Codes outside 1 to 4 give an empty name instead of an error.
    const std::pair<int, const char *> cases[] = {{0, ""},
                                                  {1, "GUN_Gimble"},
                                                  {2, "GUN_NewGimble"},
                                                  {3, "GUN_MissileLauncher"},
                                                  {4, "GUN_MineLauncher"},
                                                  {5, ""},
                                                  {-1, ""}};
    for (const auto &[code, name] : cases)
        EXPECT_EQ(GetGunTypeName(code), name) << code;
}

TEST(ShpFile, DisplayOfAGun)
{
    test::TestServices t;
    const ShipData d = frigateRecords();
    const auto shown = displayShpGunInfo(d, t.services, 0);
    ASSERT_TRUE(shown);
    // The index is the type code less one: GUN_NewGimble has code 2 and gives 1. The third gun,
    // whose type was never set, gives -1 below.
    EXPECT_EQ(shown->typeIndex, 1);
    EXPECT_EQ(shown->recoilLength, "0.5");
    // Lengths are shown with the digits they have, not with the two decimals used in a saved file,
    // where this one becomes 1.23.
    EXPECT_EQ(shown->barrelLength, "1.234");
    EXPECT_EQ(shown->azimuthCaption, "Azimuth:");
    EXPECT_EQ(shown->declinationCaption, "Declination:");
    EXPECT_EQ(shown->angles, (std::array<std::string, 4>{"-90", "90", "-5.5", "45"}));
    EXPECT_EQ(shown->azimuthObject, "turret_front");
    EXPECT_EQ(shown->declinationObject, "barrel_front");
    EXPECT_EQ(displayShpGunInfo(d, t.services, 2)->typeIndex, -1);

    // The three guns have indexes 0 to 2, so 3 is the first one past the end. Each refusal returns
    // no value and reports an error whose step is the index asked for.
    EXPECT_FALSE(displayShpGunInfo(d, t.services, 3));
    EXPECT_FALSE(displayShpGunInfo(ShipData{}, t.services, 0));
    ASSERT_EQ(t.errors.reported.size(), 2u);
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "displayShpGunInfo");
    EXPECT_EQ(t.errors.reported[0].context.errStep, "3");
}

TEST(ShpFile, FindObjectByNameIgnoresCaseAndFallsBackToTheFirst)
{
    Ship ship;
    ship.model.objects = {test::makeObject("Hull"), test::makeObject("Turret"),
                          test::makeObject("turret")};
    // Objects 1 and 2 both match when case is ignored, and the earlier one wins.
    EXPECT_EQ(FindObjectByName(ship, "TURRET"), 1);
    EXPECT_EQ(FindObjectByName(ship, "hull"), 0);
    // A miss returns 0, the same as a real match on the first object, so a caller cannot tell the
    // two apart from the result.
    EXPECT_EQ(FindObjectByName(ship, "nothing"), 0);
}

} // namespace
} // namespace hf
