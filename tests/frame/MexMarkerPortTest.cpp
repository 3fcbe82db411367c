/*
 * Runs the marker port against real MEX files in a temporary folder, with a fake window and a
 * shared preview. checkForMex takes the file's folder and base name from the window's current
 * file, then fills the ship's markers, the marker tree, the log and the progress panel. The later
 * tests start from that loaded state and go on to save, draw gun arcs, add gun markers or scale.
 * Some of them call through ShipDataPort, which stands in front of the marker port.
 */
#include "frame/MexMarkerPort.h"

#include "base/Paths.h"
#include "frame/SaveCommands.h"
#include "frame/ShipDataPort.h"
#include "markers/MexBuilder.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

// Members are destroyed in reverse order, so the port goes before the preview it borrows from m,
// and the frame goes before the trace it writes to.
struct PortFixture {
    MarkerFixture m;
    Trace trace;
    FakeFrameView frame{trace};
    std::shared_ptr<ScenePreview> preview;
    std::unique_ptr<MexMarkerPort> port;
    fs::path dir;

    PortFixture()
    {
        // The port shares the fixture's preview without owning it.
        preview = std::shared_ptr<ScenePreview>(m.preview.get(), [](ScenePreview *) {});
        port = std::make_unique<MexMarkerPort>(preview, m.checks);
        port->setFrameView(&frame);
        // The folder is named after the running test, so tests do not see each other's files.
        // Leftovers of an aborted run are removed before it is created.
        dir = fs::temp_directory_path()
              / ("hf_mexport_"
                 + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The PEO file itself is never written; the port needs just its path, from which it
        // derives the MEX name.
        frame.currentFile = TextFromPath(dir / "Ship.peo");
    }
    ~PortFixture() { fs::remove_all(dir); }
};

TEST(MexMarkerPort, LoadsTheMexFileOfTheCurrentFilesBase)
{
    PortFixture f;
    // The game's names need not match in letter case.
    WriteFileAtomically(f.dir / "ship.MEX", everyKindMex(false));
    f.port->checkForMex(f.m.ship, f.m.t.services);
    EXPECT_TRUE(f.m.t.errors.reported.empty());
    EXPECT_EQ(f.m.ship.markers.nMexChunks, 9);
    EXPECT_EQ(f.m.ship.markers.treeMex.SelectedKey(), "Root");
    // With nothing but the MEX file in the folder, loading a backup is disabled and creating one
    // is enabled.
    EXPECT_FALSE(f.frame.enabled(FrameCommand::BackupLoad));
    EXPECT_TRUE(f.frame.enabled(FrameCommand::BackupCreate));
    const auto &panels = f.m.t.progress.panels;
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.back(), (std::pair<int, std::string>{3, "MEX"}));
    const auto &lines = f.m.t.log.lines;
    EXPECT_NE(
        std::find_if(lines.begin(), lines.end(),
                     [](const LoggedLine &l) { return l.text == "  chunk: Nav0" && l.level == 2; }),
        lines.end());
}

TEST(MexMarkerPort, WithoutAFileTheDefaultMarkersAreMade)
{
    PortFixture f;
    f.port->checkForMex(f.m.ship, f.m.t.services);
    EXPECT_TRUE(f.m.t.errors.reported.empty());
    // A missing file is a normal case: no error is reported, and the ship gets one "Col0" and one
    // "Rct0" marker.
    ASSERT_EQ(f.m.ship.markers.nMexChunks, 2);
    EXPECT_EQ(f.m.ship.markers.mexChunks[0].name, "Col0");
    EXPECT_EQ(f.m.ship.markers.mexChunks[1].name, "Rct0");
    // The same panel reads "MEX" after a load from file and is blank for default markers.
    EXPECT_EQ(f.m.t.progress.panels.back(), (std::pair<int, std::string>{3, ""}));
    EXPECT_EQ(f.m.ship.markers.treeMex.SelectedKey(), "Root");
    EXPECT_EQ(f.m.ship.markers.treeMex.size(), 9);
}

TEST(MexMarkerPort, SaveMexWritesThroughTheMarkerPort)
{
    PortFixture f;
    WriteFileAtomically(f.dir / "Ship.mex", everyKindMex(false));
    f.port->checkForMex(f.m.ship, f.m.t.services);
    NullAnimationPort animation;
    SaveCommands saves(f.m.ship, f.m.t.services, f.frame, *f.port, animation);
    const SaveResult r = saves.mnuSaveMex_Click(true);
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.shown, kMexSaveDone);
    // The expected bytes are the fixture's true variant, not the false one that was read in.
    EXPECT_EQ(ReadFileBytes(f.dir / "Ship.mex"), everyKindMex(true));
    // The writer empties the log box before its two lines.
    EXPECT_NE(std::find(f.trace.begin(), f.trace.end(), "ClearLogBox"), f.trace.end());
    // A write that cannot happen is no success.
    fs::create_directories(f.dir / "Blocked.mex");
    // A folder already holds the name Blocked.mex, so no file can be written there.
    f.frame.currentFile = TextFromPath(f.dir / "Blocked.peo");
    EXPECT_FALSE(saves.mnuSaveMex_Click(false).succeeded);
}

