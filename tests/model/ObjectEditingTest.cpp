/*
 * Runs the edits of the object tree (clone, delete, drop, rename, matrix input) on ships built in
 * memory and compares what they leave behind. The ports and name lists handed to the edits are
 * recorders, so the tests see the order of the calls as well as the final state. Two numberings
 * run side by side: indexes into model.objects start at 0 and stay put after a deletion, while
 * mother, daughter and sister keys are record numbers that start at 1, skip deleted objects and
 * use 0 for no link.
 */
#include "model/ObjectEditing.h"

#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "preview/Math3D.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hf {
namespace {

// A preview, marker and animation side that records what the edits ask of them.
class RecordingPreview : public NullPreviewPort {
public:
    // The mother key is read at the moment of the call, so the recorded text shows whether the
    // keys had been calculated by then: a new copy still has 0 here.
    void Add3Dobject(Ship &ship, Services &, int objIndex) override
    {
        calls.push_back("Add3Dobject " + std::to_string(objIndex) + " mother "
                        + std::to_string(ship.model.objects[objIndex].motherKey));
    }
    void RehangFrame(Ship &ship, Services &, int objIndex) override
    {
        calls.push_back("RehangFrame " + std::to_string(objIndex) + " mother "
                        + std::to_string(ship.model.objects[objIndex].motherKey));
    }
    // Writes one line per index, in list order, so the expected calls do not depend on how the
    // indexes were split into lists.
    void HangFrames(Ship &ship, Services &, const std::vector<int> &objIndices) override
    {
        for (int objIndex : objIndices)
            calls.push_back("HangFrame " + std::to_string(objIndex) + " mother "
                            + std::to_string(ship.model.objects[objIndex].motherKey));
    }
    void RemoveObjectMesh(Ship &, int objIndex) override
    {
        calls.push_back("RemoveObjectMesh " + std::to_string(objIndex));
    }
    void SetObjectViewName(Ship &, int objIndex, const std::string &name) override
    {
        viewNames[objIndex] = name;
    }
    std::vector<std::string> calls;
    std::map<int, std::string> viewNames;
};

class RecordingMarkers : public NullMarkerPort {
public:
    bool SelectGunsNode() override { return hasGunsNode; }
    void cmdMexAdd_Click(Ship &, Services &) override { ++gunsAdded; }
    bool hasGunsNode = true;
    int gunsAdded = 0;
};

// Records the animation index it is given, which is a different number from the object index.
class RecordingAnimation : public NullAnimationPort {
public:
    void RenameAnimatedObject(Ship &, int animIndex, const std::string &name) override
    {
        renamed.push_back(std::to_string(animIndex) + " " + name);
    }
    std::vector<std::string> renamed;
};

// A plain list that may hold the same name several times. Replacing and removing touch the first
// match and leave later duplicates alone; a name that is not in the list changes nothing.
class RecordingNames : public ObjectNameLists {
public:
    void AddName(const std::string &name) override { names.push_back(name); }
    void ReplaceFirstName(const std::string &oldName, const std::string &newName) override
    {
        for (std::string &n : names)
            if (n == oldName) {
                n = newName;
                return;
            }
    }
    void RemoveFirstName(const std::string &name) override
    {
        for (auto it = names.begin(); it != names.end(); ++it)
            if (*it == name) {
                // The erase invalidates the iterator, so the loop has to end here.
                names.erase(it);
                return;
            }
    }
    std::vector<std::string> names;
};

// Root with A (children A1, A2 and A1 with a child A1x) and B: mother keys as a load sets them.
struct Editing {
    test::TestServices t;
    Ship ship;
    RecordingPreview preview;
    RecordingMarkers markers;
    RecordingAnimation animation;
    // Members are initialized in declaration order, so the three recorders must stand before the
    // ports made from them.
    ObjectPorts ports{preview, markers, animation};
    RecordingNames names;

