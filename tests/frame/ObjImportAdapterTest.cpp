/*
 * Imports a small OBJ with its material library through the real adapter and texture port, then
 * follows the model through to a saved PEO. The fixture writes the OBJ, the library and one LiF
 * image into a scratch folder and records the texture rows that the port reports. The main test
 * checks the imported tables, builds the tree, saves in both formats, checks the layout of the
 * bytes and reads them back for comparison. The other two cover input that cannot be imported.
 */
#include "frame/ObjImportAdapter.h"

#include "frame/LifTexturePort.h"
#include "model/Hierarchy.h"
#include "model/PeoLayoutChecker.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"
#include "support/FakeFrame.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// A file shaped as modelling tools export them: comments, objects and smoothing lines,
// v/vt/vn corners, several groups and materials, CR LF line ends.
const char *kExported = "# Exported by a modelling tool\r\n"
                        "# 2 objects\r\n"
                        "mtllib fighter.mtl\r\n"
                        "o Fighter\r\n"
                        "v 0 0 0\r\nv 4 0 0\r\nv 0 4 0\r\nv 0 0 4\r\n"
                        "vt 0 0\r\nvt 1 0\r\nvt 0 1\r\n"
                        "vn 0 0 1\r\nvn 0 1 0\r\nvn 1 0 0\r\n"
                        "g hull\r\n"
                        "usemtl Hull\r\n"
                        "s 1\r\n"
                        "f 1/1/1 2/2/1 3/3/1\r\n"
                        "f 1/1/2 4/2/2 2/3/2\r\n"
                        "g wing\r\n"
                        "usemtl Paint\r\n"
                        "s off\r\n"
                        "f 1/1/3 3/2/3 4/3/3\r\n"
                        "usemtl Hull\r\n"
                        "f 2/1 3/2 4/3\r\n";

// The map is given with a folder, textures\hull.lif, while the fixture puts hull.lif right beside
// the OBJ, so it has to be found by its file name. Paint has a colour but no map.
const char *kLibrary = "# Material library\r\n"
                       "newmtl Hull\r\nNs 10\r\nKa 0.2 0.2 0.2\r\nKd 0.8 0.8 0.8\r\n"
                       "Ks 0.1 0.1 0.1\r\nd 1\r\nillum 2\r\nmap_Kd textures\\hull.lif\r\n"
                       "newmtl Paint\r\nKd 1 0 0\r\n";

// The texture port is built on the ship and the adapter on the texture port, so these members must
// keep their order.
struct Adapter : ::testing::Test {
    test::ScratchFolder folder;
    test::TestServices t;
    Ship ship;
    std::shared_ptr<LifTexturePort> textures = std::make_shared<LifTexturePort>(ship);
    ObjImportAdapter adapter{textures};
    std::vector<std::string> rows;

    Adapter()
    {
        std::array<std::array<std::uint8_t, 4>, 256> palette{};
        palette[0] = {10, 20, 30, 0};
        palette[1] = {200, 100, 50, 0};
        // A 2 by 2 image whose four pixels use palette entries 0, 1, 1 and 0.
        test::LifBuilder::Canonical(2, 2, {0, 1, 1, 0}, palette, {}, {})
            .write(folder.path() / "hull.lif");
        folder.write("fighter.obj", kExported);
        // The name must equal the one on the OBJ's mtllib line.
        folder.write("fighter.mtl", kLibrary);
        TextureSinks sinks;
        sinks.addTextureRow = [this](const TextureRow &row) {
            rows.push_back(row.name + " " + row.width + "x" + row.height);
        };
        textures->setSinks(sinks);
    }
};

