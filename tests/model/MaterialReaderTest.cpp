/*
 * Builds small PEO-shaped byte images in memory, runs GetMaterials over them and compares what
 * lands in the ship, the error list, the logs and the texture port. peoBytes lays out header,
 * records and names; readMaterials then runs the reader from a position in the header and checks
 * that this position comes back. Results are read from ship.model, failures from the TestServices
 * object, and calls to the texture side from FakeTexturePort, or dropped by NullTexturePort where
 * a test has no interest in them. The tests share no state, and loops over cases create a fresh
 * ship, services and port on each pass.
 */
#include "model/MaterialReader.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <random>

namespace hf {
namespace {

using Bytes4 = std::array<std::uint8_t, 4>;

// One material record as the file lays it out (32 bytes). textureName -1 writes offset 0;
// otherwise it names an entry of the names block; rawOffset, when set, is written as is.
struct MaterialRecord {
    // The fourth byte picks the order of the other three: non-zero means blue, green, red, and 0
    // means red, green, blue.
    Bytes4 ambient{};
    Bytes4 diffuse{};
    Bytes4 specular{};
    float kAlpha = 1.0f;
    // Must stay below the number of names given to peoBytes, which indexes its offset table with
    // it unchecked.
    int textureName = -1;
    // Wins over textureName, so a test can write offsets that point nowhere, such as -1 or 4000.
    std::optional<std::int32_t> rawOffset;
    std::uint16_t flags = 0;
    std::int16_t fullAmbient = 0;
};

// Offsets in the file count from its first byte, so this is both the end of the header and the
// position of the first record.
constexpr std::int32_t kListOffset = 68;

// A PEO-shaped byte image: a 68-byte header with the given identifier, the material list at
// offset 68 and a names block behind it. Only what the material reader looks at is filled.
std::vector<std::uint8_t> peoBytes(const std::vector<MaterialRecord> &materials,
                                   const std::vector<std::string> &names,
                                   const std::string &identifier = "RMF99ba",
                                   bool terminateLastName = true)
{
    BinaryWriter w;
    w.fixedString(identifier, 8);
    w.i32(1280);
    w.zeros(68 - 12);
    std::vector<std::int32_t> nameOffsets;
    // Records come before the names they point to, so the name offsets are worked out before
    // anything is written. With three records and the names Hull and Deck, the names start at 68 +
    // 3 * 32 = 164, and Deck follows at 164 + 4 + 1 = 169.
    std::int32_t at = kListOffset + 32 * static_cast<std::int32_t>(materials.size());
    for (const std::string &n : names) {
        nameOffsets.push_back(at);
        at += static_cast<std::int32_t>(n.size()) + 1;
    }
    for (const MaterialRecord &m : materials) {
        // The fields must add up to the 32 bytes used for the name offsets: 4 here, 12 of colours,
        // 4 for kAlpha, 4 for the name offset, 2 for the flags, 2 for fullAmbient and 4 of filler.
        // A field added here without changing that 32 would shift each name away from its offset.
        w.i32(0);
        w.raw(m.ambient);
        w.raw(m.diffuse);
        w.raw(m.specular);
        w.f32(m.kAlpha);
        w.i32(m.rawOffset
                  ? *m.rawOffset
                  : (m.textureName < 0 ? 0 : nameOffsets[static_cast<std::size_t>(m.textureName)]));
        w.u16(m.flags);
        w.i16(m.fullAmbient);
        w.u16(0xABAB);
        w.u16(0xABAB);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Just the last name may lack its zero byte. The offsets above count one for each name, so
        // leaving out an earlier terminator would make the following offsets wrong and run two
        // names together.
        if (terminateLastName || i + 1 < names.size())
            w.zeroTerminated(names[i]);
        else
            w.fixedString(names[i], names[i].size());
    }
    return w.take();
}

// The fourth component defaults to 0, and the expected colours leave it there even where the
// file's fourth byte is 255.
PeoColour colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 0)
{
    return {r, g, b, a};
}

// Packs the six booleans back into the bit positions they have in the record's flags, so one
// number can be compared per case. File flags 0x0042 should come back as 2 + 64 = 66; bits 1, 128
// and above have no boolean and drop out.
int flagBits(const PeoMaterial &m)
{
    return (m.smoothing ? 2 : 0) | (m.flatShaded ? 4 : 0) | (m.twoSided ? 8 : 0)
           | (m.baseColor ? 16 : 0) | (m.stripeColor ? 32 : 0) | (m.selfIlluminated ? 64 : 0);
}

struct Row {
    std::string name;
    // False when the port was given a null texture; width is then 0.
    bool withSizes;
    int width;
};
struct Thumb {
    std::string name;
    fs::path path;
    // Not owned: it is kept to compare identity with the image a test put into readable, which
    // must outlive the comparison.
    const Image32 *image;
};

// Records what the material reader hands to the texture road. Files named in readable load
// (by their name on disk); every other file fails to load.
class FakeTexturePort : public TexturePort {
public:
    std::optional<LoadedTexture> LoadTexture(const fs::path &lifPath, bool drawTeamColours,
                                             Services &) override
    {
        // Logged before the lookup, so a load that fails counts as an attempt too.
        loadCalls.push_back(lifPath);
        teamColours.push_back(drawTeamColours);
        // The key is the bare file name, compared case-sensitively. It has to be spelled as on
        // disk (HULL.LIF), not as in the material record (Hull).
        auto it = readable.find(lifPath.filename().string());
        if (it == readable.end())
            return std::nullopt;
        return it->second;
    }
    void AddTextureRow(const std::string &name, const LoadedTexture *loaded) override
    {
        rows.push_back({name, loaded != nullptr, loaded ? loaded->width : 0});
    }
    void AddThumbnail(const std::string &name, const fs::path &lifPath,
                      const LoadedTexture *loaded) override
    {
        thumbs.push_back({name, lifPath, loaded ? loaded->image.get() : nullptr});
    }
    void SetThumbnailCaption(const std::string &text) override { caption = text; }