    Editing()
    {
        // The number is the mother's record number, her index + 1: A1x with 3 hangs under object
        // 2, which is A1, and Root with 0 has no mother.
        const std::vector<std::pair<std::string, int>> objects = {
            {"Root", 0}, {"A", 1}, {"A1", 2}, {"A2", 2}, {"A1x", 3}, {"B", 1}};
        for (const auto &[name, mother] : objects) {
            PeoObject o = test::makeObject(name, 1);
            o.motherKey = mother;
            ship.model.objects.push_back(o);
            names.names.push_back(name);
        }
        // The order matters: the tree is built from the mother keys set above, and the keys are
        // then recalculated from that tree.
        test::finishTables(ship);
        BuildObjectTree(ship);
        RecalcHierarchyKeys(ship.model, ship.objectTree);
    }
    PeoObject &object(int i) { return ship.model.objects[static_cast<std::size_t>(i)]; }
};

TEST(ObjectEditing, GetPositionsFindsTheLastRunOfDigits)
{
    struct Case {
        std::string name;
        int before, digits, after;
    };
    // Part 1 is the number of characters before the run, part 2 its length and part 3 the position
    // after it, counted from 1. In "gun12b" that is 3, 2 and 6, the place of the b; in "a1b22" the
    // 6 lies one past the end. Without digits the answers are 0, 0 and 1, and any other part, such
    // as 4, gives 0.
    for (const Case &c : {Case{"gun12b", 3, 2, 6}, Case{"Col", 0, 0, 1}, Case{"a1b22", 3, 2, 6},
                          Case{"12", 0, 2, 3}, Case{"", 0, 0, 1}, Case{"x9", 1, 1, 3}}) {
        EXPECT_EQ(GetPositions(c.name, 1), c.before) << c.name;
        EXPECT_EQ(GetPositions(c.name, 2), c.digits) << c.name;
        EXPECT_EQ(GetPositions(c.name, 3), c.after) << c.name;
        EXPECT_EQ(GetPositions(c.name, 4), 0) << c.name;
    }
}

TEST(ObjectEditing, CloneCopiesTheSubTreeInPreOrderUnderTheParentAndHangsItAfterTheKeys)
{
    // Cloning A (object 1) visits A, A1, A1x and A2 in that order, so their copies become objects
    // 6, 7, 8 and 9. A1x comes before A2 because a whole branch is finished before the next
    // sister.
    Editing e;
    const auto copies = CloneObject(e.ship, e.t.services, e.ports, e.names, 1);
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0].copy, 6);
    // "A" ends in no digit, but A1 and A2 carry the prefix with a number; each copy sees the
    // copies made before it.
    EXPECT_EQ(copies[0].name, "A3");
    // A1, A2 and the new A3 are taken by now, so the copy of A1 becomes A4 and later the copy of
    // A2 becomes A5. No name carries the prefix A1x with a number, so that copy starts at 2.
    EXPECT_EQ(copies[1].name, "A4");
    EXPECT_EQ(copies[2].name, "A1x2");
    EXPECT_EQ(copies[3].name, "A5");
    EXPECT_EQ(e.ship.objectTree.Children(0), (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(e.ship.objectTree.Children(6), (std::vector<int>{7, 9}));
    EXPECT_EQ(e.ship.objectTree.Children(7), (std::vector<int>{8}));
    EXPECT_TRUE(e.ship.objectTree.Checked(8));

    // The links follow the tree; each copy shares its source's lists.
    EXPECT_EQ(e.object(6).motherKey, 1);
    // B is followed by the copy of A, and object 6 is record 7. The copy of A1 below names the
    // same record as its mother.
    EXPECT_EQ(e.object(5).sisterKey, 7);
    EXPECT_EQ(e.object(7).motherKey, 7);
    EXPECT_EQ(e.object(8).motherKey, 8);
    // sharedWith holds an object index, not a record number: 4 is A1x itself.
    EXPECT_EQ(e.object(8).sharedWith, 4);
    EXPECT_EQ(e.object(8).vertices.size(), e.object(4).vertices.size());
    EXPECT_EQ(e.object(8).animIndex, -1);

    // Built when appended (links still empty), hung under the mother once the keys are set,
    // without a second build.
    EXPECT_EQ(e.preview.calls,
              (std::vector<std::string>{"Add3Dobject 6 mother 0", "Add3Dobject 7 mother 0",
                                        "Add3Dobject 8 mother 0", "Add3Dobject 9 mother 0",
                                        "HangFrame 6 mother 1", "HangFrame 7 mother 7",
                                        "HangFrame 8 mother 8", "HangFrame 9 mother 7"}));
    EXPECT_EQ(e.names.names.back(), "A5");
    EXPECT_EQ(e.markers.gunsAdded, 4); // one gun marker per object copied
    EXPECT_EQ(e.t.log.boxLines[0], "Creating: 6 A3");
}

TEST(ObjectEditing, ACopyWhoseNumberOverflowsFailsUnderItsOwnContextAndTheCloneGoesOn)
{
    Editing e;
    // The digits are far beyond the 2147483647 of a 32-bit integer, so no next number can be
    // formed for the copy of A1x. The tree text is changed along with the name to keep the two in
    // step.
    e.object(4).name = "Z99999999999";
    e.ship.objectTree.SetText(4, e.object(4).name);
    const auto copies = CloneObject(e.ship, e.t.services, e.ports, e.names, 1);
    // A, A1 and A2 are still copied. The failed A1x takes up no name, so A2 gets A5 as in the
    // plain clone, and the copy of A1 stays without a child.
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[1].name, "A4");
    EXPECT_EQ(copies[2].name, "A5");
    EXPECT_TRUE(e.ship.objectTree.Children(7).empty());
    ASSERT_EQ(e.t.errors.reported.size(), 1u);
    const ErrorContext &context = e.t.errors.reported[0].context;
    EXPECT_EQ(context.errProcedure, "RecursivelyCloneOffspring");
    // The source at position 5 in creation order, going under the copy of A1 at position 8.
    EXPECT_EQ(context.errStep, "5|8");
}