TEST_F(Adapter, AnExportedObjImportsTexturedAndSavesAsAPeoThatReadsBack)
{
    const std::string obj = folder.text() + "fighter.obj";
    ASSERT_EQ(adapter.ImportObjFile(ship, t.services, obj, ""), ObjImportOutcome::Complete);
    EXPECT_TRUE(t.errors.reported.empty());
    ShipModel &m = ship.model;
    // The two g lines make the objects; the "o Fighter" line adds none. A change of material
    // inside a group does not split it, so wing keeps both of its faces.
    ASSERT_EQ(m.nObjects, 2);
    EXPECT_EQ(m.objects[0].name, "hull");
    EXPECT_EQ(m.objects[1].name, "wing");
    EXPECT_EQ(m.objects[1].nPolygons, 2);
    // Hull is textured; Paint names no LiF map and shares the plain material.
    ASSERT_EQ(m.nMaterials, 2);
    ASSERT_EQ(m.textures.size(), 2u);
    EXPECT_EQ(m.textures[0].name, "hull");
    EXPECT_TRUE(m.textures[0].lifFound);
    ASSERT_NE(m.textures[0].image, nullptr);
    EXPECT_EQ(m.textures[0].image->pixels.size(), 4u);
    EXPECT_EQ(rows, (std::vector<std::string>{"hull 2x2"}));
    // Wing's first face uses Paint, material 1, and its second goes back to Hull, material 0.
    EXPECT_EQ(m.objects[1].polygons[0].material, 1);
    EXPECT_EQ(m.objects[1].polygons[1].material, 0);
    // The third corner of hull's second face uses the third vt line, 0 1. It arrives as 0 and -1,
    // because the vertical coordinate changes sign.
    EXPECT_EQ(m.objects[0].polygons[1].s2, 0.0f);
    EXPECT_EQ(m.objects[0].polygons[1].t2, -1.0f);

    // As the load builds the tree and the save takes the links from it.
    BuildObjectTree(ship);
    ASSERT_TRUE(HierarchyRecalc(ship, t.services));
    // Both formats are written from the same model, so the first save must not disturb what the
    // second one needs.
    for (const bool expansion : {false, true}) {
        SCOPED_TRACE(expansion);
        const std::vector<std::uint8_t> bytes = BuildPEO(ship, t.services, expansion);
        const auto checked = test::PeoLayoutChecker::check(bytes, m.nMaterials);
        EXPECT_TRUE(checked.ok()) << checked.report();
        ASSERT_EQ(checked.records.size(), 2u);
        EXPECT_EQ(checked.records[0].nFaceNormals, 2);
        // There is one face normal per polygon and one vertex normal per corner: 2 triangles with
        // 3 corners each give 6.
        EXPECT_EQ(checked.records[0].nVertexNormals, 6);
        // Two materials exist, but the untextured one adds no name to the file.
        EXPECT_EQ(checked.textureNames, (std::vector<std::string>{"hull"}));

        Ship back;
        // No images are loaded on the way back; the comparison covers geometry, normals, material
        // numbers and hierarchy. Separate services keep the reader's messages apart from the
        // importer's.
        NullTexturePort none;
        test::TestServices readServices;
        ASSERT_TRUE(importPEO(back, readServices.services, none, bytes, folder.path() / "x.peo"));
        ASSERT_EQ(back.model.nObjects, 2);
        for (std::size_t i = 0; i < 2; ++i) {
            const PeoObject &a = m.objects[i];
            const PeoObject &b = back.model.objects[i];
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.polygons, a.polygons);
            EXPECT_EQ(b.vertices, a.vertices);
            EXPECT_EQ(b.faceNormals, a.faceNormals);
            EXPECT_EQ(b.vertexNormals, a.vertexNormals);
            EXPECT_EQ(b.motherKey, a.motherKey);
        }
        // Hull's Kd of 0.8 becomes 0.8 * 255 = 204 in each channel.
        EXPECT_EQ(back.model.materials[0].diffuse, (PeoColour{204, 204, 204, 0}));
    }
}

TEST_F(Adapter, AFailedConversionIsIncomplete)
{
    // The face refers to vertices 2 and 3, but one vertex is defined.
    folder.write("bad.obj", "v 0 0 0\ng a\nf 1 2 3\n");
    EXPECT_EQ(adapter.ImportObjFile(ship, t.services, folder.text() + "bad.obj", ""),
              ObjImportOutcome::Incomplete);
    EXPECT_EQ(t.errors.reported.size(), 1u);
}

TEST_F(Adapter, AMissingFileIsIncomplete)
{
    EXPECT_EQ(adapter.ImportObjFile(ship, t.services, folder.text() + "none.obj", ""),
              ObjImportOutcome::Incomplete);
    // Nothing may be added to the tables when the file cannot be opened.
    EXPECT_EQ(ship.model.nObjects, 0);
}

} // namespace
} // namespace hf
