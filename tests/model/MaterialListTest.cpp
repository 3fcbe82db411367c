/*
 * Checks the operations on a ship's material table: merging duplicates, listing, setting flags in
 * bulk, exchanging the two header counts, the text report and the lookup of the materials an
 * object uses. Most tests build a ship with shipWith, run an operation and compare the table, the
 * polygons' numbers or what TestServices recorded. Merging has to change table and polygons
 * together, as polygons refer to materials by position; a pairwise version written here is the
 * yardstick on random tables. Some functions throw Error on failure, while others report it and
 * return normally.
 */
#include "model/MaterialList.h"

#include "base/Paths.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "support/FakeFrame.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

namespace hf {
namespace {

using test::TestServices;

// A material by its texture and its flags as a mask: 1 smoothing, 2 flat shaded, 4 two-sided,
// 8 base colour, 16 stripe colour, 32 self-illuminated. shade tells the colours apart.
PeoMaterial material(std::int32_t texture, int flags, std::uint8_t shade = 10)
{
    PeoMaterial m = test::makeMaterial(texture, shade);
    m.smoothing = flags & 1;
    m.flatShaded = flags & 2;
    m.twoSided = flags & 4;
    m.baseColor = flags & 8;
    m.stripeColor = flags & 16;
    m.selfIlluminated = flags & 32;
    return m;
}

// Two root objects; the polygons of both name the materials given, in order.
Ship shipWith(std::vector<PeoMaterial> materials, const std::vector<std::int32_t> &first,
              const std::vector<std::int32_t> &second = {})
{
    Ship ship;
    auto &objects = ship.model.objects;
    objects.push_back(test::makeObject("hull", static_cast<int>(first.size()), 0.2f));
    // The wing gets at least one polygon even when second is empty. That polygon keeps the
    // material number makeObject gave it, so tests without second draw no conclusion from the
    // wing's numbers.
    objects.push_back(
        test::makeObject("wing", static_cast<int>(std::max<std::size_t>(second.size(), 1)), 0.4f));
    for (std::size_t q = 0; q < first.size(); ++q)
        objects[0].polygons[q].material = first[q];
    for (std::size_t q = 0; q < second.size(); ++q)
        objects[1].polygons[q].material = second[q];
    test::link(objects[0], 0, 0, 2);
    test::link(objects[1], 0, 0, 0);
    ship.model.materials = std::move(materials);
    ship.model.textures = {
        {"hull", false, nullptr}, {"wing", false, nullptr}, {"engine", false, nullptr}};
    test::finishTables(ship);
    return ship;
}

std::vector<std::int32_t> materialsOf(const PeoObject &object)
{
    std::vector<std::int32_t> numbers;
    for (const PeoPolygon &p : object.polygons)
        numbers.push_back(p.material);
    return numbers;
}

// One table before the merge and what has to come out: duplicates is the return value, polygons
// and polygonsAfter are the hull's material numbers, and logLines is the exact text for the log
// box, empty when nothing merges.
struct MergeCase {
    const char *what;
    std::vector<PeoMaterial> materials;
    std::vector<std::int32_t> polygons;
    int duplicates;
    std::vector<std::int32_t> polygonsAfter;
    std::vector<std::string> logLines;
};

TEST(MaterialMerge, DuplicatesMergeIntoTheFirstOfTheirGroup)
{
    const PeoMaterial a = material(0, 1);
    const PeoMaterial b = material(1, 1);
    // In the first case materials 0, 2 and 4 form one group and 1 and 3 the other. The kept ones
    // get numbers 0 and 1, so polygon 4 goes from 4 to 0, and 5 - 3 = 2 materials remain. In the
    // second, masks 1, 5, 33 and 5 share texture 0, yet only the two 5s match. In the fourth, 7
    // and -1 are no index into the three materials and must come through untouched, while 1
    // becomes 0 and 2 becomes 1.
    const std::vector<MergeCase> cases = {
        {"A B A B A",
         {a, b, a, b, a},
         {0, 1, 2, 3, 4},
         3,
         {0, 1, 0, 1, 0},
         {"3 of 5 materials considered duplicate.", "They will be merged when saving your PEO.",
          "Reducing material count to 2 materials."}},
        {"a flag tells two materials of one texture apart",
         {material(0, 1), material(0, 1 | 4), material(0, 1 | 32), material(0, 1 | 4)},
         {3, 2, 1, 0},
         1,
         {1, 2, 1, 0},
         {"1 of 4 materials considered duplicate.", "They will be merged when saving your PEO.",
          "Reducing material count to 3 materials."}},
        {"a kept material no polygon uses still takes its duplicates' polygons",
         {a, b, a, b},
         {2, 3, 3},
         2,
         {0, 1, 1},
         {"2 of 4 materials considered duplicate.", "They will be merged when saving your PEO.",
          "Reducing material count to 2 materials."}},
        {"a number outside the old table stays as it was",
         {a, a, b},
         {7, 1, 2, -1},
         1,
         {7, 0, 1, -1},
         {"1 of 3 materials considered duplicate.", "They will be merged when saving your PEO.",
          "Reducing material count to 2 materials."}},
        {"no duplicates", {a, b, material(2, 0)}, {0, 1, 2}, 0, {0, 1, 2}, {}},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.what);
        Ship ship = shipWith(c.materials, c.polygons);
        TestServices t;
        EXPECT_EQ(MergeDuplicateMaterials(ship.model, t.log), c.duplicates);
        EXPECT_EQ(materialsOf(ship.model.objects[0]), c.polygonsAfter);
        EXPECT_EQ(t.log.boxLines, c.logLines);
        const std::size_t kept = c.materials.size() - static_cast<std::size_t>(c.duplicates);
        EXPECT_EQ(ship.model.materials.size(), kept);
        EXPECT_EQ(ship.model.nMaterials, static_cast<std::int32_t>(kept));
        // With two or more materials each one ends normalised, merged or not.
        for (const PeoMaterial &m : ship.model.materials) {
            EXPECT_EQ(m.ambient.red, 50);
            EXPECT_EQ(m.ambient.green, 50);
            EXPECT_EQ(m.ambient.blue, 50);
            EXPECT_EQ(m.kAlpha, 0.0f);
            EXPECT_EQ(m.fullAmbient, -21760);
        }
    }
}

// The pass as a pairwise scan, for comparison: pair (a, b) is taken while b is no duplicate
// yet, normalises both and compares texture and flags.
int pairwiseMerge(ShipModel &model)
{
    auto &mats = model.materials;
    const std::size_t n = mats.size();
    // duplicateOf[m] is -1 while m counts as kept, else the number of the kept material it
    // repeats. newIndex maps each old number to its place in the shortened table.
    std::vector<int> duplicateOf(n, -1);
    std::vector<int> newIndex(n, -1);
    int counter = 0;
    // a + 1 < n rather than a < n - 1: n is unsigned, and for an empty table n - 1 would wrap
    // round to a huge number.
    for (std::size_t a = 0; a + 1 < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) {
            // Skipping marked entries gives each duplicate one group and one count. An a that is
            // itself a duplicate needs no check: whatever equals it also equals its first material
            // and was marked in that earlier pass, so duplicateOf only refers to kept materials.
            if (duplicateOf[b] != -1)
                continue;
            // Both are normalised before the comparison, whether or not they match. While a is 0
            // no b has been marked when its turn comes, so that first pass reaches the whole table
            // if it has two or more materials.
            for (PeoMaterial *m : {&mats[a], &mats[b]}) {
                m->ambient.red = m->ambient.green = m->ambient.blue = 50;
                m->kAlpha = 0;
                m->fullAmbient = -21760;
            }
            const PeoMaterial &x = mats[a];
            const PeoMaterial &y = mats[b];
            if (x.textureIndex == y.textureIndex && x.smoothing == y.smoothing
                && x.flatShaded == y.flatShaded && x.twoSided == y.twoSided
                && x.baseColor == y.baseColor && x.stripeColor == y.stripeColor
                && x.selfIlluminated == y.selfIlluminated) {
                duplicateOf[b] = static_cast<int>(a);
                ++counter;
            }
        }
    if (counter == 0)
        return 0;
    std::size_t k = 0;
    for (std::size_t m = 0; m < n; ++m) {
        if (duplicateOf[m] != -1)
            continue;
        // k never exceeds m, so a kept material moves to a place already dealt with and no unread
        // entry is overwritten.
        mats[k] = mats[m];
        newIndex[m] = static_cast<int>(k);
        for (std::size_t p = 0; p < n; ++p)
            if (duplicateOf[p] == static_cast<int>(m))
                newIndex[p] = static_cast<int>(k);
        ++k;
    }
    // The old size n is the bound because the polygons still hold old numbers; shrinking the table
    // comes after.
    for (PeoObject &o : model.objects)
        for (PeoPolygon &p : o.polygons)
            if (p.material >= 0 && static_cast<std::size_t>(p.material) < n)
                p.material = newIndex[static_cast<std::size_t>(p.material)];
    mats.resize(k);
    return counter;
}

TEST(MaterialMerge, TheMergeAgreesWithAPairwiseScanOnRandomTables)
{
    std::mt19937 random(21);
    for (int round = 0; round < 200; ++round) {
        std::vector<PeoMaterial> materials;
        const int count = static_cast<int>(random() % 12);
        // Three textures and the masks 0, 5, 10 and 15 make 12 possible keys for up to 11
        // materials, so repeats are common and tables without any can occur. The random shade
        // helps to show which copy was kept.
        for (int i = 0; i < count; ++i)
            materials.push_back(material(static_cast<std::int32_t>(random() % 3),
                                         static_cast<int>(random() % 4) * 5,
                                         static_cast<std::uint8_t>(random() % 200)));
        std::vector<std::int32_t> polygons;
        // The numbers run from -1 to count, so one just outside the table at either end is tried
        // too, even when the table is empty.
        for (int q = 0; q < 10; ++q)
            polygons.push_back(static_cast<std::int32_t>(random() % (count + 2)) - 1);
        Ship ours = shipWith(materials, polygons);
        Ship theirs = ours;
        TestServices t;
        ASSERT_EQ(MergeDuplicateMaterials(ours.model, t.log), pairwiseMerge(theirs.model));
        ASSERT_EQ(ours.model.materials, theirs.model.materials);
        ASSERT_EQ(materialsOf(ours.model.objects[0]), materialsOf(theirs.model.objects[0]));
    }
}

TEST(MaterialMerge, TheEarlierMaterialSurvivesWithItsOwnColours)
{
    PeoMaterial first = material(0, 1, 10);
    // The alpha of 9 and the different colours let the checks tell which of the two survived.
    // Polygon 0 named the second material and must now name the first.
    first.ambient.alpha = 9;
    PeoMaterial second = material(0, 1, 60); // other diffuse and ambient colours
    second.specular = {1, 2, 3, 4};
    Ship ship = shipWith({first, second}, {1, 0});
    TestServices t;
    ASSERT_EQ(MergeDuplicateMaterials(ship.model, t.log), 1);
    ASSERT_EQ(ship.model.materials.size(), 1u);
    const PeoMaterial &kept = ship.model.materials[0];
    EXPECT_EQ(kept.diffuse, first.diffuse);
    EXPECT_EQ(kept.specular, first.specular);
    EXPECT_EQ(kept.ambient, (PeoColour{50, 50, 50, 9})); // the alpha byte stays
    EXPECT_EQ(materialsOf(ship.model.objects[0]), (std::vector<std::int32_t>{0, 0}));
}

// With one material there is no pair to compare, so even the normalising of ambient, kAlpha and
// FullAmbient is left out.
TEST(MaterialMerge, ASingleMaterialIsLeftAsItIs)
{
    Ship ship = shipWith({material(0, 1)}, {0});
    const PeoMaterial before = ship.model.materials[0];
    TestServices t;
    EXPECT_EQ(MergeDuplicateMaterials(ship.model, t.log), 0);
    EXPECT_EQ(ship.model.materials[0], before);
    EXPECT_TRUE(t.log.boxLines.empty());
}

TEST(MaterialMerge, TheHeaderCountsFollowTheNewCount)
{
    struct Case {
        std::int32_t publicBefore, localBefore, publicAfter, localAfter;
    };
    // Three materials merge to two. In these cases the new total goes to the public count only
    // when that was set and the local one was 0; otherwise the local count takes it and the public
    // one becomes 0, as in 3/3 to 0/2.
    for (const Case &c : {Case{3, 0, 2, 0}, Case{0, 3, 0, 2}, Case{3, 3, 0, 2}, Case{0, 0, 0, 2}}) {
        SCOPED_TRACE(std::to_string(c.publicBefore) + "/" + std::to_string(c.localBefore));
        Ship ship = shipWith({material(0, 1), material(1, 1), material(0, 1)}, {0, 1, 2});
        ship.model.nPublicMaterials = c.publicBefore;
        ship.model.nLocalMaterials = c.localBefore;
        TestServices t;
        MergeDuplicateMaterials(ship.model, t.log);
        EXPECT_EQ(ship.model.nPublicMaterials, c.publicAfter);
        EXPECT_EQ(ship.model.nLocalMaterials, c.localAfter);
    }
}

// Both objects' polygons are re-pointed, and the merged table is what the next save writes.
TEST(MaterialMerge, AMergedModelSavesAndReadsBackMerged)
{
    const PeoMaterial a = material(0, 1, 20);
    const PeoMaterial b = material(1, 4, 40);
    // a and b alternate through five places, so the merge maps 0 1 2 3 4 to 0 1 0 1 0: the hull's
    // 0, 1, 2 become 0, 1, 0 and the wing's 3, 4 become 1, 0.
    Ship original = shipWith({a, b, a, b, a}, {0, 1, 2}, {3, 4});
    test::ScratchFolder folder;
    const fs::path file = folder.path() / "ship.peo";
    TestServices t;
    SavePEO(original, t.services, file, false);

    NullTexturePort textures;
    Ship loaded;
    ASSERT_TRUE(importPEO(loaded, t.services, textures, file));
    ASSERT_EQ(loaded.model.materials.size(), 5u);
    // This preference makes ShowMaterials merge before it lists, which is why two names come back
    // for five loaded materials.
    t.prefs.DuplicateMaterials = 1;
    std::vector<std::string> lines;
    ShowMaterials(loaded, t.services, [&](const std::string &name) { lines.push_back(name); });
    EXPECT_EQ(lines, (std::vector<std::string>{"hull", "wing"}));
    EXPECT_TRUE(t.errors.reported.empty());
    SavePEO(loaded, t.services, file, false);

    Ship back;
    ASSERT_TRUE(importPEO(back, t.services, textures, file));
    ASSERT_EQ(back.model.materials.size(), 2u);
    EXPECT_EQ(back.model.nPublicMaterials, 2);
    EXPECT_EQ(back.model.nLocalMaterials, 0);
    EXPECT_EQ(materialsOf(back.model.objects[0]), (std::vector<std::int32_t>{0, 1, 0}));
    EXPECT_EQ(materialsOf(back.model.objects[1]), (std::vector<std::int32_t>{1, 0}));
    for (const PeoMaterial &m : back.model.materials) {
        EXPECT_EQ(m.ambient, (PeoColour{50, 50, 50, 0}));
        EXPECT_EQ(m.fullAmbient, -21760);
    }
    EXPECT_EQ(back.model.materials[0].diffuse, a.diffuse);
    EXPECT_TRUE(back.model.materials[1].twoSided);
    EXPECT_FALSE(back.model.materials[1].smoothing);
}

TEST(MaterialList, WithoutTheDuplicatePassMaterialsAreListedAsLoaded)
{
    PeoMaterial plain = material(1, 0);
    // 63 sets all six flag bits, so the log shows each flag's line and their order; plain shows
    // the line for none.
    PeoMaterial all = material(0, 63);
    Ship ship = shipWith({all, plain, all}, {0, 1, 2});
    const std::vector<PeoMaterial> before = ship.model.materials;
    TestServices t;
    t.prefs.DuplicateMaterials = 0;
    std::vector<std::string> lines;
    ShowMaterials(ship, t.services, [&](const std::string &name) { lines.push_back(name); });
    EXPECT_EQ(lines, (std::vector<std::string>{"hull", "wing", "hull"}));
    EXPECT_EQ(ship.model.materials, before);
    const std::vector<std::string> logged = {"Loading materials....",  "  name: hull",
                                             "    -> Smoothing",       "    -> Flat Shaded",
                                             "    -> 2 Sided",         "    -> Base Colour",
                                             "    -> Stripe Colour",   "    -> Self Illuminated",
                                             "  name: wing",           "    -> (no flags set)",
                                             "  name: hull",           "    -> Smoothing",
                                             "    -> Flat Shaded",     "    -> 2 Sided",
                                             "    -> Base Colour",     "    -> Stripe Colour",
                                             "    -> Self Illuminated"};
    EXPECT_EQ(t.log.boxLines, logged);
}

// Material 1 names texture 9 of three. By then hull has been handed out; ShowMaterials reports the
// failure once instead of throwing, and wing is not reached.
TEST(MaterialList, AMaterialWithoutItsTextureEndsTheListThere)
{
    Ship ship = shipWith({material(0, 1), material(9, 1), material(1, 1)}, {0, 1, 2});
    TestServices t;
    std::vector<std::string> lines;
    ShowMaterials(ship, t.services, [&](const std::string &name) { lines.push_back(name); });
    EXPECT_EQ(lines, (std::vector<std::string>{"hull"}));
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errModule, "frmHullforge");
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "ShowMaterials");
}

