// The ".shp" road of the load pipeline with the real SHP reader, LOD list reader, PEO reader and
// MAD reader plugged in (the window, the panels and the preview are fakes), and the save commands
// on what it loaded.
#include "animation/MadFile.h"
#include "base/Paths.h"
#include "frame/LoadPipeline.h"
#include "frame/MadAnimationPort.h"
#include "frame/PeoModelPort.h"
#include "frame/SaveCommands.h"
#include "frame/ShipDataPort.h"
#include "model/Hierarchy.h"
#include "model/PeoWriter.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// The list is named Data\Kav.LOD here but created as Data/kav.lod, so the load has to cope with
// the backslash and with other letter case. The recoil part of the BindGun line is what makes the
// object Gun the recoil object of gun 0.
const char *const kShp = "LODFile          Data\\Kav.LOD\r\n"
                         "pMexData         Data\\kav.mex\r\n"
                         "NUMBER_OF_GUNS   1\r\n"
                         "GUN 0\r\n"
                         "{\r\n"
                         "Type             GUN_VisibleGimble\r\n"
                         "BarrelLength     2.5\r\n"
                         "RecoilLength     0.75\r\n"
                         "}\r\n"
                         "BindGun Gun GUN0,azimuth,recoil\r\n"
                         "NavLight         Nav0\r\n";

// A two-object ship, its object "Gun" animated.
void writeMesh(test::TestServices &t, const std::string &file)
{
    // The mesh is written by the real PEO writer, so the load reads what a save produces. An
    // ASSERT in this helper leaves only the helper, not the test that called it.
    Ship ship;
    ship.model.objects = {test::makeObject("Root", 2), test::makeObject("Gun", 1)};
    ship.model.materials = {test::makeMaterial(0)};
    ship.model.textures = {{"hull", false, nullptr}};
    test::finishTables(ship);
    BuildObjectTree(ship);
    // The keys have to be brought up to date from the tree before the write, or the file would
    // hold wrong links between the objects.
    ASSERT_TRUE(HierarchyRecalc(ship, t.services));
    SavePEO(ship, t.services, PathFromText(file), true);
}

void writeMad(test::TestServices &t, const std::string &file)
{
    Ship ship;
    // Gun is object 0 here but object 1 in the mesh, so a reader that went by position instead of
    // by name would animate Root.
    ship.model.objects = {test::makeObject("Gun")};
    // The index ties the object to the first animated object; an object with -1 counts as not
    // animated and would leave nothing to save.
    ship.model.objects[0].animIndex = 0;
    ship.animation.animations = {{"Recoil", 0, 1, 0}};
    MadObject gun;
    gun.name = "Gun";
    // Makes four keys: the first value runs -0.5, 0, 0.5, 1 and the fifth 0, 1, 2, 3.
    for (int k = 0; k < 4; ++k)
        gun.keys.push_back({float(k) * 0.5f - 0.5f, 0, 0, 0, float(k), 0, 0, 0.5f, 0, 0});
    ship.animation.madObjects = {gun};
    ASSERT_EQ(ExportMad(ship, t.services, file), MadWriteResult::Written);
}

// Wires the load pipeline with real readers for model, ship data and animation, and with fakes for
// the window and panels. The members depend on one another in the order they are declared, with
// the pipeline last because it is built from nearly all the others.
struct Road {
    test::TestServices t;
    test::FakePorts fakes;
    test::FakeFrameView view{fakes.trace};
    test::FakeSummary summary;
    test::ScratchFolder folder;
    Ship ship;
    // Kept apart from the ports as well, so that tests can call the real type directly and hand it
    // to the save commands.
    std::shared_ptr<MadAnimationPort> animation = std::make_shared<MadAnimationPort>();
    // The lambda is called at once. It starts from the complete set of fakes and replaces three of
    // them; the ship-data port is itself built around the fake marker port.
    LoadPorts ports = [&] {
        LoadPorts p = fakes.ports();
        p.model = std::make_shared<PeoModelPort>(std::make_shared<NullTexturePort>());
        p.markers = std::make_shared<ShipDataPort>(fakes.markers);
        p.animation = animation;
        return p;
    }();
    LoadPipeline pipeline{ship, t.services, view, summary, ports, folder.path()};

    Road()
    {
        // Keeps the backup offer out of ordinary loads; the backup test turns it on again.
        t.prefs.AlwaysShowBackup = false;
        animation->setView(&view);
        pipeline.now = [] { return "now"; };
        // The panels' tree: object 1 below the root.
        fakes.panels->children = {{0, {1}}};
    }
};

