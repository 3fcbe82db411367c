/*
 * Checks that BuildPEO and SavePEO turn a Ship into the expected PEO bytes for the base and
 * expansion editions, and refuse models the file cannot describe. Small helpers append header,
 * material, polygon, vertex and normal records to Bytes in file order, giving expected files that
 * are compared whole; other tests look at single fields, messages or logs. The save also writes
 * into the Ship, such as saved offsets and merged material counters, so several tests inspect the
 * model afterwards.
 */
#include "model/PeoWriter.h"

#include "base/Error.h"
#include "base/ErrorContext.h"
#include "base/Paths.h"
#include "model/PeoLayoutChecker.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace hf {
namespace {

using test::TestServices;

// Bytes laid out by hand from the format's tables, independent of the writer.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes &i32(std::int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
        return *this;
    }
    // Takes a 32-bit value so that filler such as 0xABAB, too large for a signed 16-bit number,
    // can be passed directly. The low two bytes are kept: -3 becomes FD FF.
    Bytes &i16(std::int32_t v)
    {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    Bytes &f32(float f)
    {
        std::uint32_t v;
        // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is stored
        // as 00 00 80 3F.
        std::memcpy(&v, &f, 4);
        return i32(static_cast<std::int32_t>(v));
    }
    Bytes &u8(std::uint8_t v, int n = 1)
    {
        b.insert(b.end(), n, v);
        return *this;
    }
    Bytes &text(const std::string &s)
    {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return *this;
    }
};

// The worked one-object model: name "A", one triangle (0,0,0) (1,0,0) (0,1,0), one
// untextured material, translation 1, 2, 3.
Ship oneObjectShip()
{
    Ship ship;
    PeoObject o;
    o.name = "A";
    o.flags = 0x12;
    o.matrix = test::identityMatrix();
    // In memory the translation sits at elements 3, 7 and 11, while the file has it at 12, 13 and
    // 14, so the writer has to transpose the matrix.
    o.matrix[3] = 1;
    o.matrix[7] = 2;
    o.matrix[11] = 3;
    o.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
    PeoPolygon p;
    p.vertex0 = 0;
    p.vertex1 = 1;
    p.vertex2 = 2;
    p.s1 = 1;
    p.t2 = 1;
    p.flags = -2;
    p.flags2 = 5;
    o.polygons = {p};
    o.nPolygons = 1;
    o.nVertices = 3;
    ship.model.objects.push_back(o);
    PeoMaterial m;
    m.ambient = {1, 2, 3, 0};
    m.diffuse = {4, 5, 6, 0};
    m.specular = {7, 8, 9, 0};
    m.kAlpha = 0.25f;
    m.smoothing = true;
    m.selfIlluminated = true;
    m.fullAmbient = -3;
    ship.model.materials.push_back(m);
    // An entry with this name counts as no texture: the material's texture offset is written as 0
    // and nothing is added to the names block.
    ship.model.textures.push_back({kNoTextureName, false, nullptr});
    test::finishTables(ship);
    return ship;
}

void header(Bytes &f, std::int32_t version, std::int32_t fileSize, std::int32_t m0,
            std::int32_t objects)
{
    f.b.insert(f.b.end(), {'R', 'M', 'F', '9', '9', 'b', 'a', 0});
    // These nine fields follow the 8-byte magic, which puts the public material count (1 here) at
    // byte 24 and the local count (0) at byte 28. With the filler the header is 8 + 36 + 24 = 68
    // bytes, and fileSize leaves those 68 out.
    f.i32(version).i32(0).i32(fileSize).i32(0).i32(1).i32(0).i32(m0).i32(m0).i32(objects);
    f.u8(0xAB, 24);
}

void matrixWithTranslation(Bytes &f)
{
    // File order: the translation at elements 12, 13, 14.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (float v : m)
        f.f32(v);
}

void material(Bytes &f)
{
    // Fills 32 bytes, with the three colours from offset 4, alpha at 16, the texture name offset
    // at 20, the flags at 24 and fullAmbient at 26. The flags are 2 for smoothing plus 64 for
    // selfIlluminated.
    f.i32(0).u8(1).u8(2).u8(3).u8(0).u8(4).u8(5).u8(6).u8(0).u8(7).u8(8).u8(9).u8(0);
    f.f32(0.25f).i32(0).i16(2 + 64).i16(-3).i16(0xABAB).i16(0xABAB);
}

