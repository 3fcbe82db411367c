#include "frame/ScenePreviewPort.h"

#include "model/Hierarchy.h"
#include "model/ObjectEditing.h"
#include "preview/PreviewFixture.h"
#include "support/NullPorts.h"

#include <gtest/gtest.h>

#include <memory>

namespace hf::test {
namespace {

// Root with Hull, Wing and Turret under it and Gun under Turret, loaded into a preview that the
// object edits reach through the port, as the window wires them.
struct EditedScene {
    TestServices t;
    Ship ship;
    SceneOnlyCanvas canvas{640, 480};
    RecordingPreviewView view;
    std::shared_ptr<ScenePreview> preview = std::make_shared<ScenePreview>(ship, t.services);
    ScenePreviewPort port{preview};
    NullMarkerPort markers;
    NullAnimationPort animation;
    ObjectPorts ports{port, markers, animation};
    NullObjectNames names;

    EditedScene()
    {
        preview->Attach(&canvas, &view);
        preview->Initialise3Dview();
        const std::pair<const char *, int> objects[] = {
            {"Root", 0}, {"Hull", 1}, {"Wing", 1}, {"Turret", 1}, {"Gun", 4}};
        float x = 0;
        for (const auto &[name, mother] : objects) {
            PeoObject o = boxObject(name, {-1, -1, -1}, {1, 1, 1});
            o.motherKey = mother;
            o.matrix = translated(x, 0, 0);
            x += 3;
            ship.model.objects.push_back(o);
        }
        finishTables(ship);
        BuildObjectTree(ship);
        RecalcHierarchyKeys(ship.model, ship.objectTree);
        preview->SizeObjectViews(ship.model.nObjects);
        for (int i = 0; i < ship.model.nObjects; ++i)
            port.Add3Dobject(ship, t.services, i);
    }
    rm::FramePtr frame(int i) { return preview->peo3Dobjects.at(std::size_t(i)).frame; }
    void deleteWing()
    {
        ASSERT_EQ(DeleteObject(ship, t.services, ports, names, nullptr, 2), std::vector<int>{2});
    }
};

TEST(ScenePreviewPort, ADropAfterADeletionHangsTheFrameUnderTheMotherTheTreeNames)
{
    EditedScene s;
    s.deleteWing();
    // Gun's mother is record 3 now: Turret, not the deleted Wing at index 2.
    ASSERT_EQ(s.ship.model.objects[4].motherKey, 3);
    ASSERT_EQ(DropObject(s.ship, s.t.services, s.ports, 1, 3), ObjectTree::DropResult::Moved);
    EXPECT_TRUE(s.t.errors.reported.empty()) << s.t.errors.reported[0].description;
    EXPECT_EQ(s.frame(1)->GetParent(), s.frame(3));

    // Gun dropped on Hull, whose record number (2) was Wing's index: no cycle, a plain move.
    ASSERT_EQ(DropObject(s.ship, s.t.services, s.ports, 4, 1), ObjectTree::DropResult::Moved);
    EXPECT_TRUE(s.t.errors.reported.empty()) << s.t.errors.reported[0].description;
    EXPECT_EQ(s.frame(4)->GetParent(), s.frame(1));
    EXPECT_EQ(s.frame(3)->GetParent(), s.frame(0));
}

TEST(ScenePreviewPort, ACloneAfterADeletionHangsEachCopyUnderItsCopiedMother)
{
    EditedScene s;
    s.deleteWing();
    const auto copies = CloneObject(s.ship, s.t.services, s.ports, s.names, 3);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(s.t.errors.reported.empty()) << s.t.errors.reported[0].description;
    const int turretCopy = copies[0].copy, gunCopy = copies[1].copy;
    EXPECT_EQ(s.ship.model.objects[std::size_t(gunCopy)].motherKey, 5);
    EXPECT_EQ(s.frame(turretCopy)->GetParent(), s.frame(0));
    EXPECT_EQ(s.frame(gunCopy)->GetParent(), s.frame(turretCopy));
    // The original gun keeps its frame under the original turret, and only its own.
    EXPECT_EQ(s.frame(4)->GetChildren().size(), 0u);
}

// A clone builds each copy once, as it is appended and before the keys are set, and logs that
// build; once the keys are set, each copy's frame moves under its copied mother as it is,
// placed there by its matrix.
TEST(ScenePreviewPort, ACloneBuildsAndLogsEachCopyOnceThenHangsItUnderItsMother)
{
    EditedScene s;
    s.t.log.boxLines.clear();
    const auto copies = CloneObject(s.ship, s.t.services, s.ports, s.names, 3);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(s.t.errors.reported.empty()) << s.t.errors.reported[0].description;

    std::vector<std::string> expected;
    for (const ObjectTree::ClonedNode &c : copies) {
        const PeoObject &o = s.ship.model.objects[std::size_t(c.copy)];
        const std::string n = std::to_string(c.copy);
        expected.insert(expected.end(),
                        {"Creating: " + n + " " + c.name, "\r\n Statistics for object " + n + " :",
                         "  - name = ' " + c.name + " '",
                         "  - " + std::to_string(o.nVertices) + " vertices",
                         "  - " + std::to_string(o.nPolygons) + " polygons",
                         "  - " + std::to_string(o.nFaceNormals) + " face normals",
                         "  - " + std::to_string(o.nVertexNormals) + " vertex normals",
                         // Its keys are still empty at its build.
                         "  - parent object is object -1", "\r\n       mesh dimensions are:",
                         "        > x      1000", "        > y      1000",
                         "        > z      1000\r\n"});
    }
    EXPECT_EQ(s.t.log.boxLines, expected);

    const int turretCopy = copies[0].copy, gunCopy = copies[1].copy;
    ASSERT_EQ(gunCopy, turretCopy + 1);
    for (const int copy : {turretCopy, gunCopy}) {
        const Object3D &r = s.preview->peo3Dobjects[std::size_t(copy)];
        EXPECT_TRUE(r.visible) << copy;
        EXPECT_EQ(s.frame(copy)->GetVisuals().size(), 1u) << copy;
        // The colour of its one build, made with the table as long as it was then.
        EXPECT_FLOAT_EQ(r.colour[0], float(copy) / float(copy + 1)) << copy;
    }
    EXPECT_EQ(s.frame(turretCopy)->GetParent(), s.frame(0));
    EXPECT_EQ(s.frame(gunCopy)->GetParent(), s.frame(turretCopy));
    // Turret stands at x = 9 under Root, Gun at x = 12 under Turret.
    EXPECT_EQ(s.frame(turretCopy)->GetPosition(s.frame(0)).x, 9.0f);
    EXPECT_EQ(s.frame(gunCopy)->GetPosition(s.frame(turretCopy)).x, 12.0f);
}

TEST(ScenePreviewPort, AMotherKeyThatNamesNoRecordIsReported)
{
    EditedScene s;
    s.deleteWing();
    s.ship.model.objects[1].motherKey = 5; // four records are left
    s.port.RehangFrame(s.ship, s.t.services, 1);
    ASSERT_EQ(s.t.errors.reported.size(), 1u);
    EXPECT_EQ(s.t.errors.reported[0].context.errProcedure, "Add3Dobject");
}

} // namespace
} // namespace hf::test
