/*
 * Checks how an object of a ShipModel turns into the mesh chunks of a HOD. The STAT records are
 * put in by hand, AddObjectMult then makes the object's MULT, and AddObjectBmsh adds one LOD to it
 * per phase, so the calls must come in that order. The tests follow the axes, the part order, the
 * stored sizes and the errors for objects that cannot be converted.
 */
#include "hod/HodMeshes.h"

#include "base/Error.h"
#include "hod/HodFixtures.h"

#include <gtest/gtest.h>

namespace hf::test {
namespace {

using namespace hod;

StatChunk statNamed(const std::string &name)
{
    StatChunk stat;
    stat.name = name;
    stat.nameLength = static_cast<std::int32_t>(name.size());
    return stat;
}

TEST(HodMeshes, CornersBecomeVerticesInTheSequelsAxes)
{
    ShipModel model = texturedShip({"hull"}, {0}, {{0}});
    PeoObject &o = model.objects[0];
    // The fourth field is the vertex's normal index. It counts on past the face normals, so
    // nFaceNormals picks vertexNormals[0].
    o.vertices[o.polygons[0].vertex1] = {4, 8, 12, o.nFaceNormals, 0};
    o.vertexNormals[0] = {0, 1, 0};
    o.polygons[0].s1 = 0.5f;
    o.polygons[0].t1 = 0.25f;
    HodFile hodOut;
    hodOut.hvmd.stat = {statNamed("hull")};
    AddObjectMult(hodOut, model, 1);
    AddObjectBmsh(hodOut, model, 1, 1);

    const BmshPart &part = hodOut.hvmd.mult[0].lods[0].body.parts.at(0);
    const BmshVertex &v = part.vertices.at(1);
    // x becomes -y / 4, y becomes x / 4 and z becomes z / 4: (4, 8, 12) gives (-2, 1, 3). The
    // normal is turned the same way but not scaled.
    EXPECT_EQ(v.position, (Vec3{-2, 1, 3}));
    EXPECT_EQ(v.normal, (Vec3{-1, 0, 0}));
    EXPECT_EQ(v.positionW, 1.0f);
    EXPECT_EQ(v.normalW, 1.0f);
    EXPECT_EQ(v.u, 0.5f);
    EXPECT_EQ(v.v, 0.25f);
    EXPECT_EQ(part.lists[0].items, (std::vector<std::int16_t>{0, 1, 2}));
}

TEST(HodMeshes, PartsFollowTheStatOrderAndMergeMaterialsOfOneTexture)
{
    // Materials 0 and 2 share texture "b"; material 1 is "a".
    const ShipModel model = texturedShip({"a", "b"}, {1, 0, 1}, {{0, 1, 2, 0}, {1}});
    HodFile hodOut;
    hodOut.hvmd.stat = {statNamed("a"), statNamed("x"), statNamed("b")};
    for (int i = 1; i <= 2; ++i)
        AddObjectMult(hodOut, model, i);
    for (int phase = 1; phase <= 3; ++phase)
        AddObjectBmsh(hodOut, model, 1, phase);

    const MultChunk &mult = hodOut.hvmd.mult[0];
    EXPECT_EQ(mult.name, "Root_mesh");
    EXPECT_EQ(mult.parent, "Root");
    EXPECT_EQ(hodOut.hvmd.mult[1].name, "obj1_mesh");
    EXPECT_EQ(hodOut.hvmd.mult[1].parent, "obj1");
    ASSERT_EQ(mult.lodCount, 3);
    for (int l = 0; l < 3; ++l)
        EXPECT_EQ(mult.lods[l].body.lod, l);
    const BmshBody &body = mult.lods[0].body;
    // STAT "x" has no polygons and so gives no part, yet "b" keeps its STAT index 2 as its
    // material.
    ASSERT_EQ(body.partCount, 2);
    EXPECT_EQ(body.parts[0].material, 0); // STAT "a": polygon 1
    EXPECT_EQ(body.parts[0].vertexCount, 3);
    EXPECT_EQ(body.parts[1].material, 2); // STAT "b": polygons 0, 2 and 3, in that order
    EXPECT_EQ(body.parts[1].vertexCount, 9);
    EXPECT_EQ(body.parts[1].lists[0].count, 9);
    // 16 + (12 + 120 + 10 + 6) + (12 + 360 + 10 + 18)
    EXPECT_EQ(mult.lods[0].header.size, 564);
    // 20 fixed bytes, the names Root_mesh (9) and Root (4), then three LODs with 8 bytes of header
    // each: 33 + 3 * 572 = 1749.
    EXPECT_EQ(mult.header.size, 20 + 9 + 4 + 3 * (8 + 564));

    // Running phase 2 again drops the later LOD until its phase runs again.
    AddObjectBmsh(hodOut, model, 1, 2);
    EXPECT_EQ(hodOut.hvmd.mult[0].lodCount, 2);
    EXPECT_EQ(hodOut.hvmd.mult[0].header.size, 20 + 9 + 4 + 2 * (8 + 564));
}

TEST(HodMeshes, UnconvertibleObjectsFailWithAMessageNamingThem)
{
    ShipModel model = texturedShip({"hull"}, {0}, {{0}});
    HodFile hodOut;
    hodOut.hvmd.stat = {statNamed("hull")};
    EXPECT_THROW(AddObjectBmsh(hodOut, model, 1, 1), Error); // no MULT from phase 1
    AddObjectMult(hodOut, model, 1);

    model.objects[0].vertices[0].normal = 99;
    try {
        AddObjectBmsh(hodOut, model, 1, 1);
        // FAIL returns from the test and does not throw, so the catch below cannot mistake it for
        // the expected Error.
        FAIL() << "a vertex without a vertex normal was exported";
    } catch (const Error &e) {
        EXPECT_NE(std::string(e.what()).find("'obj0'"), std::string::npos) << e.what();
    }

    // A part holds at most 32767 vertices: 10,923 triangles of one texture are too many.
    ShipModel big = texturedShip({"hull"}, {0}, {{}});
    // 10,923 * 3 = 32,769 corners, two over the limit; 10,922 triangles would make 32,766.
    big.objects[0] = makeObject("big", 10923);
    big.objects[0].vertexNormals.assign(1, Vec3{0, 0, 1});
    AddObjectMult(hodOut, big, 1);
    try {
        AddObjectBmsh(hodOut, big, 1, 1);
        FAIL() << "an oversized part was exported";
    } catch (const Error &e) {
        EXPECT_NE(std::string(e.what()).find("32767"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace hf::test