TEST(MaterialFlags, TheBulkCommandsSetTheirFlagOnEveryMaterial)
{
    Ship ship = shipWith({material(0, 0), material(1, 2)}, {0, 1});
    SetAllTwoSided(ship.model);
    SmoothAll(ship.model);
    for (const PeoMaterial &m : ship.model.materials) {
        EXPECT_TRUE(m.twoSided);
        EXPECT_TRUE(m.smoothing);
    }
    EXPECT_TRUE(ship.model.materials[1].flatShaded);
    EXPECT_FALSE(ship.model.materials[0].flatShaded);
}

TEST(MaterialFlags, SmoothSelectedSmoothsOnlyTheSelectedObjectsMaterials)
{
    Ship ship = shipWith({material(0, 0), material(1, 0), material(2, 0)}, {2, 0, 2}, {1});
    // -1 stands for no selection: nothing changes and nothing is thrown, whereas object 2 of a
    // ship with two objects throws in the next test.
    SmoothSelected(ship.model, -1);
    for (const PeoMaterial &m : ship.model.materials)
        EXPECT_FALSE(m.smoothing);
    SmoothSelected(ship.model, 0);
    EXPECT_TRUE(ship.model.materials[0].smoothing);
    EXPECT_FALSE(ship.model.materials[1].smoothing);
    EXPECT_TRUE(ship.model.materials[2].smoothing);
}