TEST(ShipDataRoad, OpensTheFirstMeshOfTheListWithShipDataAndAnimations)
{
    Road r;
    const std::string shp = r.folder.write("kav.shp", kShp);
    // The names in the list are relative to the list's own folder, so both meshes are written to
    // Data.
    r.folder.write("Data/kav.lod", "pMeshFile kav.peo\r\npMeshFile kav_1.peo\r\n");
    writeMesh(r.t, r.folder.text() + "Data/kav.peo");
    writeMesh(r.t, r.folder.text() + "Data/kav_1.peo");
    writeMad(r.t, r.folder.text() + "kav.mad");
    // Drops the panel texts from writing the test files, so the last one checked below comes from
    // the load.
    r.t.progress.panels.clear();

    r.pipeline.LoadThisFile(shp);

    EXPECT_TRUE(r.t.errors.reported.empty())
        << (r.t.errors.reported.empty() ? "" : r.t.errors.reported[0].description);
    EXPECT_TRUE(r.pipeline.shipLoaded());
    // The first mesh of the list becomes the current file, with its full path; only the remaining
    // one is kept in lodFiles, as a bare name.
    EXPECT_EQ(r.view.currentFile, r.folder.text() + "Data/kav.peo");
    EXPECT_EQ(r.view.lodFiles, std::vector<std::string>{"kav_1.peo"});
    EXPECT_EQ(r.view.lodPath, r.folder.text());
    EXPECT_TRUE(r.view.enabled(FrameCommand::FileSaveSHP));
    EXPECT_FALSE(r.ship.frame.peoOnly);
    EXPECT_EQ(r.ship.frame.modelFiles.shpFile, shp);
    // The path is the ship-data folder followed by the text of the SHP line, backslash included.
    // The MAD path below has no such line and comes from the SHP file's own name.
    EXPECT_EQ(r.ship.frame.modelFiles.mexFile, r.folder.text() + "Data\\kav.mex");
    EXPECT_EQ(r.ship.frame.modelFiles.madFile, r.folder.text() + "kav.mad");

    ASSERT_EQ(r.ship.shipData.nShpGuns(), 1);
    const ShpGun &gun = r.ship.shipData.shpGuns[0];
    EXPECT_EQ(gun.type, kGunTypeTurreted);
    EXPECT_EQ(gun.recoilObject, "Gun");
    EXPECT_EQ(r.ship.shipData.shpNumberOfGuns, 1);
    EXPECT_EQ(r.ship.shipData.shpNavLights, std::vector<ShpPointName>{{"Nav0"}});

    ASSERT_EQ(r.ship.model.objects.size(), 2u);
    ASSERT_EQ(r.ship.animation.nMadObjects(), 1);
    EXPECT_EQ(r.ship.animation.animations[0].name, "Recoil");
    // Root has no entry in the MAD file and stays at -1, while Gun gets index 0 although it is
    // object 1.
    EXPECT_EQ(r.ship.model.objects[0].animIndex, -1);
    EXPECT_EQ(r.ship.model.objects[1].animIndex, 0);
    EXPECT_EQ(r.t.progress.panels.back(), (std::pair<int, std::string>{4, "MAD"}));

    // The object panel's recoil check follows the gun records.
    const MarkerPort &markers = *r.pipeline.ports().markers;
    EXPECT_EQ(markers.IsRecoilObject(r.ship, "Gun"), std::optional<bool>(true));
    EXPECT_EQ(markers.IsRecoilObject(r.ship, "Root"), std::optional<bool>(false));

    // Saving: the SHP file gets the gun values, the MAD file goes beside it.
    r.ship.shipData.shpGuns[0].barrelLength = 3.125f;
    SaveCommands saves(r.ship, r.t.services, r.view, *r.pipeline.ports().markers, *r.animation);
    EXPECT_TRUE(saves.mnuFileSaveSHP_Click().succeeded);
    EXPECT_EQ(r.t.prompts.asked.back().text, "Save done!");
    const auto saved = ReadFileBytes(PathFromText(shp));
    const std::string text(saved.begin(), saved.end());
    // Values start at column 36, counted from 0: "Type" has 4 letters plus 32 spaces,
    // "BarrelLength" 12 plus 24. The type read as GUN_VisibleGimble is written back as
    // GUN_NewGimble.
    EXPECT_NE(text.find("\r\nType" + std::string(32, ' ') + "GUN_NewGimble\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\nBarrelLength" + std::string(24, ' ') + "3.13\r\n"), std::string::npos);
    // A line that the gun values do not touch comes back exactly as it was.
    EXPECT_NE(text.find("\r\nBindGun Gun GUN0,azimuth,recoil\r\n"), std::string::npos);

    EXPECT_TRUE(saves.mnuSaveMad_Click().succeeded);
    EXPECT_EQ(r.t.progress.statuses.back(), "MAD save done!");
    Ship back;
    // The reader needs the objects to attach the animations to, so they are copied before the MAD
    // file is read into the otherwise empty ship.
    back.model.objects = r.ship.model.objects;
    EXPECT_EQ(GetMadInfo(back, r.t.services, r.folder.text() + "kav.mad"), MadReadResult::Read);
    EXPECT_EQ(back.animation, r.ship.animation);
}

