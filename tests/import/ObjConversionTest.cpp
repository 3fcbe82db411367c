/*
 * Turns parsed OBJ models into ship objects with MoveOBJtoPEO and checks the geometry, normals,
 * materials, textures and copied map files. Convert reads its OBJ text from memory and suits the
 * geometry tests; MaterialsFixture writes real files to scratch folders, because maps are loaded
 * and copied on disk. In both, the read comes first: the conversion takes the model it yields and
 * also writes texture numbers back into it. A conversion appends to the ship, so running one on a
 * filled ship shows how numbers are shifted. RecordingTextures logs the texture requests in call
 * order.
 */
#include "import/ObjConversion.h"

#include "import/MemoryObjFiles.h"
#include "import/ObjMaterials.h"
#include "import/ObjReader.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"
#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// Loads any existing file as a 4 x 2 texture and records what the texture road was asked.
class RecordingTextures : public TexturePort {
public:
    std::optional<LoadedTexture> LoadTexture(const fs::path &lifPath, bool drawTeamColours,
                                             Services &) override
    {
        // Logged before the file is looked at, so a failed load is recorded too. The suffix keeps
        // the team colour flag: " 7" when it is on, " 1" when it is off.
        loads.push_back(lifPath.string() + (drawTeamColours ? " 7" : " 1"));
        std::error_code ec;
        // The overload with an error code does not throw, so a path that cannot be examined gives
        // an empty result like a missing one.
        if (!fs::is_regular_file(lifPath, ec))
            return std::nullopt;
        LoadedTexture t;
        t.width = 4;
        t.height = 2;
        t.flags = 50;
        // The image holds no pixels but the pointer is not null, which is what the texture check
        // in the material test looks at.
        t.image = std::make_shared<const Image32>();
        return t;
    }
    void AddTextureRow(const std::string &name, const LoadedTexture *) override
    {
        rows.push_back(name);
    }
    void AddThumbnail(const std::string &name, const fs::path &, const LoadedTexture *) override
    {
        thumbs.push_back(name);
    }
    void SetThumbnailCaption(const std::string &) override {}
    std::vector<std::string> loads, rows, thumbs;
};

