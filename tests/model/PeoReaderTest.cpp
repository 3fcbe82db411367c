/*
 * Checks the PEO reader by saving small hand-built ships to bytes with BuildPEO, reading the bytes
 * back with importPEO, and comparing the model, log lines, prompts and reported errors with what
 * is expected. Some tests patch or cut the bytes between the two steps, so those reads start from
 * a valid file with one known change. TestServices records what the reader logs, asks and reports,
 * so a fresh instance is used wherever a test counts or lists those records. Objects come back
 * without the deleted ones, which shifts later indices down by one against the ship that was
 * saved.
 */
#include "model/PeoReader.h"

#include "model/ModelFaults.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace hf {
namespace {

using test::TestServices;

// A ship of both kinds of material, a three-level hierarchy, a deleted object and a shared one.
Ship sampleShip()
{
    // Link keys are one-based record numbers and 0 means none. The deleted object at index 2 gets
    // no record, so barrel at index 3 is record 3 and turret2 at index 4 is record 4, while hull
    // at index 0 is record 1. Adding or deleting objects here means redoing the keys and the
    // indices that the tests below rely on.
    Ship ship;
    auto &o = ship.model.objects;
    o.push_back(test::makeObject("hull", 6, 0.2f, 0));
    o.push_back(test::makeObject("turret", 3, 0.5f, 1));
    o.push_back(test::makeObject("lost", 2, 0.1f, 0));
    // The marker name and the flag are both set, so the object is deleted by either sign.
    o[2].name = kDeletedName;
    o[2].isDeleted = true;
    o.push_back(test::makeObject("barrel", 2, -0.4f, 1));
    o.push_back(test::makeObject("turret", 3, 0.5f, 1)); // a copy sharing turret's lists
    o[4].name = "turret2";
    // sharedWith is a zero-based object index, unlike the one-based keys below, and -1 stands for
    // not shared. Turret comes before the deleted object, so the value 1 is still right after a
    // read.
    o[4].sharedWith = 1;
    // The two turrets get opposite offsets in their matrices, which shows that objects sharing
    // lists still keep a matrix each.
    o[1].matrix[3] = 4.5f;
    o[4].matrix[3] = -4.5f;
    // Records: hull 1, turret 2, barrel 3, turret2 4.
    test::link(o[0], 0, 2, 0);
    test::link(o[1], 1, 3, 4);
    test::link(o[3], 2, 0, 0);
    test::link(o[4], 1, 0, 0);
    ship.model.materials = {test::makeMaterial(0, 30), test::makeMaterial(1, 40)};
    ship.model.textures = {{kNoTextureName, false, nullptr}, {"sample_hull", false, nullptr}};
    test::finishTables(ship);
    return ship;
}

bool read(Ship &ship, TestServices &ts, const std::vector<std::uint8_t> &bytes)
{
    // The bytes are handed over directly, so the path does not have to exist. It still matters for
    // the text, because the reader logs it in its opening line.
    NullTexturePort port;
    return importPEO(ship, ts.services, port, bytes, "/nowhere/ship.peo");
}

// A ship of one object, one material and no texture.
Ship oneObjectShip(PeoObject object)
{
    Ship ship;
    ship.model.objects.push_back(std::move(object));
    ship.model.materials = {test::makeMaterial(0)};
    ship.model.textures = {{kNoTextureName, false, nullptr}};
    test::finishTables(ship);
    return ship;
}

// The ship as the Sundering edition saves it.
std::vector<std::uint8_t> sunderingBytes(Ship &ship)
{
    TestServices ts;
    return BuildPEO(ship, ts.services, true);
}

// Compares a saved model with the one read back, pairing objects by position once the deleted ones
// are dropped from the saved side. The ASSERT lines leave only this function on failure, so the
// calling test goes on. They guard the indexing after them against lists of different length.
void expectSameModel(const ShipModel &saved, const ShipModel &back)
{
    std::vector<const PeoObject *> written;
    for (const PeoObject &o : saved.objects)
        if (!o.deleted())
            written.push_back(&o);
    ASSERT_EQ(back.objects.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const PeoObject &a = *written[i];
        const PeoObject &b = back.objects[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.flags, a.flags);
        EXPECT_EQ(b.polygons, a.polygons);
        EXPECT_EQ(b.vertices, a.vertices);
        // The saved side is redoneFaceNormals and not faceNormals, because those are the normals
        // that end up in the file.
        EXPECT_EQ(b.faceNormals, a.redoneFaceNormals);
        EXPECT_EQ(b.matrix, a.matrix);
        EXPECT_EQ(b.motherKey, a.motherKey);
        EXPECT_EQ(b.daughterKey, a.daughterKey);
        EXPECT_EQ(b.sisterKey, a.sisterKey);
        EXPECT_EQ(b.nVertexNormals, a.nVertexNormals);
        // With a count of zero the saved object may still hold vertex normals that were not
        // written, so the lists are compared only when some were saved. The count itself is
        // checked either way.
        if (a.nVertexNormals > 0) {
            EXPECT_EQ(b.vertexNormals, a.vertexNormals);
        }
    }
    ASSERT_EQ(back.materials.size(), saved.materials.size());
    for (std::size_t m = 0; m < saved.materials.size(); ++m) {
        const PeoMaterial &a = saved.materials[m];
        const PeoMaterial &b = back.materials[m];
        EXPECT_EQ(b.ambient, a.ambient);
        EXPECT_EQ(b.diffuse, a.diffuse);
        EXPECT_EQ(b.specular, a.specular);
        EXPECT_EQ(b.kAlpha, a.kAlpha);
        EXPECT_EQ(b.fullAmbient, a.fullAmbient);
        EXPECT_EQ(convertMatFlags(b), convertMatFlags(a));
        // Textures are compared by name through each model's own table, so the test does not
        // depend on equal texture numbering. The at() call throws on an index outside the table,
        // which fails the test instead of reading past the end.
        EXPECT_EQ(back.textures.at(static_cast<std::size_t>(b.textureIndex)).name,
                  saved.textures.at(static_cast<std::size_t>(a.textureIndex)).name);
    }
}

TEST(PeoReader, RoundTripsBothEditions)
{
    struct Case {
        bool expansion;
        bool vertexNormals;
    };
    // The switch for vertex normals is tried both ways for version 1026 and only switched on for
    // 1280.
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(c.expansion ? "1280" : (c.vertexNormals ? "1026 with normals" : "1026"));
        Ship ship = sampleShip();
        TestServices ts;
        ts.switches.chkVNs = c.vertexNormals;
        const auto bytes = BuildPEO(ship, ts.services, c.expansion);

        Ship back;
        TestServices rs;
        ASSERT_TRUE(read(back, rs, bytes));
        EXPECT_TRUE(rs.errors.reported.empty());
        EXPECT_EQ(back.model.peoVersion, c.expansion ? 1280 : 1026);
        expectSameModel(ship.model, back.model);
        // turret2 was index 4 when saved and is index 3 here, since the deleted object before it
        // is gone. The sharing is recognised without a question, which the empty prompt list below
        // confirms.
        EXPECT_EQ(back.model.objects[3].sharedWith, 1); // turret2 shares turret's lists
        EXPECT_NE(std::find(rs.log.boxLines.begin(), rs.log.boxLines.end(),
                            "-> ** Shared Object with turret**"),
                  rs.log.boxLines.end());
        EXPECT_TRUE(rs.prompts.asked.empty());

        // Written again, the file comes out the same.
        TestServices ws;
        // The second save needs the same switch as the first, or the two files could differ in
        // their vertex normals. Comparing whole files also covers fields that expectSameModel does
        // not look at.
        ws.switches.chkVNs = c.vertexNormals;
        EXPECT_EQ(BuildPEO(back, ws.services, c.expansion), bytes);
    }
}

