/*
 * Builds the main window from MainWiring's ports, checks the concrete type behind seven of them,
 * then saves a small ship and loads it back through the same window. The type checks run after
 * connect and Form_Load, so they see the ports the pipeline holds once start-up is over.
 */
#include "frame/ui/MainWiring.h"

#include "base/Paths.h"
#include "frame/FileLog.h"
#include "frame/LifTexturePort.h"
#include "frame/MadAnimationPort.h"
#include "frame/ObjImportAdapter.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ShipDataPort.h"
#include "frame/ui/frmHullforge.h"
#include "model/Hierarchy.h"
#include "model/ObjectTree.h"
#include "model/PeoWriter.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// Port is deduced from the argument, so a caller names only the expected class and the null class
// it must not be.
template <class Real, class Null, class Port> void expectReal(const std::shared_ptr<Port> &port)
{
    // A fatal failure leaves only this helper: typeid below never meets a null port, and the test
    // goes on to the next one.
    ASSERT_NE(port, nullptr);
    EXPECT_NE(dynamic_cast<Real *>(port.get()), nullptr) << typeid(*port).name();
    EXPECT_EQ(dynamic_cast<Null *>(port.get()), nullptr) << typeid(*port).name();
}

// The main window as the program starts it: every port is the subsystem's own, none a
// stand-in, and a ship opened through it reaches the real preview.
TEST(MainWiring, TheMainWindowRunsOnTheRealPortsOnly)
{
    test::TestServices t;
    t.prefs.AlwaysShowBackup = false;
    test::ScratchFolder folder;
    Ship ship;
    FileLog log(folder.path(), t.prefs);
    MainWiring wiring(ship, t.services, log);
    frmHullforge window(ship, t.services, wiring.ports(),
                        FrameEnvironment{folder.path(), {}, {}, [] {}});
    // The window takes the ports in its constructor, so wiring comes first and can be connected
    // only now.
    wiring.connect(window);
    window.pipeline().now = [] { return "today"; };
    window.Form_Load();

    LoadPorts &ports = window.pipeline().ports();
    expectReal<PeoModelPort, NullShipModelPort>(ports.model);
    expectReal<ShipPanelsPort, NullShipPanelsPort>(ports.panels);
    expectReal<ScenePreviewPort, NullPreviewPort>(ports.preview);
    expectReal<ShipDataPort, NullMarkerPort>(ports.markers);
    expectReal<MadAnimationPort, NullAnimationPort>(ports.animation);
    expectReal<ObjImportAdapter, NullObjImportPort>(ports.objImport);
    expectReal<FileShipLog, BesideShipLog>(ports.shipLog);

    // Built apart from the window's own ship, so what the window shows can only have come from the
    // file.
    Ship made;
    PeoObject root = test::makeObject("Root", 2, 0.5f);
    made.model.objects.push_back(root);
    made.model.materials = {test::makeMaterial(0)};
    made.model.textures = {{"hull", false, nullptr}};
    test::finishShip(made);
    const std::string file = folder.text() + "ship.peo";
    SavePEO(made, t.services, PathFromText(file), false);
    window.LoadThisFile(file);
    EXPECT_TRUE(window.pipeline().shipLoaded());
    EXPECT_TRUE(ports.preview->ModelFrameHasChildren());
}

} // namespace
} // namespace hf