std::string readFile(const fs::path &path)
{
    const auto bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

struct Convert {
    test::TestServices t;
    test::MemoryObjFiles files;
    RecordingTextures textures;
    Ship ship;
    ObjModel model;

    void read(const std::string &obj, const std::string &mtl = {})
    {
        // Stored beside m/ship.obj under the same base name, where the reader looks for the
        // library.
        if (!mtl.empty())
            files.files["m/ship.mtl"] = mtl;
        // Replaces the model but leaves the ship alone, so read and run can be repeated to append
        // to the same ship. The reader's completion flag is dropped here.
        model = ReadObjText(obj, "m/ship.obj", t.services, files).model;
    }
    // An empty shipPath means that no ship file is current.
    bool run(const std::string &folder = "m/", const std::string &shipPath = {})
    {
        return MoveOBJtoPEO(ship, t.services, textures, model, folder, shipPath);
    }
};

// Four faces in hull, one in engine and none in the last group. The file's first normal has length
// 2 while the computed one for corners 1, 2, 3 is (1,0,0) x (0,1,0) = (0,0,1), so the test can
// tell which of the two was used.
const char *kTriangles = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 9 -2\n"
                         "vt 0.25 0.75\nvt 1 0\n"
                         "vn 0 0 2\nvn 1 0 0\n"
                         "g hull\n"
                         "f 1/1/1 2/2/2 3/1/1\n"
                         "f 1//1 2//2 3\n"   // the third corner takes the computed normal
                         "f 1 2//2 3//3\n"   // one computed normal for all three
                         "f 1/1 2/1 3 4/1\n" // texture corners 3, but not on corner 3
                         "g engine\nf 2 3 4\ng empty\n";

TEST(ObjConversion, ObjectsVerticesNormalsAndTextureCoordinates)
{
    Convert c;
    c.read(kTriangles);
    ASSERT_TRUE(c.run());
    EXPECT_TRUE(c.t.errors.reported.empty());
    const ShipModel &m = c.ship.model;
    ASSERT_EQ(m.nObjects, 3);
    const PeoObject &hull = m.objects[0];
    EXPECT_EQ(hull.name, "hull");
    // The first group becomes the top object with mother key 0, and the groups after it get key 1.
    EXPECT_EQ(hull.motherKey, 0);
    EXPECT_EQ(m.objects[1].motherKey, 1);
    EXPECT_EQ(m.objects[2].motherKey, 1);
    EXPECT_EQ(hull.animIndex, -1);
    EXPECT_EQ(hull.sharedWith, -1);
    EXPECT_EQ(hull.matrix, (Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // The fourth face has four corners but gives one polygon, made from the first three.
    ASSERT_EQ(hull.nPolygons, 4);
    // Vertices are not shared between polygons: 4 polygons take 12, and polygon 3 starts at 3 * 3
    // = 9.
    EXPECT_EQ(hull.nVertices, 12);
    ASSERT_EQ(hull.vertices.size(), 12u);
    EXPECT_EQ(hull.polygons[0].vertex2, 2);
    EXPECT_EQ(hull.polygons[3].vertex0, 9);
    EXPECT_EQ(hull.polygons[0].s0, 0.25f);
    // The second texture coordinate changes sign, 0.75 becoming -0.75. The -0.0 expected further
    // down compares equal to 0.
    EXPECT_EQ(hull.polygons[0].t0, -0.75f);
    EXPECT_EQ(hull.polygons[0].s1, 1.0f);
    EXPECT_EQ(hull.polygons[0].t1, -0.0f);
    // Without a texture coordinate on each of the first three corners: all six stay 0.
    EXPECT_EQ(hull.polygons[3].s0, 0.0f);
    EXPECT_EQ(hull.polygons[3].t1, 0.0f);

    // Face normals first, one per polygon; the vertex normals are numbered after them.
    EXPECT_EQ(hull.nFaceNormals, 4);
    ASSERT_EQ(hull.faceNormals.size(), 4u);
    EXPECT_EQ(hull.faceNormals[0], (Vec3{0, 0, 1}));
    EXPECT_EQ(hull.redoneFaceNormals, hull.faceNormals);
    EXPECT_EQ(hull.polygons[2].faceNormal, 2);
    // The file's normals are taken over unscaled. Face 3 names a normal 3 that the file lacks, yet
    // nothing is reported: its first corner has no normal, so the face takes one computed normal
    // and the file's numbers go unused.
    const std::vector<Vec3> vn = {{0, 0, 2}, {1, 0, 0}, {0, 0, 2}, // face 1: all from the file
                                  {0, 0, 2}, {1, 0, 0}, {0, 0, 1}, // face 2: the third computed
                                  {0, 0, 1},                       // face 3: one computed
                                  {0, 0, 1}};                      // face 4: none in the file
    EXPECT_EQ(hull.vertexNormals, vn);
    EXPECT_EQ(hull.nVertexNormals, 8);
    std::vector<std::int32_t> normalIndex;
    for (const PeoVertex &v : hull.vertices)
        normalIndex.push_back(v.normal - hull.nFaceNormals);
    EXPECT_EQ(normalIndex, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 6, 6, 7, 7, 7}));

    // The box starts at the origin.
    const PeoObject &engine = m.objects[1];
    // The corners (1,0,0), (0,1,0) and (5,9,-2) span 0 to 5, 0 to 9 and -2 to 0.
    EXPECT_EQ(engine.maxCorner, (Vec3{5, 9, 0}));
    EXPECT_EQ(engine.minCorner, (Vec3{0, 0, -2}));
    // A group without faces still becomes an object, so object numbers follow group numbers.
    EXPECT_TRUE(m.objects[2].polygons.empty());
    EXPECT_EQ(m.objects[2].name, "empty");

    // No library: every polygon uses the one plain material, which has an untextured texture.
    ASSERT_EQ(m.nMaterials, 1);
    EXPECT_EQ(hull.polygons[0].material, 0);
    EXPECT_EQ(engine.polygons[0].material, 0);
    ASSERT_EQ(m.textures.size(), 1u);
    EXPECT_EQ(m.textures[0].name, kNoTextureName);
    // With no ship file current and an empty ship, the new material is counted as local.
    EXPECT_EQ(m.nLocalMaterials, 1);
    EXPECT_EQ(m.nPublicMaterials, 0);
}

// The model's running totals grow with every object converted, over a ship already loaded too.
TEST(ObjConversion, TheModelsPolygonAndVertexTotalsGrowWithEachConversion)
{
    Convert c;
    c.read(kTriangles);
    ASSERT_TRUE(c.run());
    // 4 + 1 + 0 polygons with three vertices each, hence 15. The second model adds 2 polygons and
    // 6 vertices.
    EXPECT_EQ(c.ship.model.totalPolygons, 5);
    EXPECT_EQ(c.ship.model.totalVertices, 15);
    c.read("v 0 0 0\nv 1 0 0\nv 0 1 0\ng more\nf 1 2 3\nf 3 2 1\n");
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.ship.model.totalPolygons, 7);
    EXPECT_EQ(c.ship.model.totalVertices, 21);
    c.ship.model.clear();
    EXPECT_EQ(c.ship.model.totalPolygons, 0);
    EXPECT_EQ(c.ship.model.totalVertices, 0);
}