void polygon(Bytes &f)
{
    // Fills 40 bytes. The s and t values alternate by corner, so s1 = 1 is the third float and t2
    // = 1 the sixth. Vertex numbers count within the object, which lets two objects use the same
    // record.
    f.i32(0).i16(0).i16(1).i16(2).i16(0);
    f.f32(0).f32(0).f32(1).f32(0).f32(0).f32(1);
    f.i16(-2).i16(5);
}

void vertices(Bytes &f, std::int32_t firstNormal)
{
    const float xyz[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Each vertex takes 16 bytes. A zero firstNormal stands for no vertex normals and writes 0
    // three times; 1 writes 1, 2, 3, because number 0 is the object's single face normal. The
    // numbers restart for each object.
    for (int v = 0; v < 3; ++v)
        f.f32(xyz[v][0]).f32(xyz[v][1]).f32(xyz[v][2]).i32(firstNormal ? firstNormal + v : 0);
}

void normal(Bytes &f, float x, float y, float z)
{
    f.f32(x).f32(y).f32(z).u8(0xAB, 4);
}

TEST(PeoWriter, OneObjectBaseGameMatchesHandBuiltFile)
{
    Ship ship = oneObjectShip();
    TestServices ts;
    // With this off the base edition writes face normals alone, so the vertices carry normal 0 and
    // nVertexNormals ends at 0.
    ts.switches.chkVNs = false;
    const auto bytes = BuildPEO(ship, ts.services, false);

    Bytes f;
    header(f, 1026, 250, 180, 1);
    // The offsets are running sums: materials at 68 + 112 = 180, polygons at 180 + 32 = 212,
    // vertices at 212 + 40 = 252, the face normal at 252 + 48 = 300, the name at 300 + 16 = 316.
    // The name and its zero byte end the file at 318, and the header stores 318 - 68 = 250.
    f.i32(316).i32(0x12).i32(3).i32(1).i32(0).i32(1).i32(252).i32(300).i32(212);
    f.i32(0).i32(0).i32(0);
    matrixWithTranslation(f);
    material(f);
    polygon(f);
    vertices(f, 0);
    normal(f, 0, 0, 1);
    f.text("A");
    ASSERT_EQ(f.b.size(), 318u);
    EXPECT_EQ(bytes, f.b);

    const auto checked = test::PeoLayoutChecker::check(bytes, 1);
    EXPECT_TRUE(checked.ok()) << checked.report();
    const auto &lines = ts.log.boxLines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Some faces are not textured."), 1);
    EXPECT_EQ(ship.model.objects[0].nVertexNormals, 0);
    EXPECT_EQ(ship.model.objects[0].savedPolygonOffset, 212);
}

// The progress lines of a save, box and levels, for the worked one-object model of both
// editions (positions are 1-based).
TEST(PeoWriter, ProgressLinesOfBothEditions)
{
    for (const bool expansion : {false, true}) {
        SCOPED_TRACE(expansion);
        Ship ship = oneObjectShip();
        TestServices ts;
        // The expansion edition writes its three vertex normals even with this off, as the
        // expected lines show.
        ts.switches.chkVNs = false;
        BuildPEO(ship, ts.services, expansion);
        // The offset lines are zero-based, while the Writing lines add one: the base polygons lie
        // at 212 and are announced at 213. The whole list is compared, so the order of the lines
        // and their punctuation count too.
        std::vector<std::string> box = {
            expansion ? "Saving Grenmarch:Sundering format PEO," : "Saving Grenmarch format PEO,",
            "  containing ONE object",
            "   ( one active object found ),",
            "    and 1 materials.",
            "\r\nWriting object list at offset 69,",
            " Object A is",
            "  not a shared object,",
            expansion ? "  Polygon offset at 216," : "  Polygon offset at 212,"};
        if (expansion) {
            box.insert(box.end(),
                       {"  Vertex offset at 256,", "  Vertex normal offset at 304 / 3, and",
                        "  Face normal offset at 352 / 1."});
        } else {
            box.insert(box.end(),
                       {"  Vertex offset at 252, and", "  Face normal offset at 300 / 1 / 0."});
        }
        const std::string at = expansion ? "185" : "181";
        box.insert(box.end(),
                   {"Some faces are not textured.", "\r\nWriting material list @ " + at,
                    "  material RMF99ba",
                    "\r\nWriting poly list: " + std::string(expansion ? "217" : "213"),
                    "  A has 1 polys",
                    "\r\nWriting vertex list @ " + std::string(expansion ? "257" : "253"),
                    "  A has 3 vertices"});
        if (expansion)
            box.insert(box.end(),
                       {"\r\nWriting vertex normals list @ 305", "  A has 3 vert normals"});
        box.push_back("\r\nWriting normals list: ");
        if (expansion)
            box.insert(box.end(), {"  A: 1 faceNs @ 353", "  A: 3 vertexNs @ 369"});
        else
            box.push_back("  A: 1 faceNs @ 301");
        box.insert(box.end(), {"\r\nWriting names block @ " + std::string(expansion ? "417" : "317")
                                   + "\r\n Block sizes are: ",
                               "  - for objects: 2", "  - zero (no textures names present).",
                               "\r\nWriting header: ",
                               expansion ? "  file size is 350 bytes" : "  file size is 250 bytes",
                               "   ( 'local size' is 0 ).", std::string(30, '-')});
        EXPECT_EQ(ts.log.boxLines, box);

        std::vector<std::string> levelled;
        for (const auto &line : ts.log.lines)
            if (line.level > 1)
                levelled.push_back(std::to_string(line.level) + " " + line.text);
        // The base edition still reports a vertex normal offset. It is the end of the face
        // normals, 300 + 16 = 316, which is also where the names begin.
        const std::vector<std::string> expected = {
            "3 poly offset: " + std::string(expansion ? "216" : "212"),
            "3 vertex offset: " + std::string(expansion ? "256" : "252"),
            "3 vertNormal offset: " + std::string(expansion ? "304" : "316"),
            "3 faceNormal offset: " + std::string(expansion ? "352" : "300"),
            "3 baseObjName offset: " + std::string(expansion ? "416" : "316"),
            "2   polysSoFar: " + std::string(expansion ? "216" : "212"),
            "2   vertsSoFar: " + std::string(expansion ? "256" : "252"),
            "2   faceNormalsSoFar: " + std::string(expansion ? "352" : "300"),
            "2   vertNormalsSoFar: " + std::string(expansion ? "304" : "316"),
            "2   Mother @ 0 0 - A",
            "2   Daughter @ 0 0 - A",
            "2   Sister @ 0 0 - A"};
        EXPECT_EQ(levelled, expected);
        std::vector<std::string> statuses = {"Recalculating face normals..."};
        if (expansion)
            statuses.insert(statuses.end(),
                            {"Calculating vertex normals...", "Done calculating vertex normals."});
        EXPECT_EQ(ts.progress.statuses, statuses);
    }
}

TEST(PeoWriter, OneObjectExpansionMatchesHandBuiltFile)
{
    Ship ship = oneObjectShip();
    TestServices ts;
    const auto bytes = BuildPEO(ship, ts.services, true);

    Bytes f;
    header(f, 1280, 350, 184, 1);
    // This record has one more field than the base one, the offset of a separate vertex normals
    // block (304), so it takes 116 bytes and the materials move to 184. That block is 48 zero
    // bytes; the computed vertex normals follow the face normal in the list at 352.
    f.i32(416).i32(0x12).i32(3).i32(1).i32(3).i32(1).i32(256).i32(304).i32(352).i32(216);
    f.i32(0).i32(0).i32(0);
    matrixWithTranslation(f);
    material(f);
    polygon(f);
    vertices(f, 1);
    f.u8(0, 48);
    for (int k = 0; k < 4; ++k)
        normal(f, 0, 0, 1);
    f.text("A");
    ASSERT_EQ(f.b.size(), 418u);
    EXPECT_EQ(bytes, f.b);
    const auto checked = test::PeoLayoutChecker::check(bytes, 1);
    EXPECT_TRUE(checked.ok()) << checked.report();
}

TEST(PeoWriter, TwoObjectExpansionMatchesHandBuiltFile)
{
    Ship ship = oneObjectShip();
    PeoObject b = ship.model.objects[0];
    b.name = "B";
    b.matrix = test::identityMatrix();
    ship.model.objects.push_back(b);
    // The numbers are the mother, daughter and sister keys, counted from 1, with 0 for no link.
    // Key k is written as 68 + (k - 1) x 116, so daughter 2 becomes 184 and mother 1 becomes 68.
    test::link(ship.model.objects[0], 0, 2, 0);
    test::link(ship.model.objects[1], 1, 0, 0);
    // The two objects have equal lists; -1 marks them as not shared, so both sets are written.
    ship.model.objects[1].sharedWith = -1;
    test::finishTables(ship);
    TestServices ts;
    const auto bytes = BuildPEO(ship, ts.services, true);

    // M0 = 68 + 2 x 116 = 300, P0 = 332, V0 = 412, W0 = 508, F0 = 604, B0 = 732.
    Bytes f;
    header(f, 1280, 736 - 68, 300, 2);
    f.i32(732).i32(0x12).i32(3).i32(1).i32(3).i32(1).i32(412).i32(508).i32(604).i32(332);
    f.i32(0).i32(184).i32(0);
    matrixWithTranslation(f);
    // Within each block the second object's data follow the first's, so its offsets are larger by
    // one object's share: 40 for polygons, 48 for vertices and for the zeroed block, 64 for the
    // four normals.
    f.i32(734).i32(0x12).i32(3).i32(1).i32(3).i32(1).i32(460).i32(556).i32(668).i32(372);
    f.i32(68).i32(0).i32(0);
    for (float v : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})
        f.f32(v);
    material(f);
    polygon(f);
    polygon(f);
    vertices(f, 1);
    vertices(f, 1);
    f.u8(0, 96);
    for (int k = 0; k < 8; ++k)
        normal(f, 0, 0, 1);
    f.text("A").text("B");
    ASSERT_EQ(f.b.size(), 736u);
    EXPECT_EQ(bytes, f.b);
    const auto checked = test::PeoLayoutChecker::check(bytes, 1);
    EXPECT_TRUE(checked.ok()) << checked.report();
}

