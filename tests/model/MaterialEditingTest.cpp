/*
 * Checks the functions behind a material editor and a face viewer, which turn model data into
 * display text and edited text back into model data. Tests that need a model build a new one with
 * editorModel, so one case can't affect the next. The edit tests start from editOf, replace single
 * boxes, call ApplyMaterialEdit and compare what is stored. The face tests fill the vertex and
 * normal tables by hand and read the rows that DescribeFace gives.
 */
#include "model/MaterialEditing.h"

#include "base/Error.h"
#include "support/ShipBuilder.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// Material 0 (ambient 10, 20, 30, 255) is used by polygons 0 and 2 of object 0 and polygon 1
// of object 2; material 1 by the rest; material 2 by none. Object 1 has no polygons.
ShipModel editorModel()
{
    ShipModel model;
    model.objects.push_back(test::makeObject("hull", 3));
    model.objects.push_back(PeoObject{});
    model.objects.push_back(test::makeObject("wing", 2));
    model.objects[0].polygons[1].material = 1;
    model.objects[2].polygons[0].material = 1;
    PeoMaterial m = test::makeMaterial(1);
    m.ambient = {10, 20, 30, 255};
    m.diffuse = {1, 2, 3, 4};
    m.specular = {7, 8, 9, 10};
    m.kAlpha = 0.75f;
    m.fullAmbient = -21760;
    m.smoothing = false;
    m.flatShaded = true;
    m.twoSided = false;
    m.baseColor = true;
    m.stripeColor = false;
    m.selfIlluminated = true;
    model.materials = {m, test::makeMaterial(0), test::makeMaterial(0)};
    model.textures = {{"plain", false, nullptr}, {"hull_tex", false, nullptr}};
    model.nMaterials = 3;
    model.nObjects = 3;
    return model;
}

TEST(MaterialEditor, TheControlsShowTheMaterial)
{
    const ShipModel model = editorModel();
    const MaterialInfo info = DescribeMaterial(model, 0);
    EXPECT_EQ(info.caption, "Material 0 name: hull_tex");
    // The twelve boxes hold red, green and blue for ambient, diffuse and specular in turn, and
    // then the three alphas in the same order: 255, 4, 10.
    const std::array<std::string, kColourBoxes> colours = {"10", "20", "30", "1",   "2", "3",
                                                           "7",  "8",  "9",  "255", "4", "10"};
    EXPECT_EQ(info.colours, colours);
    EXPECT_EQ(info.swatches[0], 10u + 256u * 20u + 65536u * 30u);
    EXPECT_EQ(info.swatches[2], 7u + 256u * 8u + 65536u * 9u);
    EXPECT_EQ(info.kAlpha, "0.75");
    EXPECT_EQ(info.fullAmbient, "-21760");
    EXPECT_EQ(info.flags,
              (std::array<bool, kMaterialFlags>{false, true, false, true, false, true}));
    EXPECT_EQ(info.faces, (std::vector<MaterialFace>{{0, 0}, {0, 2}, {2, 1}}));
    EXPECT_EQ(FaceLine(info.faces[2]), "2 1");
    EXPECT_TRUE(DescribeMaterial(model, 2).faces.empty());
}

TEST(MaterialEditor, AMaterialOrTextureOutsideItsTableFails)
{
    ShipModel model = editorModel();
    EXPECT_THROW(DescribeMaterial(model, -1), Error);
    EXPECT_THROW(DescribeMaterial(model, 3), Error);
    model.materials[1].textureIndex = 5;
    EXPECT_THROW(DescribeMaterial(model, 1), Error);
}

// Gives an edit that repeats what is shown now, so that a test changes just the part it is about.
// kAlpha has no place in it.
MaterialEdit editOf(const ShipModel &model, std::int32_t i)
{
    const MaterialInfo info = DescribeMaterial(model, i);
    return {info.colours, info.fullAmbient, info.flags};
}

// The text is read as far as it forms a number, or as 0 when it doesn't start as one. Rounding
// comes before the range check, so -0.4 becomes 0 and is accepted.
TEST(MaterialEditor, ApplyReadsEachBoxTolerantlyAndRoundsHalvesToEven)
{
    struct Case {
        const char *text;
        std::uint8_t stored;
    };
    for (const Case &c : {Case{"12.5", 12}, Case{"13.5", 14}, Case{"abc", 0}, Case{" 7x", 7},
                          Case{"255", 255}, Case{"-0.4", 0}}) {
        SCOPED_TRACE(c.text);
        ShipModel model = editorModel();
        MaterialEdit edit = editOf(model, 0);
        edit.colours[4] = c.text;  // diffuse green
        edit.colours[11] = c.text; // specular alpha
        ApplyMaterialEdit(model, 0, edit);
        EXPECT_EQ(model.materials[0].diffuse.green, c.stored);
        EXPECT_EQ(model.materials[0].specular.alpha, c.stored);
    }
}