TEST(ObjConversion, CornersOutsideTheListsEndTheConversionWithAMessage)
{
    // One case for each list, with three positions, one texture coordinate and one normal in the
    // file: vertex 9, normal 3 and texture coordinate 7 do not exist.
    const std::vector<std::string> faces = {"f 1 2 9", "f 1//3 2 3", "f 1/7 2/1 3/1"};
    for (const std::string &face : faces) {
        Convert c;
        c.read("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\ng a\nf 1 2 3\ng b\n" + face + "\n");
        EXPECT_FALSE(c.run()) << face;
        ASSERT_EQ(c.t.errors.reported.size(), 1u) << face;
        // Faces are numbered from 1 within their group; the good face of group a does not count.
        EXPECT_NE(c.t.errors.reported[0].description.find("Face 1 of group 'b' names"),
                  std::string::npos)
            << c.t.errors.reported[0].description;
        EXPECT_EQ(c.t.errors.reported[0].context.errProcedure, "MoveOBJtoPEO");
        // What was converted before the bad face stays in the ship, so a caller that gets false
        // may hold a partly extended model.
        EXPECT_EQ(c.ship.model.objects[0].nPolygons, 1) << face;
    }
}

TEST(ObjConversion, AGroupHoldsAsManyFacesAsSixteenBitVerticesAllow)
{
    // The largest allowed count must pass and one more must fail. Each face takes three vertices
    // of its own, so the vertex numbers run out at about a third as many faces.
    for (const int faces : {kMaxObjGroupFaces, kMaxObjGroupFaces + 1}) {
        Convert c;
        std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\ng big\n";
        for (int i = 0; i < faces; ++i)
            text += "f 1 2 3\n";
        c.read(text);
        test::TestServices quiet;
        EXPECT_EQ(c.run(), faces == kMaxObjGroupFaces) << faces;
    }
}

TEST(ObjConversion, AModelWithoutGroupsConvertsToNothing)
{
    Convert c;
    c.read("v 1 2 3\n");
    EXPECT_TRUE(c.run());
    EXPECT_EQ(c.ship.model.nObjects, 0);
    // Without an object the plain material is not added either.
    EXPECT_EQ(c.ship.model.nMaterials, 0);
}