TEST(PeoWriter, SharingDeletedAndTexturedObjectsPassTheLayoutCheck)
{
    Ship ship;
    auto &objects = ship.model.objects;
    objects.push_back(test::makeObject("hull", 4, 0.1f, 0));
    objects.push_back(test::makeObject("gone", 2, 0.2f, 1));
    objects.back().name = kDeletedName;
    objects.back().isDeleted = true;
    objects.push_back(test::makeObject("turret", 3, 0.3f, 1));
    objects.push_back(test::makeObject("turret2", 3, 0.3f, 1));
    // sharedWith is a zero-based index into the full object list, deleted entries included, so 2
    // is turret. The lists are equal, so this record can point at turret's.
    objects.back().sharedWith = 2;
    objects.push_back(test::makeObject("mirror", 3, -0.3f, 1));
    objects.back().sharedWith = 2; // lists differ: written with its own lists
    // Link keys count just the objects that are written, so the deleted one has no key: hull is 1,
    // turret 2, turret2 3 and mirror 4. The checked records below follow the same order, counted
    // from 0.
    test::link(objects[0], 0, 2, 0);
    test::link(objects[2], 1, 0, 3);
    test::link(objects[3], 1, 0, 4);
    test::link(objects[4], 1, 0, 0);
    ship.model.materials = {test::makeMaterial(0), test::makeMaterial(1, 12),
                            test::makeMaterial(2, 13)};
    ship.model.textures = {
        {kNoTextureNameOld, false, nullptr}, {"hull", false, nullptr}, {"gun", false, nullptr}};
    test::finishTables(ship);
    for (bool expansion : {false, true}) {
        TestServices ts;
        const auto bytes = BuildPEO(ship, ts.services, expansion);
        const auto checked = test::PeoLayoutChecker::check(bytes, 3);
        EXPECT_TRUE(checked.ok()) << checked.report();
        ASSERT_EQ(checked.records.size(), 4u);
        EXPECT_EQ(checked.records[2].sharesWith, 1);
        EXPECT_EQ(checked.records[3].sharesWith, -1);
        EXPECT_EQ(checked.textureNames, (std::vector<std::string>{"hull", "gun"}));
        // Texture offsets 0, B0 + L and B0 + L + 5 (L: the object names with zero bytes).
        const std::int32_t b0 = checked.records[0].nameOffset;
        // The lengths of hull, turret, turret2 and mirror with their zero bytes, 27 in all. An
        // object that shares lists still has its own name, and the deleted one adds none.
        const std::int32_t l = 5 + 7 + 8 + 7;
        const std::int32_t m0 = expansion ? 68 + 4 * 116 : 68 + 4 * 112;
        auto at = [&](std::int32_t offset) {
            std::int32_t v;
            std::memcpy(&v, bytes.data() + offset, 4);
            return v;
        };
        // The texture name offset lies 20 bytes into each 32-byte material. The first is 0 because
        // its texture is the no-texture entry.
        EXPECT_EQ(at(m0 + 20), 0);
        EXPECT_EQ(at(m0 + 32 + 20), b0 + l);
        EXPECT_EQ(at(m0 + 64 + 20), b0 + l + 5);
    }
}

