/*
 * Loads MEX bytes, saves them again and makes default markers, then compares the marker table,
 * tree, preview meshes, log, prompts and error reports with values worked out by hand. Input comes
 * from MexBytes, which lays out the format on its own, so a mistake shared by reader and writer
 * can't cancel out. GetMexInfoFromBytes fills ship.markers and the preview through the fixture's
 * context; MexFileBytes and ExportMEX turn that table back into bytes. The services record what
 * was logged, asked and reported, and failures are checked there. Marker slots, tree keys and
 * mex3Dobjects share one index.
 */
#include "markers/MexFile.h"

#include "base/Paths.h"
#include "markers/MexBuilder.h"
#include "preview/MarkerShapes.h"
#include "support/AllocationCount.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

// A directory that lasts as long as the object. Its name joins the run's random seed and the
// running test's name, so it can be made only while a test runs, and two objects alive in one test
// would share and delete the same path.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path()
               / ("hf_mex_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
                  + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of a run that ended before its destructor would otherwise be found here, and a
        // test that expects a file to be absent could fail on them.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::vector<std::uint8_t> fileBytes(const fs::path &p)
{
    return ReadFileBytes(p);
}

// Matches a whole log entry, not a part of one. Line breaks and leading spaces count, so a message
// logged in one call with breaks inside it has to be given here as one string.
bool logged(const RecordingLog &log, const std::string &text)
{
    return std::find(log.boxLines.begin(), log.boxLines.end(), text) != log.boxLines.end();
}

TEST(MexFile, BothEditionsLoadIntoTableTreeAndHiddenMeshes)
{
    for (const bool expansion : {false, true}) {
        SCOPED_TRACE(expansion ? "262" : "258");
        // A new fixture for each edition: log lines, tree nodes and counts from the first load
        // would otherwise add to those of the second and upset the exact comparisons below.
        MarkerFixture f;
        GetMexInfoFromBytes(f.ctx, everyKindMex(expansion), "fixture");
        // The streamed text is evaluated only when the assertion fails, so reported[0] is not
        // touched while the list is empty.
        ASSERT_TRUE(f.t.errors.reported.empty()) << f.t.errors.reported[0].description;
        const Markers &m = f.ship.markers;
        ASSERT_EQ(m.nMexChunks, 9);
        ASSERT_EQ(f.preview->mex3Dobjects.size(), 9u);

        const MexChunk &col = m.mexChunks[0];
        EXPECT_EQ(col.kind, "c");
        EXPECT_EQ(col.level, 1);
        EXPECT_EQ(col.position.z, 2);
        // A sphere has no cone; its radius, the last float of the body, is kept in coneAngle.
        EXPECT_EQ(col.coneAngle, 12.5f);
        const MexChunk &box = m.mexChunks[1];
        EXPECT_EQ(box.kind, "r");
        EXPECT_EQ(box.position.x, -10);
        // For a box, position takes the first vector and direction the second. The second is a
        // size, not the opposite corner: z runs from -30 over 60, and the log calls the vector
        // Dimensions.
        EXPECT_EQ(box.direction.z, 60);
        const MexChunk &gun = m.mexChunks[2];
        EXPECT_EQ(gun.name, "Gun0");
        EXPECT_EQ(gun.kind, "g");
        EXPECT_EQ(gun.coneAngle, 10);
        EXPECT_EQ(gun.edgeAngle, 5);
        EXPECT_EQ(m.mexChunks[5].kind, "e");
        EXPECT_EQ(m.mexChunks[5].position.z, -30);
        EXPECT_EQ(m.mexChunks[6].pointName, "Latch1");
        EXPECT_EQ(m.mexChunks[7].pointName, "TowPoint");
        const MexChunk &nav = m.mexChunks[8];
        EXPECT_EQ(nav.kind, "n");
        EXPECT_EQ(nav.pointName, "NavLightRed");
        // Stored red, blue, green.
        EXPECT_EQ(nav.red, 10);
        EXPECT_EQ(nav.green, 20);
        EXPECT_EQ(nav.blue, 30);
        // The light's body holds no size. The slot takes the NavLightSize preference instead,
        // which the fixture sets to 4 before the load.
        EXPECT_EQ(nav.coneAngle, 4); // NavLightSize

        EXPECT_EQ(m.nMexGuns, 2);
        EXPECT_EQ(m.nMexNavLights, 1);
        EXPECT_EQ(m.nMexDockPoints, 1);
        EXPECT_EQ(m.nMexSalvagePoints, 1);

        // The seven roots come first, from CreateMexTree. Then each marker's key is its kind
        // letter and its slot in the whole table, not its number within the kind: the first damage
        // point is d4 because it is the fifth chunk.
        const std::vector<std::string> keys = {"Root",  "gRoot", "dRoot", "eRoot", "kRoot", "sRoot",
                                               "nRoot", "c0",    "r1",    "g2",    "g3",    "d4",
                                               "e5",    "k6",    "s7",    "n8"};
        EXPECT_EQ(f.keys(), keys);
        const MexTree &tree = m.treeMex;
        EXPECT_EQ(tree.NodeOf("gRoot").text, "Guns (2)");
        EXPECT_EQ(tree.NodeOf("dRoot").text, "Damage points (1)");
        EXPECT_EQ(tree.NodeOf("eRoot").text, "Engines (1)");
        EXPECT_EQ(tree.NodeOf("kRoot").text, "Docking points (1)");
        EXPECT_EQ(tree.NodeOf("sRoot").text, "Salvage points (1)");
        EXPECT_EQ(tree.NodeOf("nRoot").text, "Navlights (1)");
        EXPECT_EQ(tree.NodeOf("c0").text, "Collision Sphere");
        EXPECT_EQ(tree.NodeOf("c0").parentKey, "Root");
        EXPECT_EQ(tree.NodeOf("r1").text, "Bounding box");
        EXPECT_EQ(tree.NodeOf("g2").text, "Gun0");
        EXPECT_EQ(tree.NodeOf("g2").parentKey, "gRoot");
        EXPECT_EQ(tree.NodeOf("k6").text, "Latch1"); // dock points show their point name
        EXPECT_EQ(tree.NodeOf("n8").text, "NavLightRed");
        for (const auto &n : tree.Nodes())
            EXPECT_FALSE(n.checked) << n.key;

        // Marker frames hang below object 0's frame, so the fixture must have loaded at least one
        // object before a MEX file is read.
        const rm::FramePtr &object0 = f.rec(0).frame;
        for (std::size_t i = 0; i < 9; ++i) {
            const Object3D &r = f.preview->mex3Dobjects[i];
            SCOPED_TRACE(i);
            ASSERT_TRUE(r.frame && r.meshBuilder);
            EXPECT_FALSE(r.visible);
            // Hidden means that the mesh exists and has faces but is not attached to its frame as
            // a visual; the visible flag has to agree with that.
            EXPECT_TRUE(r.frame->GetVisuals().empty());
            EXPECT_EQ(r.frame->GetParent(), object0);
            EXPECT_EQ(r.frame->GetName(), "mex_" + m.mexChunks[i].name);
            EXPECT_GT(r.meshBuilder->GetFaceCount(), 0);
        }
        EXPECT_EQ(f.preview->mex3Dobjects[0].meshBuilder->GetFaceCount(), 32); // sphere
        EXPECT_EQ(f.preview->mex3Dobjects[1].meshBuilder->GetFaceCount(), 6);  // box
        EXPECT_EQ(f.preview->mex3Dobjects[2].meshBuilder->GetFaceCount(), 16); // cone
        EXPECT_EQ(f.preview->mex3Dobjects[8].meshBuilder->GetQuality(), rm::kQualityLitSolid);
        EXPECT_EQ(f.preview->mex3Dobjects[4].meshBuilder->GetQuality(), rm::kQualityWireframe);

        const RecordingLog &log = f.t.log;
        EXPECT_TRUE(logged(log, expansion ? "\r\nSundering MEX file" : "\r\nGrenmarch MEX file"));
        EXPECT_TRUE(logged(log, "Number of MEX chunks: 9"));
        EXPECT_TRUE(logged(log, "Col    Col0 (20)"));
        EXPECT_TRUE(logged(log, "  Center: 0/1/2"));
        EXPECT_TRUE(logged(log, "  Radius: 12.5"));
        EXPECT_TRUE(logged(log, "  Dimensions: 20/8/60"));
        EXPECT_TRUE(logged(log, expansion ? "Eng    Eng0 (64)" : "Eng    Eng0 (32)"));
        EXPECT_TRUE(logged(log, "  Colours: 10/20/30"));
        EXPECT_TRUE(logged(log, "  Name: TowPoint"));
        // Gun1 has cone and edge angles of 0, so no cone can be drawn for it. The warning is one
        // entry with its line breaks inside, which is why the whole text is compared.
        EXPECT_TRUE(logged(log, "Hullforge will not be able to show\r\n a gun targeting-cone for "
                                "gun Gun1\r\n  (set cone & edge angles for this gun)"));
        EXPECT_TRUE(logged(log, "Hullforge will not be able to show a salvaging-cone for Sal0\r\n"
                                " Set cone & edge angles for this salvaging point so that the "
                                "cone can be displayed."));
        // The gun without angles logs its warning in place of its angles; the one with them
        // logs them.
        EXPECT_EQ(std::count(log.boxLines.begin(), log.boxLines.end(), "  coneAngle: 10"), 1);
        // Two markers have a cone angle of 0, Gun1 and Sal0. One line is expected because the
        // salvage point logs its angle beside its warning, while the gun's warning stands in place
        // of it.
        EXPECT_EQ(std::count(log.boxLines.begin(), log.boxLines.end(), "  coneAngle: 0"), 1);
        EXPECT_NE(std::find(f.t.progress.panels.begin(), f.t.progress.panels.end(),
                            std::pair<int, std::string>{3, "MEX"}),
                  f.t.progress.panels.end());
    }
}

// Goes through a real file on disk. The equality covers the filler too, 0xAB after chunk names and
// 0xCD after point names and in the tails, so the writer has to put out the same fill bytes as the
// builder.
TEST(MexFile, ExportWritesBothEditionsBackByteForByte)
{
    for (const bool expansion : {false, true}) {
        SCOPED_TRACE(expansion ? "262" : "258");
        // Both passes use the same path. That works because the first pass's object is destroyed
        // at the end of the loop body, before the second one is made.
        TempDir dir;
        MarkerFixture f;
        const auto fixture = everyKindMex(expansion);
        GetMexInfoFromBytes(f.ctx, fixture, "fixture");
        const fs::path out = dir.path / "ship.mex";
        ASSERT_TRUE(ExportMEX(f.ship, f.t.services, f.markerView, out, expansion));
        EXPECT_EQ(fileBytes(out), fixture);
        EXPECT_TRUE(logged(f.t.log, "9 total chunks found"));
        EXPECT_TRUE(logged(f.t.log, "9 active chunks found"));
        EXPECT_TRUE(f.t.errors.reported.empty());
    }
}

// The edition written follows the flag given to the writer, not the edition that was read. The
// 32-byte tail is added to the engine body (32 to 64) and the light body (36 to 68), although the
// file read had no tails to copy.
TEST(MexFile, BaseFileSavedAsExpansionGetsTheLongerEngineAndLightBodies)
{
    MarkerFixture f;
    GetMexInfoFromBytes(f.ctx, everyKindMex(false), "fixture");
    const std::vector<std::uint8_t> out = MexFileBytes(f.ship, f.t.services, true);
    EXPECT_EQ(out, everyKindMex(true));
    // Read back: the same values.
    MarkerFixture g;
    GetMexInfoFromBytes(g.ctx, out, "saved");
    ASSERT_EQ(g.ship.markers.nMexChunks, 9);
    for (std::size_t i = 0; i < 9; ++i) {
        const MexChunk &a = f.ship.markers.mexChunks[i], &b = g.ship.markers.mexChunks[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.position.x, b.position.x);
        EXPECT_EQ(a.position.z, b.position.z);
        EXPECT_EQ(a.direction.z, b.direction.z);
        EXPECT_EQ(a.coneAngle, b.coneAngle);
        EXPECT_EQ(a.pointName, b.pointName);
        EXPECT_EQ(a.red, b.red);
        EXPECT_EQ(a.blue, b.blue);
    }
}

TEST(MexFile, UnknownChunkIsSkippedAndLeftOutOfTheSave)
{
    MexBytes m(258, 3);
    m.chunk("Col", "Col0", 20).i32(1).vec(0, 0, 0).f32(3);
    // The declared size of 12 matches the three integers of the body. The reader has to step over
    // exactly that many bytes, or the Dmg chunk after it would be read from the wrong place; its z
    // of 3 is checked below.
    m.chunk("Xyz", "Odd", 12).i32(7).i32(8).i32(9);
    m.chunk("Dmg", "Dmg0", 32).coneBody({1, 2, 3}, {0, 0, 1}, 15, 5);
    MarkerFixture f;
    GetMexInfoFromBytes(f.ctx, m.bytes, "x");
    ASSERT_TRUE(f.t.errors.reported.empty());
    ASSERT_EQ(f.ship.markers.nMexChunks, 3);
    // The unknown chunk keeps its slot with an empty kind, so later markers keep their file index:
    // Dmg0 is slot 2, not 1.
    EXPECT_EQ(f.ship.markers.mexChunks[1].kind, "");
    EXPECT_EQ(f.ship.markers.mexChunks[2].position.z, 3);
    EXPECT_TRUE(logged(f.t.log, "  Unknown chunk type: Xyz ..!"));
    // With an empty kind the key would be the bare slot number, so a node made by mistake would be
    // found under "1".
    EXPECT_FALSE(f.ship.markers.treeMex.Contains("1"));

    // The saved header counts the chunks written, 2, and not the 3 slots of the table.
    MexBytes expected(258, 2);
    expected.chunk("Col", "Col0", 20).i32(1).vec(0, 0, 0).f32(3);
    expected.chunk("Dmg", "Dmg0", 32).coneBody({1, 2, 3}, {0, 0, 1}, 15, 5);
    EXPECT_EQ(MexFileBytes(f.ship, f.t.services, false), expected.bytes);
}

TEST(MexFile, FieldRulesOfTheReader)
{
    // A chunk name of eight characters without a zero byte; pad bytes anywhere are dropped.
    MexBytes m(300, 1);
    // Eight characters fill the name field, so no zero byte ends it. The reader has to stop at the
    // width of the field; running on would take in the bytes of the size that follows.
    m.text("Dok", 4, 0).text("Dock1234", 8, 0xAB).i32(52);
    m.coneBody({0, 0, 0}, {0, 0, 1}, 5, 5).text("DOCK", 20, 0xCD);
    MarkerFixture f;
    GetMexInfoFromBytes(f.ctx, m.bytes, "x");
    ASSERT_EQ(f.ship.markers.nMexChunks, 1);
    EXPECT_EQ(f.ship.markers.mexChunks[0].name, "Dock1234");
    EXPECT_EQ(f.ship.markers.mexChunks[0].pointName, "DOCK");
    // An unknown edition is named and read as the base game's.
    ASSERT_EQ(f.t.prompts.asked.size(), 1u);
    EXPECT_EQ(f.t.prompts.asked[0].text,
              "Unknown MEX file version detected: 300\r\n\r\n ( "
              "instead of '258' for Grenmarch / '262' for Sundering )..");
}

// Builds the table by hand, since a loaded file could not hold names or colours that are too large
// for their fields. Default values stand in the vectors and angles that are not set, and the
// expected bytes show them as zeros.
TEST(MexFile, WriterCutsNamesClampsColoursAndFillsFields)
{
    MarkerFixture f;
    f.ship.markers.nMexChunks = 2;
    f.ship.markers.mexChunks.resize(2);
    MexChunk &dock = f.ship.markers.mexChunks[0];
    dock.kind = "k";
    dock.name = "DockingPort";
    dock.pointName = "AVeryLongDockPointName";
    MexChunk &nav = f.ship.markers.mexChunks[1];
    nav.kind = "n";
    nav.name = "Nav0";
    nav.pointName = "DOCK";
    nav.red = 300;
    nav.green = -5;
    nav.blue = 2.5f; // halves to even
    // Tree nodes are added as the reader would add them, with the kind letter and slot as key, so
    // that table and tree agree when the writer runs.
    f.ship.markers.treeMex.AddNode("k0", "kRoot", "x");
    f.ship.markers.treeMex.AddNode("n1", "nRoot", "y");
    const auto bytes = MexFileBytes(f.ship, f.t.services, false);

    MexBytes expected(258, 2);
    expected.chunk("Dok", "Docking", 52)
        .coneBody({0, 0, 0}, {0, 0, 0}, 0, 0)
        .text("AVeryLongDockPointN", 20, 0xCD);
    // Colour bytes are stored red, blue, green: 300 is held to 255, 2.5 rounds to 2 and -5 is held
    // to 0. The fourth byte is padding.
    expected.chunk("Nav", "Nav0", 36).vec(0, 0, 0).u8(255).u8(2).u8(0).u8(0xCD);
    expected.text("DOCK", 20, 0xCD);
    EXPECT_EQ(bytes, expected.bytes);
    // The 8-byte field keeps one byte for the closing zero, so 7 characters remain of DockingPort.
    // In the same way 19 remain of a point name in its 20 bytes. The cuts are logged, not reported
    // as errors.
    EXPECT_TRUE(logged(f.t.log, "  Chunk name DockingPort cut to Docking (7 characters fit in the "
                                "MEX file)"));
    EXPECT_TRUE(logged(f.t.log, "  Point name AVeryLongDockPointName cut to AVeryLongDockPointN "
                                "(19 characters fit in the MEX file)"));
}

TEST(MexFile, ExportReplacesOnlyAfterACompleteWrite)
{
    TempDir dir;
    const fs::path out = dir.path / "ship.mex";
    WriteFileAtomically(out, std::string_view("old file"));
    MarkerFixture f;
    // More markers than the 16-bit chunk count holds: the write fails, the old file stays.
    f.ship.markers.nMexChunks = 32768;
    f.ship.markers.mexChunks.assign(32768, MexChunk{});
    // Gives every slot a known kind and a tree node, so that the markers count as ones to write
    // and their number reaches 32768, one more than the largest 16-bit signed value, 32767.
    for (int i = 0; i < 32768; ++i) {
        f.ship.markers.mexChunks[static_cast<std::size_t>(i)].kind = "d";
        f.ship.markers.treeMex.AddNode("d" + std::to_string(i), "dRoot", "d");
    }
    EXPECT_FALSE(ExportMEX(f.ship, f.t.services, f.markerView, out, false));
    ASSERT_EQ(f.t.errors.reported.size(), 1u);
    EXPECT_EQ(f.t.errors.reported[0].context.errProcedure, "ExportMEX");
    // The step text is made of the target path and the expansion flag written as a word, joined by
    // a bar.
    EXPECT_EQ(f.t.errors.reported[0].context.errStep, TextFromPath(out) + "|False");
    const auto kept = fileBytes(out);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old file");
    // No slots at all: nothing is written.
    MarkerFixture g;
    // An empty table counts as success: the call returns true and leaves no file behind, not even
    // one with a bare header.
    EXPECT_TRUE(ExportMEX(g.ship, g.t.services, g.markerView, dir.path / "none.mex", false));
    EXPECT_FALSE(fs::exists(dir.path / "none.mex"));
}

TEST(MexFile, HostileFilesFailCleanlyBeforeTablesAreMade)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> bytes;
        // The expected nMexChunks after the failure. It is 0 when the header or its count is
        // refused, and the declared count when the damage is found later, in a chunk.
        int slotsAfter;
    };
    const auto withCount = [](std::int16_t count) { return MexBytes(258, count).bytes; };
    auto unknownHuge = MexBytes(258, 1);
    // The body would start at byte 28, after a 12-byte header and 16 bytes of chunk header. Adding
    // this size to that offset in 32-bit signed arithmetic would overflow, so it has to be
    // compared with the bytes left.
    unknownHuge.chunk("Xyz", "big", 0x7FFFFFFF);
    auto unknownNegative = MexBytes(258, 1);
    // A negative size would move the reading position backwards if it were simply added.
    unknownNegative.chunk("Xyz", "neg", -4);
    auto truncatedBody = MexBytes(262, 2);
    truncatedBody.chunk("Col", "Col0", 20).i32(1).vec(0, 0, 0).f32(3);
    // Declares 64 bytes but supplies 33: the 32 of the cone body and the first byte of the tail.
    // The sphere before it is complete and is looked at again after the loop.
    truncatedBody.chunk("Eng", "Eng0", 64).coneBody({0, 0, 0}, {0, 0, 1}, 5, 5).u8(0);
    const std::vector<Case> cases = {
        {"shorter than its header", {'T', 'o', 'v'}, 0},
        {"count beyond the file", withCount(30000), 0},
        {"negative count", withCount(-3), 0},
        {"unknown chunk too large", unknownHuge.bytes, 1},
        {"unknown chunk negative", unknownNegative.bytes, 1},
        {"engine without its tail", truncatedBody.bytes, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MarkerFixture f;
        GetMexInfoFromBytes(f.ctx, c.bytes, "x");
        ASSERT_EQ(f.t.errors.reported.size(), 1u);
        EXPECT_EQ(f.t.errors.reported[0].context.errProcedure, "GetMexInfo");
        EXPECT_EQ(f.ship.markers.nMexChunks, c.slotsAfter);
    }
    // The markers read before the damage stay.
    MarkerFixture f;
    GetMexInfoFromBytes(f.ctx, truncatedBody.bytes, "x");
    EXPECT_EQ(f.ship.markers.mexChunks[0].kind, "c");
    EXPECT_TRUE(f.ship.markers.treeMex.Contains("c0"));
}