TEST(MaterialFlags, SmoothSelectedChangesNothingWhenAPolygonNamesNoMaterial)
{
    // Polygon 0 names a valid material, but polygon 1 names number 5 in a table of two. Material 1
    // staying unsmoothed shows that the numbers are checked before a flag is set.
    Ship ship = shipWith({material(0, 0), material(1, 0)}, {1, 5});
    EXPECT_THROW(SmoothSelected(ship.model, 0), Error);
    EXPECT_FALSE(ship.model.materials[1].smoothing);
    EXPECT_THROW(SmoothSelected(ship.model, 2), Error);
}

TEST(MaterialSwap, TheBoxesAndCountsExchange)
{
    struct Case {
        const char *publicText, *localText, *publicAfter, *localAfter;
        std::int32_t nPublic, nLocal;
    };
    // The local text moves to the public box letter for letter, blanks and fraction included,
    // while the local box gets the number read from the public text. 3.5 and 1 therefore give 1
    // and 4, halves going to the even neighbour, and 1.5 stays as text though its count is 2.
    const Case cases[] = {
        {"3", "0", "0", "3", 0, 3},   {"2.5", "0", "0", "2", 0, 2},
        {"3.5", "1", "1", "4", 1, 4}, {"7abc", " 2 ", " 2 ", "7", 2, 7},
        {"", "5", "5", "0", 5, 0},    {"12", "1.5", "1.5", "12", 2, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.publicText) + " / " + c.localText);
        const SwappedCounts s = SwapMaterialCounts(c.publicText, c.localText);
        EXPECT_EQ(s.publicText, c.publicAfter);
        EXPECT_EQ(s.localText, c.localAfter);
        EXPECT_EQ(s.nPublicMaterials, c.nPublic);
        EXPECT_EQ(s.nLocalMaterials, c.nLocal);
    }
}