TEST(PeoWriter, SharingPassesOnWhenItsSourceIsDeleted)
{
    Ship ship;
    auto &objects = ship.model.objects;
    objects.push_back(test::makeObject("root", 1));
    objects.push_back(test::makeObject("source", 2));
    objects.push_back(test::makeObject("first", 2));
    objects.push_back(test::makeObject("second", 2));
    objects[1].name = kDeletedName;
    objects[1].isDeleted = true;
    // Both objects refer to the deleted source. The first one left has to write the lists itself,
    // and the second then points at that record; their equal saved offsets show that the polygons
    // were written once.
    objects[2].sharedWith = 1;
    objects[3].sharedWith = 1;
    test::link(objects[0], 0, 2, 0);
    test::link(objects[2], 1, 0, 3);
    test::link(objects[3], 1, 0, 0);
    ship.model.materials = {test::makeMaterial(0)};
    ship.model.textures = {{"t", false, nullptr}};
    test::finishTables(ship);
    TestServices ts;
    const auto checked = test::PeoLayoutChecker::check(BuildPEO(ship, ts.services, true), 1);
    EXPECT_TRUE(checked.ok()) << checked.report();
    ASSERT_EQ(checked.records.size(), 3u);
    EXPECT_EQ(checked.records[1].sharesWith, -1);
    EXPECT_EQ(checked.records[2].sharesWith, 1);
    EXPECT_EQ(objects[3].savedPolygonOffset, objects[2].savedPolygonOffset);
}