TEST(ObjectEditing, CloneWithoutMarkerDataOrOfTheRootAddsNoGunMarker)
{
    Editing e;
    e.markers.hasGunsNode = false;
    // A1 and its child A1x give two copies. The root and the index -1 are turned down without
    // appending anything, so the count at the end is 6 + 2 = 8.
    EXPECT_EQ(CloneObject(e.ship, e.t.services, e.ports, e.names, 2).size(), 2u);
    EXPECT_EQ(e.markers.gunsAdded, 0);
    EXPECT_TRUE(CloneObject(e.ship, e.t.services, e.ports, e.names, 0).empty());
    EXPECT_TRUE(CloneObject(e.ship, e.t.services, e.ports, e.names, -1).empty());
    EXPECT_EQ(e.ship.model.objects.size(), 8u);
}

// Deleting A1 takes its child A1x along, so the lists of both need a new owner among the objects
// that stay. A sharedWith of -1 means that an object owns its lists.
TEST(ObjectEditing, DeleteHandsTheSharingOnForEveryDeletedObjectAndResetsTheSelection)
{
    Editing e;
    // Three objects share A1's lists, one shares A1x's.
    e.object(3).sharedWith = 2;
    e.object(5).sharedWith = 2;
    e.object(4).sharedWith = -1;
    PeoObject extra = test::makeObject("C", 1);
    extra.sharedWith = 4;
    e.ship.model.objects.push_back(extra);
    test::finishTables(e.ship);
    // The fixture built its tree and name list before C existed, so both are extended by hand:
    // object 6 goes under the root.
    e.ship.objectTree.AddNode(6, "C", 0);
    e.names.names.push_back("C");
    // The selected object is A1x, not the object passed to DeleteObject, so the reset must also
    // cover the offspring.
    e.ship.frame.selectedObject = 4;

    const std::vector<int> deleted =
        DeleteObject(e.ship, e.t.services, e.ports, e.names, nullptr, 2);
    EXPECT_EQ(deleted, (std::vector<int>{2, 4}));
    EXPECT_EQ(e.object(3).sharedWith, -1); // the first sharer owns A1's lists now
    // Object 5 pointed at the deleted object 2 and is redirected to object 3, the new owner,
    // because its old source is gone.
    EXPECT_EQ(e.object(5).sharedWith, 3);
    EXPECT_EQ(e.object(6).sharedWith, -1); // A1x's only sharer owns its lists
    EXPECT_EQ(e.ship.frame.selectedObject, -1);
    EXPECT_EQ(e.names.names, (std::vector<std::string>{"Root", "A", "A2", "B", "C"}));
    EXPECT_EQ(e.preview.viewNames[2], kDeletedName);
    // The result lists the mother first, 2 and then 4, but the meshes are removed the other way
    // round, the child before its mother.
    EXPECT_EQ(e.preview.calls,
              (std::vector<std::string>{"RemoveObjectMesh 4", "RemoveObjectMesh 2"}));

    // Saved and read back, the links of what is left are right.
    const std::vector<std::uint8_t> bytes = BuildPEO(e.ship, e.t.services, false);
    Ship back;
    NullTexturePort textures;
    ASSERT_TRUE(importPEO(back, e.t.services, textures, bytes, "ship.peo"));
    ASSERT_EQ(back.model.objects.size(), 5u);
    // Deleted objects are left out of the file, so A2, B and C move from indexes 3, 5 and 6 to 2,
    // 3 and 4. Their links must be written in the new numbering: A has the daughter record 3, A2,
    // and the sister record 4, B.
    const std::vector<std::string> names = {"Root", "A", "A2", "B", "C"};
    const std::vector<int> mothers = {0, 1, 2, 1, 1};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(back.model.objects[i].name, names[i]);
        EXPECT_EQ(back.model.objects[i].motherKey, mothers[i]) << names[i];
    }
    EXPECT_EQ(back.model.objects[1].daughterKey, 3);
    EXPECT_EQ(back.model.objects[1].sisterKey, 4);
}