TEST(ObjConversion, ColourBytes)
{
    // The results fit a scale of 255 rounded to the nearest byte, 0.5 giving 127.5 and so 128, 0.3
    // giving 76.5 and so 77. Values below 0 or above 1 end at 0 and 255.
    const std::vector<std::pair<float, int>> cases = {
        {0.5f, 128}, {0.3f, 77}, {1.0f, 255}, {0.0f, 0}, {1.002f, 255}, {-0.002f, 0}, {7.0f, 255}};
    for (const auto &[value, byte] : cases)
        EXPECT_EQ(ObjColourByte(value), byte) << value;
}

struct MaterialsFixture : ::testing::Test {
    test::ScratchFolder obj;  // the OBJ's folder, with the library and the maps
    test::ScratchFolder ship; // another ship's folder
    test::TestServices t;
    RecordingTextures textures;
    Ship target;

    ObjModel read()
    {
        // The library lists hull, deck, bare while the faces use deck, hull, bare, so a conversion
        // that numbered materials by first use would be caught.
        obj.write("ship.mtl", "newmtl hull\nKa 0.3 0.3 0.3\nKd 0.5 0.5 0.5\nKs 1.002 1 0\n"
                              "map_Kd hull.lif\n"
                              "newmtl deck\nmap_Kd deck.lif\n"
                              "newmtl bare\nKd 1 0 0\n");
        // The maps hold plain, distinct texts, enough for a copy to be recognised, as the
        // recording texture port does not decode them.
        obj.write("hull.lif", "hull map");
        obj.write("deck.lif", "deck map");
        obj.write("ship.obj", "mtllib ship.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                              "g a\nusemtl deck\nf 1 2 3\nusemtl hull\nf 1 2 3\n"
                              "usemtl bare\nf 1 2 3\n");
        return ImportObj(obj.text() + "ship.obj", t.services).model;
    }
};

TEST_F(MaterialsFixture, LifMaterialsBecomeMaterialsAndTexturesBesideTheObj)
{
    ObjModel model = read();
    ASSERT_TRUE(MoveOBJtoPEO(target, t.services, textures, model, obj.text(), ""));
    const ShipModel &m = target.model;
    ASSERT_EQ(m.nMaterials, 3); // hull, deck and the plain one for "bare"
    const PeoMaterial &hull = m.materials[0];
    // 0.3 becomes 77, 0.5 becomes 128, and the 1.002 in the specular colour is held at 255.
    EXPECT_EQ(hull.ambient, (PeoColour{77, 77, 77, 0}));
    EXPECT_EQ(hull.diffuse, (PeoColour{128, 128, 128, 0}));
    EXPECT_EQ(hull.specular, (PeoColour{255, 255, 0, 0}));
    EXPECT_EQ(hull.rmAmbient, hull.ambient);
    EXPECT_EQ(hull.rmSpecular, hull.specular);
    EXPECT_TRUE(hull.baseColor);
    // The cast compares the bit pattern; in a signed 16-bit field this value would read as
    // negative.
    EXPECT_EQ(static_cast<std::uint16_t>(hull.fullAmbient), 0xAB00);
    EXPECT_EQ(hull.textureIndex, 0);
    EXPECT_EQ(m.materials[1].textureIndex, 1);
    ASSERT_EQ(m.textures.size(), 3u);
    EXPECT_EQ(m.textures[0].name, "hull");
    EXPECT_TRUE(m.textures[0].lifFound);
    EXPECT_NE(m.textures[0].image, nullptr);
    EXPECT_EQ(m.textures[1].name, "deck");
    EXPECT_EQ(m.textures[2].name, kNoTextureName);
    EXPECT_EQ(m.nLocalMaterials, 3);
    EXPECT_EQ(m.nPublicMaterials, 0);
    // Beside the OBJ itself nothing is copied.
    EXPECT_FALSE(fs::exists(obj.path() / "hull_OBJ.LiF"));
    // Rows and thumbnails are added for the two real maps, not for the untextured entry.
    EXPECT_EQ(textures.rows, (std::vector<std::string>{"hull", "deck"}));
    EXPECT_EQ(textures.thumbs, textures.rows);
    const PeoObject &a = m.objects[0];
    // Deck, hull, bare in face order, numbered by their place in the library.
    EXPECT_EQ(a.polygons[0].material, 1);
    EXPECT_EQ(a.polygons[1].material, 0);
    EXPECT_EQ(a.polygons[2].material, 2);
    // The conversion writes the texture numbers back into the OBJ model it was given.
    EXPECT_EQ(model.objMaterials[0].texIndex, 0);
    EXPECT_EQ(model.objMaterials[1].texIndex, 1);
}