TEST(PeoReader, ReadsTheBoxAndKeys)
{
    Ship ship = sampleShip();
    TestServices ts;
    const auto bytes = BuildPEO(ship, ts.services, true);
    Ship back;
    ASSERT_TRUE(read(back, ts, bytes));
    const PeoObject &hull = back.model.objects[0];
    EXPECT_EQ(hull.minCorner, (Vec3{0, 0, 0}));
    // The comparison is exact, so the depth is spelled as a float product instead of a rounded
    // decimal. The low corner is zero on each axis, which is why the extent below equals the high
    // corner.
    EXPECT_EQ(hull.maxCorner, (Vec3{7, 18, 0.2f * 6.0f}));
    EXPECT_EQ(hull.extent, (Vec3{7, 18, 0.2f * 6.0f}));
    // The mother of barrel is turret, record 2. Records start at byte 68 and take 116 bytes each,
    // so its record lies at 68 + (2 - 1) * 116 = 184.
    EXPECT_EQ(back.model.objects[2].motherOffset, 184);
    EXPECT_EQ(back.model.objects[2].motherKey, 2);
}

// The box keeps the first of equal corners (+0 before -0 or the other way) and passes over NaN,
// as a scan that moves a corner only on a strictly smaller or larger value does.
TEST(PeoReader, TheBoxKeepsTheFirstOfEqualCornersAndPassesOverNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> cases = {
        {0.0f, -0.0f, 1.0f}, {1.0f, -0.0f, 0.0f, 2.0f},   {-0.0f, 0.0f, -1.0f, -0.0f},
        {nan, 3.0f, -3.0f},  {2.0f, nan, -inf, inf, nan}, {5.0f},
    };
    for (const auto &xs : cases) {
        // A list of n values gives n vertices and n - 2 polygons, held at zero for the
        // single-value case. The vertices are then replaced, so only their count has to suit the
        // polygons.
        PeoObject o = test::makeObject("a", std::max(0, static_cast<int>(xs.size()) - 2));
        o.vertices.resize(xs.size());
        // One list feeds three axes: x takes the values as they are, y takes them negated, which
        // swaps low with high and flips the sign of zeros, and z takes them rotated by one, so
        // that its scan starts from another value.
        for (std::size_t i = 0; i < xs.size(); ++i)
            o.vertices[i] = {xs[i], -xs[i], xs[(i + 1) % xs.size()], 0, 0};
        Ship ship = oneObjectShip(o);
        const auto bytes = sunderingBytes(ship);
        Ship back;
        TestServices rs;
        ASSERT_TRUE(read(back, rs, bytes));
        // Both corners start at the first vertex. The remainder keeps the z index valid for a list
        // of one value, where 1 % 1 is 0.
        Vec3 low{xs[0], -xs[0], xs[1 % xs.size()]}, high = low;
        for (const PeoVertex &v : o.vertices) {
            const float at[3] = {v.x, v.y, v.z};
            float *lows[3] = {&low.x, &low.y, &low.z}, *highs[3] = {&high.x, &high.y, &high.z};
            for (int k = 0; k < 3; ++k) {
                // Comparisons with NaN are false, so a NaN never replaces a corner, but one in the
                // first vertex stays. For {nan, 3, -3} the x corners remain NaN, while z runs 3,
                // -3, nan and ends with low -3 and high 3.
                if (at[k] < *lows[k])
                    *lows[k] = at[k];
                if (at[k] > *highs[k])
                    *highs[k] = at[k];
            }
        }
        const PeoObject &a = back.model.objects[0];
        // Corners are compared as bit patterns, because == treats +0 and -0 as equal and a NaN as
        // different from itself. Both would defeat the purpose of this test.
        const auto bits = [](const Vec3 &v) {
            return std::array<std::uint32_t, 3>{std::bit_cast<std::uint32_t>(v.x),
                                                std::bit_cast<std::uint32_t>(v.y),
                                                std::bit_cast<std::uint32_t>(v.z)};
        };
        EXPECT_EQ(bits(a.minCorner), bits(low));
        EXPECT_EQ(bits(a.maxCorner), bits(high));
    }
}