// A chain deeper than the preview opens, each object the mother of the next: the copy is a
// chain of its own under the root, and deleting the original leaves the copy with its keys
// renumbered, exactly as for a short chain.
TEST(ObjectEditing, ADeepChainIsClonedAndDeletedLinkByLink)
{
    constexpr int kObjects = 2500; // Link0 (the root) to Link2499
    test::TestServices t;
    Ship ship;
    RecordingPreview preview;
    RecordingMarkers markers;
    markers.hasGunsNode = false;
    RecordingAnimation animation;
    ObjectPorts ports{preview, markers, animation};
    RecordingNames names;
    for (int i = 0; i < kObjects; ++i) {
        PeoObject o = test::makeObject("Link" + std::to_string(i), 1);
        // For Link0 this gives 0, no mother, which makes it the root.
        o.motherKey = i; // record i is object i - 1
        ship.model.objects.push_back(o);
        names.names.push_back(o.name);
    }
    test::finishTables(ship);
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    const ObjectTree &tree = ship.objectTree;

    // Copy j of Link j (1 <= j < kObjects) is object kObjects - 1 + j, named by its index.
    const auto copyOf = [](int j) { return kObjects - 1 + j; };
    // Link1 is the top of the part cloned, since the root itself can't be. Link0 to Link2499 are
    // taken, so its copy becomes Link2500, at index 2500 as well.
    const auto copies = CloneObject(ship, t.services, ports, names, 1);
    ASSERT_EQ(copies.size(), static_cast<std::size_t>(kObjects - 1));
    ASSERT_TRUE(t.errors.reported.empty());
    std::vector<std::string> expectedCalls;
    // All copies are built before the first one is hung, hence two separate loops for the expected
    // calls.
    for (int j = 1; j < kObjects; ++j)
        expectedCalls.push_back("Add3Dobject " + std::to_string(copyOf(j)) + " mother 0");
    for (int j = 1; j < kObjects; ++j) {
        const int copy = copyOf(j);
        const std::string name = "Link" + std::to_string(copy);
        EXPECT_EQ(copies[static_cast<std::size_t>(j - 1)].source, j);
        EXPECT_EQ(copies[static_cast<std::size_t>(j - 1)].copy, copy);
        EXPECT_EQ(ship.model.objects[static_cast<std::size_t>(copy)].name, name);
        EXPECT_EQ(names.names[static_cast<std::size_t>(copy)], name);
        EXPECT_EQ(tree.Parent(copy), j == 1 ? 0 : copy - 1);
        EXPECT_EQ(tree.CreationPosition(copy), copy + 1);
        const PeoObject &o = ship.model.objects[static_cast<std::size_t>(copy)];
        // Record numbers are indexes + 1 while nothing is deleted.
        EXPECT_EQ(o.motherKey, j == 1 ? 1 : copy) << name;
        // The next copy lies at index copy + 1 and is therefore record copy + 2: object 2500 has
        // the daughter record 2502. The last copy, object 4998, has none.
        EXPECT_EQ(o.daughterKey, j + 1 < kObjects ? copy + 2 : 0) << name;
        EXPECT_EQ(o.sisterKey, 0) << name;
        expectedCalls.push_back("HangFrame " + std::to_string(copy) + " mother "
                                + std::to_string(o.motherKey));
    }
    EXPECT_EQ(preview.calls, expectedCalls);
    EXPECT_EQ(tree.Children(0), (std::vector<int>{1, copyOf(1)}));
    EXPECT_EQ(ship.model.objects[1].sisterKey, copyOf(1) + 1);

    // The recorder is emptied so that the calls of the deletion can be compared alone. The
    // selection is put on the deepest original link, which goes only as offspring of Link1.
    preview.calls.clear();
    ship.frame.selectedObject = kObjects - 1;
    const std::vector<int> deleted = DeleteObject(ship, t.services, ports, names, nullptr, 1);
    ASSERT_TRUE(t.errors.reported.empty());
    std::vector<int> expectedDeleted;
    expectedCalls.clear();
    for (int j = 1; j < kObjects; ++j) {
        expectedDeleted.push_back(j);
        // Counts down from 2499 to 1, the reverse of the order in which the deleted indexes are
        // returned.
        expectedCalls.push_back("RemoveObjectMesh " + std::to_string(kObjects - j));
    }
    EXPECT_EQ(deleted, expectedDeleted);
    EXPECT_EQ(preview.calls, expectedCalls); // children before their mothers
    EXPECT_EQ(ship.frame.selectedObject, -1);
    EXPECT_EQ(tree.size(), kObjects);
    EXPECT_EQ(tree.Children(0), (std::vector<int>{copyOf(1)}));
    ASSERT_EQ(names.names.size(), static_cast<std::size_t>(kObjects));
    EXPECT_EQ(names.names[0], "Link0");
    // With Link1 to Link2499 gone, the root is record 1 and the first copy, still object 2500, is
    // record 2.
    EXPECT_EQ(ship.model.objects[0].daughterKey, 2);
    for (int j = 1; j < kObjects; ++j) {
        const int copy = copyOf(j);
        const PeoObject &o = ship.model.objects[static_cast<std::size_t>(copy)];
        // Deleted objects keep their place in the vector and the copies keep their indexes. The
        // name list does shrink, so the name of copy j is found at position j.
        EXPECT_TRUE(ship.model.objects[static_cast<std::size_t>(j)].deleted());
        EXPECT_EQ(names.names[static_cast<std::size_t>(j)], o.name);
        // The copy of Link j is record j + 1 now.
        EXPECT_EQ(o.motherKey, j == 1 ? 1 : j) << o.name;
        EXPECT_EQ(o.daughterKey, j + 1 < kObjects ? j + 2 : 0) << o.name;
        EXPECT_EQ(o.sisterKey, 0) << o.name;
    }
}