    std::map<std::string, LoadedTexture> readable;
    std::vector<fs::path> loadCalls;
    // Runs parallel to loadCalls: entry i belongs to load i.
    std::vector<bool> teamColours;
    std::vector<Row> rows;
    std::vector<Thumb> thumbs;
    // Holds the latest caption; earlier ones are overwritten.
    std::string caption;
};

// Runs the reader from a position inside the file and checks that it is restored.
void readMaterials(Ship &ship, test::TestServices &t, TexturePort &port,
                   const std::vector<std::uint8_t> &bytes, std::int32_t count,
                   const fs::path &folder = {}, std::int32_t listOffset = kListOffset)
{
    BinaryReader reader(bytes);
    // Position 12 is neither the start nor the list offset, so a reader that rewinds to 0 or stays
    // behind the list is noticed. The check also covers calls that fail, since the tests for bad
    // counts and bad names come through here.
    reader.seek(12);
    GetMaterials(ship, t.services, port, reader, folder, count, listOffset);
    EXPECT_EQ(reader.pos(), 12u);
}

// Each case reads a single record and differs from its neighbours in one respect: the fourth
// colour byte, the colour switch, the flags, or the texture offset and identifier.
TEST(MaterialReaderTest, ColourFlagAndTextureNameCases)
{
    struct Case {
        const char *what;
        MaterialRecord record;
        bool switchColours;
        const char *identifier;
        // This colour depends on the fourth byte and on the switch. The bytes 10, 20, 30, 255 give
        // (30, 20, 10) normally and (10, 20, 30) with switched colours.
        PeoColour ambient;
        // Keeps the order of the bytes in the file in each case, whatever the fourth byte or the
        // switch says.
        PeoColour rmAmbient;
        // Expected flags in the form flagBits returns, not the raw value from the record.
        int flags;
        std::string textureName;
    };
    const Bytes4 bgr{10, 20, 30, 255};
    const Bytes4 rgb{10, 20, 30, 0};
    // Flags not listed in a record stay 0. In 0x8002 the top bit cancels the whole field, so bit 2
    // is not reported as smoothing. In 0x01FF the top bit is clear and the six known bits remain:
    // 2 + 4 + 8 + 16 + 32 + 64 = 126.
    const Case cases[] = {
        {"fourth byte set: blue, green, red",
         {bgr, {}, {}, 1, 0, std::nullopt},
         false,
         "RMF99ba",
         colour(30, 20, 10),
         colour(10, 20, 30),
         0,
         "Hull"},
        {"fourth byte 0: red, green, blue",
         {rgb, {}, {}, 1, 0, std::nullopt},
         false,
         "RMF99ba",
         colour(10, 20, 30),
         colour(10, 20, 30),
         0,
         "Hull"},
        {"switched colours",
         {bgr, {}, {}, 1, 0, std::nullopt},
         true,
         "RMF99ba",
         colour(10, 20, 30),
         colour(10, 20, 30),
         0,
         "Hull"},
        {"top bit set reads as no flag",
         {rgb, {}, {}, 1, 0, {}, 0x8002},
         false,
         "RMF99ba",
         colour(10, 20, 30),
         colour(10, 20, 30),
         0,
         "Hull"},
        {"smoothing and self-illuminated",
         {rgb, {}, {}, 1, 0, {}, 0x0042},
         false,
         "RMF99ba",
         colour(10, 20, 30),
         colour(10, 20, 30),
         2 | 64,
         "Hull"},
        {"all six flags, other bits ignored",
         {rgb, {}, {}, 1, 0, {}, 0x01FF},
         false,
         "RMF99ba",
         colour(10, 20, 30),
         colour(10, 20, 30),
         126,
         "Hull"},
        {"offset 0 is no texture",
         {rgb, {}, {}, 1, -1, std::nullopt},
         false,
         "RMF99ba",
         colour(10, 20, 30),
         colour(10, 20, 30),
         0,
         kNoTextureName},
        {"offset 0 under another identifier is still no texture",
         {rgb, {}, {}, 1, -1, std::nullopt},
         false,
         "Tamko's",
         colour(10, 20, 30),
         colour(10, 20, 30),
         0,
         kNoTextureName},
    };
    for (const Case &c : cases) {
        const auto bytes = peoBytes({c.record}, {"Hull"}, c.identifier);
        Ship ship;
        test::TestServices t;
        t.switches.chkSwitchClrs = c.switchColours;
        NullTexturePort port;
        readMaterials(ship, t, port, bytes, 1);
        // Stops the test before the indexing below. The message may use the first error because it
        // is evaluated only when the list is not empty.
        ASSERT_TRUE(t.errors.reported.empty())
            << c.what << ": " << t.errors.reported[0].description;
        ASSERT_EQ(ship.model.materials.size(), 1u) << c.what;
        const PeoMaterial &m = ship.model.materials[0];
        EXPECT_EQ(m.ambient, c.ambient) << c.what;
        EXPECT_EQ(m.rmAmbient, c.rmAmbient) << c.what;
        EXPECT_EQ(flagBits(m), c.flags) << c.what;
        // rmEmissive has no flag of its own; it follows the self-illuminated bit, 64.
        EXPECT_EQ(m.rmEmissive, (c.flags & 64) != 0) << c.what;
        // A material without texture still gets an entry in the table, named kNoTextureName, so
        // its textureIndex is 0 and not a special value.
        ASSERT_EQ(ship.model.textures.size(), 1u) << c.what;
        EXPECT_EQ(ship.model.textures[0].name, c.textureName) << c.what;
        EXPECT_EQ(m.textureIndex, 0) << c.what;
    }
}

TEST(MaterialReaderTest, MaterialsShareTextureEntriesAndLogEachMaterial)
{
    std::vector<MaterialRecord> records(4);
    // In field order: three colours, kAlpha 0.5, name 0, no raw offset, flags 0, fullAmbient 7.
    // The diffuse colour has a non-zero fourth byte and is expected reversed as (6, 5, 4), while
    // the specular one ends in 0 and keeps its order.
    records[0] = {{1, 2, 3, 0}, {4, 5, 6, 7}, {8, 9, 10, 0}, 0.5f, 0, {}, 0, 7};
    records[1].textureName = 0;
    records[2].textureName = 1;
    records[3].textureName = 2; // "hull": names compare case-sensitively
    const auto bytes = peoBytes(records, {"Hull", "Deck", "hull"});
    Ship ship;
    test::TestServices t;
    NullTexturePort port;
    readMaterials(ship, t, port, bytes, 4);
    ASSERT_TRUE(t.errors.reported.empty());
    EXPECT_EQ(ship.model.nMaterials, 4);
    const PeoMaterial &m = ship.model.materials[0];
    EXPECT_EQ(m.diffuse, colour(6, 5, 4));
    EXPECT_EQ(m.specular, colour(8, 9, 10));
    EXPECT_EQ(m.rmSpecular, colour(8, 9, 10));
    EXPECT_EQ(m.kAlpha, 0.5f);
    EXPECT_EQ(m.fullAmbient, 7);
    // The stored position counts from one: the record at offset 68 is expected to hold 69.
    EXPECT_EQ(m.listPosition, kListOffset + 1);
    std::vector<std::int32_t> indices;
    for (const PeoMaterial &mat : ship.model.materials)
        indices.push_back(mat.textureIndex);
    // Entries are numbered in order of first use. The second material finds Hull already there and
    // reuses entry 0; Deck becomes 1, and hull becomes 2 because its case differs.
    EXPECT_EQ(indices, (std::vector<std::int32_t>{0, 0, 1, 2}));
    ASSERT_EQ(ship.model.textures.size(), 3u);
    EXPECT_EQ(ship.model.textures[2].name, "hull");
    // The whole list is compared, so an extra or missing line fails as well. Materials are counted
    // from 0, and the two that share Hull show the same texture number.
    EXPECT_EQ(t.log.boxLines, (std::vector<std::string>{
                                  "\r\nLoading 4 materials:",
                                  "- ' Hull '      ( #0 & texture #0 )",
                                  "- ' Hull '      ( #1 & texture #0 )",
                                  "- ' Deck '      ( #2 & texture #1 )",
                                  "- ' hull '      ( #3 & texture #2 )",
                              }));

    // One material changes the heading to its singular form. Record 1 names entry 0, so it still
    // fits an image holding a single name.
    Ship one;
    test::TestServices t1;
    readMaterials(one, t1, port, peoBytes({records[1]}, {"Hull"}), 1);
    ASSERT_FALSE(t1.log.boxLines.empty());
    EXPECT_EQ(t1.log.boxLines[0], "\r\nLoading one material:");
}

TEST(MaterialReaderTest, BadCountsAndOffsetsFailWithoutTouchingTheTables)
{
    // 105 bytes long: 68 of header, one record of 32 and Hull with its terminator. The image
    // itself is valid, so a failure can come from nothing but the count or the list offset passed
    // along with it.
    const auto good = peoBytes({MaterialRecord{{}, {}, {}, 1, 0, std::nullopt}}, {"Hull"});
    struct Case {
        const char *what;
        std::vector<std::uint8_t> bytes;
        std::int32_t count;
        std::int32_t listOffset;
        // The expected error step is the count and the list offset joined by a bar, as they were
        // passed in, even when they are negative.
        std::string step;
    };
    // A count of 5000000 would need 160,000,000 bytes of records, so it has to be refused against
    // the 105 bytes present.
    const Case cases[] = {
        {"count 0", good, 0, kListOffset, "0|68"},
        {"negative count", good, -3, kListOffset, "-3|68"},
        {"count beyond the file", good, 5000000, kListOffset, "5000000|68"},
        {"list offset beyond the file", good, 1, 9999, "1|9999"},
        {"negative list offset", good, 1, -4, "1|-4"},
    };
    for (const Case &c : cases) {
        Ship ship;
        test::TestServices t;
        FakeTexturePort port;
        readMaterials(ship, t, port, c.bytes, c.count, {}, c.listOffset);
        ASSERT_EQ(t.errors.reported.size(), 1u) << c.what;
        EXPECT_EQ(t.errors.reported[0].context.errModule, "modPeo") << c.what;
        EXPECT_EQ(t.errors.reported[0].context.errProcedure, "GetMaterials") << c.what;
        EXPECT_EQ(t.errors.reported[0].context.errStep, c.step) << c.what;
        // The checks on counts and offsets come before anything is stored: neither table holds a
        // partial entry and the port has received no row.
        EXPECT_TRUE(ship.model.materials.empty()) << c.what;
        EXPECT_TRUE(ship.model.textures.empty()) << c.what;
        EXPECT_TRUE(port.rows.empty()) << c.what;
        // The ship is a damaged one: saved over its file, it would lose its materials.
        EXPECT_EQ(
            ship.model.damagedLists,
            std::vector<std::string>{"The material list could not be read; it is left empty."})
            << c.what;
    }
}

// A bad texture name costs its own material its texture and nothing else: the materials around
// it keep theirs, the error window shows the first bad name once, and each is noted as damage.
TEST(MaterialReaderTest, ABadTextureNameLeavesOnlyItsMaterialWithoutTexture)
{
    struct Case {
        const char *what;
        std::vector<std::int32_t> badOffsets; // materials 1, 2, ...: raw texture name offsets
        // One error is expected per file, and it names the first bad material, however many
        // follow.
        std::string error;
        std::string damaged; // the one note for the list
    };
    const std::string one =
        "The texture name of material 1 could not be read; the material is left without texture.";
    // The note lists up to ten material numbers and sums up the rest: with twelve bad names it
    // prints 1 to 10 and then "and 2 more". A single bad name gets the singular sentence instead.
    const Case cases[] = {
        {"beyond the file",
         {4000},
         "The texture name of material 1 (offset 4000) lies outside the file",
         one},
        {"negative", {-1}, "The texture name of material 1 (offset -1) lies outside the file", one},
        {"two of them",
         {-1, 5000},
         "The texture name of material 1 (offset -1) lies outside the file",
         "The texture names of 2 materials (1, 2) could not be read; they are left without "
         "texture."},
        {"a dozen of them", std::vector<std::int32_t>(12, -1),
         "The texture name of material 1 (offset -1) lies outside the file",
         "The texture names of 12 materials (1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more) could not "
         "be read; they are left without texture."},
    };
    for (const Case &c : cases) {
        // Good materials stand at both ends with the bad ones between them. A bad material's index
        // therefore equals the number in the messages, and the last one shows that reading went on
        // after the damage.
        std::vector<MaterialRecord> records(1);
        records[0].textureName = 0;
        records[0].ambient = {1, 2, 3, 0};
        for (const std::int32_t offset : c.badOffsets) {
            MaterialRecord bad;
            bad.rawOffset = offset;
            // A colour and a flag that differ from the defaults show that the rest of a bad record
            // is still read.
            bad.ambient = {7, 8, 9, 0};
            bad.flags = 8;
            records.push_back(bad);
        }
        MaterialRecord last;
        last.textureName = 1;
        records.push_back(last);
        const auto bytes = peoBytes(records, {"Hull", "Deck"});
        const auto count = static_cast<std::int32_t>(records.size());

        Ship ship;
        test::TestServices t;
        FakeTexturePort port;
        readMaterials(ship, t, port, bytes, count);
        ASSERT_EQ(t.errors.reported.size(), 1u) << c.what;
        EXPECT_EQ(t.errors.reported[0].description, c.error) << c.what;
        EXPECT_EQ(t.errors.reported[0].context.errProcedure, "GetMaterials") << c.what;
        const ShipModel &m = ship.model;
        ASSERT_EQ(m.materials.size(), records.size()) << c.what;
        // Looks up the name through the material's index. at() throws on an index outside the
        // table, so a wrong textureIndex fails the test instead of reading past the end.
        const auto textureOf = [&](std::size_t k) {
            return m.textures.at(static_cast<std::size_t>(m.materials[k].textureIndex)).name;
        };
        EXPECT_EQ(textureOf(0), "Hull") << c.what;
        EXPECT_EQ(m.materials[0].ambient, colour(1, 2, 3)) << c.what;
        EXPECT_EQ(textureOf(records.size() - 1), "Deck") << c.what;
        ASSERT_EQ(m.damagedLists.size(), 1u) << c.what;
        // Covers the bad materials, from 1 to the last but one. With twelve of them there are 14
        // records and k runs from 1 to 12.
        for (std::size_t k = 1; k + 1 < records.size(); ++k) {
            EXPECT_EQ(textureOf(k), kNoTextureName) << c.what;
            EXPECT_EQ(m.materials[k].ambient, colour(7, 8, 9)) << c.what;
            EXPECT_TRUE(m.materials[k].twoSided) << c.what;
        }
        EXPECT_EQ(m.damagedLists[0], c.damaged) << c.what;
        // Every texture still reaches the texture list.
        EXPECT_EQ(port.rows.size(), m.textures.size()) << c.what;
    }
}

// The image ends on the last letter of Hull, at 68 + 32 + 4 = 104 bytes. The end of the file has
// to stop the name just as a zero byte would.
TEST(MaterialReaderTest, TextureNameRunsToTheEndOfTheFileWithoutTerminator)
{
    const auto bytes =
        peoBytes({MaterialRecord{{}, {}, {}, 1, 0, std::nullopt}}, {"Hull"}, "RMF99ba", false);
    Ship ship;
    test::TestServices t;
    NullTexturePort port;
    readMaterials(ship, t, port, bytes, 1);
    ASSERT_TRUE(t.errors.reported.empty());
    EXPECT_EQ(ship.model.textures.at(0).name, "Hull");
}

// A folder on disk that lasts as long as the object. It holds a subfolder named model, so a test
// can also put files one level above the model folder.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        // The random number keeps test runs going on at the same time out of each other's files.
        path_ = fs::temp_directory_path() / ("hf-materials-" + std::to_string(rd()));
        fs::create_directories(path_ / "model");
    }
    ~TempFolder()
    {
        // With an error code, a failed removal is reported there and not thrown, which matters
        // inside a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }
    void write(const fs::path &file, const std::string &text) const
    {
        // The path is relative to the folder, and its parent must exist already. The temporary
        // stream closes at the end of the statement, so the text is on disk when write returns.
        std::ofstream(path_ / file, std::ios::binary) << text;
    }

private:
    fs::path path_;
};

