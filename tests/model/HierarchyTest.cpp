/*
 * Checks how a ship's object tree and the linking keys of its records are kept in step when
 * objects are deleted, moved, saved and read back. The tree is built from the mother keys; after a
 * change to it, HierarchyRecalc writes the mother, daughter and sister keys back from the tree.
 * Those keys are one-based record numbers that skip deleted objects, while sharedWith and the
 * object indices are zero-based and stay put, because a deleted object keeps its place in the
 * list. Two random tests compare the key recalculation and the sharing hand-over with plainer ways
 * to the same result.
 */
#include "model/Hierarchy.h"

#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <random>

namespace hf {
namespace {

// A ship of objects named "obj<i>" whose mother keys are given; the tree is built from them.
Ship shipWithMothers(const std::vector<std::int32_t> &motherKeys)
{
    Ship ship;
    for (std::size_t i = 0; i < motherKeys.size(); ++i) {
        PeoObject o;
        o.name = "obj" + std::to_string(i);
        // Key 0 means no mother and key k names object k - 1, as nothing is deleted yet;
        // BuildObjectTree below needs these keys in place.
        o.motherKey = motherKeys[i];
        ship.model.objects.push_back(o);
    }
    ship.model.nObjects = static_cast<std::int32_t>(motherKeys.size());
    BuildObjectTree(ship);
    return ship;
}

struct Keys {
    std::int32_t mother, daughter, sister;
    friend bool operator==(const Keys &, const Keys &) = default;
};
Keys keysOf(const ShipModel &model, int i)
{
    const PeoObject &o = model.objects[static_cast<std::size_t>(i)];
    return {o.motherKey, o.daughterKey, o.sisterKey};
}
Keys keysOf(const Ship &ship, int i)
{
    return keysOf(ship.model, i);
}

// Notes each deletion as it is announced, so a test can check the order and that the name is still
// the object's own, not the deletion mark.
class RecordingView : public ObjectDeletionView {
public:
    void ObjectDeleted(int objectIndex, const std::string &name) override
    {
        deleted.push_back(objectIndex);
        names.push_back(name);
    }
    std::vector<int> deleted;
    std::vector<std::string> names;
};

TEST(HierarchyTest, RecalcAfterLoadGivesLowestChildAsDaughterAndNextSiblingAsSister)
{
    // The tree is 0 -> {1, 2}, 1 -> {3, 4}. Object 1 therefore ends up with mother 1 (object 0),
    // daughter 4 (object 3) and sister 3 (object 2); last children get sister 0.
    Ship ship = shipWithMothers({0, 1, 1, 2, 2});
    // Whatever the file said about daughters and sisters is replaced.
    for (PeoObject &o : ship.model.objects) {
        o.daughterKey = 9;
        o.sisterKey = 9;
    }
    test::TestServices t;
    ASSERT_TRUE(HierarchyRecalc(ship, t.services));
    EXPECT_EQ(keysOf(ship, 0), (Keys{0, 2, 0}));
    EXPECT_EQ(keysOf(ship, 1), (Keys{1, 4, 3}));
    EXPECT_EQ(keysOf(ship, 2), (Keys{1, 0, 0}));
    EXPECT_EQ(keysOf(ship, 3), (Keys{2, 0, 5}));
    EXPECT_EQ(keysOf(ship, 4), (Keys{2, 0, 0}));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(ship.objectTree.Expanded(i));
    EXPECT_TRUE(t.errors.reported.empty());
}

TEST(HierarchyTest, DeletingAnObjectRenumbersTheRecordsBehindIt)
{
    // 0 root; 1 and 2 children of 0; 3 child of 2.
    Ship ship = shipWithMothers({0, 1, 1, 3});
    test::TestServices t;
    RecordingView view;
    ASSERT_TRUE(RecursiveNodeDelete(ship, t.services, 1, &view));
    // Object 1 no longer takes a record number, so object 2 becomes record 2 and object 3 record
    // 3. The keys below follow these numbers, not the list indices.
    ASSERT_TRUE(HierarchyRecalc(ship, t.services));
    EXPECT_EQ(keysOf(ship, 0), (Keys{0, 2, 0}));
    EXPECT_EQ(keysOf(ship, 2), (Keys{1, 3, 0}));
    EXPECT_EQ(keysOf(ship, 3), (Keys{2, 0, 0}));
    EXPECT_TRUE(ship.model.objects[1].deleted());
    EXPECT_EQ(ship.model.objects[1].name, kDeletedName);
    EXPECT_EQ(ship.model.nObjects, 4);
    EXPECT_EQ(t.progress.objectCounts, std::vector<int>{4}); // lblNoOfObjs counts it still
    EXPECT_EQ(RecordNumbers(ship.model), (std::vector<std::int32_t>{1, 0, 2, 3}));
    EXPECT_EQ(view.deleted, (std::vector<int>{1}));
    EXPECT_EQ(view.names, (std::vector<std::string>{"obj1"}));
}

// Record numbers name objects past the deleted ones, with or without a scope open, and a
// deletion inside the scope is seen at the next question.
TEST(HierarchyTest, RecordNumbersLeadBackToTheirObjects)
{
    Ship ship = shipWithMothers({0, 1, 1, 1});
    test::TestServices t;
    ASSERT_TRUE(SetObjectDeleted(ship, t.services, 1));
    // Asks for records -1 to 4. Numbers outside 1 to the count of undeleted objects give -1.
    const auto lookups = [&] {
        std::vector<int> found;
        for (std::int32_t record = -1; record <= 4; ++record)
            found.push_back(ObjectOfRecord(ship.model, record));
        return found;
    };
    EXPECT_EQ(lookups(), (std::vector<int>{-1, -1, 0, 2, 3, -1}));
    {
        const RecordScope scope(ship.model);
        EXPECT_EQ(lookups(), (std::vector<int>{-1, -1, 0, 2, 3, -1}));
        ASSERT_TRUE(SetObjectDeleted(ship, t.services, 3));
        EXPECT_EQ(lookups(), (std::vector<int>{-1, -1, 0, 2, -1, -1}));
        // An object added inside the scope is found too: with 1 and 3 deleted, objects 0, 2 and 4
        // are records 1, 2 and 3.
        ship.model.objects.push_back(ship.model.objects[0]);
        EXPECT_EQ(ObjectOfRecord(ship.model, 3), 4);
    }
    EXPECT_EQ(ObjectOfRecord(ship.model, 3), 4);
}

TEST(HierarchyTest, DeleteRemovesEveryDescendantChildrenFirst)
{
    // 0 -> {1, 5}, 1 -> {2, 4}, 2 -> {3}
    Ship ship = shipWithMothers({0, 1, 2, 3, 2, 1});
    test::TestServices t;
    RecordingView view;
    ASSERT_TRUE(RecursiveNodeDelete(ship, t.services, 1, &view));
    // An object is announced after all its descendants: 3 before 2, and 2 and 4 before 1.
    EXPECT_EQ(view.deleted, (std::vector<int>{3, 2, 4, 1}));
    for (int i : {1, 2, 3, 4})
        EXPECT_TRUE(ship.model.objects[static_cast<std::size_t>(i)].deleted()) << i;
    EXPECT_FALSE(ship.model.objects[5].deleted());
    EXPECT_EQ(ship.objectTree.CreationOrder(), (std::vector<int>{0, 5}));
    ASSERT_FALSE(t.log.lines.empty());
    EXPECT_EQ(t.log.lines.front().text, "Deleting object: obj3");
    EXPECT_EQ(t.log.lines.front().level, 2);

    ASSERT_TRUE(HierarchyRecalc(ship, t.services));
    EXPECT_EQ(keysOf(ship, 0), (Keys{0, 2, 0}));
    EXPECT_EQ(keysOf(ship, 5), (Keys{1, 0, 0}));
    // Deleted objects keep the keys they had.
    EXPECT_EQ(ship.model.objects[3].motherKey, 3);
}

// sharedWith is the zero-based index of the object whose lists are used, or -1 for an object with
// its own. Deleting an owner makes its first remaining sharer the owner and points the others at
// that one.
TEST(HierarchyTest, SharingIsHandedOverForEveryDeletedObject)
{
    struct Case {
        const char *what;
        std::vector<std::int32_t> motherKeys;
        std::vector<std::int32_t> sharedWith;
        int deleteObject;
        std::vector<std::int32_t> expected; // sharedWith of the objects left
    };
    for (const Case &c : {
             // Three objects share object 1's lists: the first owns them, the others share it.
             Case{"three sharers", {0, 1, 1, 1, 1}, {-1, -1, 1, 1, 1}, 1, {-1, -1, -1, 2, 2}},
             // Object 2 (inside the deleted sub-tree) and object 4 share object 1: the sharer
             // that stays owns the lists; the deleted sharer points at nothing.
             Case{"sharer inside", {0, 1, 2, 1, 1}, {-1, -1, 1, -1, 1}, 1, {-1, -1, -1, -1, -1}},
             // Objects 3 and 4 share the deleted child 2 of the deleted object 1.
             Case{"source is a descendant",
                  {0, 1, 2, 1, 1},
                  {-1, -1, -1, 2, 2},
                  1,
                  {-1, -1, -1, -1, 3}},
             // A copy of a copy: 2 (inside the sub-tree) shares 1, and 4 shares 2. Deleting 1
             // deletes 2 first, which hands its lists to 4; then 1 finds only deleted sharers.
             Case{"copy of a copy", {0, 1, 2, 1, 1}, {-1, -1, 1, -1, 2}, 1, {-1, -1, -1, -1, -1}},
         }) {
        Ship ship = shipWithMothers(c.motherKeys);
        for (std::size_t i = 0; i < c.sharedWith.size(); ++i)
            ship.model.objects[i].sharedWith = c.sharedWith[i];
        test::TestServices t;
        ASSERT_TRUE(RecursiveNodeDelete(ship, t.services, c.deleteObject)) << c.what;
        // Deleted objects are collected too, so expected has an entry for each object, in list
        // order.
        std::vector<std::int32_t> got;
        for (const PeoObject &o : ship.model.objects)
            got.push_back(o.sharedWith);
        EXPECT_EQ(got, c.expected) << c.what;
        // What the writer relies on: no written object shares a deleted one.
        for (const PeoObject &o : ship.model.objects)
            if (!o.deleted() && o.sharedWith >= 0) {
                EXPECT_FALSE(ship.model.objects[static_cast<std::size_t>(o.sharedWith)].deleted())
                    << c.what;
            }
    }
}

TEST(HierarchyTest, DropOnOwnParentMovesTheObjectToTheEndOfTheSisterChain)
{
    Ship ship = shipWithMothers({0, 1, 1, 1});
    test::TestServices t;
    // Dropped on the parent it already has, object 1 goes behind its sisters: the children of 0
    // are then 2, 3, 1. Record numbers follow the list and not the tree, so object 1 is still
    // record 2, and that is what object 3's sister key names.
    ASSERT_EQ(ship.objectTree.Drop(1, 0), ObjectTree::DropResult::Moved);
    ASSERT_TRUE(HierarchyRecalc(ship, t.services));
    EXPECT_EQ(keysOf(ship, 0), (Keys{0, 3, 0}));
    EXPECT_EQ(keysOf(ship, 2), (Keys{1, 0, 4}));
    EXPECT_EQ(keysOf(ship, 3), (Keys{1, 0, 2}));
    EXPECT_EQ(keysOf(ship, 1), (Keys{1, 0, 0}));
}

TEST(HierarchyTest, RemLowPolObjectWithoutNodeOnlyMovesTheSharingOn)
{
    Ship ship = shipWithMothers({0, 1, 1, 1});
    test::TestServices t;
    // This takes the node of object 1 away, so the first remLowPolObject call finds an object that
    // is no longer in the tree.
    ASSERT_TRUE(RecursiveNodeDelete(ship, t.services, 1));
    // Sharing set up afterwards, as a later import could leave it.
    ship.model.objects[2].sharedWith = 1;
    ship.model.objects[3].sharedWith = 1;
    // 77 is a value no recalculation would leave on the root, so it tells whether one ran.
    ship.model.objects[0].motherKey = 77;
    ASSERT_TRUE(remLowPolObject(ship, t.services, 1));
    EXPECT_EQ(ship.model.objects[2].sharedWith, -1);
    EXPECT_EQ(ship.model.objects[3].sharedWith, 2);
    EXPECT_EQ(ship.model.objects[0].motherKey, 77); // no recalculation ran

    // Object 3 still has its node, so this call deletes it and recalculates: the 77 is gone and
    // object 2 is left as the only child.
    ASSERT_TRUE(remLowPolObject(ship, t.services, 3));
    EXPECT_TRUE(ship.model.objects[3].deleted());
    EXPECT_EQ(keysOf(ship, 0), (Keys{0, 2, 0}));
    EXPECT_EQ(keysOf(ship, 2), (Keys{1, 0, 0}));
    EXPECT_TRUE(t.errors.reported.empty());
}

// deleted() and the record numbers go by the isDeleted flag, so an object that merely bears the
// mark as its name still counts as present.
TEST(HierarchyTest, TheDeletionMarkAsANameDeletesNothing)
{
    Ship ship = shipWithMothers({0, 1, 1});
    ship.model.objects[1].name = kDeletedName;
    EXPECT_FALSE(ship.model.objects[1].deleted());
    EXPECT_EQ(RecordNumbers(ship.model), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(HierarchyTest, FailuresGoToTheErrorWindowWithTheirContext)
{
    Ship ship = shipWithMothers({0, 1, 1});
    test::TestServices t;
    // Index 7 lies outside the three objects; the error's step holds it as text. The module is
    // spelled modPeo here and modPEO for HierarchyRecalc, and both are compared exactly.
    EXPECT_FALSE(RecursiveNodeDelete(ship, t.services, 7));
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errModule, "modPeo");
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "RecursiveNodeDelete");
    EXPECT_EQ(t.errors.reported[0].context.errStep, "7");

    // A tree that names a deleted object leaves every key as it was.
    ship.model.objects[2].isDeleted = true;
    // A recalculation would replace 42, so finding it afterwards shows that this key was not
    // written.
    ship.model.objects[1].sisterKey = 42;
    EXPECT_FALSE(HierarchyRecalc(ship, t.services));
    ASSERT_EQ(t.errors.reported.size(), 2u);
    EXPECT_EQ(t.errors.reported[1].context.errModule, "modPEO");
    EXPECT_EQ(t.errors.reported[1].context.errProcedure, "HierarchyRecalc");
    EXPECT_EQ(ship.model.objects[1].sisterKey, 42);
}

TEST(HierarchyTest, AFailingDeletionKeepsTheParentAndItsNode)
{
    // Object 2 is deleted first and goes through; the throw comes at its sister 3, in the middle
    // of the sub-tree.
    class ThrowingView : public ObjectDeletionView {
    public:
        void ObjectDeleted(int objectIndex, const std::string &) override
        {
            if (objectIndex == 3)
                throw std::runtime_error("preview failed");
        }
    } view;
    // 0 -> {1}, 1 -> {2, 3}
    Ship ship = shipWithMothers({0, 1, 2, 2});
    test::TestServices t;
    // The exception does not leave RecursiveNodeDelete; it comes back as false with a single
    // error, although the failing object lies one level down. Object 1 must stay, or object 3
    // would be left under a deleted parent.
    EXPECT_FALSE(RecursiveNodeDelete(ship, t.services, 1, &view));
    EXPECT_TRUE(ship.model.objects[2].deleted());
    EXPECT_FALSE(ship.model.objects[1].deleted());
    EXPECT_TRUE(ship.objectTree.Contains(1));
    EXPECT_EQ(t.errors.reported.size(), 1u);
    ASSERT_TRUE(HierarchyRecalc(ship, t.services));
    EXPECT_TRUE(ship.objectTree.Contains(3));
    EXPECT_FALSE(ship.model.objects[3].deleted());
    EXPECT_EQ(keysOf(ship, 1), (Keys{1, 3, 0}));
}

TEST(HierarchyTest, DeleteRecalcSaveAndReadBackKeepTheTreeTheSharingAndUntexturedMaterials)
{
    // hull -> {arm, turret -> {tip}}; "tip" is a copy of "arm" sharing its lists.
    Ship ship;
    auto &objects = ship.model.objects;
    objects.push_back(test::makeObject("hull", 4, 0.1f, 0));
    objects.push_back(test::makeObject("arm", 2, 0.2f, 1));
    objects.push_back(test::makeObject("turret", 3, 0.3f, 1));
    objects.push_back(test::makeObject("tip", 2, 0.2f, 1));
    objects[1].motherKey = 1;
    objects[2].motherKey = 1;
    // The two numbers count differently: mother key 3 is the one-based record of turret,
    // sharedWith 1 the zero-based index of arm.
    objects[3].motherKey = 3;
    objects[3].sharedWith = 1;
    ship.model.materials = {test::makeMaterial(0), test::makeMaterial(1, 40)};
    ship.model.textures = {PeoTexture{kNoTextureName, false, nullptr},
                           PeoTexture{"Hull", false, nullptr}};
    test::finishTables(ship);
    BuildObjectTree(ship);

    test::TestServices t;
    // The alternative identifier: an untextured material must not come back named after it.
    t.switches.chkSHIPfilePEO = true;
    // tip is the only sharer of arm, so the hand-over makes it the owner of its lists; a written
    // object must not refer to one that is left out.
    ASSERT_TRUE(RecursiveNodeDelete(ship, t.services, 1));
    ASSERT_TRUE(HierarchyRecalc(ship, t.services));
    EXPECT_EQ(objects[3].sharedWith, -1);
    const auto bytes = BuildPEO(ship, t.services, true);
    ASSERT_TRUE(t.errors.reported.empty()) << t.errors.reported[0].description;
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), "Tamko's");