TEST(PeoReader, SharingDetectionFollowsThePreference)
{
    Ship ship = sampleShip();
    // Without the link the two turrets are written with lists of their own. Their polygon counts
    // are both 3, against 6 for hull and 2 for barrel, so exactly one pair is left to ask about.
    // The same bytes are read three times below, and only the answer or the preference changes.
    ship.model.objects[4].sharedWith = -1; // equal counts, own lists: a question
    TestServices ts;
    const auto bytes = BuildPEO(ship, ts.services, false);
    {
        Ship back;
        TestServices rs;
        rs.prompts.answers = {MsgResult::Yes};
        ASSERT_TRUE(read(back, rs, bytes));
        ASSERT_EQ(rs.prompts.asked.size(), 1u);
        EXPECT_EQ(rs.prompts.asked[0].title, "Hullforge shared object detection");
        EXPECT_EQ(rs.prompts.asked[0].text,
                  "Hullforge thinks that turret2 can be made a 'shared copy' of turret ,\r\n -> do "
                  "you wish to share turret2 as a clone of turret ?\r\n\r\n(Objects that are in "
                  "fact MIRRORED copies of each other should NOT be shared!).");
        EXPECT_NE(std::find(rs.log.boxLines.begin(), rs.log.boxLines.end(),
                            "-> ** Detected Shared Object with turret**"),
                  rs.log.boxLines.end());
        EXPECT_EQ(rs.prompts.asked[0].buttons, MsgButtons::YesNoToAll);
        // A Yes gives the same result as lists that were shared in the file, though the log line
        // says detected.
        EXPECT_EQ(back.model.objects[3].sharedWith, 1);
    }
    {
        Ship back;
        TestServices rs;
        rs.prompts.answers = {MsgResult::No};
        ASSERT_TRUE(read(back, rs, bytes));
        EXPECT_EQ(back.model.objects[3].sharedWith, -1);
    }
    {
        Ship back;
        TestServices rs;
        // With the preference off the reader neither asks nor links, so each object keeps -1.
        rs.prefs.ObjectSharing = false;
        ASSERT_TRUE(read(back, rs, bytes));
        EXPECT_TRUE(rs.prompts.asked.empty());
        for (const PeoObject &o : back.model.objects)
            EXPECT_EQ(o.sharedWith, -1);
    }
}

