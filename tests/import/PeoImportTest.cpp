/*
 * Drives the import of objects from a second PEO file: a scene writes both files to a scratch
 * folder, ImportPeoObjects turns bytes into records and parent keys, and ImportCheckedObjects
 * appends the chosen records to the loaded ship. The read must come first, because the choice is a
 * list of indexes into those records. Results are compared with the second file as the ordinary
 * reader loads it, while recording ports show which textures, prompts, errors and view updates the
 * import caused. Files built byte by byte cover damaged input, and smaller tests call the count,
 * tree, key and name helpers directly.
 */
#include "import/PeoImport.h"

#include "base/Error.h"
#include "base/QuietServices.h"
#include "import/PeoImportFixtures.h"
#include "model/ObjectTree.h"
#include "support/FakeFrame.h"
#include "support/PeakMemory.h"
#include "support/PeoBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

namespace hf {
namespace {

using test::ImportScene;
using test::ScratchFolder;

// Lists the parent index of each object, with -1 where the tree has none, so a whole tree can be
// compared as one vector: a root with two children gives {-1, 0, 0}.
std::vector<int> parents(const Ship &ship)
{
    std::vector<int> p;
    for (int i = 0; i < static_cast<int>(ship.model.objects.size()); ++i)
        p.push_back(ship.objectTree.Parent(i).value_or(-1));
    return p;
}

// Compares an imported object with the same object from the ordinary reader. Normals are compared
// by count and the bounding box by one component of each corner and of the extent, so a change
// that touches other components needs its own check.
void expectSameGeometry(const PeoObject &got, const PeoObject &want)
{
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.vertices, want.vertices);
    EXPECT_EQ(got.faceNormals.size(), want.faceNormals.size());
    EXPECT_EQ(got.vertexNormals.size(), want.vertexNormals.size());
    EXPECT_EQ(got.matrix, want.matrix);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(got.minCorner.x, want.minCorner.x);
    EXPECT_EQ(got.maxCorner.y, want.maxCorner.y);
    EXPECT_EQ(got.extent.z, want.extent.z);
    // Fatal, because the loop below indexes both lists by the length of the first. It leaves this
    // helper only; the calling test carries on.
    ASSERT_EQ(got.polygons.size(), want.polygons.size());
    for (std::size_t i = 0; i < got.polygons.size(); ++i) {
        // These are copies, so clearing the material leaves the ship and the reference as they
        // were.
        PeoPolygon a = got.polygons[i], b = want.polygons[i];
        a.material = b.material = 0; // remapped; checked on their own
        EXPECT_EQ(a, b) << "polygon " << i;
    }
}

// The parameter is the edition in which the second file is written: false for base, true for
// expansion. The ship is written in the base edition in both runs.
class PeoImportEditions : public ::testing::TestWithParam<bool> {};

// The turret (materials 1 and 0) and then the barrel (material 2, untextured, a child whose
// parent is not imported) append under the ship's root with their lists, boxes, materials and
// textures; a save of the ship reads back with them.
TEST_P(PeoImportEditions, ChosenObjectsAppendAndSurviveASave)
{
    ScratchFolder scratch;
    ImportScene s(scratch.path(), GetParam());
    PeoImportTarget target = s.target();
    PeoImportSource source;
    ImportPeoObjects(source, s.bytes);
    EXPECT_EQ(source.isExpansion, GetParam());
    ASSERT_EQ(source.records.size(), 3u);
    // Parent keys count from 1 and 0 means no parent: the turret's key 1 names record 0, and the
    // barrel's key 2 names record 1.
    EXPECT_EQ(source.parentKeys, (std::vector<std::int32_t>{0, 1, 2}));

    // The choice counts from 0, unlike the parent keys, so {1, 2} takes the turret and the barrel
    // and leaves "base2" behind.
    ASSERT_TRUE(ImportCheckedObjects(target, source, s.secondPath, {1, 2}));
    EXPECT_TRUE(s.ts.errors.reported.empty()) << s.ts.errors.reported.front().description;

    const ShipModel &m = s.ship.model;
    ASSERT_EQ(m.nObjects, 3);
    expectSameGeometry(m.objects[1], s.reference.model.objects[1]);
    expectSameGeometry(m.objects[2], s.reference.model.objects[2]);
    // Both new objects hang directly under object 0. The barrel's parent in the file is the
    // turret, and even though the turret comes along in the same import, that link is not carried
    // over. The mother key 1 checked below is the same parent counted from 1.
    EXPECT_EQ(parents(s.ship), (std::vector<int>{-1, 0, 0}));
    EXPECT_TRUE(s.ship.objectTree.Checked(1));
    EXPECT_EQ(m.objects[1].motherKey, 1);
    EXPECT_EQ(m.objects[2].motherKey, 1);
    EXPECT_EQ(m.objects[2].animIndex, -1);
    EXPECT_EQ(m.objects[2].sharedWith, -1);

    // Materials: the ship's own, the turret's two in order of first use, the barrel's one.
    ASSERT_EQ(m.nMaterials, 4);
    EXPECT_EQ(m.nPublicMaterials, 4);
    EXPECT_EQ(m.nLocalMaterials, 0);
    EXPECT_EQ(s.view.publicBox, 4);
    // The turret's polygons use file materials 1, 0, 1. The ship already owns material 0, so the
    // first one met, file material 1, becomes 1 and file material 0 becomes 2, which gives 1, 2,
    // 1. The barrel's file material 2 follows as 3.
    std::vector<std::int32_t> turretMaterials;
    for (const PeoPolygon &p : m.objects[1].polygons)
        turretMaterials.push_back(p.material);
    EXPECT_EQ(turretMaterials, (std::vector<std::int32_t>{1, 2, 1}));
    EXPECT_EQ(m.objects[2].polygons[0].material, 3);
    PeoMaterial gun = s.reference.model.materials[1];
    // The texture index points into the ship's own texture list and so differs from the one in the
    // file. Taking it over lets the comparison cover the remaining fields of the material.
    gun.textureIndex = m.materials[1].textureIndex;
    EXPECT_EQ(m.materials[1], gun);

    std::vector<std::string> names;
    for (const PeoTexture &t : m.textures)
        names.push_back(t.name);
    // New textures follow the order in which the materials were added, and their names get the
    // second file's base name in front: "second" and "gun" make "secondgun". The name that stands
    // for no texture stays without a prefix, since the reader and writer recognise it by that
    // exact text.
    EXPECT_EQ(names,
              (std::vector<std::string>{"shiptex", "secondgun", "secondhull", kNoTextureName}));
    EXPECT_EQ(s.view.materialNames,
              (std::vector<std::string>{"secondgun", "secondhull", kNoTextureName}));
    // A texture whose file is missing still gets its entry and its material; it is marked as not
    // found and nothing is copied for it. "gun" has no file in the scene, "hull" has one.
    EXPECT_FALSE(m.textures[1].lifFound);
    EXPECT_TRUE(m.textures[2].lifFound);
    EXPECT_TRUE(fs::is_regular_file(s.folder / "ship" / "secondhull.LiF"));
    EXPECT_FALSE(fs::exists(s.folder / "ship" / "secondgun.LiF"));
    // The drawing is in memory, named as the ship names the texture; no bitmap anywhere.
    EXPECT_EQ(s.textures.thumbs,
              (std::vector<std::string>{"secondgun blank secondgun.LiF",
                                        "secondhull drawn secondhull.LiF",
                                        std::string(kNoTextureName) + " blank "}));
    for (const auto &entry : fs::recursive_directory_iterator(s.folder))
        EXPECT_NE(entry.path().extension(), ".bmp") << entry.path();
    // The caption counts the entries of the ship's list, including the missing "secondgun" and the
    // entry for no texture, not the images that were really loaded.
    EXPECT_EQ(s.textures.caption, "4 textures loaded");

    // A save in either edition reads back with the imported objects, materials and textures.
    ASSERT_TRUE(HierarchyRecalc(s.ship, s.ts.services));
    for (const bool expansion : {false, true}) {
        const std::string out = (s.folder / "ship" / "out.peo").string();
        SavePEO(s.ship, s.ts.services, out, expansion);
        Ship back;
        NullTexturePort none;
        ASSERT_TRUE(importPEO(back, s.ts.services, none, fs::path(out)));
        ASSERT_EQ(back.model.nObjects, 3);
        EXPECT_EQ(back.model.objects[1].name, "turret");
        EXPECT_EQ(back.model.objects[2].motherKey, 1);
        EXPECT_EQ(back.model.objects[1].vertices, m.objects[1].vertices);
        EXPECT_EQ(back.model.objects[2].polygons[0].material, 3);
        EXPECT_EQ(back.model.nPublicMaterials, 4);
        // Fatal, because the lookups below index materials 2 and 3. They go from the material
        // through its texture index to the name, so the test does not depend on where the reader
        // puts a texture in its list.
        ASSERT_EQ(back.model.nMaterials, 4);
        // The untextured material stays untextured: the writer names no texture for it.
        EXPECT_EQ(
            back.model.textures[static_cast<std::size_t>(back.model.materials[3].textureIndex)]
                .name,
            kNoTextureName);
        EXPECT_EQ(
            back.model.textures[static_cast<std::size_t>(back.model.materials[2].textureIndex)]
                .name,
            "secondhull");
    }
}

INSTANTIATE_TEST_SUITE_P(BaseAndExpansion, PeoImportEditions, ::testing::Values(false, true));

// A second import of the same object makes new materials again but finds its textures by
// their prefixed names and copies nothing more.
TEST(PeoImport, SecondImportSharesTexturesAndOverwritesNothingTwice)
{
    ScratchFolder scratch;
    ImportScene s(scratch.path(), false, true);
    PeoImportTarget target = s.target();
    PeoImportSource source;
    ImportPeoObjects(source, s.bytes);
    // Record 0 has one material, with the texture "hull". Each import therefore adds one object
    // and one material, and the first also adds one texture: 1 + 2 objects, 1 + 2 materials and 1
    // + 1 textures in the end.
    ASSERT_TRUE(ImportCheckedObjects(target, source, s.secondPath, {0}));
    // Marks the copied file so that a second copy would show. The temporary stream closes at the
    // end of this statement, so the text is on disk before the next import runs.
    std::ofstream(s.folder / "ship" / "secondhull.LiF") << "changed since";
    ASSERT_TRUE(ImportCheckedObjects(target, source, s.secondPath, {0}));
    EXPECT_EQ(s.ship.model.nObjects, 3);
    EXPECT_EQ(s.ship.model.nMaterials, 3);
    EXPECT_EQ(s.ship.model.textures.size(), 2u);
    EXPECT_EQ(s.ship.model.materials[1].textureIndex, s.ship.model.materials[2].textureIndex);
    // "changed since" has 13 bytes and the source text "hull texture" has 12, so 13 proves the
    // file was not copied again. What decides is that the ship already lists the texture; a file
    // that merely lies in the folder is replaced, as the last test shows.
    EXPECT_EQ(ReadFileBytes(s.folder / "ship" / "secondhull.LiF").size(), 13u);
}

TEST(PeoImport, NoShipLoadedIsRefusedBeforeAnythingChanges)
{
    ScratchFolder scratch;
    ImportScene s(scratch.path(), false);
    Ship empty;
    // Built by hand, because the scene's own target refers to its loaded ship. This one has a ship
    // without objects and an empty ship path.
    PeoImportTarget target{empty, s.ts.services, s.textures, s.preview, s.view, ""};
    PeoImportSource source;
    ImportPeoObjects(source, s.bytes);
    // False means the import was refused as a whole. Objects that fail one by one are reported as
    // errors instead, and the call still returns true.
    EXPECT_FALSE(ImportCheckedObjects(target, source, s.secondPath, {0, 1}));
    ASSERT_EQ(s.ts.prompts.asked.size(), 1u);
    EXPECT_NE(s.ts.prompts.asked[0].text.find("load a ship"), std::string::npos);
    EXPECT_TRUE(empty.model.objects.empty());
    EXPECT_TRUE(empty.model.materials.empty());
    EXPECT_TRUE(s.textures.rows.empty());
    EXPECT_FALSE(fs::exists(s.folder / "secondhull.LiF"));
}

TEST(PeoImport, SwitchedColoursExchangeRedAndBlueButNotThePreviewsBytes)
{
    ScratchFolder scratch;
    ImportScene s(scratch.path(), false);
    // Must be set before the import, which applies it while it takes over the materials.
    s.ts.switches.chkSwitchClrs = true;
    PeoImportTarget target = s.target();
    PeoImportSource source;
    ImportPeoObjects(source, s.bytes);
    ASSERT_TRUE(ImportCheckedObjects(target, source, s.secondPath, {0}));
    // The ship's own material keeps index 0, so file material 0 is found at index 1. The reference
    // was read before the switch was set and still has the colours in file order.
    const PeoMaterial &got = s.ship.model.materials[1];
    const PeoMaterial &want = s.reference.model.materials[0];
    EXPECT_EQ(got.ambient, (PeoColour{want.ambient.blue, want.ambient.green, want.ambient.red, 0}));
    EXPECT_EQ(got.specular,
              (PeoColour{want.specular.blue, want.specular.green, want.specular.red, 0}));
    EXPECT_EQ(got.rmAmbient, want.rmAmbient);
}

// One row of the count test: the two header counts before the call, the counts wanted after it,
// the numbers wanted in the two boxes, and whether the user is told. A box value of -1 means the
// box was never written, since the recording view starts at -1.
struct CountCase {
    std::int32_t publicCount, localCount;
    std::int32_t wantPublic, wantLocal;
    int publicBox, localBox;
    bool message;
};

// After a material is added (the ship now holds 5): the list in use counts them all.
TEST(PeoImport, HeaderCountsFollowTheListInUse)
{
    // With 5 materials held, {4, 0} keeps the public list and makes it 5, while {0, 4} and {0, 0}
    // give the local list 5. If both counts are positive, or one is negative, everything goes to
    // the local list, the public count becomes 0 and both boxes are written. The user is told only
    // in the negative cases; {4, 2} is settled silently.
    const CountCase cases[] = {
        {4, 0, 5, 0, 5, -1, false}, {0, 4, 0, 5, -1, 5, false}, {0, 0, 0, 5, -1, 5, false},
        {4, 2, 0, 5, 0, 5, false},  {-1, 4, 0, 5, 0, 5, true},  {3, -2, 0, 5, 0, 5, true},
    };
    for (const CountCase &c : cases) {
        test::TestServices ts;
        test::RecordingImportView view;
        ShipModel model;
        model.nMaterials = 5;
        model.nPublicMaterials = c.publicCount;
        model.nLocalMaterials = c.localCount;
        UpdateImportMaterialCounts(model, ts.services, view);
        // Names the failing row by its input counts, for example "4/2", because all rows share the
        // same assertions.
        const std::string at = std::to_string(c.publicCount) + "/" + std::to_string(c.localCount);
        EXPECT_EQ(model.nPublicMaterials, c.wantPublic) << at;
        EXPECT_EQ(model.nLocalMaterials, c.wantLocal) << at;
        EXPECT_EQ(view.publicBox, c.publicBox) << at;
        EXPECT_EQ(view.localBox, c.localBox) << at;
        EXPECT_EQ(ts.prompts.asked.size(), c.message ? 1u : 0u) << at;
        if (c.message) {
            EXPECT_EQ(
                ts.prompts.asked[0].text,
                "There's something seriously wrong with the material counts,\r\nHullforge will "
                "try to fix this. Please check the material counts in the <Materials>-tab.");
        }
    }
}

TEST(PeoImport, TreeHangsEachRecordUnderItsParent)
{
    PeoImportSource source;
    source.records.resize(5);
    // Keys count from 1, so records 1 and 2 belong to record 0, record 3 belongs to record 2, and
    // the zeros leave records 0 and 4 at the top.
    source.parentKeys = {0, 1, 1, 3, 0};
    const ImportTree tree = CreateHeirachy(source);
    EXPECT_FALSE(tree.failure);
    EXPECT_EQ(tree.topLevel, (std::vector<int>{0, 4}));
    EXPECT_EQ(tree.children[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(tree.children[2], (std::vector<int>{3}));

    // Key 9 names no record among 5, and the message gives the record that holds the bad key,
    // counted from 0: object 3.
    source.parentKeys = {0, 1, 2, 9, 0};
    const ImportTree bad = CreateHeirachy(source);
    ASSERT_TRUE(bad.failure);
    EXPECT_NE(bad.failure->find("object 3"), std::string::npos) << *bad.failure;
    // Record 1 names record 2 as its parent and record 2 names record 1. Neither can be reached
    // from the top, so this has to be reported as a failure and not followed round and round.
    source.parentKeys = {0, 3, 2, 0, 0};
    const ImportTree loop = CreateHeirachy(source);
    ASSERT_TRUE(loop.failure);
    EXPECT_NE(loop.failure->find("below it"), std::string::npos) << *loop.failure;
}

// The import window lists every node's children in the order the main window's tree does.
TEST(PeoImport, ChildrenListInTheOrderOfTheMainTree)
{
    // A fixed seed makes a failure repeatable, and the round and node numbers in the messages lead
    // back to it.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const int n = 2 + static_cast<int>(random() % 12);
        PeoImportSource source;
        source.records.resize(static_cast<std::size_t>(n));
        source.parentKeys.assign(static_cast<std::size_t>(n), 0);
        // A hierarchy without loops: each record's parent has a lower number here ...
        for (int i = 1; i < n; ++i)
            source.parentKeys[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(1 + random() % static_cast<unsigned>(i));
        // ... and the records are then shuffled, so parents also come later in the file.
        std::vector<int> order(static_cast<std::size_t>(n - 1));
        // Shuffles records 1 to n - 1 and then puts 0 back in front, so the root stays first.
        // order tells which old record sits at a new place; place is its inverse and tells where
        // an old record went.
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), random);
        order.insert(order.begin(), 0);
        std::vector<int> place(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            place[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = i;
        PeoImportSource moved;
        moved.records.resize(static_cast<std::size_t>(n));
        moved.parentKeys.assign(static_cast<std::size_t>(n), 0);
        std::vector<ObjectTree::BuildEntry> movedEntries(static_cast<std::size_t>(n));
        for (int i = 1; i < n; ++i) {
            // Moves a record together with its key: the key is turned into an index, looked up in
            // place and turned back into a key. With order {0, 2, 1}, old record 2 with key 2
            // moves to place 1, and its parent, old record 1, is now at place 2, so the new key is
            // 3 and the parent comes later in the file.
            const std::int32_t k = source.parentKeys[static_cast<std::size_t>(i)];
            const auto to = static_cast<std::size_t>(place[static_cast<std::size_t>(i)]);
            moved.parentKeys[to] = place[static_cast<std::size_t>(k - 1)] + 1;
            movedEntries[to].motherKey = moved.parentKeys[to];
        }
        const ImportTree tree = CreateHeirachy(moved);
        ASSERT_FALSE(tree.failure) << round;
        // The same keys go to the main window's tree. Comparing the child lists as vectors checks
        // their order as well as their members.
        ObjectTree main;
        main.BuildFromMotherKeys(movedEntries);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(tree.children[static_cast<std::size_t>(i)], main.Children(i))
                << "round " << round << " node " << i;
    }
}

TEST(PeoImport, NodeKeysNameRecords)
{
    PeoImportSource source;
    source.records.resize(12);
    // A key is the letter o and the record's index from 0. With 12 records, "o11" is the last
    // valid one and "o12" is one past the end. A missing number, another letter, a minus sign and
    // a number too large for an int give no record.
    EXPECT_EQ(ImportNodeKey(11), "o11");
    EXPECT_EQ(ImportRecordOfKey("o11", source), 11);
    EXPECT_EQ(ImportRecordOfKey("o12", source), std::nullopt);
    EXPECT_EQ(ImportRecordOfKey("o", source), std::nullopt);
    EXPECT_EQ(ImportRecordOfKey("x1", source), std::nullopt);
    EXPECT_EQ(ImportRecordOfKey("o-1", source), std::nullopt);
    EXPECT_EQ(ImportRecordOfKey("o99999999999", source), std::nullopt);
}

// Hand-made files a writer never makes: each is refused with a message naming what is wrong.
TEST(PeoImport, DamagedHeadersAndRecordsAreRefusedClearly)
{
    struct Case {
        const char *what;
        std::function<std::vector<std::uint8_t>()> make;
        const char *message;
    };
    // Builds a file with a single record, so that a case states just the field it spoils.
    const auto oneRecord = [](test::PeoRecordFields r) {
        test::PeoBytes b;
        b.reserveRecords(1);
        b.setRecord(0, r);
        return b.finish();
    };
    const Case cases[] = {
        {"short header", [] { return std::vector<std::uint8_t>(40, 0); }, "too short"},
        {"no objects", [] { return test::PeoBytes().finish(); }, "no objects"},
        {"too many objects",
         [] {
             // Claims a million objects without any records behind the claim. It must be refused
             // from the count and the file size, before anything is allocated for that many.
             test::PeoBytes b;
             b.put(40, 1000000);
             return b.finish();
         },
         "names 1000000 objects"},
        {"more objects than a file may hold",
         [] {
             // One object more than the limit. The records are reserved here, so the limit itself
             // refuses the file and not a lack of bytes.
             test::PeoBytes b;
             b.reserveRecords(32768);
             return b.finish();
         },
         "more than the 32767"},
        {"name outside", [&] { return oneRecord({.nameOffset = 999999}); }, "outside the file"},
        {"name negative", [&] { return oneRecord({.nameOffset = -4}); }, "outside the file"},
    };
    for (const Case &c : cases) {
        PeoImportSource source;
        try {
            ImportPeoObjects(source, c.make());
            // Reached only if the read did not throw. Exceptions other than Error are not caught
            // here and fail the test too.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
        // A refused read must not leave part of the records behind, because a later import would
        // index into them.
        EXPECT_TRUE(source.records.empty()) << c.what;
    }
}

// One way to spoil a good file. damage may change the record's fields or the bytes already in the
// builder, and message is a part of the error text that must come out.
struct ObjectFault {
    const char *what;
    std::function<void(test::PeoRecordFields &, test::PeoBytes &)> damage;
    const char *message;
};

// Objects whose lists or materials cannot be used leave the ship exactly as it was.
TEST(PeoImport, UnusableObjectsLeaveTheShipUntouched)
{
    ScratchFolder scratch;
    // The polygon uses corners 0, 1 and 2, so a vertex count of 2 leaves vertex 2 missing. The
    // offset 0x7fffffff is the largest 32-bit value: adding a list length to it in 32 bits would
    // overflow, so the bounds check has to reckon in a wider type.
    const ObjectFault faults[] = {
        {"vertex list outside", [](auto &r, auto &) { r.vertexOffset = 1 << 30; }, "vertex"},
        {"negative polygon count", [](auto &r, auto &) { r.nPolygons = -1; }, "polygon"},
        {"no polygons", [](auto &r, auto &) { r.nPolygons = 0; }, "no polygons"},
        {"material beyond the list",
         [](auto &, auto &b) {
             b.put(24, 0);
             b.put(28, 0);
         },
         "material list holds 0"},
        {"polygon names a missing vertex", [](auto &r, auto &) { r.nVertices = 2; }, "vertex 2"},
        {"offset at the 32-bit limit", [](auto &r, auto &) { r.normalOffset = 0x7fffffff; },
         "outside the file"},
    };
    for (const ObjectFault &f : faults) {
        // Each fault gets its own folder and a freshly loaded ship, so the counts below start from
        // one object and one texture.
        ImportScene s(scratch.path() / f.what, false);
        // One object: a triangle over three vertices, one material with no texture.
        test::PeoBytes b;
        b.reserveRecords(1);
        const auto name = static_cast<std::int32_t>(b.appendText("odd"));
        b.appendMaterials({{}});
        test::PeoRecordFields r{.nameOffset = name, .nVertices = 3, .nPolygons = 1};
        float vertices[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
        r.vertexOffset = static_cast<std::int32_t>(b.append(vertices, sizeof vertices));
        std::int32_t polygon[10] = {0, 1, 2, 0, 0, 0, 0, 0, 0, 0};
        r.polygonOffset = static_cast<std::int32_t>(b.append(polygon, sizeof polygon));
        // Points the normals at bytes that are surely in the file, so the undamaged record has no
        // offset outside it and the reported error comes from the fault under test.
        r.normalOffset = r.polygonOffset;
        // Comes after the good offsets are filled in, so that they do not overwrite the damage,
        // and before setRecord puts the fields into the file.
        f.damage(r, b);
        b.setRecord(0, r);
        const auto bytes = b.finish();
        const std::string path = (s.folder / "second" / "odd.peo").string();
        WriteFileAtomically(path, bytes);
        PeoImportSource source;
        // This read is expected to accept the file. It takes names and parents; bad lists and
        // materials are found when the object itself is imported.
        ImportPeoObjects(source, bytes);
        PeoImportTarget target = s.target();
        const std::size_t materials = s.ship.model.materials.size();
        // True although nothing was added: the import ran, and the failed object is found in the
        // reported errors.
        EXPECT_TRUE(ImportCheckedObjects(target, source, path, {0}));
        EXPECT_EQ(s.ship.model.objects.size(), 1u) << f.what;
        EXPECT_EQ(s.ship.model.nObjects, 1) << f.what;
        EXPECT_EQ(s.ship.model.materials.size(), materials) << f.what;
        EXPECT_EQ(s.ship.model.textures.size(), 1u) << f.what;
        EXPECT_EQ(s.ship.objectTree.size(), 1) << f.what;
        ASSERT_EQ(s.ts.errors.reported.size(), 1u) << f.what;
        EXPECT_NE(s.ts.errors.reported[0].description.find(f.message), std::string::npos)
            << f.what << ": " << s.ts.errors.reported[0].description;
    }
}

// Every cut of a good file is read or refused without harm, and an import from it adds the
// whole object or nothing.
TEST(PeoImport, TruncatedFilesAddWholeObjectsOrNothing)
{
    ScratchFolder scratch;
    ImportScene s(scratch.path(), true);
    const std::string cut = (s.folder / "second" / "cut.peo").string();
    // Steps of 7 share no factor with 4, so the cuts fall at every position within a 4-byte field.
    // The full length is never used, so every file here really is cut short.
    for (std::size_t size = 0; size < s.bytes.size(); size += 7) {
        const std::vector<std::uint8_t> bytes(s.bytes.begin(),
                                              s.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        PeoImportSource source;
        try {
            ImportPeoObjects(source, bytes);
        } catch (const Error &) {
            continue;
        }
        WriteFileAtomically(cut, bytes);
        PeoImportTarget target = s.target();
        // The same ship is used for all cuts and keeps what earlier ones added, so the counts are
        // taken afresh before each import.
        const std::size_t before = s.ship.model.objects.size();
        const std::size_t materialsBefore = s.ship.model.materials.size();
        std::vector<int> all(source.records.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<int>(i);
        // The result is not checked, because a cut may spoil some objects and leave others usable.
        // What must hold either way is checked below: header counts equal to the list sizes, and
        // no new polygon naming a material the ship lacks.
        ImportCheckedObjects(target, source, cut, all);
        const auto &m = s.ship.model;
        ASSERT_EQ(m.nObjects, static_cast<std::int32_t>(m.objects.size())) << size;
        ASSERT_EQ(m.nMaterials, static_cast<std::int32_t>(m.materials.size())) << size;
        for (std::size_t o = before; o < m.objects.size(); ++o)
            for (const PeoPolygon &p : m.objects[o].polygons)
                ASSERT_LT(p.material, m.nMaterials) << size;
        EXPECT_GE(m.materials.size(), materialsBefore);
    }
}

} // namespace
} // namespace hf

namespace hf {
namespace {

// 400 records of a 1 MB file all naming its one polygon list: the import turns no more list
// bytes into objects than a load of the file may, and says where it stops.
TEST(PeoImport, ObjectsNamingTheSameListsStopAtTheLoadsBudget)
{
    ScratchFolder scratch;
    ImportScene s(scratch.path(), false);
    test::PeoBytes peo;
    const std::int32_t records = 400;
    peo.reserveRecords(records);
    peo.appendMaterials({{}});
    const float corners[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    const auto vertexList = static_cast<std::int32_t>(peo.append(corners, sizeof corners));
    // 25000 polygons of 40 bytes make a list of 1,000,000 bytes. Turning it into objects 400 times
    // would read 400 million bytes out of a file of about one million.
    const std::int32_t polygons = 25000;
    std::vector<std::uint8_t> polygonBytes(40 * static_cast<std::size_t>(polygons), 0);
    for (std::size_t p = 0; p < static_cast<std::size_t>(polygons); ++p) {
        polygonBytes[40 * p + 6] = 1; // corners 0, 1, 2
        polygonBytes[40 * p + 8] = 2;
    }
    const auto polygonList =
        static_cast<std::int32_t>(peo.append(polygonBytes.data(), polygonBytes.size()));
    // The records differ in name and share both list offsets, so each one looks valid by itself
    // and only a running total over the whole import can stop them.
    for (std::int32_t i = 0; i < records; ++i) {
        test::PeoRecordFields r;
        r.nameOffset = static_cast<std::int32_t>(peo.appendText("part" + std::to_string(i)));
        r.nVertices = 3;
        r.vertexOffset = vertexList;
        r.nPolygons = polygons;
        r.polygonOffset = polygonList;
        peo.setRecord(i, r);
    }
    const std::vector<std::uint8_t> bytes = peo.finish();
    const std::string file = (s.folder / "second" / "many.peo").string();
    WriteFileAtomically(file, bytes);
    PeoImportSource source;
    ImportPeoObjects(source, bytes);
    std::vector<int> all(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i)
        all[static_cast<std::size_t>(i)] = i;

    // Measured with a log that keeps nothing: the recording log holds every line in memory,
    // which the ship log on disk does not.
    QuietLog quiet(1);
    test::TestServices &ts = s.ts;
    // The prompts, errors and other services are still the scene's, so the refusal can be read
    // from them afterwards; only the log is exchanged.
    Services measured{quiet, ts.prompts, ts.errors, ts.progress, ts.prefs, ts.switches};
    PeoImportTarget target{s.ship, measured, s.textures, s.preview, s.view, s.shipPath};
    const std::size_t before = s.ship.model.objects.size();
    const std::int64_t growth =
        test::PeakMemoryGrowth([&] { ImportCheckedObjects(target, source, file, all); });
    // Allows 20 times the file size plus 64 MiB. For this file that is roughly 87 million bytes,
    // far below the 400 million of all the lists together.
    EXPECT_LE(growth, 20 * static_cast<std::int64_t>(bytes.size()) + (64 << 20));

    // Names count from 0 and objects are added in order, so the number added is also the number of
    // the first one refused: after 8 objects, the message names 'part8'.
    const std::size_t added = s.ship.model.objects.size() - before;
    EXPECT_GT(added, 0u);
    EXPECT_LT(added, static_cast<std::size_t>(records));
    // One error for the whole import: it stops at the first list over the budget and does not
    // report each remaining object.
    ASSERT_EQ(s.ts.errors.reported.size(), 1u);
    EXPECT_EQ(s.ts.errors.reported[0].description,
              "The polygon list of object 'part" + std::to_string(added)
                  + "' is not read: the lists of this file add up to more than 8 times its size");
    EXPECT_EQ(s.ts.errors.reported[0].context.errProcedure, "cmdImport_Click");
    // The objects before the refusal are whole.
    EXPECT_EQ(s.ship.model.objects.back().polygons.size(), static_cast<std::size_t>(polygons));
}

// The base name starts after the last slash or backslash and ends before the last dot.
// "raider.v2.peo" therefore keeps "raider.v2", and the dot in the folder "a.b" does not cut
// "noext".
TEST(PeoImport, ShipTextureNamesBeginWithTheFilesBaseName)
{
    EXPECT_EQ(ImportTextureName("C:\\ships\\scout.peo", "hull"), "scouthull");
    EXPECT_EQ(ImportTextureName("/mods/ships/raider.v2.peo", "gun"), "raider.v2gun");
    EXPECT_EQ(ImportTextureName("plain", "x"), "plainx");
    EXPECT_EQ(ImportTextureName("/a.b/noext", "x"), "noextx");
}

// A texture file of the ship's name for it is replaced by the second file's texture.
TEST(PeoImport, TheCopyReplacesAShipTextureOfTheSameName)
{
    ScratchFolder scratch;
    ImportScene s(scratch.path(), false);
    // The file exists, but the ship lists no texture of that name, so the import treats the
    // texture as new and its copy must overwrite the old bytes.
    std::ofstream(s.folder / "ship" / "secondhull.LiF") << "an older file of that name";
    PeoImportTarget target = s.target();
    PeoImportSource source;
    ImportPeoObjects(source, s.bytes);
    ASSERT_TRUE(ImportCheckedObjects(target, source, s.secondPath, {0}));
    EXPECT_EQ(ReadFileBytes(s.folder / "ship" / "secondhull.LiF"),
              ReadFileBytes(s.folder / "second" / "hull.LiF"));
}

} // namespace
} // namespace hf