// The two boxes are read differently: an empty public text counts as 0 in the test above, but a
// local text that is empty or no number is refused.
TEST(MaterialSwap, ACountThatIsNoHeaderCountIsRefused)
{
    // For 1E+12 the exponent has to be read; stopping at the E would give 1, which fits and would
    // be accepted.
    const std::pair<const char *, const char *> refused[] = {
        {"3", "abc"},                   // the local box's text is no number
        {"3", ""},                      // nor is an empty text
        {"-2", "1"},                    // a negative count: no reader takes the saved file
        {"1", "-1"},    {"40000", "1"}, // beyond the 16 bits of the model's counts
        {"1E+12", "1"},
    };
    for (const auto &[publicText, localText] : refused) {
        SCOPED_TRACE(std::string(publicText) + " / " + localText);
        EXPECT_THROW(SwapMaterialCounts(publicText, localText), Error);
    }
}

std::string readText(const fs::path &path)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(MaterialReport, EachMaterialIsOneBlockOfThirteenLines)
{
    // The mask 1 + 4 + 16 sets smoothing, two-sided and stripe colour. Colours are expected as
    // blue, green, red, so ambient 10, 20, 30 prints as 30 20 10, and alpha isn't printed.
    PeoMaterial m = material(1, 1 | 4 | 16);
    m.ambient = {10, 20, 30, 255};
    m.diffuse = {1, 2, 3, 4};
    m.specular = {200, 0, 255, 0};
    m.kAlpha = 0.25f;
    m.fullAmbient = -21760;
    Ship ship = shipWith({m}, {0});
    const std::string expected = "Material (texture) name: wing\r\n"
                                 "  Ambient colours: 30 20 10\r\n"
                                 "  Diffuse colours: 3 2 1\r\n"
                                 "  Specular colours: 255 0 200\r\n"
                                 "  'Smoothing' flag: True\r\n"
                                 "  'Two-sided' flag: True\r\n"
                                 "  'Self-illumination' flag: False\r\n"
                                 "  'Base-colour' flag: False\r\n"
                                 "  'Stripe-colour' flag: True\r\n"
                                 "  'Flat-shaded' flag: False\r\n"
                                 "  'kAlpha': 0.25\r\n"
                                 "  'Full-ambient': -21760\r\n"
                                 "---------------------------------------\r\n";
    EXPECT_EQ(MaterialReportText(ship.model), expected);

    // Each "Save all" appends; the message follows each.
    test::ScratchFolder folder;
    const std::string current = folder.text() + "ship.peo";
    TestServices t;
    EXPECT_TRUE(SaveMaterialList(ship.model, t.services, current, folder.path()));
    EXPECT_TRUE(SaveMaterialList(ship.model, t.services, current, folder.path()));
    EXPECT_EQ(readText(folder.path() / "ship.hml"), expected + expected);
    ASSERT_EQ(t.prompts.asked.size(), 2u);
    EXPECT_EQ(t.prompts.asked[0].text,
              "Material list saved. Use NotePad to view the .HML-file in your PEO directory.");
    EXPECT_EQ(t.prompts.asked[0].buttons, MsgButtons::OK);
    EXPECT_EQ(t.prompts.asked[0].title, "");
}