TEST(PeoReader, UnknownVersionIsToldAndReadOn)
{
    Ship ship = sampleShip();
    TestServices ts;
    auto bytes = BuildPEO(ship, ts.services, false);
    // The version is stored low byte first at offset 8. Since 1026 is 0x0402, changing the low
    // byte from 02 to 03 gives 0x0403, which is 1027. The rest of the file keeps the valid 1026
    // layout, so reading on can succeed.
    bytes[8] = 0x03; // 1027
    Ship back;
    TestServices rs;
    ASSERT_TRUE(read(back, rs, bytes));
    ASSERT_EQ(rs.prompts.asked.size(), 1u);
    EXPECT_EQ(rs.prompts.asked[0].text,
              "Unknown PEO version detected: 1027\r\n\r\n ( instead of '1026' for Grenmarch / "
              "'1280' for Sundering )..");
    EXPECT_EQ(rs.prompts.asked[0].buttons, MsgButtons::OK);
    EXPECT_TRUE(rs.progress.panels.empty()); // the edition panel keeps its text
    // An unknown version is kept as 0, not as the number found in the file.
    EXPECT_EQ(back.model.peoVersion, 0);
    EXPECT_EQ(back.model.objects.size(), 4u);
}

// The progress lines of a read, box and levels, for a one-object file of the expansion.
TEST(PeoReader, ProgressLinesOfARead)
{
    PeoObject o;
    o.name = "A";
    o.flags = 5;
    o.matrix = test::identityMatrix();
    // The object brings no normals of its own. The edges from vertex 0 are (1.5, 0, 0) and (0, -2,
    // 0), their cross product is (0, 0, -3), and scaled to unit length that is the 0 0 -1 expected
    // for the face and its three vertices.
    o.vertices = {{0, 0, 0, 0, 0}, {1.5f, 0, 0, 0, 0}, {0, -2, 0, 0, 0}};
    PeoPolygon p;
    p.vertex1 = 1;
    p.vertex2 = 2;
    // In the expected polygon line the lowest three bits are left out and the next ones are shown
    // in groups of four: 341 >> 3 is 42, whose low four bits are 10, 341 >> 7 is 2, and 341 >> 11
    // is 0. That gives 0, 2 and 10 from high to low.
    p.flags = 341; // binary ...0 0000 0010 1010 1 in the 17-character text
    o.polygons = {p};
    Ship ship = oneObjectShip(o);
    // The expected offsets follow from the layout: the 68-byte header and one 116-byte record put
    // the matrix at 184, its 32 bytes lead to the polygon at 216, 40 bytes more to the vertices at
    // 256, three times 16 to the vertex normals at 304, the same again to the face normal at 352,
    // and 16 bytes to the end at 368.
    const auto bytes = sunderingBytes(ship);

    Ship back;
    TestServices rs;
    ASSERT_TRUE(read(back, rs, bytes));
    // The size shown in the log leaves out the 68 bytes of the header. It is computed here from
    // the real file, so a change in the length of the names does not break the test.
    const std::vector<std::string> box = {"Opening /nowhere/ship.peo...",
                                          "\r\n-> SUNDERING peo file at hand,",
                                          "     ( file size " + std::to_string(bytes.size() - 68)
                                              + " bytes, 'local size' is 0,",
                                          "        containing ONE object only,",
                                          "          1 public materials and 0 local ).",
                                          "\r\nLoading one material:",
                                          "- ' RMF99ba '      ( #0 & texture #0 )",
                                          "\r\n-> NOTE: object sharing is switched ON\r\n"};
    EXPECT_EQ(rs.log.boxLines, box);

    std::vector<std::string> object;
    // Once the stats line is seen the flag stays set, so everything logged after it is collected.
    // An extra line at the end therefore fails the comparison too. The level is put in front of
    // the text so that both are checked.
    bool inObject = false;
    for (const auto &line : rs.log.lines) {
        inObject = inObject || line.text == "-- Stats:";
        if (inObject)
            object.push_back(std::to_string(line.level) + " " + line.text);
    }
    // M0 184, P0 216, V0 256, W0 304, F0 352.
    const std::vector<std::string> expected = {
        "1 -- Stats:",
        "1    nPolygons: 1",
        "1       offset: 216",
        "1    nVertices: 3",
        "1       offset: 256",
        "1    nFaceNormals: 1",
        "1          offset: 352",
        "1    nVertNormals: 3",
        "1          offset: 304",
        "1   actual offset: 368",
        "2 -> Flags: 5",
        "3           00000000000000101",
        "2 -> Vertices: 3 @ 256",
        "3       v0:             0             0             0   norm: 1",
        "3       v1:           1.5             0             0   norm: 2",
        "3       v2:             0            -2             0   norm: 3",
        "2 -> FaceNormals: 1 @ 352",
        "3    fNormal 0: 0 0 -1",
        "2 -> VertexNormals: 3 @ 304",
        "3    vNormal 0: 0 0 -1",
        "3    vNormal 1: 0 0 -1",
        "3    vNormal 2: 0 0 -1",
        "2 -> Polygons: 1 @ 216",
        "1 -> Loading Polygons: 217",
        "3       0: vert:    0/   1/   2 mat:   0 normal:   0 flags:  341 0000 (0) 0010 (2) 1010 "
        "(10)"};
    EXPECT_EQ(object, expected);
    // The last status is empty, which clears the display after the polygons. The panel text below
    // is set because 1280 is a known version.
    EXPECT_EQ(rs.progress.statuses2,
              (std::vector<std::string>{"Vertices", "Normals", "Vert Normals", "Polygons", ""}));
    EXPECT_EQ(rs.progress.panels, (std::vector<std::pair<int, std::string>>{{2, "GM:S"}}));
}