TEST(PeoWriter, ShipFileOptionMergesTheMaterialCounters)
{
    Ship ship = oneObjectShip();
    // Resizing the list leaves the counters as they were, so they are set by hand, here with all
    // five materials counted as local.
    ship.model.materials.resize(5, ship.model.materials[0]);
    ship.model.nMaterials = 5;
    ship.model.nPublicMaterials = 0;
    ship.model.nLocalMaterials = 5;
    TestServices ts;
    ts.switches.chkSHIPfilePEO = true;
    const auto bytes = BuildPEO(ship, ts.services, false);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.data())), "Tamko's");
    // The low byte of each count is enough because 5 fits in one byte. The five materials move
    // from the local count to the public one, in the file and in the model.
    EXPECT_EQ(bytes[24], 5);
    EXPECT_EQ(bytes[28], 0);
    EXPECT_EQ(ship.model.nPublicMaterials, 5);
    EXPECT_EQ(ship.model.nLocalMaterials, 0);
}

// Header material counts name the one material list the writer writes; counts that do not
// describe it would read back as materials that are not there, or without those that are.
TEST(PeoWriter, HeaderMaterialCountsMustDescribeTheMaterialTable)
{
    struct Case {
        std::int32_t publicCount, localCount;
        bool shipFile;
        const char *refusal; // nullptr: written
    };
    const char *const kCorrect =
        "; the file is not written (correct the counts on the Materials tab)";
    // Without the ship file option each nonzero count must equal the list size and at least one
    // must be nonzero, so 2 and 2 passes. With the option the sum is compared: 1 + 1 = 2 passes,
    // while 2 + 5 = 7 is refused although the public count alone would fit.
    const Case cases[] = {
        {2, 0, false, nullptr},
        {0, 2, false, nullptr},
        {2, 2, false, nullptr},
        {1, 1, true, nullptr},
        {7, 0, false,
         "The PEO header would name 7 public materials, but the material list holds 2"},
        {0, 7, false, "The PEO header would name 7 local materials, but the material list holds 2"},
        {2, 5, false, "The PEO header would name 5 local materials, but the material list holds 2"},
        {0, 0, false, "The PEO header would name 0 materials, but the material list holds 2"},
        {2, 5, true, "The PEO header would name 7 public materials, but the material list holds 2"},
    };
    const auto dir = fs::temp_directory_path() / ("hf_peo_counts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto path = dir / "ship.peo";
    for (const Case &c : cases) {
        const std::string what = std::to_string(c.publicCount) + "/" + std::to_string(c.localCount)
                                 + (c.shipFile ? " ship file" : "");
        // Written again for each case, because an accepted case replaces the file and a refused
        // one must be seen to keep it.
        WriteFileAtomically(path, std::string_view("old contents"));
        Ship ship = oneObjectShip();
        ship.model.materials.resize(2, ship.model.materials[0]);
        ship.model.nMaterials = 2;
        ship.model.nPublicMaterials = c.publicCount;
        ship.model.nLocalMaterials = c.localCount;
        TestServices ts;
        ts.switches.chkSHIPfilePEO = c.shipFile;
        if (!c.refusal) {
            SavePEO(ship, ts.services, path, false);
            const auto bytes = ReadFileBytes(path);
            std::int32_t written[2];
            std::memcpy(written, bytes.data() + 24, 8);
            EXPECT_EQ(written[0], c.shipFile ? c.publicCount + c.localCount : c.publicCount)
                << what;
            EXPECT_EQ(written[1], c.shipFile ? 0 : c.localCount) << what;
            continue;
        }
        try {
            SavePEO(ship, ts.services, path, false);
            ADD_FAILURE() << what << " was written";
        } catch (const Error &e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.refusal) + kCorrect) << what;
        }
        // Nothing changed: not the file, not the model.
        const auto kept = ReadFileBytes(path);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents") << what;
        EXPECT_EQ(ship.model.nPublicMaterials, c.publicCount) << what;
        EXPECT_EQ(ship.model.nLocalMaterials, c.localCount) << what;
        // An empty list shows that the refusal came before the face normals were recalculated.
        EXPECT_TRUE(ship.model.objects[0].redoneFaceNormals.empty()) << what;
    }
    fs::remove_all(dir);
}

