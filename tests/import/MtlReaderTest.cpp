/*
 * Passes material library text to ReadMtlText and checks the materials, user messages and error
 * reports that result. Read holds what one call touches: a test registers the map files that
 * should exist, calls run and then inspects the rest. Map lookups go to the in-memory table, so a
 * map is found exactly when its full path text is a key there. The expected messages are compared
 * whole and in order, so a change of wording, count or line ending shows up here.
 */
#include "import/MtlReader.h"

#include "import/MemoryObjFiles.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// Maps are sought in this file's folder: a map written as hull.LIF is found under C:\m\hull.LIF.
const std::string kLib = "C:\\m\\ship.mtl";

struct Read {
    test::TestServices t;
    test::MemoryObjFiles files;
    std::vector<ObjMaterial> materials;
    bool ok = false;

    void run(const std::string &text)
    {
        ok = ReadMtlText(text, kLib, materials, t.services, files);
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto &q : t.prompts.asked)
            texts.push_back(q.text);
        return texts;
    }
};

// The counts in these texts belong to the first test, whose library has two map_Ka lines and one
// map_Ks line.
const std::string kAmbient =
    "Your model contains 2 ambient maps,\r\n please note that only diffuse "
    "maps are displayed with your model";
const std::string kSpecular = "Your model contains 1 specular maps,\r\n please note that only "
                              "diffuse maps are displayed with your model";
const std::string kNoDiffuse =
    "Your model does not contain any diffuse maps -> it will be displayed untextured";
const std::string kForeign = "Your model contains textures with formats other than the LiF image "
                             "format,\r\n please note that this program only supports LiFs for "
                             "texture display";

TEST(MtlReader, MaterialsColoursAndMaps)
{
    Read r;
    r.files.files["C:\\m\\hull.LIF"] = "";
    r.files.files["C:\\m\\deck.lif"] = "";
    r.run("Kd 9 9 9\r\n" // before any material: ignored
          "newmtl hull\r\n"
          "Ka 0.3 0.2 0.1\r\nKd 0.5 0.5 0.5\r\nKs 1 1.002 -0.002\r\nKD 7 7 7\r\n"
          "map_Kd hull.LIF\r\nmap_Ka a.lif\r\nmap_Ka b.lif\r\nmap_Ks c.lif\r\n"
          "illum 2\r\nNs 10\r\n"
          "newmtl deck\r\nmap_Kd textures\\deck.lif\r\n" // found by its plain name
          "newmtl paint\r\nmap_Kd paint.tga\r\n"
          "newmtl\r\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.materials.size(), 4u);
    const ObjMaterial &hull = r.materials[0];
    EXPECT_EQ(hull.name, "hull");
    EXPECT_EQ(hull.Ka, (ObjColour{0.3f, 0.2f, 0.1f, ""}));
    // The later "KD 7 7 7" changed nothing: keywords are matched with their case.
    EXPECT_EQ(hull.Kd, (ObjColour{0.5f, 0.5f, 0.5f, "C:\\m\\hull.LIF"}));
    // Values slightly outside 0 to 1 are kept as read; limiting them is left to the conversion
    // into colour bytes.
    EXPECT_EQ(hull.Ks, (ObjColour{1, 1.002f, -0.002f, ""}));
    EXPECT_TRUE(hull.hasLif);
    EXPECT_TRUE(r.materials[1].hasLif);
    EXPECT_EQ(r.materials[1].Kd.map, "C:\\m\\deck.lif");
    EXPECT_FALSE(r.materials[2].hasLif);
    // A map that is no LiF leaves the path empty and leads to the message about foreign formats.
    EXPECT_EQ(r.materials[2].Kd.map, "");
    // A newmtl line without a name still adds a material, with an empty name.
    EXPECT_EQ(r.materials[3].name, "");
    // The message about missing diffuse maps is absent because two were found.
    EXPECT_EQ(r.messages(), (std::vector<std::string>{kAmbient, kSpecular, kForeign}));
}

TEST(MtlReader, MissingMapsAreCountedAndNamed)
{
    struct Case {
        std::string text;
        std::vector<std::string> messages;
    };
    // The untextured message appears when no diffuse map was found: with a.lif present and b.lif
    // missing just the count is reported, with x.lif and y.lif both missing the two come together.
    // A leading backslash does not stop a.lif from being found.
    const std::vector<Case> cases = {
        {"newmtl a\nmap_Kd a.lif\nnewmtl b\nmap_Kd b.lif\n",
         {"Of 2 diffuse maps, one map was not found"}},
        {"newmtl a\nmap_Kd x.lif\nnewmtl b\nmap_Kd y.lif\n",
         {kNoDiffuse, "Of 2 diffuse maps, 2 maps were not found"}},
        {"newmtl a\nmap_Kd \\a.lif\n", {}},
        // A name that could not become a file of ours counts as missing.
        {"newmtl a\nmap_Kd c:a.lif\n", {kNoDiffuse, "Of 1 diffuse maps, one map was not found"}},
    };
    for (const Case &c : cases) {
        Read r;
        r.files.files["C:\\m\\a.lif"] = "";
        // Registered on purpose: the name with the colon must count as missing even though the
        // table would answer for it.
        r.files.files["C:\\m\\c:a.lif"] = "";
        r.run(c.text);
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_EQ(r.messages(), c.messages) << c.text;
    }
}

TEST(MtlReader, AMissingMapKeepsTheFirstCandidateAndAFoundOneStays)
{
    Read r;
    r.files.files["C:\\m\\a.lif"] = "";
    r.run("newmtl a\nmap_Kd a.lif\nmap_Kd sub\\gone.lif\n");
    ASSERT_EQ(r.materials.size(), 1u);
    // The flag comes from the first map and the path from the second, so hasLif does not promise
    // that the file named in Kd.map exists.
    EXPECT_TRUE(r.materials[0].hasLif);
    EXPECT_EQ(r.materials[0].Kd.map, "C:\\m\\sub\\gone.lif");
}

TEST(MtlReader, ADiffuseMapBeforeAnyMaterialEndsTheRead)
{
    Read r;
    r.run("map_Ka a.lif\nmap_Kd a.lif\nnewmtl a\n");
    EXPECT_FALSE(r.ok);
    // The read stops at the map_Kd line, so the newmtl line after it never adds a material.
    EXPECT_TRUE(r.materials.empty());
    EXPECT_TRUE(r.t.prompts.asked.empty());
    ASSERT_EQ(r.t.errors.reported.size(), 1u);
    EXPECT_EQ(r.t.errors.reported[0].context.errProcedure, "ImportMtls");
    EXPECT_EQ(r.t.errors.reported[0].context.errStep, kLib);
}

TEST(MtlReader, BadColourNumbersAreReportedAFewTimesOnly)
{
    Read r;
    std::string text = "newmtl a\n";
    // 1e40 is beyond a float's range of about 3.4e38. That component and the one after it read 0,
    // so the line gives 0.5, 0, 0 although its last number is a valid 1.
    for (int i = 0; i < 50; ++i)
        text += "Kd 0.5 1e40 1\n";
    r.run(text);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.materials[0].Kd, (ObjColour{0.5f, 0, 0, ""}));
    // Fifty bad lines give ten reports, and the read still succeeds.
    EXPECT_EQ(r.t.errors.reported.size(), 10u);
}

TEST(MtlReader, AnEmptyLibraryIsAFailure)
{
    Read r;
    r.run("");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.t.errors.reported.size(), 1u);
}

} // namespace
} // namespace hf