TEST(PeoReader, DegeneratePolygonsAreCountedAndKept)
{
    PeoObject o = test::makeObject("a", 3);
    // This makes one of the three polygons name the same vertex twice. The reader counts it in the
    // log but must not drop it.
    o.polygons[1].vertex1 = 0;
    Ship ship = oneObjectShip(o);
    const auto bytes = sunderingBytes(ship);
    Ship back;
    TestServices rs;
    ASSERT_TRUE(read(back, rs, bytes));
    EXPECT_EQ(back.model.objects[0].polygons.size(), 3u);
    EXPECT_NE(std::find(rs.log.boxLines.begin(), rs.log.boxLines.end(),
                        "Polygon loader found 1 corrupt polys in 3 polys for object 0."),
              rs.log.boxLines.end());
}

// Polygon records patched with every field's extremes: the 16-bit fields come back sign
// extended, the others bit for bit, and each way a corner can repeat counts once.
TEST(PeoReader, PolygonRecordsDecodeEveryFieldWithItsSign)
{
    struct Case {
        std::int16_t v0, v1, v2, material;
        std::int32_t faceNormal;
        std::uint16_t flags, flags2;
        bool degenerate;
    };
    const Case cases[] = {
        {-1, -32768, 32767, -5, -123456789, 0x8000, 0xFFFF, false},
        {7, 7, 9, 0, 0x7FFFFFFF, 0x0001, 0x8001, true}, // corners 0 and 1
        {7, 9, 9, 32767, -1, 0xFFFF, 0x0000, true},     // corners 1 and 2
        {9, 7, 9, -32768, 65536, 0x7FFF, 0x1234, true}, // corners 0 and 2
        {-3, -3, -3, 1, 3, 0x00FF, 0xFF00, true},       // all three
        {-2, -1, 0, 0, 2, 0x5555, 0xAAAA, false},
    };
    const std::size_t n = std::size(cases);
    Ship ship = oneObjectShip(test::makeObject("a", static_cast<int>(n)));
    auto bytes = sunderingBytes(ship);
    // A first, unpatched read is used to find where the polygon records start, so the test holds
    // no fixed offset.
    Ship first;
    TestServices fs;
    ASSERT_TRUE(read(first, fs, bytes));
    std::size_t at = 0;
    // The prefix is 21 characters long and the number after it is one-based, as in 217 for a list
    // at byte 216, so one is taken off. If the line is missing, the offset stays 0 and the
    // assertion below stops the test before the header gets patched.
    for (const auto &line : fs.log.lines)
        if (line.text.rfind("-> Loading Polygons: ", 0) == 0)
            at = std::stoul(line.text.substr(21)) - 1;
    ASSERT_NE(at, 0u);
    // Writes the lowest bytes of a value, low byte first. For example -32768 arrives as 0x8000 and
    // with width 2 is stored as 00 80.
    const auto put = [&](std::size_t offset, std::uint32_t value, int width) {
        for (int b = 0; b < width; ++b)
            bytes[offset + static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(value >> (8 * b));
    };
    // These values would reveal a conversion on the way: a negative zero, a number too small for
    // normal precision, and large and small magnitudes. They are rotated by the polygon index, so
    // over the six polygons each of the six coordinate fields holds each value once.
    const float coordinates[6] = {-0.0f, 1e-40f, -3.5f, 65504.0f, 0.125f, -1e30f};
    for (std::size_t i = 0; i < n; ++i) {
        const Case &c = cases[i];
        // A record is 40 bytes: the face normal index at 0, three corners at 4, 6 and 8, the
        // material at 10, six floats from 12 to 35, and the two flag words at 36 and 38.
        const std::size_t r = at + 40 * i;
        put(r, static_cast<std::uint32_t>(c.faceNormal), 4);
        put(r + 4, static_cast<std::uint16_t>(c.v0), 2);
        put(r + 6, static_cast<std::uint16_t>(c.v1), 2);
        put(r + 8, static_cast<std::uint16_t>(c.v2), 2);
        put(r + 10, static_cast<std::uint16_t>(c.material), 2);
        for (int k = 0; k < 6; ++k)
            put(r + 12 + 4 * static_cast<std::size_t>(k),
                std::bit_cast<std::uint32_t>(coordinates[(k + i) % 6]), 4);
        put(r + 36, c.flags, 2);
        put(r + 38, c.flags2, 2);
    }
    Ship back;
    TestServices rs;
    read(back, rs, bytes); // the hostile indices may fail later steps; the list is read first
    ASSERT_FALSE(back.model.objects.empty());
    const auto &polygons = back.model.objects[0].polygons;
    ASSERT_EQ(polygons.size(), n);
    int degenerate = 0;
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const Case &c = cases[i];
        const PeoPolygon &p = polygons[i];
        // A corner stored as FF FF has to come back as -1 and not as 65535.
        EXPECT_EQ(p.vertex0, c.v0);
        EXPECT_EQ(p.vertex1, c.v1);
        EXPECT_EQ(p.vertex2, c.v2);
        EXPECT_EQ(p.material, c.material);
        EXPECT_EQ(p.faceNormal, c.faceNormal);
        // The cast compares the 16 stored bits, whatever sign the field gives them.
        EXPECT_EQ(static_cast<std::uint16_t>(p.flags), c.flags);
        EXPECT_EQ(static_cast<std::uint16_t>(p.flags2), c.flags2);
        const float got[6] = {p.s0, p.t0, p.s1, p.t1, p.s2, p.t2};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]),
                      std::bit_cast<std::uint32_t>(coordinates[(k + i) % 6]));
        // The file record has no place for this field, so it must keep its zero.
        EXPECT_EQ(p.work, 0);
        degenerate += c.degenerate;
    }
    // Four of the six table rows repeat a corner. The row with three equal corners counts once,
    // not three times.
    EXPECT_NE(std::find(rs.log.boxLines.begin(), rs.log.boxLines.end(),
                        "Polygon loader found " + std::to_string(degenerate) + " corrupt polys in "
                            + std::to_string(n) + " polys for object 0."),
              rs.log.boxLines.end());
}