    Ship back;
    NullTexturePort port;
    ASSERT_TRUE(importPEO(back, t.services, port, bytes, "ship.peo"));
    ASSERT_TRUE(t.errors.reported.empty()) << t.errors.reported[0].description;
    // arm is not in the file, so the indices close up: tip goes from 3 to 2 and turret from 2 to
    // 1.
    ASSERT_EQ(back.model.objects.size(), 3u);
    EXPECT_EQ(back.model.objects[2].name, "tip");
    EXPECT_EQ(back.model.objects[2].polygons, objects[3].polygons);
    // The tree is built here from the mother keys that were read, so the children below check
    // those keys: hull -> {turret -> {tip}}.
    BuildObjectTree(back);
    EXPECT_EQ(back.objectTree.Children(0), (std::vector<int>{1}));
    EXPECT_EQ(back.objectTree.Children(1), (std::vector<int>{2}));
    ASSERT_EQ(back.model.textures.size(), 2u);
    EXPECT_EQ(back.model.textures[0].name, kNoTextureName);
    EXPECT_EQ(back.model.textures[1].name, "Hull");
    ASSERT_EQ(back.model.materials.size(), 2u);
    EXPECT_EQ(back.model.materials[1].ambient, ship.model.materials[1].ambient);
    EXPECT_EQ(back.model.materials[1].textureIndex, 1);
}