TEST(ObjectEditing, DropsMoveRefuseOrDoNothing)
{
    Editing e;
    using R = ObjectTree::DropResult;
    // A drop on the object itself or on no target ends without a message. The prompt count below
    // must therefore come from the two refusals alone.
    EXPECT_EQ(DropObject(e.ship, e.t.services, e.ports, 2, 2), R::Nothing);
    EXPECT_EQ(DropObject(e.ship, e.t.services, e.ports, 2, std::nullopt), R::Nothing);
    EXPECT_EQ(DropObject(e.ship, e.t.services, e.ports, 0, 5), R::OwnDescendant);
    // A1x is a grandchild of A, so the check has to look further than the direct children.
    EXPECT_EQ(DropObject(e.ship, e.t.services, e.ports, 1, 4), R::OwnDescendant);
    ASSERT_EQ(e.t.prompts.asked.size(), 2u);
    EXPECT_EQ(e.t.prompts.asked[0].text, "A node can't be made a child of its own children.");
    EXPECT_TRUE(e.preview.calls.empty());

    // A1 goes from A to B. Its mother becomes record 6 (B), B's first daughter record 3 (A1), and
    // A's first daughter moves on to record 4 (A2). One frame is rehung; A1x stays under A1 and
    // needs no call of its own.
    EXPECT_EQ(DropObject(e.ship, e.t.services, e.ports, 2, 5), R::Moved);
    EXPECT_EQ(e.object(2).motherKey, 6);
    EXPECT_EQ(e.object(5).daughterKey, 3);
    EXPECT_EQ(e.object(1).daughterKey, 4);
    EXPECT_EQ(e.preview.calls, (std::vector<std::string>{"RehangFrame 2 mother 6"}));
}