TEST(MexMarkerPort, TurretedGunsOfTheShipDataGetTheirArcs)
{
    PortFixture f;
    f.m.t.prefs.AlwaysShowBackup = false;
    Ship &ship = f.m.ship;
    // The ship counts as opened with its ship data. The guns are put into the table directly, and
    // no Ship.shp is written to disk.
    ship.frame.peoOnly = false;
    ship.frame.modelFiles.shpFile = TextFromPath(f.dir / "Ship.shp");
    ShpGun turret;
    turret.type = kGunTypeTurreted;
    turret.azimuthObject = "part1";
    turret.minTurnAngle = -45;
    turret.maxTurnAngle = 45;
    turret.maxDeclination = 30;
    ShpGun slave;
    slave.type = kGunTypeTurreted;
    // The driver is an index into shpGuns, so 0 names the turret above. The slave gets no azimuth
    // object and no limits of its own.
    slave.slaveDriver = 0;
    ship.shipData.shpGuns = {turret, slave};
    MexBytes m(262, 2);
    // There is one marker for each of the two ship guns, in the same order.
    m.chunk("Gun", "Gun0", 32).coneBody({0, 0, 0}, {0, 0, 1}, 5, 5);
    m.chunk("Gun", "Gun1", 32).coneBody({0, 0, 0}, {0, 0, 1}, 5, 5);
    WriteFileAtomically(f.dir / "Ship.mex", m.bytes);
    f.port->checkForMex(ship, f.m.t.services);
    EXPECT_TRUE(f.m.t.errors.reported.empty());
    ASSERT_EQ(f.preview->mex3Dobjects.size(), 2u);
    EXPECT_EQ(f.preview->mex3Dobjects[0].meshBuilder->GetFaceCount(), 32); // the wedge
    // The slave ends up with as many faces as its master, whose arc runs from -45 to 45 degrees.
    EXPECT_EQ(f.preview->mex3Dobjects[1].meshBuilder->GetFaceCount(), 32);
    // The slave names no object: the user is told, and its record takes the master's limits.
    ASSERT_EQ(f.m.t.prompts.asked.size(), 1u);
    EXPECT_EQ(f.m.t.prompts.asked[0].text,
              "GUN1 is supposedly slaved, but there are no bindings for it..");
    // This value was not set on the slave, so 45 can only have come from the turret.
    EXPECT_EQ(ship.shipData.shpGuns[1].maxTurnAngle, 45);
    EXPECT_EQ(ship.shipData.shpGuns.size(), 2u);
}

// The ship data is read and written in front of the marker port; a marker port plugged in
// without it says so instead of reading or writing nothing.
TEST(MexMarkerPort, ShipDataCallsWithoutTheShipDataPortFailLoudly)
{
    MarkerFixture m;
    MexMarkerPort port(std::shared_ptr<ScenePreview>(m.preview.get(), [](ScenePreview *) {}),
                       m.checks);
    EXPECT_THROW(port.loadShpFile(m.ship, m.t.services, "a.shp"), Error);
    EXPECT_THROW(port.saveSHPfile(m.ship, m.t.services, "a.shp"), Error);
    EXPECT_THROW(port.IsRecoilObject(m.ship, "turret"), Error);
}

TEST(MexMarkerPort, AnObjectCloneAddsGunMarkersThroughThePort)
{
    PortFixture f;
    // Before any ship is loaded there is no guns group to select.
    EXPECT_FALSE(f.port->SelectGunsNode());
    WriteFileAtomically(f.dir / "Ship.mex", everyKindMex(false));
    f.port->checkForMex(f.m.ship, f.m.t.services);
    // The fixture keeps ownership of the port, so the outer port gets a pointer whose deleter does
    // nothing.
    ShipDataPort outer(std::shared_ptr<MarkerPort>(f.port.get(), [](MarkerPort *) {}));
    ASSERT_TRUE(outer.SelectGunsNode());
    outer.cmdMexAdd_Click(f.m.ship, f.m.t.services);
    // The second add needs no new selection: after the first one the tree is still in a place
    // where a gun is added.
    outer.cmdMexAdd_Click(f.m.ship, f.m.t.services);
    EXPECT_TRUE(f.m.t.errors.reported.empty());
    const Markers &m = f.m.ship.markers;
    // The file brings nine chunks, so the two new ones take indices 9 and 10. Their names follow
    // the number of guns instead: two exist already, hence Gun2 and Gun3, and the group shows
    // four. The tree key uses the chunk index, which gives "g10".
    ASSERT_EQ(m.nMexChunks, 11);
    EXPECT_EQ(m.mexChunks[9].name, "Gun2");
    EXPECT_EQ(m.mexChunks[10].name, "Gun3");
    EXPECT_EQ(m.treeMex.NodeOf("gRoot").text, "Guns (4)");
    EXPECT_EQ(m.treeMex.SelectedKey(), "g10");
}

TEST(MexMarkerPort, TheObjectToolsScaleReachesTheMarkers)
{
    PortFixture f;
    WriteFileAtomically(f.dir / "Ship.mex", everyKindMex(false));
    f.port->checkForMex(f.m.ship, f.m.t.services);
    ShipDataPort outer(std::shared_ptr<MarkerPort>(f.port.get(), [](MarkerPort *) {}));
    outer.ScaleMexChunks(f.m.ship, f.m.t.services, 2);
    EXPECT_TRUE(f.m.t.errors.reported.empty());
    const MexChunk &sphere = f.m.ship.markers.mexChunks[0];
    EXPECT_FLOAT_EQ(sphere.position.z, 4);
    EXPECT_FLOAT_EQ(sphere.coneAngle, 25);
    // The direction is not a unit vector here; it carries a length, and so it must be scaled along
    // with the position.
    EXPECT_FLOAT_EQ(f.m.ship.markers.mexChunks[1].direction.z, 120);
}

} // namespace
} // namespace hf::test