// A log whose level-3 line of one list entry fails: the reader stops there, the lists read so
// far stay, a polygon or normal list keeps its full length with the entries after the failed
// one empty, and the box covers the vertices before the failed one.
class FailingLog : public test::RecordingLog {
public:
    explicit FailingLog(std::string start)
        : start_(std::move(start))
    {}
    void WriteLog(const std::string &text, int level) override
    {
        // The rfind call with position 0 tests for a prefix. The throw comes before the line is
        // recorded, so the failing line does not appear in the log.
        if (level == 3 && text.rfind(start_, 0) == 0)
            throw Error("log full");
        RecordingLog::WriteLog(text, level);
    }

private:
    std::string start_;
};

TEST(PeoReader, AFailedListLineLeavesTheListsAsReadUpToIt)
{
    Ship ship = oneObjectShip(test::makeObject("a", 6, 0.3f));
    const auto bytes = sunderingBytes(ship);
    const PeoObject &saved = ship.model.objects[0];
    ASSERT_GE(saved.vertices.size(), 4u);
    ASSERT_GE(saved.redoneFaceNormals.size(), 2u);

    // Reads the same bytes with a log that fails at the given line, while the other services stay
    // the normal test ones. The checks inside are EXPECT because ASSERT returns without a value
    // and cannot be used in a function that returns a ship.
    const auto readWith = [&](const std::string &failingLine) {
        FailingLog log(failingLine);
        TestServices rs;
        Services services{log, rs.prompts, rs.errors, rs.progress, rs.prefs, rs.switches};
        Ship back;
        NullTexturePort port;
        // A list the read could not finish is a damaged list: the read goes on.
        EXPECT_TRUE(importPEO(back, services, port, bytes, "ship.peo")) << failingLine;
        EXPECT_FALSE(back.model.damagedLists.empty()) << failingLine;
        return back;
    };
    {
        // Part of a vertex list is no list: the polygons would name the vertices it lacks, so
        // the object keeps neither.
        const Ship back = readWith("      v2:");
        const PeoObject &o = back.model.objects[0];
        EXPECT_TRUE(o.vertices.empty());
        EXPECT_TRUE(o.polygons.empty());
        EXPECT_EQ(o.minCorner, (Vec3{0, 0, 0}));
        EXPECT_EQ(o.maxCorner, (Vec3{0, 0, 0}));
        EXPECT_EQ(o.extent, (Vec3{0, 0, 0}));
    }
    {
        const Ship back = readWith("   fNormal 1:");
        const PeoObject &o = back.model.objects[0];
        ASSERT_EQ(o.faceNormals.size(), saved.redoneFaceNormals.size());
        // Entry 1 is stored before its line is logged, so it survives the failure and the empty
        // entries start at 2. The polygon list further down behaves the same way.
        EXPECT_EQ(o.faceNormals[1], saved.redoneFaceNormals[1]);
        for (std::size_t k = 2; k < o.faceNormals.size(); ++k)
            EXPECT_EQ(o.faceNormals[k], (Vec3{0, 0, 0})) << k;
    }
    {
        const Ship back = readWith("      1: vert:");
        const PeoObject &o = back.model.objects[0];
        ASSERT_EQ(o.polygons.size(), saved.polygons.size());
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(o.polygons[k].vertex0, saved.polygons[k].vertex0) << k;
            EXPECT_EQ(o.polygons[k].faceNormal, saved.polygons[k].faceNormal) << k;
            EXPECT_EQ(o.polygons[k].s1, saved.polygons[k].s1) << k;
        }
        for (std::size_t k = 2; k < o.polygons.size(); ++k)
            EXPECT_EQ(o.polygons[k], PeoPolygon{}) << k;
    }
}

