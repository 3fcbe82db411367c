/*
 * Checks the two functions that read geometry from a ship by index, GetEulersFromMx and
 * CalcCenterOfFace, together with the error context and the reports they leave. The fixture offers
 * one triangle object with a half turn, so index 0 is valid and higher ones fail.
 */
#include "preview/ObjectMath.h"

#include "base/ErrorContext.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

using namespace hf;
using namespace hf::test;

namespace {

struct ObjectMathFixture : ::testing::Test {
    TestServices t;
    Ship ship;

    void SetUp() override
    {
        PeoObject o = makeObject("Hull", 1);
        o.vertices = {{0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {0, 3, 0, 0, 0}};
        // The count is kept beside the list and has to match it.
        o.nVertices = 3;
        // A half turn about Z.
        o.matrix[0] = -1;
        o.matrix[5] = -1;
        ship.model.objects.push_back(o);
    }
};

} // namespace

TEST_F(ObjectMathFixture, GetEulersFromMxOfNoObjectLeavesTheErrorContext)
{
    // Marks the context, to show that -1 returns before it is touched.
    SetErrorContext("frmHullforge", "caller", "step");
    EXPECT_EQ(GetEulersFromMx(ship, t.services, -1), (Vec3{}));
    EXPECT_EQ(errorContext().errModule, "frmHullforge");
    EXPECT_EQ(errorContext().errProcedure, "caller");
    EXPECT_EQ(errorContext().errStep, "step");
    EXPECT_TRUE(t.errors.reported.empty());
}

TEST_F(ObjectMathFixture, GetEulersFromMxReadsTheObjectAndReportsABadIndex)
{
    EXPECT_EQ(GetEulersFromMx(ship, t.services, 0), (Vec3{0, 0, 3.1415927f}));
    EXPECT_EQ(errorContext().errModule, "modD3D");
    EXPECT_EQ(errorContext().errProcedure, "GetEulersFromMx");
    EXPECT_EQ(errorContext().errStep, "0");
    EXPECT_TRUE(t.errors.reported.empty());

    // Unlike -1, an index past the last object is an error: it is reported once and zero angles
    // come back.
    EXPECT_EQ(GetEulersFromMx(ship, t.services, 4), (Vec3{}));
    ASSERT_EQ(t.errors.reported.size(), 1u);
    EXPECT_EQ(t.errors.reported[0].context.errProcedure, "GetEulersFromMx");
    EXPECT_EQ(t.errors.reported[0].context.errStep, "4");
}

TEST_F(ObjectMathFixture, CalcCenterOfFaceOfAPolygon)
{
    // The corners average to (3 / 3, 3 / 3, 0).
    EXPECT_EQ(CalcCenterOfFace(ship, t.services, 0, 0), (Vec3{1, 1, 0}));
    EXPECT_EQ(errorContext().errModule, "modD3D");
    EXPECT_EQ(errorContext().errProcedure, "CalcCenterOfFace");
    EXPECT_EQ(errorContext().errStep, "");
    EXPECT_TRUE(t.errors.reported.empty());

    EXPECT_EQ(CalcCenterOfFace(ship, t.services, 5, 0), (Vec3{}));
    // A valid object with a bad polygon index fails the same way, adding the second report.
    EXPECT_EQ(CalcCenterOfFace(ship, t.services, 0, 1), (Vec3{}));
    EXPECT_EQ(t.errors.reported.size(), 2u);
}