// The keys as the plain form gives them: every node's three keys cleared, then set from its
// parent and children. Objects without a node keep theirs, but object 0's mother key is 0.
void plainRecalc(ShipModel &model, const ObjectTree &tree)
{
    const std::vector<std::int32_t> record = RecordNumbers(model);
    model.objects[0].motherKey = 0;
    // All nodes are cleared before any key is set from the tree. A sister key is written while
    // visiting the parent, so clearing in the second loop would wipe the keys of children that
    // come after their parent.
    for (int o : tree.CreationOrder()) {
        PeoObject &object = model.objects[static_cast<std::size_t>(o)];
        object.motherKey = object.daughterKey = object.sisterKey = 0;
    }
    for (int o : tree.CreationOrder()) {
        PeoObject &object = model.objects[static_cast<std::size_t>(o)];
        if (const auto parent = tree.Parent(o))
            object.motherKey = record[static_cast<std::size_t>(*parent)];
        const std::vector<int> &children = tree.Children(o);
        if (!children.empty())
            object.daughterKey = record[static_cast<std::size_t>(children.front())];
        // Stops one short: the last child keeps the 0 from the first loop.
        for (std::size_t c = 0; c + 1 < children.size(); ++c)
            model.objects[static_cast<std::size_t>(children[c])].sisterKey =
                record[static_cast<std::size_t>(children[c + 1])];
    }
}

