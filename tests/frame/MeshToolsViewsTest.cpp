/*
 * Checks how deleting an emptied object is passed on: the window hears of it during the clean-up,
 * while the preview is left alone until RehangMoved is called. Two recording doubles turn each
 * call into a line of text, so the tests can compare both content and order. The last part checks
 * that PortMeshRebuild forwards to the same preview and to a repaint callback.
 */
#include "frame/MeshToolsViews.h"

#include "model/DuplicateVertices.h"
#include "ship/Ship.h"
#include "support/NullPorts.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

class RecordingPreview : public NullPreviewPort {
public:
    void Add3Dobject(Ship &, Services &, int objIndex) override
    {
        calls.push_back("Add3Dobject " + std::to_string(objIndex));
    }
    void RehangFrame(Ship &ship, Services &, int objIndex) override
    {
        // The mother key is read at the moment of the call, so the recorded text shows whether the
        // keys were already recalculated.
        calls.push_back("RehangFrame " + std::to_string(objIndex) + " mother "
                        + std::to_string(ship.model.objects[objIndex].motherKey));
    }
    std::vector<std::string> calls;
};

class RecordingDeletion : public ObjectDeletionView {
public:
    void ObjectDeleted(int objectIndex, const std::string &) override
    {
        calls.push_back("deleted " + std::to_string(objectIndex));
    }
    void ChildMovedUp(int objectIndex, int newMother) override
    {
        calls.push_back("moved " + std::to_string(objectIndex) + " to "
                        + std::to_string(newMother));
    }
    std::vector<std::string> calls;
};

TEST(MeshToolsViews, MovedChildrenAreRehungOnceTheKeysAreRecalculated)
{
    // 0 root, 1 under 0 with only a collapsed polygon, 2 under 1.
    Ship ship;
    for (int i = 0; i < 3; ++i) {
        PeoObject o;
        o.name = "obj" + std::to_string(i);
        // Mother keys count from one, with 0 for the root: key 1 on object 1 means object 0, and
        // key 2 on object 2 means object 1.
        o.motherKey = i == 0 ? 0 : i;
        o.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
        PeoPolygon p;
        // Object 1's polygon repeats a corner, so the clean-up drops it and the object is left
        // without polygons.
        p.vertex1 = i == 1 ? 0 : 1;
        p.vertex2 = 2;
        o.polygons = {p};
        ship.model.objects.push_back(o);
    }
    ship.model.nObjects = 3;
    ship.model.materials.resize(1);
    ship.model.nMaterials = 1;
    ship.model.textures = {{"hull", false, nullptr}};
    BuildObjectTree(ship);

    test::TestServices t;
    RecordingPreview preview;
    RecordingDeletion window;
    MeshToolsDeletion deletion(preview, &window);
    RemPolyOverhead(ship, t.services, &deletion);
    // The child moves up before its mother is reported deleted.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"moved 2 to 0", "deleted 1"}));
    EXPECT_TRUE(preview.calls.empty());
    deletion.RehangMoved(ship, t.services);
    // The child keeps index 2. Its key is now 1, meaning object 0, where it was 2 before.
    EXPECT_EQ(preview.calls, (std::vector<std::string>{"RehangFrame 2 mother 1"}));

    int repaints = 0;
    PortMeshRebuild rebuild(preview, [&] { ++repaints; });
    rebuild.Add3Dobject(ship, t.services, 2);
    rebuild.Repaint();
    EXPECT_EQ(preview.calls.back(), "Add3Dobject 2");
    EXPECT_EQ(repaints, 1);
}

} // namespace
} // namespace hf