TEST(PeoReader, EveryPrefixIsRejectedOrReadWithoutFault)
{
    Ship ship = sampleShip();
    TestServices ts;
    const auto bytes = BuildPEO(ship, ts.services, true);
    std::int32_t namesStart;
    // The first field of the first object record is the offset of that object's name, and hull's
    // name opens the names block, so this gives the end of the lists.
    std::memcpy(&namesStart, bytes.data() + 68, 4);
    // The four objects that are not deleted take 116 bytes each after the header, so the records
    // end at 68 + 464 = 532.
    const std::size_t recordsEnd = 68 + 4 * 116;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        Ship back;
        TestServices rs;
        // The detailed level makes the reader go through its per-entry log lines on cut files as
        // well.
        rs.log.logLevel = 3;
        const bool ok = read(back, rs, prefix);
        // A cut through the header or the object records fails the read. Any later cut
        // leaves lists or names outside the file: the ship opens as damaged, without them,
        // and is one the editor can show. Names are read up to their zero byte or the end of
        // the file, so a cut inside the names block only shortens them.
        if (n < recordsEnd) {
            EXPECT_FALSE(ok) << n;
            EXPECT_FALSE(rs.errors.reported.empty()) << n;
        } else {
            EXPECT_TRUE(ok) << n;
            EXPECT_EQ(ModelFaults(back.model), std::vector<std::string>{}) << n;
            ASSERT_EQ(back.model.objects.size(), 4u) << n;
            if (n <= static_cast<std::size_t>(namesStart)) {
                EXPECT_FALSE(back.model.damagedLists.empty()) << n;
                // Each damaged list is reported exactly once, so the two counts have to agree.
                EXPECT_EQ(rs.errors.reported.size(), back.model.damagedLists.size()) << n;
            }
        }
    }
}