// Random trees, with nodes moved under parents made after them (so creation order no longer
// runs parents first), some objects without a node or deleted, and stale keys everywhere.
TEST(HierarchyTest, RecalculatedKeysEqualThePlainFormOnRandomTrees)
{
    std::mt19937 rng(777);
    for (int round = 0; round < 300; ++round) {
        const int count = 1 + static_cast<int>(rng() % 25);
        ShipModel model;
        ObjectTree tree;
        for (int i = 0; i < count; ++i) {
            PeoObject o;
            // Stale keys from -5 to 44, so some are negative or beyond the last record.
            o.motherKey = static_cast<std::int32_t>(rng() % 50) - 5;
            o.daughterKey = static_cast<std::int32_t>(rng() % 50) - 5;
            o.sisterKey = static_cast<std::int32_t>(rng() % 50) - 5;
            model.objects.push_back(o);
        }
        tree.AddNode(0, "obj0", std::nullopt);
        std::vector<int> present{0};
        for (int i = 1; i < count; ++i) {
            if (rng() % 6 == 0) {
                model.objects[static_cast<std::size_t>(i)].isDeleted = rng() % 2 == 0;
                continue; // no node
            }
            // Parents are picked among the nodes already made, so at this point creation order
            // still runs parents first.
            tree.AddNode(i, "obj" + std::to_string(i), present[rng() % present.size()]);
            present.push_back(i);
        }
        for (int move = 0; move < count; ++move) {
            const int object = present[rng() % present.size()];
            const int parent = present[rng() % present.size()];
            // The root stays where it is, and a node is never put below one of its own
            // descendants, which would close a loop.
            if (object != 0 && !tree.IsInSubtree(parent, object))
                tree.MakeLastChild(object, parent);
        }
        // Both forms start from the same stale keys, so a key that one of them leaves alone and
        // the other changes shows up.
        ShipModel plain = model;
        plainRecalc(plain, tree);
        RecalcHierarchyKeys(model, tree);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(keysOf(model, i), keysOf(plain, i)) << round << " " << i;
    }
}