TEST(PeoWriter, SixteenBitFieldsAreChecked)
{
    struct Case {
        bool vertex;
        const char *message;
    };
    for (const Case c : {Case{false, "material index 32768"}, Case{true, "vertex index 32768"}}) {
        Ship ship = oneObjectShip();
        PeoObject &o = ship.model.objects[0];
        if (c.vertex) {
            // With 32769 vertices index 32768 exists, so the mesh is sound and just the 16-bit
            // limit of 32767 is passed. The added vertices copy vertex 2, which keeps the
            // triangle's shape.
            o.vertices.resize(32769, o.vertices[2]);
            o.polygons[0].vertex2 = 32768;
        } else {
            o.polygons[0].material = 32768;
        }
        TestServices ts;
        try {
            BuildPEO(ship, ts.services, true);
            ADD_FAILURE() << "no overflow for " << c.message;
        } catch (const Error &e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
            EXPECT_NE(text.find("object A"), std::string::npos) << text;
            EXPECT_NE(text.find("32767"), std::string::npos) << text;
        }
    }
}

TEST(PeoWriter, NamesTheReaderWouldRefuseAreNotWritten)
{
    for (const bool texture : {false, true}) {
        Ship ship = oneObjectShip();
        // The reference points into ship, so the second save sees the lengthened name. A name of
        // exactly 1024 bytes passes and one more byte fails.
        std::string &name = texture ? ship.model.textures.back().name : ship.model.objects[0].name;
        name = std::string(kPeoMaxNameLength, 'n');
        TestServices ts;
        EXPECT_NO_THROW(BuildPEO(ship, ts.services, true)) << texture;
        name += "n";
        try {
            BuildPEO(ship, ts.services, true);
            ADD_FAILURE() << "a name of 1025 bytes was written";
        } catch (const Error &e) {
            EXPECT_NE(std::string(e.what()).find("is longer than 1024 bytes"), std::string::npos)
                << e.what();
            EXPECT_LT(std::string(e.what()).size(), 300u);
        }
    }
}