TEST(MexFile, MissingFileChangesNothing)
{
    MarkerFixture f;
    // Taken after the fixture is built, so lines logged during its set-up don't count as a change.
    const std::size_t lines = f.t.log.boxLines.size();
    GetMexInfo(f.ctx, fs::temp_directory_path() / "hf_no_such_file.mex");
    EXPECT_EQ(f.ship.markers.nMexChunks, 0);
    EXPECT_EQ(f.t.log.boxLines.size(), lines);
    EXPECT_TRUE(f.t.errors.reported.empty());
}

// Spheres are the markers a file holds by the ten thousand, and none is shown when it is read:
// the load keeps their centres and radii, and a sphere's triangles are made when it is first
// looked at (drawn, picked, read), as they always were and in the colour and render quality
// the load gave it.
TEST(MexFile, SpheresTakeTheirCornersWhenFirstLookedAt)
{
    // One light follows the spheres, in slot 400, to compare a marker with a colour and quality of
    // its own.
    constexpr int kSpheres = 400;
    MexBytes bytes(258, kSpheres + 1);
    for (int i = 0; i < kSpheres; ++i)
        bytes.chunk("Col", "Col" + std::to_string(i), 20)
            .i32(i % 3)
            .vec(float(i), float(-i), 0.5f * float(i))
            .f32(1.5f + float(i % 7));
    bytes.chunk("Nav", "Nav0", 36).navBody({10, 0, 0}, 10, 30, 20, "NavLightRed");
    MarkerFixture f;
    GetMexInfoFromBytes(f.ctx, bytes.bytes, "fixture");
    ASSERT_TRUE(f.t.errors.reported.empty()) << f.t.errors.reported[0].description;
    ASSERT_EQ(f.preview->mex3Dobjects.size(), std::size_t{kSpheres + 1});
    const auto mesh = [&](int slot) -> const rm::MeshBuilder & {
        return *f.preview->mex3Dobjects[static_cast<std::size_t>(slot)].meshBuilder;
    };
    // Builds the same shape at once from the marker's slot and compares the face arrays with those
    // of the loaded mesh. Calling it looks at the mesh and so makes its triangles; spheres must
    // not be passed here before the allocation count below.
    const auto expectAsBuiltAtOnce = [&](int slot, rm::Color colour, int quality) {
        SCOPED_TRACE(slot);
        rm::MeshBuilder expected;
        const ShapeFaces shape = SphereFaces(f.ship.markers.mexChunks[std::size_t(slot)]);
        expected.AddFaces(shape.vertices, {}, shape.faceData);
        expected.SetColor(colour);
        const rm::MeshFaces &got = mesh(slot).GetFaceArrays(), &want = expected.GetFaceArrays();
        EXPECT_EQ(got.first, want.first);
        EXPECT_EQ(got.corners, want.corners);
        EXPECT_EQ(got.colors, want.colors);
        EXPECT_EQ(mesh(slot).GetGeometry().triangles.size(), 32u);
        EXPECT_EQ(mesh(slot).GetQuality(), quality);
    };
    // The light, looked at before anything shows it, has its own colour, solid and lit.
    expectAsBuiltAtOnce(kSpheres, rm::OpaqueColor(10 + 256 * 20 + 65536 * 30),
                        rm::kQualityLitSolid);

    // Ticking the root shows the spheres, which sit directly below it. Their triangles must still
    // be unmade afterwards, or the allocations counted next would be too few.
    treeMex_NodeCheck(f.ctx, MexTree::kRootKey, true);
    std::int64_t made = 0;
    {
        const AllocationCount count;
        for (int i = 0; i < kSpheres; ++i)
            EXPECT_EQ(mesh(i).GetFaceArrays().corners.size(), 96u);
        made = count.held();
    }
    if (CanCountAllocations()) {
        // A lower bound: 400 spheres of 32 triangles with 3 corners make 38400 positions that have
        // to be held now. Had the load made them already, the count would stay below it.
        EXPECT_GE(made, std::int64_t{kSpheres * 32 * 3 * sizeof(Vec3)});
    }
    // A step of 37 samples 11 spheres, slots 0 to 370, with varying levels and radii.
    for (int i = 0; i < kSpheres; i += 37) {
        EXPECT_TRUE(f.preview->mex3Dobjects[static_cast<std::size_t>(i)].visible);
        expectAsBuiltAtOnce(i, rm::OpaqueColor(255 + 256 * 255 + 65536 * 255),
                            rm::kQualityWireframe);
    }
}