TEST(MaterialReaderTest, TexturesTravelThroughThePortByPlainNamesOnly)
{
    TempFolder temp;
    const fs::path model = temp.path() / "model";
    temp.write("model/HULL.LIF", "lif");     // found case-insensitively, loads
    temp.write("model/Deck.LiF", "broken");  // exists, cannot be read
    temp.write("model/Hull.bmp", "keep me"); // a bitmap beside the LiF stays as it is
    temp.write("evil.LiF", "outside");       // what "..\evil" would reach

    // Five materials cover five outcomes in order: loaded, found but unreadable, missing, not a
    // plain name, and no texture at all.
    std::vector<MaterialRecord> records(5);
    for (int i = 0; i < 4; ++i)
        records[static_cast<std::size_t>(i)].textureName = i;
    records[4].textureName = -1;
    const auto bytes = peoBytes(records, {"Hull", "Deck", "Gone", "..\\evil"});

    Ship ship;
    test::TestServices t;
    FakeTexturePort port;
    auto image = std::make_shared<const Image32>(64, 32);
    // The one file that loads. Deck.LiF exists on disk but is left out here, so the port fails to
    // load it.
    port.readable["HULL.LIF"] = LoadedTexture{64, 32, 5, image};
    // ship.peo need not exist, because just the folder part of the path is used to look for
    // textures.
    readMaterials(ship, t, port, bytes, 5, ModelFolderFromPath(TextFromPath(model) + "/ship.peo"));
    ASSERT_TRUE(t.errors.reported.empty()) << t.errors.reported[0].description;

    // Two loads for five textures: Gone has no file, ..\evil is refused although evil.LiF exists
    // above the folder, and the last material names nothing.
    ASSERT_EQ(port.loadCalls.size(), 2u);
    EXPECT_EQ(port.loadCalls[0], model / "HULL.LIF");
    EXPECT_EQ(port.loadCalls[1], model / "Deck.LiF");
    EXPECT_EQ(port.teamColours, (std::vector<bool>{true, true}));

    // Each texture gets a row, loaded or not; only the loaded one comes with sizes.
    ASSERT_EQ(port.rows.size(), 5u);
    const char *rowNames[] = {"Hull", "Deck", "Gone", "..\\evil", kNoTextureName};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(port.rows[i].name, rowNames[i]);
        EXPECT_EQ(port.rows[i].withSizes, i == 0) << rowNames[i];
    }
    EXPECT_EQ(port.rows[0].width, 64);

    // The unreadable file gets no thumbnail; a missing one shows the path looked for; a name
    // that is no plain name was never looked for.
    ASSERT_EQ(port.thumbs.size(), 4u);
    EXPECT_EQ(port.thumbs[0].name, "Hull");
    EXPECT_EQ(port.thumbs[0].image, image.get());
    EXPECT_EQ(port.thumbs[1].name, "Gone");
    EXPECT_EQ(port.thumbs[1].path, model / "Gone.LiF");
    EXPECT_EQ(port.thumbs[1].image, nullptr);
    EXPECT_EQ(port.thumbs[2].name, "..\\evil");
    EXPECT_TRUE(port.thumbs[2].path.empty());
    EXPECT_EQ(port.thumbs[3].name, kNoTextureName);
    // The count is that of the texture entries, not of the files that loaded, of which there was
    // one.
    EXPECT_EQ(port.caption, "5 textures loaded");

    const auto &textures = ship.model.textures;
    ASSERT_EQ(textures.size(), 5u);
    EXPECT_TRUE(textures[0].lifFound);
    // Compares the shared pointers, so the ship must hold the very image the port returned and not
    // a copy.
    EXPECT_EQ(textures[0].image, image);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_FALSE(textures[i].lifFound) << i;

    EXPECT_EQ(ReadFileBytes(model / "Hull.bmp"),
              (std::vector<std::uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    // The three files written above and nothing more: loading textures must leave no new file in
    // the model folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(model), fs::directory_iterator()), 3);
    bool logged = false;
    // The log gives the path as spelled on disk, HULL.LIF, while the progress text below uses the
    // name from the material, Hull.LiF.
    for (const auto &line : t.log.lines)
        logged |= line.level == 3
                  && line.text == "  -> LiF texture 0 as " + TextFromPath(model / "HULL.LIF");
    EXPECT_TRUE(logged);
    const auto &statuses = t.progress.statuses;
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Getting Texture Hull.LiF"),
              statuses.end());
}

