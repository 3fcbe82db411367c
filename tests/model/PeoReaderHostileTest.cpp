// The PEO reader on files made to hurt it: names and lists that are huge or overlap, and
// thousands of objects alike. Each must be read or refused quickly, within the memory goal of
// 20 times the file size plus 64 MB.

#include "model/PeoReader.h"

#include "base/QuietServices.h"
#include "model/ModelFaults.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"
#include "support/PeakMemory.h"
#include "support/PeoBytes.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hf {
namespace {

using test::PeoBytes;
using test::PeoRecordFields;
using test::TestServices;

constexpr std::int64_t kMegabyte = 1 << 20;

std::int64_t memoryGoal(std::size_t fileSize)
{
    return 20 * static_cast<std::int64_t>(fileSize) + 64 * kMegabyte;
}

struct ReadOutcome {
    bool ok = false;
    std::int64_t peakGrowth = 0;
};

ReadOutcome readWithin(Ship &ship, TestServices &ts, const std::vector<std::uint8_t> &bytes)
{
    NullTexturePort port;
    // Measured with a log that keeps nothing: the recording log holds every line in memory,
    // which the ship log on disk does not.
    QuietLog quiet(1);
    Services measured{quiet, ts.prompts, ts.errors, ts.progress, ts.prefs, ts.switches};
    ReadOutcome out;
    out.peakGrowth = test::PeakMemoryGrowth(
        [&] { out.ok = importPEO(ship, measured, port, bytes, "/nowhere/ship.peo"); });
    EXPECT_LE(out.peakGrowth, memoryGoal(bytes.size())) << bytes.size() << " byte file";
    // The lines it logs, from a second read that keeps them.
    TestServices again;
    again.prefs = ts.prefs;
    again.log.logLevel = 1;
    Ship scratch;
    importPEO(scratch, again.services, port, bytes, "/nowhere/ship.peo");
    for (const auto &line : again.log.lines)
        EXPECT_LE(line.text.size(), 300u);
    return out;
}

// No log line or error text carries more than the shown part of a name.
void expectShortTexts(const TestServices &ts)
{
    for (const auto &status : ts.progress.statuses)
        EXPECT_LE(status.size(), 300u);
    for (const auto &error : ts.errors.reported)
        EXPECT_LE(error.description.size(), 300u);
}

// objects records, each named by the text at one shared offset, with one untextured material.
std::vector<std::uint8_t> objectsNamedByOneBlock(std::int32_t objects, std::size_t nameLength)
{
    PeoBytes peo;
    peo.reserveRecords(objects);
    peo.appendMaterials({{}});
    const auto name = static_cast<std::int32_t>(peo.appendText(std::string(nameLength, 'A')));
    for (std::int32_t i = 0; i < objects; ++i) {
        PeoRecordFields r;
        r.nameOffset = name;
        peo.setRecord(i, r);
    }
    return peo.finish();
}

TEST(PeoReaderHostile, NameLongerThan1024BytesFailsNamingTheObject)
{
    // Two objects named by one megabyte of "A".
    const auto bytes = objectsNamedByOneBlock(2, 1 << 20);
    Ship ship;
    TestServices ts;
    EXPECT_FALSE(readWithin(ship, ts, bytes).ok);
    ASSERT_EQ(ts.errors.reported.size(), 1u);
    const std::string &error = ts.errors.reported[0].description;
    EXPECT_EQ(error, "The name of object 0 is longer than 1024 bytes (it starts \""
                         + std::string(200, 'A') + "...\")");
    expectShortTexts(ts);
}

TEST(PeoReaderHostile, NamesUpTo1024BytesAreReadWhole)
{
    for (const std::size_t length : {1023u, 1024u, 1025u}) {
        SCOPED_TRACE(length);
        Ship ship;
        TestServices ts;
        const bool ok = readWithin(ship, ts, objectsNamedByOneBlock(3, length)).ok;
        EXPECT_EQ(ok, length <= 1024);
        if (ok) {
            ASSERT_EQ(ship.model.objects.size(), 3u);
            EXPECT_EQ(ship.model.objects[2].name, std::string(length, 'A'));
        }
        expectShortTexts(ts);
    }
}

TEST(PeoReaderHostile, ManyObjectsNamedByOneBlockStayWithinTheMemoryGoal)
{
    // 1,600 records whose names all start at one megabyte block: refused at the first.
    {
        const auto bytes = objectsNamedByOneBlock(1600, 1 << 20);
        Ship ship;
        TestServices ts;
        EXPECT_FALSE(readWithin(ship, ts, bytes).ok);
        EXPECT_LE(ship.model.objects.size(), 1u);
    }
    // The same with a name of the longest length allowed: read, each name once.
    {
        const auto bytes = objectsNamedByOneBlock(1600, 1024);
        Ship ship;
        TestServices ts;
        EXPECT_TRUE(readWithin(ship, ts, bytes).ok);
        EXPECT_EQ(ship.model.objects.size(), 1600u);
        expectShortTexts(ts);
    }
}

// materials records naming one texture name of nameLength bytes, and one object.
std::vector<std::uint8_t> materialsNamingOneTexture(std::int32_t materials, std::size_t nameLength)
{
    PeoBytes peo;
    peo.reserveRecords(1);
    const std::size_t list = peo.size();
    peo.appendMaterials(std::vector<test::PeoMaterialFields>(static_cast<std::size_t>(materials)));
    const auto name = static_cast<std::int32_t>(peo.appendText(std::string(nameLength, 'T')));
    for (std::int32_t m = 0; m < materials; ++m)
        peo.put(list + 32 * static_cast<std::size_t>(m) + 20, name);
    PeoRecordFields r;
    r.nameOffset = name;
    if (nameLength > 1024)
        r.nameOffset = static_cast<std::int32_t>(peo.appendText("hull"));
    peo.setRecord(0, r);
    return peo.finish();
}

TEST(PeoReaderHostile, ManyMaterialsOnOneLongTextureName)
{
    // 32,767 materials naming one 1 MB texture name: every material goes without texture, the
    // error window shows the first once, one note names the damage, and the objects are read
    // as usual.
    {
        const auto bytes = materialsNamingOneTexture(32767, 1 << 20);
        Ship ship;
        TestServices ts;
        EXPECT_TRUE(readWithin(ship, ts, bytes).ok);
        ASSERT_EQ(ts.errors.reported.size(), 1u);
        EXPECT_NE(ts.errors.reported[0].description.find(
                      "The texture name of material 0 is longer than 1024 bytes"),
                  std::string::npos);
        EXPECT_EQ(ship.model.objects.size(), 1u);
        EXPECT_EQ(ship.model.materials.size(), 32767u);
        EXPECT_EQ(ship.model.damagedLists,
                  std::vector<std::string>{
                      "The texture names of 32767 materials (0, 1, 2, 3, 4, 5, 6, 7, 8, 9 and "
                      "32757 more) could not be read; they are left without texture."});
        expectShortTexts(ts);
    }
    // With a name of 1,024 bytes: one texture for all of them, each log line short.
    {
        const auto bytes = materialsNamingOneTexture(16000, 1024);
        Ship ship;
        TestServices ts;
        EXPECT_TRUE(readWithin(ship, ts, bytes).ok);
        EXPECT_TRUE(ts.errors.reported.empty());
        ASSERT_EQ(ship.model.textures.size(), 1u);
        EXPECT_EQ(ship.model.textures[0].name.size(), 1024u);
        EXPECT_EQ(ship.model.materials.size(), 16000u);
        expectShortTexts(ts);
    }
}

TEST(PeoReaderHostile, OverlappingListsEndTheReadPastTheBudget)
{
    // A thousand objects whose vertex lists are all the same megabyte.
    PeoBytes peo;
    const std::int32_t objects = 1000;
    peo.reserveRecords(objects);
    peo.appendMaterials({{}});
    const auto name = static_cast<std::int32_t>(peo.appendText("piece"));
    const auto vertices = static_cast<std::int32_t>(peo.appendZeros(1 << 20));
    for (std::int32_t i = 0; i < objects; ++i) {
        PeoRecordFields r;
        r.nameOffset = name;
        r.nVertices = (1 << 20) / 16;
        r.vertexOffset = vertices;
        peo.setRecord(i, r);
    }
    const auto bytes = peo.finish();
    Ship ship;
    TestServices ts;
    EXPECT_FALSE(readWithin(ship, ts, bytes).ok);
    ASSERT_EQ(ts.errors.reported.size(), 1u);
    EXPECT_NE(ts.errors.reported[0].description.find(
                  "the lists of this file add up to more than 8 times its size"),
              std::string::npos)
        << ts.errors.reported[0].description;
    // Well before the end, yet a few copies of a shared list are read as the format allows.
    EXPECT_GT(ship.model.objects.size(), 8u);
    EXPECT_LT(ship.model.objects.size(), 100u);
}

// objects records of one triangle each: with sameContent every record holds the same bytes
// at its own offsets, else each object's vertices differ.
std::vector<std::uint8_t> objectsAlike(std::int32_t objects, bool sameContent)
{
    PeoBytes peo;
    peo.reserveRecords(objects);
    peo.appendMaterials({{}});
    for (std::int32_t i = 0; i < objects; ++i) {
        PeoRecordFields r;
        r.nameOffset = static_cast<std::int32_t>(peo.appendText("part" + std::to_string(i)));
        const float x = sameContent ? 1.0f : static_cast<float>(i);
        const float vertices[12] = {0, 0, 0, 0, x, 0, 0, 0, 0, 1, 0, 0};
        r.nVertices = 3;
        r.vertexOffset = static_cast<std::int32_t>(peo.append(vertices, sizeof vertices));
        peo.appendZeros(4); // the third vertex: its last field
        r.nPolygons = 1;
        std::uint8_t polygon[40] = {};
        polygon[6] = 1; // vertex1 = 1
        polygon[8] = 2; // vertex2 = 2
        r.polygonOffset = static_cast<std::int32_t>(peo.append(polygon, sizeof polygon));
        peo.setRecord(i, r);
    }
    return peo.finish();
}

std::size_t sharedCount(const Ship &ship)
{
    return static_cast<std::size_t>(
        std::count_if(ship.model.objects.begin(), ship.model.objects.end(),
                      [](const PeoObject &o) { return o.sharedWith >= 0; }));
}

TEST(PeoReaderHostile, SharingAsksOnlyAboutIdenticalListsOncePerObject)
{
    // 2,000 objects of equal counts at different offsets, their lists different: no question.
    {
        Ship ship;
        TestServices ts;
        EXPECT_TRUE(readWithin(ship, ts, objectsAlike(2000, false)).ok);
        EXPECT_TRUE(ts.prompts.asked.empty());
        EXPECT_EQ(sharedCount(ship), 0u);
    }
    // Identical lists, every answer No: one question per object after the first.
    {
        Ship ship;
        TestServices ts;
        EXPECT_TRUE(readWithin(ship, ts, objectsAlike(2000, true)).ok);
        ASSERT_EQ(ts.prompts.asked.size(), 1999u);
        EXPECT_EQ(ts.prompts.asked[0].buttons, MsgButtons::YesNoToAll);
        EXPECT_EQ(ts.prompts.asked[5].text,
                  "Hullforge thinks that part6 can be made a 'shared copy' of part0 ,\r\n -> do "
                  "you wish to share part6 as a clone of part0 ?\r\n\r\n(Objects that are in "
                  "fact MIRRORED copies of each other should NOT be shared!).");
        EXPECT_EQ(sharedCount(ship), 0u);
    }
    // "No to All" ends the questions; "Yes to All" shares every later one without asking.
    for (const MsgResult first : {MsgResult::NoToAll, MsgResult::YesToAll}) {
        Ship ship;
        TestServices ts;
        ts.prompts.answers = {MsgResult::No, first};
        EXPECT_TRUE(readWithin(ship, ts, objectsAlike(2000, true)).ok);
        EXPECT_EQ(ts.prompts.asked.size(), 2u);
        EXPECT_EQ(sharedCount(ship), first == MsgResult::YesToAll ? 1998u : 0u);
        if (first == MsgResult::YesToAll) {
            EXPECT_EQ(ship.model.objects[1].sharedWith, -1);
            EXPECT_EQ(ship.model.objects[1999].sharedWith, 0);
        }
    }
}

TEST(PeoReaderHostile, ADamagedListIsLeftEmptyAndTheReadGoesOn)
{
    PeoBytes peo;
    peo.reserveRecords(3);
    peo.appendMaterials({{}});
    const float vertices[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    const auto vertexList = static_cast<std::int32_t>(peo.append(vertices, sizeof vertices));
    peo.appendZeros(4);
    for (std::int32_t i = 0; i < 3; ++i) {
        PeoRecordFields r;
        r.nameOffset = static_cast<std::int32_t>(peo.appendText("obj" + std::to_string(i)));
        r.nVertices = 3;
        r.vertexOffset = vertexList;
        r.nPolygons = i == 1 ? 5 : 0;
        r.polygonOffset = i == 1 ? 1 << 24 : 0; // far past the end
        r.matrix[12] = static_cast<float>(i);
        peo.setRecord(i, r);
    }
    Ship ship;
    TestServices ts;
    EXPECT_TRUE(readWithin(ship, ts, peo.finish()).ok);
    ASSERT_EQ(ts.errors.reported.size(), 1u);
    EXPECT_EQ(ts.errors.reported[0].context.errProcedure, "GetFaces");
    ASSERT_EQ(ship.model.damagedLists.size(), 1u);
    EXPECT_EQ(ship.model.damagedLists[0],
              "The polygon list of object 1 (obj1) could not be read; it is left empty.");
    ASSERT_EQ(ship.model.objects.size(), 3u);
    EXPECT_TRUE(ship.model.objects[1].polygons.empty());
    EXPECT_EQ(ship.model.objects[1].nPolygons, 0);
    EXPECT_EQ(ship.model.objects[1].vertices.size(), 3u);
    EXPECT_EQ(ship.model.objects[2].name, "obj2");
    EXPECT_EQ(ship.model.objects[2].vertices.size(), 3u);
    EXPECT_EQ(ship.model.objects[2].matrix[3], 2.0f);
}

// A vertex list or a name that cannot be read costs only that object its lists or its name:
// the ship is one the editor can show, and it opens as damaged.
TEST(PeoReaderHostile, AnObjectWithoutItsVerticesOrNameStillMakesAShip)
{
    struct Case {
        const char *what;
        bool badVertices; // object 1's vertex list lies outside the file
        bool badName;     // object 1's name lies outside the file
        std::string damaged;
        std::string procedure;
    };
    const std::int32_t pastTheEnd = 1 << 24;
    const Case cases[] = {
        {"vertex list past the end", true, false,
         "The vertex list of object 1 (obj1) could not be read; it is left empty, and so is its "
         "polygon list.",
         "GetVertices"},
        {"name past the end", false, true,
         "The name of object 1 could not be read; it is named Object2.", "importPEO"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PeoBytes peo;
        peo.reserveRecords(3);
        peo.appendMaterials({{}});
        const float vertices[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
        const auto vertexList = static_cast<std::int32_t>(peo.append(vertices, sizeof vertices));
        std::uint8_t polygon[40] = {};
        polygon[6] = 1; // corners 0, 1, 2
        polygon[8] = 2;
        const auto polygonList = static_cast<std::int32_t>(peo.append(polygon, sizeof polygon));
        for (std::int32_t i = 0; i < 3; ++i) {
            PeoRecordFields r;
            r.nameOffset = static_cast<std::int32_t>(peo.appendText("obj" + std::to_string(i)));
            r.nVertices = 3;
            r.vertexOffset = vertexList;
            r.nPolygons = 1;
            r.polygonOffset = polygonList;
            r.mother = i == 0 ? 0 : 68;
            if (i == 1) {
                if (c.badVertices)
                    r.vertexOffset = pastTheEnd;
                if (c.badName)
                    r.nameOffset = pastTheEnd;
            }
            peo.setRecord(i, r);
        }
        Ship ship;
        TestServices ts;
        EXPECT_TRUE(readWithin(ship, ts, peo.finish()).ok);
        ASSERT_EQ(ts.errors.reported.size(), 1u);
        EXPECT_EQ(ts.errors.reported[0].context.errProcedure, c.procedure);
        EXPECT_EQ(ship.model.damagedLists, std::vector<std::string>{c.damaged});
        const auto &objects = ship.model.objects;
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(objects[1].name, c.badName ? "Object2" : "obj1");
        EXPECT_EQ(objects[1].vertices.size(), c.badVertices ? 0u : 3u);
        EXPECT_EQ(objects[1].polygons.size(), c.badVertices ? 0u : 1u);
        EXPECT_EQ(objects[1].nVertices, static_cast<std::int32_t>(objects[1].vertices.size()));
        EXPECT_EQ(objects[1].nPolygons, static_cast<std::int32_t>(objects[1].polygons.size()));
        EXPECT_EQ(objects[1].motherKey, 1);
        EXPECT_EQ(objects[2].name, "obj2");
        EXPECT_EQ(objects[2].polygons.size(), 1u);
        EXPECT_EQ(ModelFaults(ship.model), std::vector<std::string>{});
    }
}

} // namespace
} // namespace hf