TEST(ObjectEditing, RenameRefusesOnlyTheDeletionMark)
{
    Editing e;
    // Differs from the object index 3, so the recorded "2 B" proves which of the two reaches the
    // animation.
    e.object(3).animIndex = 2;
    EXPECT_FALSE(RenameObject(e.ship, e.t.services, e.ports, e.names, 3, kDeletedName));
    EXPECT_EQ(e.object(3).name, "A2");
    EXPECT_EQ(e.t.prompts.asked.size(), 1u);
    // The empty text is a name like any other.
    EXPECT_TRUE(RenameObject(e.ship, e.t.services, e.ports, e.names, 3, ""));
    EXPECT_EQ(e.object(3).name, "");
    EXPECT_EQ(e.ship.objectTree.Text(3), "");
    EXPECT_EQ(e.t.prompts.asked.size(), 1u);
    // The old name is put back so that the next rename starts from "A2" in the name list, and the
    // recorded renames are dropped so that one remains to compare.
    EXPECT_TRUE(RenameObject(e.ship, e.t.services, e.ports, e.names, 3, "A2"));
    e.animation.renamed.clear();

    // A name already taken is accepted, and the first list entry of the old name changes.
    EXPECT_TRUE(RenameObject(e.ship, e.t.services, e.ports, e.names, 3, "B"));
    EXPECT_EQ(e.object(3).name, "B");
    EXPECT_EQ(e.ship.objectTree.Text(3), "B");
    EXPECT_EQ(e.names.names, (std::vector<std::string>{"Root", "A", "A1", "B", "A1x", "B"}));
    EXPECT_EQ(e.animation.renamed, (std::vector<std::string>{"2 B"}));
    EXPECT_EQ(e.preview.viewNames[3], "B");

    // An object named so on purpose is not thereby deleted: it stays in the file.
    const std::vector<std::uint8_t> bytes = BuildPEO(e.ship, e.t.services, true);
    Ship back;
    NullTexturePort textures;
    ASSERT_TRUE(importPEO(back, e.t.services, textures, bytes, "ship.peo"));
    EXPECT_EQ(back.model.objects.size(), 6u);
}