// The separator stays part of the result, and both kinds of slash count. A bare file name has no
// folder and gives an empty path.
TEST(MaterialReaderTest, ModelFolderIsThePathUpToItsLastSeparator)
{
    EXPECT_EQ(ModelFolderFromPath("C:\\Games\\Ships\\kav.peo"), PathFromText("C:\\Games\\Ships\\"));
    EXPECT_EQ(ModelFolderFromPath("/home/u/ships/kav.peo"), fs::path("/home/u/ships/"));
    EXPECT_EQ(ModelFolderFromPath("kav.peo"), fs::path());
}

} // namespace
} // namespace hf

namespace hf {
namespace {

// Cuts a valid image of 174 bytes at each length from 0 to the full size, so the reader meets the
// end of the data in each field once.
TEST(MaterialReaderTest, EveryPrefixOfAValidListIsReadOrRejectedWithoutFault)
{
    std::vector<MaterialRecord> records(3);
    records[0].textureName = 0;
    records[1].textureName = 1;
    const auto bytes = peoBytes(records, {"Hull", "Deck"});
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const std::vector<std::uint8_t> prefix(bytes.begin(),
                                               bytes.begin() + static_cast<std::ptrdiff_t>(length));
        Ship ship;
        test::TestServices t;
        NullTexturePort port;
        BinaryReader reader(prefix);
        // Called directly and not through readMaterials, which seeks to 12 first; prefixes shorter
        // than that have no such position. The reader therefore starts at 0 and must end there.
        GetMaterials(ship, t.services, port, reader, {}, 3, kListOffset);
        EXPECT_EQ(reader.pos(), 0u);
        // A cut inside the list, or one that leaves a name offset outside the file, fails; a
        // cut inside a name only shortens it (names run to the end of the file).
        const std::size_t deckName = kListOffset + 3 * 32 + 5;
        // Deck starts at 68 + 96 + 5 = 169. At length 169 its offset equals the file size and
        // counts as outside; at 170 the single letter D is enough for a name. The third material
        // has offset 0 and needs no name.
        EXPECT_EQ(t.errors.reported.empty(), length > deckName) << length;
    }
}

} // namespace
} // namespace hf