// The hand-over inside a SharingScope (an index built once) gives what the scan gives, over
// random sharing (chains, self-sharing, deleted sharers) and runs of deletions.
TEST(HierarchyTest, TheIndexedHandOverEqualsTheScan)
{
    std::mt19937 rng(4242);
    for (int round = 0; round < 300; ++round) {
        const int count = 2 + static_cast<int>(rng() % 30);
        ShipModel scanned;
        for (int i = 0; i < count; ++i) {
            PeoObject o;
            const auto roll = rng() % 4;
            // Three in four share with an index drawn from the whole list, their own and deleted
            // ones included; this gives the chains and self-sharing.
            o.sharedWith = roll == 0 ? -1 : static_cast<std::int32_t>(rng() % count);
            o.isDeleted = rng() % 5 == 0;
            scanned.objects.push_back(o);
        }
        ShipModel indexed = scanned;
        std::vector<std::int32_t> order;
        // The same object can come up twice, or be deleted from the start; both forms must agree
        // on that as well.
        for (int k = 0; k < count / 2 + 1; ++k)
            order.push_back(static_cast<std::int32_t>(rng() % count));
        for (const std::int32_t d : order) {
            HandOverSharing(scanned, d);
            scanned.objects[static_cast<std::size_t>(d)].isDeleted = true;
        }
        {
            // The scope opens before the deletions begin, so its index has to follow the changes
            // that each hand-over and each mark makes.
            const SharingScope scope(indexed);
            const SharingScope nested(indexed); // uses the outer index
            for (const std::int32_t d : order) {
                HandOverSharing(indexed, d);
                indexed.objects[static_cast<std::size_t>(d)].isDeleted = true;
            }
        }
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(indexed.objects[static_cast<std::size_t>(i)].sharedWith,
                      scanned.objects[static_cast<std::size_t>(i)].sharedWith)
                << round << " " << i;
    }
}

} // namespace
} // namespace hf