TEST(ObjectEditing, ApplyConvertsAllTenBoxesBeforeTheMatrixChanges)
{
    // The boxes hold three rotations in degrees, three positions, three further values and the
    // scale last. Positions land in elements 3, 7 and 11 and the scale in 15, as checked below.
    const MatrixBoxes good = {"0", "90", "0", "1.5", "-2", "3", "0", "0", "0", "1"};
    const MatrixInput input = MatrixFromBoxes(good);
    ASSERT_TRUE(input.matrix);
    const Matrix &m = *input.matrix;
    // The 90 from the box enters with its sign turned. The factor pi / 180 is cut to a float
    // first, multiplied as a double and cut again; the comparison below is exact, so the same
    // roundings are needed here.
    const Matrix expected = EulerToMatrix(
        {0, static_cast<float>(-90 * double{static_cast<float>(3.14159265359 / 180)}), 0});
    for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_EQ(m[k], expected[k]) << k;
    EXPECT_EQ(m[3], 1.5f);
    EXPECT_EQ(m[7], -2.0f);
    EXPECT_EQ(m[11], 3.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_NEAR(m[2], 1.0f, 1e-6); // -sin(-90 degrees)

    // Three bad boxes at once show that conversion goes on after the first failure. The message
    // names them in box order with their raw text, so the empty one leaves a blank before the
    // comma.
    MatrixBoxes bad = good;
    bad[1] = "9o";
    bad[4] = "";
    bad[9] = "x";
    const MatrixInput refused = MatrixFromBoxes(bad);
    EXPECT_FALSE(refused.matrix);
    EXPECT_EQ(refused.message,
              "Error in numeric input (rot. Y 9o, pos. Y , scale x), please re-enter.");

    MatrixBoxes huge = good;
    // A well-formed number, but beyond the largest float of about 3.4E+38. It raises an error
    // instead of joining the list of unreadable boxes.
    huge[8] = "1E+300";
    EXPECT_THROW(MatrixFromBoxes(huge), Error);
}

TEST(ObjectEditing, PanelTextsShowTheMatrixDegreesAndExtents)
{
    Matrix m = test::identityMatrix();
    m[3] = 0.1f;
    m[12] = 2.5f;
    m[15] = 1e8f;
    // Values are shown in short form: 0.1f as "0.1" without the digits of its inexact binary
    // value, and 1e8f with an exponent.
    const ObjectMatrixTexts texts = MatrixTexts(m);
    EXPECT_EQ(texts.localmatrix[0], "1");
    EXPECT_EQ(texts.localmatrix[1], "0");
    EXPECT_EQ(texts.txtPos[0], "0.1");
    EXPECT_EQ(texts.shear[0], "2.5");
    EXPECT_EQ(texts.scale, "1E+08");

    EXPECT_EQ(DegreesText(0), "0");
    EXPECT_EQ(DegreesText(1.5707964f), "90");
    // -0.5 radians are -28.6479 degrees, shown with three decimals. The tiny angle in the next
    // check rounds to zero and must lose its minus sign.
    EXPECT_EQ(DegreesText(-0.5f), "-28.648");
    EXPECT_EQ(DegreesText(-1e-9f), "0");
    // The angle times 180 is rounded to a 32-bit float before the division: 26.135, where the
    // exact product would give 26.136.
    EXPECT_EQ(DegreesText(0x1.d3192p-2f), "26.135");

    PeoObject o;
    // Nine different values make a swapped axis or group visible: the texts run extent, highest
    // corner, lowest corner.
    o.extent = {2, 4, 6};
    o.maxCorner = {1, 2, 3};
    o.minCorner = {-1, -2, -3};
    EXPECT_EQ(ExtentTexts(o),
              (std::array<std::string, 9>{"2", "4", "6", "1", "2", "3", "-1", "-2", "-3"}));
}

TEST(ObjectEditing, ADragStartsOnlyAfterMoreThanASecondWithTheLeftButton)
{
    TreeDragTimer timer;
    // No press has been timed yet, so even the left button can't start a drag.
    EXPECT_FALSE(timer.MayStartDrag(1, 3, 100));
    timer.MouseDown(100);
    timer.MouseDown(100.5); // a second press while timing keeps the first time
    // Exactly one second is not enough. Had the press at 100.5 restarted the timing, the 101.01 of
    // the next check would be just 0.51 seconds later and would fail.
    EXPECT_FALSE(timer.MayStartDrag(1, 3, 101.0));
    EXPECT_TRUE(timer.MayStartDrag(1, 3, 101.01));
    // The time is long past the limit in these three checks, so they are refused for their
    // arguments: a button value other than 1, or 0 as the second one.
    EXPECT_FALSE(timer.MayStartDrag(2, 3, 105));
    EXPECT_FALSE(timer.MayStartDrag(3, 3, 105));
    EXPECT_FALSE(timer.MayStartDrag(1, 0, 105));
    timer.Reset();
    // 105 is five seconds after the first press, so the refusal shows that Reset forgot it.
    EXPECT_FALSE(timer.MayStartDrag(1, 3, 105));
    timer.MouseDown(200);
    EXPECT_FALSE(timer.MayStartDrag(1, 3, 200.9));
}

} // namespace
} // namespace hf