TEST(ShipDataRoad, AShipDataFileWithoutItsListLeavesTheShipAsItWas)
{
    Road r;
    // Two gun records serve as a marker: the SHP file has one gun, so a load that stored its data
    // before finding the list would change the count.
    r.ship.shipData.shpGuns.resize(2);
    r.view.currentFile = "previous.peo";
    const std::string shp = r.folder.write("kav.shp", kShp);
    r.pipeline.LoadThisFile(shp);
    ASSERT_FALSE(r.t.prompts.asked.empty());
    EXPECT_EQ(r.t.prompts.asked.back().text, "No LOD file found! Aborting load.");
    EXPECT_EQ(r.view.currentFile, "previous.peo");
    EXPECT_EQ(r.ship.shipData.nShpGuns(), 2);
}

TEST(ShipDataRoad, GeometryRoadReadsTheMadBesideTheMesh)
{
    Road r;
    // Leaves a gun record that names Gun as its recoil object, although this ship is opened from
    // its PEO alone.
    r.ship.shipData.shpGuns.resize(1);
    r.ship.shipData.shpGuns[0].recoilObject = "Gun";
    const std::string peo = r.folder.text() + "kav.peo";
    writeMesh(r.t, peo);
    writeMad(r.t, r.folder.text() + "kav.mad");
    r.pipeline.LoadThisFile(peo);
    EXPECT_TRUE(r.ship.frame.peoOnly);
    EXPECT_EQ(r.ship.animation.nMadObjects(), 1);
    EXPECT_EQ(r.ship.model.objects[1].animIndex, 0);
    // The gun records left from an earlier ship-data load say nothing about this ship.
    EXPECT_EQ(r.ship.shipData.nShpGuns(), 1);
    // No value means "not known", which differs from the false that Root gets after a ship-data
    // load.
    EXPECT_EQ(r.pipeline.ports().markers->IsRecoilObject(r.ship, "Gun"), std::nullopt);
    // Nothing animated any more: "MA&D only" says so instead of "done" and writes nothing.
    r.ship.model.objects[1].animIndex = -1;
    SaveCommands saves(r.ship, r.t.services, r.view, *r.pipeline.ports().markers, *r.animation);
    const auto before = ReadFileBytes(PathFromText(r.folder.text() + "kav.mad"));
    const SaveResult mad = saves.mnuSaveMad_Click();
    EXPECT_FALSE(mad.succeeded);
    EXPECT_EQ(mad.shown, std::string(kMadNothingToSave) + r.folder.text() + "kav.mad not written.");
    // The old MAD file must survive byte for byte, not be replaced by an empty one.
    EXPECT_EQ(ReadFileBytes(PathFromText(r.folder.text() + "kav.mad")), before);
}

TEST(ShipDataRoad, MadBackupOfferSetsTheBackupMenus)
{
    Road r;
    r.t.prefs.AlwaysShowBackup = true;
    // Queued before the check, which asks whether to make a backup; this answer accepts the offer.
    r.t.prompts.answers = {MsgResult::Yes};
    const std::string mad = r.folder.text() + "kav.mad";
    writeMad(r.t, mad);
    // Records the object index passed with each notice, so the test can tell that it came exactly
    // once.
    struct Pages : AnimationView {
        std::vector<int> read;
        void AnimationsRead(int objIndex) override { read.push_back(objIndex); }
    } pages;
    r.animation->setAnimationView(&pages);
    // Called directly, without the pipeline, on a ship that has no objects; the animations are
    // read all the same.
    r.animation->checkForMad(r.ship, r.t.services, mad);
    EXPECT_EQ(pages.read, std::vector<int>{0});
    EXPECT_TRUE(std::filesystem::exists(r.folder.path() / "Backup of kav.mad"));
    // Once the backup exists it can be loaded, and the command to create one is switched off.
    EXPECT_TRUE(r.view.enabled(FrameCommand::BackupLoad));
    EXPECT_FALSE(r.view.enabled(FrameCommand::BackupCreate));
    EXPECT_EQ(r.ship.animation.animations.size(), 1u);
}

} // namespace
} // namespace hf
