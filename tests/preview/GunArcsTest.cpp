#include "preview/GunArcs.h"

#include "markers/MexBuilder.h"
#include "markers/MexFile.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

GunArcRecord limits(float minTurn, float maxTurn, float minDecl, float maxDecl)
{
    GunArcRecord g;
    g.type = 2;
    g.minTurnAngle = minTurn;
    g.maxTurnAngle = maxTurn;
    g.minDeclination = minDecl;
    g.maxDeclination = maxDecl;
    return g;
}

float length(const Vec3 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST(GunArcs, WedgeOutlineRunsOnceAroundTheSphere)
{
    const ArcShape s = WedgeShape(limits(-45, 45, 0, 30), 150);
    // nA = 6, nB = 2, n = 16: vertices 0 to 17, vertex 17 back at vertex 1.
    ASSERT_EQ(s.vertices.size(), 18u);
    ASSERT_EQ(s.triangles.size(), 32u);
    EXPECT_EQ(s.vertices[0].x, 0);
    EXPECT_NEAR(s.vertices[17].x, s.vertices[1].x, 1e-5);
    EXPECT_NEAR(s.vertices[17].y, s.vertices[1].y, 1e-5);
    for (std::size_t k = 1; k < 18; ++k)
        EXPECT_NEAR(length(s.vertices[k]), 100, 1e-3);
    // The turn angles enter reversed: the first outline point lies at azimuth -45 degrees.
    EXPECT_LT(s.vertices[1].y, 0);
    EXPECT_EQ(s.triangles[0], (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(s.triangles[16], (std::array<int, 3>{0, 2, 1}));
}

TEST(GunArcs, SectorIsAGridWithFourSideTriangles)
{
    const ArcShape s = SectorShape(limits(-90, 90, -10, 50), 2);
    // nA = 18, nB = 6: 7 x 19 grid points and the apex; 4 x 18 x 6 + 4 triangles.
    EXPECT_EQ(s.vertices.size(), 1u + 7 * 19);
    EXPECT_EQ(s.triangles.size(), 436u);
    for (std::size_t k = 1; k < s.vertices.size(); ++k)
        EXPECT_NEAR(length(s.vertices[k]), 3, 1e-4);
    EXPECT_EQ(s.triangles[432][0], 0);
}

TEST(GunArcs, SpansOfZeroAndReversedLimits)
{
    const ArcShape zero = WedgeShape(limits(10, 10, 5, 5), 3);
    EXPECT_EQ(zero.vertices.size(), 6u); // one segment each way
    const ArcShape reversed = WedgeShape(limits(45, -45, 30, 0), 3);
    EXPECT_EQ(reversed.vertices.size(), 18u);
    const ArcShape flat = SectorShape(limits(-90, 90, -10, 50), 0);
    for (const Vec3 &v : flat.vertices)
        EXPECT_EQ(length(v), 0);
}

TEST(GunArcs, HostileLimitsFailBeforeAnythingIsMade)
{
    EXPECT_THROW(WedgeShape(limits(-1e30f, 1e30f, 0, 1), 3), Error);
    EXPECT_THROW(SectorShape(limits(0, 1, -1e9f, 1e9f), 3), Error);
    EXPECT_THROW(WedgeShape(limits(0, std::nanf(""), 0, 1), 3), Error);
    // Each span alone within its count, but a grid of 10,000 x 10,000 points.
    EXPECT_THROW(SectorShape(limits(0, 100000, 0, 100000), 3), Error);
    // Just inside the limits of the wedge: 4 x (nA + nB) <= 32767.
    EXPECT_NO_THROW(WedgeShape(limits(0, 15 * 8000, 0, 15), 3));
}

struct ArcShip {
    Ship ship;
    GunTable guns;
    ArcShip()
    {
        for (const char *name : {"Hull", "Base", "Turret", "Other", "x4", "Az5", "x6", "Decl7"})
            ship.model.objects.push_back(makeObject(name));
    }
};

TEST(GunArcs, BoundObjectChoice)
{
    ArcShip s;
    s.guns.guns = {GunArcRecord{}, GunArcRecord{}};
    GunArcRecord &g = s.guns.guns[0];
    // Both names on one object (case ignored): bound by it, own limits kept even when slaved.
    g.azimuthObject = "TURRET";
    g.declinationObject = "turret";
    g.slaveDriver = 1;
    ArcBinding b = BindArc(s.ship, s.guns, 0);
    EXPECT_EQ(b.boundObject, 2);
    EXPECT_FALSE(b.copyMasterLimits);
    // Only the declination object known.
    g = GunArcRecord{};
    g.declinationObject = "Other";
    EXPECT_EQ(BindArc(s.ship, s.guns, 0).boundObject, 3);
    // Neither known and not slaved: object 0, no message.
    g = GunArcRecord{};
    b = BindArc(s.ship, s.guns, 0);
    EXPECT_EQ(b.boundObject, 0);
    EXPECT_FALSE(b.messageWanted);
    // Slaved, neither known: the master's names decide, the larger index wins.
    g.slaveDriver = 1;
    s.guns.guns[1].azimuthObject = "Az5";
    s.guns.guns[1].declinationObject = "Decl7";
    b = BindArc(s.ship, s.guns, 0);
    EXPECT_EQ(b.boundObject, 7);
    EXPECT_TRUE(b.messageWanted);
    EXPECT_TRUE(b.copyMasterLimits);
    // A master that is no gun record, and a gun that is none.
    g.slaveDriver = 9;
    EXPECT_THROW(BindArc(s.ship, s.guns, 0), Error);
    EXPECT_THROW(BindArc(s.ship, s.guns, 2), Error);
    EXPECT_THROW(BindArc(s.ship, s.guns, -1), Error);
}

TEST(GunArcs, AnglesOfTheAncestors)
{
    ArcShip s;
    auto &o = s.ship.model.objects;
    const auto turnedAboutX = [](float a) {
        Matrix m = identityMatrix();
        m[5] = std::cos(a);
        m[6] = -std::sin(a);
        m[9] = std::sin(a);
        m[10] = std::cos(a);
        return m;
    };
    o[0].matrix = turnedAboutX(0.1f);
    o[1].matrix = turnedAboutX(0.2f);
    o[2].matrix = turnedAboutX(0.4f);
    o[1].motherKey = 1;
    o[2].motherKey = 2;
    const float own = GetEulersFromMatrix(o[2].matrix).x;
    const float base = GetEulersFromMatrix(o[1].matrix).x;
    const float hull = GetEulersFromMatrix(o[0].matrix).x;
    EXPECT_NEAR(ArcAngles(s.ship, 2, true).x, own + base + hull, 1e-5);
    EXPECT_NEAR(ArcAngles(s.ship, 2, false).x, own + base, 1e-5); // object 0 never counts
    // A mother link naming no object fails.
    o[2].motherKey = 40;
    EXPECT_THROW(ArcAngles(s.ship, 2, true), Error);
    // A looped hierarchy ends after its 999 visits.
    o[1].motherKey = 3;
    o[2].motherKey = 2;
    EXPECT_NO_THROW(ArcAngles(s.ship, 2, true));
}

TEST(GunArcs, RebuildDoesNotTurnTheFrameFurther)
{
    MarkerFixture f;
    f.ship.model.objects[0].matrix[5] = std::cos(0.5f);
    f.ship.model.objects[0].matrix[6] = -std::sin(0.5f);
    f.ship.model.objects[0].matrix[9] = std::sin(0.5f);
    f.ship.model.objects[0].matrix[10] = std::cos(0.5f);
    f.guns.guns = {limits(-45, 45, 0, 30)};
    f.preview->mex3Dobjects.assign(1, Object3D{});
    f.ship.markers.mexChunks.assign(1, MexChunk{});
    f.ship.markers.nMexChunks = 1;
    MexChunk &gun = f.ship.markers.mexChunks[0];
    gun.name = "Gun0";
    gun.kind = "g";
    gun.position = {1, 2, 3};
    CreateBlankMexMesh(f.ctx, "Gun0", 0);
    Object3D &view = f.preview->mex3Dobjects[0];
    CreatePieceOfCake(f.ship, f.t.services, *f.preview, f.guns, 0, gun, view);
    ASSERT_TRUE(f.t.errors.reported.empty());
    EXPECT_EQ(view.meshBuilder->GetFaceCount(), 32);
    const Matrix first = view.frame->GetTransform(view.frame->GetParent());
    EXPECT_FLOAT_EQ(first[3], 1);
    EXPECT_FLOAT_EQ(first[11], 3);
    view.meshBuilder = f.preview->canvas().GetD3DRM().CreateMeshBuilder();
    CreatePieceOfCake(f.ship, f.t.services, *f.preview, f.guns, 0, gun, view);
    const Matrix second = view.frame->GetTransform(view.frame->GetParent());
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(first[std::size_t(k)], second[std::size_t(k)], 1e-6) << k;
    // The sector of the same gun.
    view.meshBuilder = f.preview->canvas().GetD3DRM().CreateMeshBuilder();
    f.guns.guns[0] = limits(-90, 90, -10, 50);
    CreateSphereCutOut(f.ship, f.t.services, *f.preview, f.guns, 0, gun, view);
    EXPECT_EQ(view.meshBuilder->GetFaceCount(), 436);
}

TEST(GunArcs, SlavedGunWithoutBindingsIsToldAndTakesTheMastersLimits)
{
    MarkerFixture f;
    f.guns.guns = {limits(-10, 10, 0, 5), limits(-60, 60, -5, 40)};
    f.guns.guns[0].slaveDriver = 1;
    f.preview->mex3Dobjects.assign(1, Object3D{});
    MexChunk gun;
    gun.name = "Gun0";
    gun.pointName = "p";
    CreateBlankMexMesh(f.ctx, "Gun0", 0);
    CreatePieceOfCake(f.ship, f.t.services, *f.preview, f.guns, 0, gun, f.preview->mex3Dobjects[0]);
    ASSERT_EQ(f.t.prompts.asked.size(), 1u);
    EXPECT_EQ(f.t.prompts.asked[0].text,
              "GUN0 is supposedly slaved, but there are no bindings for it..");
    EXPECT_EQ(f.t.prompts.asked[0].icon, MsgIcon::None);
    EXPECT_EQ(f.guns.guns[0].maxTurnAngle, 60);
    EXPECT_EQ(f.guns.guns[0].minDeclination, -5);
    CreateSphereCutOut(f.ship, f.t.services, *f.preview, f.guns, 0, gun,
                       f.preview->mex3Dobjects[0]);
    EXPECT_EQ(f.t.prompts.asked[1].text, "Although this gun is 'slaved', are you sure you don't "
                                         "want to set any binding for GUN0?");
    // A gun the table does not hold: the error window, with the gun and point name.
    CreatePieceOfCake(f.ship, f.t.services, *f.preview, f.guns, 5, gun, f.preview->mex3Dobjects[0]);
    ASSERT_EQ(f.t.errors.reported.size(), 1u);
    EXPECT_EQ(f.t.errors.reported[0].context.errStep, "5|p");
}

TEST(GunArcs, TheReaderChoosesWedgeSectorOrCone)
{
    MexBytes m(258, 4);
    m.chunk("Gun", "Gun0", 32).coneBody({0, 0, 0}, {0, 0, 1}, 5, 5);
    m.chunk("Gun", "Gun1", 32).coneBody({0, 0, 0}, {0, 0, 1}, 5, 5);
    m.chunk("Gun", "Gun2", 32).coneBody({0, 0, 0}, {0, 0, 1}, 5, 5);
    m.chunk("Gun", "Gun9", 32).coneBody({0, 0, 0}, {0, 0, 1}, 5, 5);
    MarkerFixture f;
    f.ship.frame.peoOnly = false;
    f.ship.frame.modelFiles.shpFile = "ship.shp";
    f.guns.guns = {limits(-45, 45, 0, 30), limits(-90, 90, -10, 50), limits(-45, 45, 0, 30)};
    f.guns.guns[2].type = 1;
    GetMexInfoFromBytes(f.ctx, m.bytes, "x");
    ASSERT_TRUE(f.t.errors.reported.empty());
    EXPECT_EQ(f.preview->mex3Dobjects[0].meshBuilder->GetFaceCount(), 32);  // wedge
    EXPECT_EQ(f.preview->mex3Dobjects[1].meshBuilder->GetFaceCount(), 436); // sector
    EXPECT_EQ(f.preview->mex3Dobjects[2].meshBuilder->GetFaceCount(), 16);  // fixed: cone
    // A gun number the ship data has no record for (after the reader's blank records): a cone.
    EXPECT_EQ(f.preview->mex3Dobjects[3].meshBuilder->GetFaceCount(), 16);
    EXPECT_EQ(f.guns.count(), 4); // one blank record appended for the fourth gun
    EXPECT_NE(std::find(f.t.progress.statuses.begin(), f.t.progress.statuses.end(),
                        "Generating gun targeting window for Gun0"),
              f.t.progress.statuses.end());
}

} // namespace
} // namespace hf::test
