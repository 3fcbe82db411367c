/*
 * Checks how record keys convert to file offsets and back, and how UpdateBoundingBox stretches an
 * object's corners to take in one vertex.
 */
#include "model/ShipModel.h"

#include "base/Error.h"
#include "base/ErrorContext.h"
#include "base/NumberRules.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(ShipModel, KeysAndOffsets)
{
    EXPECT_EQ(ConvertKey(0, false), 0);
    EXPECT_EQ(ConvertKey(0, true), 0);
    EXPECT_EQ(ConvertKey(1, true), 68);
    // Two records of 112 bytes lie before the third: 68 + 2 x 112 = 292. Expansion records take
    // 116.
    EXPECT_EQ(ConvertKey(3, false), 292);
    EXPECT_EQ(ConvertKey(3, true), 300);
    EXPECT_THROW(ConvertKey(0x7FFFFFFF, true), Error);
    EXPECT_EQ(errorContext().errProcedure, "ConvertKey");
    EXPECT_EQ(errorContext().errStep, "2147483647|True");

    EXPECT_EQ(ConvertOffsetToKey(0, true), 0.0);
    EXPECT_EQ(ConvertOffsetToKey(180, false), 2.0);
    EXPECT_EQ(ConvertOffsetToKey(184, true), 2.0);
    // An offset inside a record gives a fraction, (124 - 68) / 112 + 1 = 1.5, which rounds half to
    // even to 2.
    EXPECT_EQ(ConvertOffsetToKey(124, false), 1.5);
    EXPECT_EQ(ToInt32(RoundHalfEven(ConvertOffsetToKey(124, false))), 2);
}

TEST(ShipModel, BoundingBoxWidensStrictly)
{
    ShipModel model;
    model.objects.emplace_back();
    PeoObject &o = model.objects[0];
    o.vertices = {{1, 2, 3, 0, 0}, {1, 5, -1, 0, 0}};
    o.minCorner = o.maxCorner = {1, 2, 3};
    UpdateBoundingBox(model, 0, 0);
    EXPECT_EQ(o.maxCorner, (Vec3{1, 2, 3}));
    // Vertex 1 raises y to 5 and lowers z to -1; its equal x changes nothing.
    UpdateBoundingBox(model, 0, 1);
    EXPECT_EQ(o.minCorner, (Vec3{1, 2, -1}));
    EXPECT_EQ(o.maxCorner, (Vec3{1, 5, 3}));
    EXPECT_EQ(o.extent, (Vec3{0, 0, 0})); // the extent is not touched
    EXPECT_THROW(UpdateBoundingBox(model, 0, 2), Error);
    EXPECT_THROW(UpdateBoundingBox(model, 1, 0), Error);
}

} // namespace
} // namespace hf