TEST(PeoWriter, AFailedSaveLeavesTheOldFile)
{
    const auto dir = fs::temp_directory_path() / ("hf_peo_writer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto path = dir / "ship.peo";
    WriteFileAtomically(path, std::string_view("old contents"));
    Ship ship = oneObjectShip();
    ship.model.objects[0].polygons[0].vertex2 = 7; // no such vertex: the normals fail
    TestServices ts;
    EXPECT_THROW(SavePEO(ship, ts.services, path, true), Error);
    // The error context is shared between calls, so it is read here, before the next failing save
    // can replace it.
    EXPECT_EQ(errorContext().errProcedure, "RedoFaceNormals");
    ship.model.objects[0].polygons[0].vertex2 = 2;
    ship.model.materials[0].textureIndex = 3; // no such texture: the material fails
    EXPECT_THROW(SavePEO(ship, ts.services, path, false), Error);
    const auto kept = ReadFileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");
    // One entry means that ship.peo is alone in the directory: the failed saves left no partial or
    // temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    ship.model.materials[0].textureIndex = 0;
    ts.switches.chkVNs = false;
    SavePEO(ship, ts.services, path, false);
    // The repaired model gives the size of the hand-built base file, so the failed saves left
    // nothing in the model that changes the length.
    EXPECT_EQ(fs::file_size(path), 318u);
    fs::remove_all(dir);
}

TEST(PeoWriter, LinksToRecordsThatAreNotWrittenFail)
{
    Ship ship = oneObjectShip();
    // Key 2 would become offset 68 + 112 = 180, where the materials begin, because just one object
    // is written. The build fails instead of storing that link.
    ship.model.objects[0].daughterKey = 2;
    TestServices ts;
    EXPECT_THROW(BuildPEO(ship, ts.services, false), Error);
}

TEST(PeoWriter, ColoursWithAFourthByteAreWrittenBlueFirst)
{
    Ship ship = oneObjectShip();
    ship.model.materials[0].diffuse = {30, 20, 10, 255};
    TestServices ts;
    const auto bytes = BuildPEO(ship, ts.services, false);
    // The materials start at 180, and diffuse comes after a 4-byte field and the ambient colour. A
    // colour whose fourth byte is 0 keeps its order, as the hand-built files show; with 255 the
    // first and third bytes change places.
    const std::size_t at = 180 + 8;
    EXPECT_EQ(std::vector<int>(bytes.begin() + at, bytes.begin() + at + 4),
              (std::vector<int>{10, 20, 30, 255}));
}

TEST(PeoWriter, MaterialFlagsAndMatrixElements)
{
    PeoMaterial m;
    EXPECT_EQ(convertMatFlags(m), 0);
    m.twoSided = m.selfIlluminated = true;
    EXPECT_EQ(convertMatFlags(m), 72);
    m.smoothing = m.flatShaded = m.baseColor = m.stripeColor = true;
    EXPECT_EQ(convertMatFlags(m), 126);
    // Each flag alone gives its own bit.
    const std::pair<bool PeoMaterial::*, int> bits[] = {
        {&PeoMaterial::smoothing, 2},    {&PeoMaterial::flatShaded, 4},
        {&PeoMaterial::twoSided, 8},     {&PeoMaterial::baseColor, 16},
        {&PeoMaterial::stripeColor, 32}, {&PeoMaterial::selfIlluminated, 64}};
    for (const auto &[flag, bit] : bits) {
        PeoMaterial one;
        one.*flag = true;
        EXPECT_EQ(convertMatFlags(one), bit);
    }

    Matrix x{};
    for (int k = 0; k < 16; ++k)
        x[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
    // Elements are numbered from 1, so number n reads index n - 1. Numbers outside 1 to 16 give 0
    // instead of reading past the array.
    EXPECT_EQ(GetMatrixElement(1, x), 1.0f);
    EXPECT_EQ(GetMatrixElement(16, x), 16.0f);
    EXPECT_EQ(GetMatrixElement(0, x), 0.0f);
    EXPECT_EQ(GetMatrixElement(17, x), 0.0f);
}

} // namespace
} // namespace hf