TEST(MaterialEditor, ApplyStoresFlagsColoursAndFullAmbientButNotKAlpha)
{
    ShipModel model = editorModel();
    MaterialEdit edit = editOf(model, 0);
    // True at the even places, which must set smoothing, twoSided and stripeColor and clear the
    // other three. The fixture starts with the exact opposite, so each flag has to change.
    edit.flags = {true, false, true, false, true, false};
    edit.colours = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    edit.fullAmbient = "-5.5";
    ApplyMaterialEdit(model, 0, edit);
    const PeoMaterial &m = model.materials[0];
    EXPECT_EQ(m.ambient, (PeoColour{1, 2, 3, 10}));
    EXPECT_EQ(m.diffuse, (PeoColour{4, 5, 6, 11}));
    EXPECT_EQ(m.specular, (PeoColour{7, 8, 9, 12}));
    EXPECT_EQ(m.fullAmbient, -6);
    EXPECT_TRUE(m.smoothing && m.twoSided && m.stripeColor);
    EXPECT_FALSE(m.flatShaded || m.baseColor || m.selfIlluminated);
    EXPECT_EQ(m.kAlpha, 0.75f);
}

TEST(MaterialEditor, ApplyChangesNothingUnlessEveryValueFits)
{
    struct Case {
        int box; // -1: FullAmbient
        const char *text;
    };
    // 255.5 rounds to the even 256 and so is out of range, though its whole part would fit a byte.
    // FullAmbient takes -32768 to 32767, so both of its cases are one step outside.
    for (const Case &c : {Case{0, "300"}, Case{11, "256"}, Case{5, "-1"}, Case{9, "255.5"},
                          Case{-1, "32768"}, Case{-1, "-32769"}}) {
        SCOPED_TRACE(std::to_string(c.box) + " " + c.text);
        ShipModel model = editorModel();
        const PeoMaterial before = model.materials[0];
        MaterialEdit edit = editOf(model, 0);
        // These flags and the 99 for ambient green are valid changes. Storing values one by one as
        // they are read could leave some of them behind when the bad one is met.
        edit.flags = {true, true, true, true, true, true};
        edit.colours[1] = "99";
        if (c.box < 0)
            edit.fullAmbient = c.text;
        else
            edit.colours[static_cast<std::size_t>(c.box)] = c.text;
        EXPECT_THROW(ApplyMaterialEdit(model, 0, edit), Error);
        EXPECT_EQ(model.materials[0], before);
    }
    ShipModel model = editorModel();
    // The edit is taken from material 0 because editOf would itself throw for 3, and the test is
    // about ApplyMaterialEdit's own check.
    EXPECT_THROW(ApplyMaterialEdit(model, 3, editOf(model, 0)), Error);
}

TEST(MaterialEditor, SwatchesAndTheDialogsStartColour)
{
    EXPECT_EQ(SwatchColour("10", "20x", "30"), 10u + 256u * 20u + 65536u * 30u);
    // Swatch parts are clamped instead of refused: 300 gives 255, -4 gives 0 and an empty text 0,
    // which leaves pure red.
    EXPECT_EQ(SwatchColour("300", "-4", ""), 255u);
    // The start colour is stricter. Surrounding blanks, leading zeros and fractions pass, with 1.5
    // rounding to 2 (512 in the green place), but trailing letters, an empty text or a value over
    // 255 give no colour at all.
    EXPECT_EQ(DialogStartColour("007", "1.5", " 3 "),
              std::optional<std::uint32_t>(7u + 512u + 3u * 65536u));
    EXPECT_EQ(DialogStartColour("7x", "1", "1"), std::nullopt);
    EXPECT_EQ(DialogStartColour("256", "1", "1"), std::nullopt);
    EXPECT_EQ(DialogStartColour("", "1", "1"), std::nullopt);
}

TEST(MaterialEditor, StepsWrapAroundTheList)
{
    struct Case {
        std::int32_t current, step, count, result;
    };
    // A current of -1 steps forwards to 0 and backwards to the last entry, 2. A plain remainder
    // would give (-1 - 1 + 3) % 3 = 1 there, so a result below 0 has to go to count - 1.
    for (const Case &c : {Case{0, 1, 3, 1}, Case{2, 1, 3, 0}, Case{0, -1, 3, 2}, Case{-1, 1, 3, 0},
                          Case{-1, -1, 3, 2}, Case{1, -1, 3, 0}}) {
        SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.step));
        EXPECT_EQ(SteppedMaterial(c.current, c.step, c.count), c.result);
    }
}