TEST_F(MaterialsFixture, WithTheObjAsCurrentFileTheMapsAreCopiedUnderNewNames)
{
    ObjModel model = read();
    t.prefs.DrawTeamColours = true;
    ASSERT_TRUE(
        MoveOBJtoPEO(target, t.services, textures, model, obj.text(), obj.text() + "ship.obj"));
    EXPECT_EQ(target.model.textures[0].name, "hull_OBJ");
    EXPECT_EQ(readFile(obj.path() / "hull_OBJ.LiF"), "hull map");
    // The copy is loaded, not the source map, and the suffix shows that the team colour preference
    // reached the loader.
    EXPECT_EQ(textures.loads[0], obj.text() + "hull_OBJ.LiF 7");
}

TEST_F(MaterialsFixture, AppendedToAShipElsewhereThePolygonsUseTheNewMaterials)
{
    // The ship's folder already has a hull.lif, which must survive, and an older hull_OBJ.LiF,
    // which is overwritten. It has no deck.lif, so that map keeps its name.
    ship.write("hull.lif", "the ship's own");
    ship.write("hull_OBJ.LiF", "older copy");
    // A ship with one material and two textures: material and texture numbers differ.
    ShipModel &m = target.model;
    // New materials start at 1 and new textures at 2: hull becomes material 1 with texture 2, deck
    // material 2 with texture 3, and the plain one material 3.
    m.materials.resize(1);
    m.nMaterials = 1;
    m.textures.resize(2);
    m.nPublicMaterials = 1;
    m.objects.resize(1);
    m.objects[0].name = "base";
    m.nObjects = 1;
    ObjModel model = read();
    ASSERT_TRUE(
        MoveOBJtoPEO(target, t.services, textures, model, obj.text(), ship.text() + "base.peo"));
    EXPECT_EQ(readFile(ship.path() / "hull.lif"), "the ship's own");
    EXPECT_EQ(readFile(ship.path() / "hull_OBJ.LiF"), "hull map");
    EXPECT_EQ(readFile(ship.path() / "deck.lif"), "deck map");
    ASSERT_EQ(m.nMaterials, 4);
    EXPECT_EQ(m.materials[1].textureIndex, 2);
    EXPECT_EQ(m.textures[2].name, "hull_OBJ");
    EXPECT_EQ(m.textures[3].name, "deck");
    // Public materials stay public.
    EXPECT_EQ(m.nPublicMaterials, 4);
    ASSERT_EQ(m.nObjects, 2);
    const PeoObject &a = m.objects[1];
    // The first object of a conversion gets mother key 0 even when the ship already has objects.
    EXPECT_EQ(a.motherKey, 0);
    EXPECT_EQ(a.polygons[0].material, 2); // deck
    EXPECT_EQ(a.polygons[1].material, 1); // hull
    EXPECT_EQ(a.polygons[2].material, 3); // the plain one
}

TEST_F(MaterialsFixture, AMapThatVanishedEndsTheConversion)
{
    ObjModel model = read();
    // Removed after the read, so the material is already marked as having its map and the failure
    // comes from the conversion, not from the library reader.
    fs::remove(obj.path() / "hull.lif");
    EXPECT_FALSE(
        MoveOBJtoPEO(target, t.services, textures, model, obj.text(), ship.text() + "base.peo"));
    ASSERT_EQ(t.errors.reported.size(), 1u);
    // Materials are dealt with before objects, so a failed map leaves the ship without new ones.
    EXPECT_EQ(target.model.nObjects, 0);
}

} // namespace
} // namespace hf