// The last dot of the whole path marks where hml goes. Without an extension that can be a dot in a
// folder name, so /ships/a.b/ship turns into /ships/a.hml. With no dot at all only hml is left,
// taken relative to the working folder.
TEST(MaterialReport, WhereTheReportGoes)
{
    const fs::path here = "/work/here";
    EXPECT_EQ(MaterialReportPath("/ships/a.b/ship.peo", here), fs::path("/ships/a.b/ship.hml"));
    EXPECT_EQ(MaterialReportPath("/ships/a.b/ship", here), fs::path("/ships/a.hml"));
    EXPECT_EQ(MaterialReportPath("/ships/ship", here), here / "hml");
}

TEST(MaterialReport, NothingIsWrittenWithoutACurrentFile)
{
    Ship ship = shipWith({material(0, 1)}, {0});
    test::ScratchFolder folder;
    TestServices t;
    EXPECT_FALSE(SaveMaterialList(ship.model, t.services, "", folder.path()));
    EXPECT_TRUE(t.prompts.asked.empty());
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// Material 0 could be reported, but material 1 names texture 7 of three. The earlier file staying
// the same shows that the text is complete before anything is appended; otherwise the first block
// could already be in it.
TEST(MaterialReport, AFailedReportLeavesTheEarlierOneAsItWas)
{
    test::ScratchFolder folder;
    const std::string current = folder.text() + "ship.peo";
    const std::string earlier = folder.write("ship.hml", "earlier report\r\n");
    Ship ship = shipWith({material(0, 1), material(7, 1)}, {0, 1});
    TestServices t;
    EXPECT_THROW(SaveMaterialList(ship.model, t.services, current, folder.path()), Error);
    EXPECT_EQ(readText(earlier), "earlier report\r\n");
    EXPECT_TRUE(t.prompts.asked.empty());
}

TEST(MaterialNumbers, TheObjectsMaterialsInTheOrderOfFirstUse)
{
    Ship ship =
        shipWith({material(0, 0), material(1, 0), material(2, 0), material(0, 1)}, {3, 1, 3, 2});
    TestServices t;
    const std::int32_t count = getMaterialCount(ship, t.services, 0);
    EXPECT_EQ(count, 3);
    std::vector<std::int32_t> listed;
    // count is passed back in as the length of the list, so n has to run from 0 to count - 1.
    for (std::int32_t n = 0; n < count; ++n)
        listed.push_back(GetMaterialNoFromObj(ship, t.services, 0, n, count));
    EXPECT_EQ(listed, (std::vector<std::int32_t>{3, 1, 2}));
    // Asked for more than the object uses: the material of polygon 0.
    EXPECT_EQ(GetMaterialNoFromObj(ship, t.services, 0, 3, 4), 3);
    EXPECT_TRUE(t.errors.reported.empty());
}

// These two functions report their own errors and then return 0. As 0 is also a valid material
// number, the report is what tells a failure from a result.
TEST(MaterialNumbers, AFailureIsShownAndGivesZero)
{
    Ship ship = shipWith({material(0, 0), material(1, 0)}, {1, 1});
    ship.model.objects[1].polygons.clear();
    struct Case {
        const char *what;
        std::function<std::int32_t(Ship &, Services &)> call;
        const char *procedure;
        // The step text is made of the arguments: the object number, and for GetMaterialNoFromObj
        // also n after a bar, so 0|2 is object 0 with n = 2.
        const char *step;
    };
    const Case cases[] = {
        {"an object outside the table",
         [](Ship &s, Services &sv) { return getMaterialCount(s, sv, 5); }, "getMaterialCount", "5"},
        {"an object without polygons",
         [](Ship &s, Services &sv) { return getMaterialCount(s, sv, 1); }, "getMaterialCount", "1"},
        {"a list too short for n",
         [](Ship &s, Services &sv) { return GetMaterialNoFromObj(s, sv, 0, 2, 2); },
         "GetMaterialNoFromObj", "0|2"},
        {"no polygons to list",
         [](Ship &s, Services &sv) { return GetMaterialNoFromObj(s, sv, 1, 0, 1); },
         "GetMaterialNoFromObj", "1|0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestServices t;
        EXPECT_EQ(c.call(ship, t.services), 0);
        ASSERT_EQ(t.errors.reported.size(), 1u);
        EXPECT_EQ(t.errors.reported[0].context.errModule, "modPeo");
        EXPECT_EQ(t.errors.reported[0].context.errProcedure, c.procedure);
        EXPECT_EQ(t.errors.reported[0].context.errStep, c.step);
    }
}

} // namespace
} // namespace hf