namespace hf {
namespace {

TEST(HierarchyTest, RemLowPolObjectDeletesTheObjectAloneAndNeverTheRoot)
{
    // 0 root; 1 and 4 under 0; 2 and 3 under 1.
    Ship ship = shipWithMothers({0, 1, 2, 2, 1});
    test::TestServices t;
    // Adds the moves to the deletions that RecordingView notes; both members of a pair are list
    // indices, not record numbers.
    class MovesView : public RecordingView {
    public:
        void ChildMovedUp(int objectIndex, int newMother) override
        {
            moved.push_back({objectIndex, newMother});
        }
        std::vector<std::pair<int, int>> moved;
    } view;
    ASSERT_TRUE(remLowPolObject(ship, t.services, 1, &view));
    EXPECT_TRUE(ship.model.objects[1].deleted());
    EXPECT_FALSE(ship.model.objects[2].deleted());
    EXPECT_FALSE(ship.model.objects[3].deleted());
    EXPECT_EQ(view.deleted, (std::vector<int>{1}));
    EXPECT_EQ(view.moved, (std::vector<std::pair<int, int>>{{2, 0}, {3, 0}}));
    // The moved children are put behind the child the root already had, in their old order.
    EXPECT_EQ(ship.objectTree.Children(0), (std::vector<int>{4, 2, 3}));
    // Records: obj0 1, obj2 2, obj3 3, obj4 4.
    EXPECT_EQ(keysOf(ship, 0), (Keys{0, 4, 0}));
    EXPECT_EQ(keysOf(ship, 4), (Keys{1, 0, 2}));
    EXPECT_EQ(keysOf(ship, 2), (Keys{1, 0, 3}));
    EXPECT_EQ(keysOf(ship, 3), (Keys{1, 0, 0}));

    // For the root the call returns true without an error, but the object and its node stay.
    ASSERT_TRUE(remLowPolObject(ship, t.services, 0, &view));
    EXPECT_FALSE(ship.model.objects[0].deleted());
    EXPECT_TRUE(ship.objectTree.Contains(0));
    EXPECT_TRUE(t.errors.reported.empty());
}

} // namespace
} // namespace hf