TEST(MexFile, DefaultMarkersOfTwoObjectsMeasureObjectZero)
{
    MarkerFixture f(2);
    MakeDefaultMarkers(f.ctx);
    const Markers &m = f.ship.markers;
    ASSERT_EQ(m.nMexChunks, 2);
    const MexChunk &col = m.mexChunks[0];
    EXPECT_EQ(col.name, "Col0");
    EXPECT_EQ(col.kind, "c");
    EXPECT_EQ(col.level, 1);
    // Object 0 runs from (-1, -1, -2) to (1, 1, 2): centre 0, corners at sqrt(6).
    EXPECT_EQ(col.position.x, 0);
    EXPECT_EQ(col.position.z, 0);
    // Object 0 has half extents 1, 1 and 2, and 1 + 1 + 4 = 6, so the sphere reaches its corners.
    EXPECT_FLOAT_EQ(col.coneAngle, std::sqrt(6.0f));
    const MexChunk &box = m.mexChunks[1];
    EXPECT_EQ(box.name, "Rct0");
    EXPECT_EQ(box.kind, "r");
    EXPECT_EQ(box.level, 0);
    EXPECT_EQ(m.treeMex.NodeOf("c0").text, "Collision Sphere");
    EXPECT_EQ(m.treeMex.NodeOf("r1").text, "Bounding box");
    // Both objects have no mother: one box each in the mesh, the slot holds the last.
    EXPECT_EQ(f.preview->mex3Dobjects[1].meshBuilder->GetFaceCount(), 12);
    // These are object 1's values: x starts at -2, and z runs from -2 to 2.5, a size of 4.5. The
    // sphere still measures object 0.
    EXPECT_EQ(box.position.x, -2);
    EXPECT_EQ(box.direction.z, 4.5f);
    EXPECT_EQ(col.red, 255);
    for (const Object3D &r : f.preview->mex3Dobjects)
        EXPECT_FALSE(r.visible);
}

TEST(MexFile, DefaultSphereOfThreeObjectsTakesTheLastRootObjectsCentre)
{
    MarkerFixture f(3);
    // Gives object 1 a mother, which takes it out of the root objects.
    f.ship.model.objects[1].motherKey = 1;
    MakeDefaultMarkers(f.ctx);
    const MexChunk &col = f.ship.markers.mexChunks[0];
    // Roots are objects 0 and 2: object 2 runs from (-3, -1, -2) to (3, 1, 3).
    EXPECT_EQ(col.position.x, 0);
    EXPECT_EQ(col.position.z, 0.5f);
    // Object 2's half extents are 3, 1 and 2.5, and their squares are 9, 1 and 6.25. Half of its z
    // range, from -2 to 3, also gives the centre of 0.5.
    EXPECT_FLOAT_EQ(col.coneAngle, std::sqrt(9.0f + 1.0f + 6.25f));
}

} // namespace
} // namespace hf::test