// Patches one 32-bit field of a valid file and expects a clean failure naming the problem: a
// header or record field that is wrong fails the read, a list that cannot be read is left
// empty and the ship opens as damaged (a damaged face normal list takes the vertex normals
// behind it along).
TEST(PeoReader, HostileCountsAndOffsetsFailCleanly)
{
    Ship ship = sampleShip();
    TestServices ts;
    const auto good = BuildPEO(ship, ts.services, true);
    struct Case {
        std::size_t offset;
        std::int32_t value;
        const char *message;
        std::size_t damagedLists; // 0: the read fails
    };
    const std::size_t rec = 68; // first object record
    // The values probe different limits. A count of 30000 passes the 32767 limit but needs 3480000
    // bytes of records, more than the file has. A normal takes 16 bytes, so 0x10000000 of them
    // come to 2^32 bytes, which would wrap to 0 in 32-bit arithmetic and look like an empty list.
    const Case cases[] = {
        {40, -1, "object count of the file header is negative", 0},
        {40, 32768, "Overflow: the object count of the file header (32768) is above 32767", 0},
        {40, 30000, "objects of 116 bytes", 0},
        {24, 40000, "Overflow: the public material count", 0},
        {rec + 0, 1 << 30, "The name of object 0 offset", 1},
        {rec + 8, -5, "vertex count of object 0 is negative", 1},
        {rec + 8, 0x7FFFFFFF, "vertex list of object 0", 1},
        {rec + 24, -100, "vertex list of object 0", 1},
        {rec + 12, 0x7FFFFFF0, "face normal list of object 0", 2},
        {rec + 16, 0x10000000, "normal list of object 0", 1},
        {rec + 20, 0x0FFFFFFF, "polygon list of object 0", 1},
        {rec + 36, 0x7FFFFFFF, "polygon list of object 0", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        auto bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        Ship back;
        TestServices rs;
        EXPECT_EQ(read(back, rs, bytes), c.damagedLists > 0);
        // A failed read reports one error but lists no damage, so the expected number of errors is
        // at least one.
        ASSERT_EQ(rs.errors.reported.size(), std::max<std::size_t>(c.damagedLists, 1));
        EXPECT_NE(rs.errors.reported[0].description.find(c.message), std::string::npos)
            << rs.errors.reported[0].description;
        EXPECT_EQ(back.model.damagedLists.size(), c.damagedLists);
        if (c.damagedLists > 0) {
            // Read on: every object is there, and the counts follow the lists kept.
            ASSERT_EQ(back.model.objects.size(), 4u);
            const PeoObject &o = back.model.objects[0];
            EXPECT_EQ(o.nVertices, static_cast<std::int32_t>(o.vertices.size()));
            EXPECT_EQ(o.nFaceNormals, static_cast<std::int32_t>(o.faceNormals.size()));
            EXPECT_EQ(o.nVertexNormals, static_cast<std::int32_t>(o.vertexNormals.size()));
            EXPECT_EQ(o.nPolygons, static_cast<std::int32_t>(o.polygons.size()));
            // Damage in object 0 must not reach the others. Index 3 in the ship read back is index
            // 4 in the saved one, because the deleted object was not written.
            EXPECT_EQ(back.model.objects[3].polygons, ship.model.objects[4].polygons);
        }
    }
}

TEST(PeoReader, MissingFileFails)
{
    Ship ship;
    TestServices ts;
    NullTexturePort port;
    // This overload takes no bytes and has to open the path itself. A file that cannot be opened
    // ends in a false result and a single reported error, not in an exception that reaches the
    // caller.
    EXPECT_FALSE(importPEO(ship, ts.services, port, "/nonexistent/dir/ship.peo"));
    EXPECT_EQ(ts.errors.reported.size(), 1u);
}

} // namespace
} // namespace hf