TEST(FaceGeometry, TheFacesCornersAndTheirVertexNormals)
{
    ShipModel model = editorModel();
    PeoObject &o = model.objects[2];
    // Normal numbers run through the face normals first and then the vertex normals. With two face
    // normals, number 2 is vertexNormals[0] and 4 is vertexNormals[2].
    o.nFaceNormals = 2;
    o.faceNormals.resize(2);
    o.vertexNormals = {{0, 0, 1}, {0.5f, -0.25f, 1.5f}, {1, 0, 0}};
    // Polygon 1 has the corners 0, 2, 3.
    o.vertices[0].normal = 2; // the first vertex normal
    o.vertices[2].normal = 3;
    o.vertices[3].normal = 4;
    o.vertices[2].x = 1.2345678f;
    const FaceGeometry g = DescribeFace(model, 2, 1);
    EXPECT_EQ(g.vertices[0].corner, "0");
    EXPECT_EQ(g.vertices[1].corner, "1");
    EXPECT_EQ(g.vertices[2].corner, "2");
    EXPECT_EQ(g.vertices[1].x, "1.234568");
    EXPECT_EQ(g.vertices[2].y, "2");
    EXPECT_EQ(g.vertices[1].normal, "3");
    EXPECT_EQ(g.normals[0].entry, "0");
    EXPECT_EQ(g.normals[0].z, "1");
    EXPECT_EQ(g.normals[1].entry, "1");
    EXPECT_EQ(g.normals[1].y, "-0.25");
    EXPECT_EQ(g.normals[2].x, "1");
}

TEST(FaceGeometry, AnObjectOrFaceOutsideItsListFails)
{
    ShipModel model = editorModel();
    PeoObject &o = model.objects[2];
    o.vertexNormals = {{0, 0, 1}};
    EXPECT_THROW(DescribeFace(model, 3, 0), Error);
    EXPECT_THROW(DescribeFace(model, 2, 2), Error);
    EXPECT_THROW(DescribeFace(model, 2, -1), Error);
    EXPECT_THROW(DescribeFace(model, 1, 0), Error);
}

// A corner whose vertex or vertex normal lies outside its list ends the rows there: the rows
// of the corners before it, and its own vertex row when only its normal is bad, stay.
TEST(FaceGeometry, TheRowsBeforeABadIndexStay)
{
    struct Case {
        const char *what;
        int corner;     // polygon 1's corner that goes bad (its corners are 0, 2, 3)
        bool badVertex; // else its vertex normal
        // A corner's vertex row is added before its normal is looked up, so a bad normal at corner
        // k leaves k + 1 vertex rows and k normal rows, and a bad vertex leaves k of both.
        std::size_t vertexRows, normalRows;
        std::string failure;
    };
    const Case cases[] = {
        {"first normal", 0, false, 1, 0,
         "Vertex 0 names normal 5, which is not one of the 1 vertex normals of object 2"},
        {"second normal", 1, false, 2, 1,
         "Vertex 2 names normal 5, which is not one of the 1 vertex normals of object 2"},
        {"third normal", 2, false, 3, 2,
         "Vertex 3 names normal 5, which is not one of the 1 vertex normals of object 2"},
        {"second vertex", 1, true, 1, 1,
         "Corner 1 of face 1 names vertex 40, but object 2 has 4 vertices"},
    };
    for (const Case &c : cases) {
        ShipModel model = editorModel();
        PeoObject &o = model.objects[2];
        // With no face normals, number 0 is the single vertex normal, so each corner is sound
        // until one is spoiled below; 5 is past the list.
        o.nFaceNormals = 0;
        o.vertexNormals = {{0, 0, 1}};
        for (PeoVertex &v : o.vertices)
            v.normal = 0;
        const std::int32_t corners[] = {0, 2, 3};
        if (c.badVertex)
            o.polygons[1].vertex1 = 40;
        else
            o.vertices[static_cast<std::size_t>(corners[c.corner])].normal = 5;
        ASSERT_EQ(o.vertices.size(), 4u) << c.what;
        const FaceGeometry g = DescribeFace(model, 2, 1);
        EXPECT_EQ(g.vertices.size(), c.vertexRows) << c.what;
        EXPECT_EQ(g.normals.size(), c.normalRows) << c.what;
        EXPECT_EQ(g.failure, std::optional<std::string>(c.failure)) << c.what;
        for (std::size_t k = 0; k < g.vertices.size(); ++k)
            EXPECT_EQ(g.vertices[k].corner, std::to_string(k)) << c.what;
    }
    // A sound face has no failure.
    ShipModel model = editorModel();
    model.objects[2].nFaceNormals = 0;
    model.objects[2].vertexNormals = {{0, 0, 1}};
    for (PeoVertex &v : model.objects[2].vertices)
        v.normal = 0;
    EXPECT_EQ(DescribeFace(model, 2, 1).failure, std::nullopt);
}

} // namespace
} // namespace hf
