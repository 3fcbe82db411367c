#include "animation/SmdRotation.h"

#include "base/Error.h"
#include "preview/Math3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace hf {
namespace {

// One bone rotation through the whole conversion: the keyframe angles it gives (where the
// case names them) and whether the check quaternion agrees with the preview's.
TEST(SmdRotation, BoneRotationsGiveTheirAnglesAndVerdicts)
{
    struct Case {
        Vec3 file;
        std::optional<Vec3> angles;
        bool consistent;
    };
    const Case cases[] = {
        {{0, 0, 0}, Vec3{0, 0, 0}, true},
        // A turn about one file axis: the opposite turn about X, the same about Z, the
        // opposite about Y.
        {{0.5f, 0, 0}, Vec3{-0.5f, 0, 0}, true},
        {{0, 0.5f, 0}, Vec3{0, 0, 0.5f}, true},
        {{0, 0, 0.5f}, Vec3{0, -0.5f, 0}, true},
        {{0.3f, 0.5f, 0.2f}, Vec3{-0.262691f, -0.050962f, 0.533156f}, true},
        // y is held within a quarter turn and the quadrant rule leaves x and z at 0.
        {{0, 0, 2.0f}, Vec3{0, -1.1415926f, 0}, false},
        {{0, 2.0f, 0}, Vec3{0, 0, 1.1415926f}, true},
        {{0, 0, 1.5707964f}, std::nullopt, false},
        // Element 0 of the matrix is exactly 0 here, so z comes from its sine, not its tangent.
        {{0.1f, 1.5707964f, 0}, std::nullopt, false},
    };
    for (const Case &c : cases) {
        const SmdBoneRotation r = ConvertSmdRotation(c.file);
        const std::string label = std::to_string(c.file.x) + " " + std::to_string(c.file.y) + " "
                                  + std::to_string(c.file.z);
        if (c.angles) {
            EXPECT_NEAR(r.angles.x, c.angles->x, 2e-6) << label;
            EXPECT_NEAR(r.angles.y, c.angles->y, 2e-6) << label;
            EXPECT_NEAR(r.angles.z, c.angles->z, 2e-6) << label;
        }
        EXPECT_EQ(r.consistent, c.consistent) << label;
    }
}

TEST(SmdRotation, AnXTurnGivesTheInverseQuaternion)
{
    const SmdBoneRotation none = ConvertSmdRotation({0, 0, 0});
    EXPECT_FLOAT_EQ(none.inverse.s, 1);
    EXPECT_EQ(std::fabs(none.inverse.x) + std::fabs(none.inverse.y) + std::fabs(none.inverse.z), 0);
    const SmdBoneRotation x = ConvertSmdRotation({0.5f, 0, 0});
    EXPECT_NEAR(x.inverse.s, 0.9689124f, 1e-7);
    EXPECT_NEAR(x.inverse.x, -0.247404f, 1e-6);
    EXPECT_EQ(x.inverse.y, 0);
    EXPECT_EQ(x.inverse.z, 0);
}

TEST(SmdRotation, TheStepsOnTheirOwn)
{
    // D > 0 and arctan(D / E) < 0: the quadrant rule adds a half turn.
    const Vec3 reordered = ReorderEulerAngles({0, 0, 2.0f});
    EXPECT_EQ(reordered.x, 0);
    EXPECT_EQ(reordered.y, 0);
    EXPECT_NEAR(reordered.z, 2.0f, 1e-6);
    // A is 0, so x is not turned.
    const Vec3 y = ReorderEulerAngles({0, 2.0f, 0});
    EXPECT_EQ(y.x, 0);
    EXPECT_NEAR(y.y, 1.1415926f, 1e-6);
    EXPECT_EQ(y.z, 0);

    const Matrix identity = QuaternionToMatrix({1, 0, 0, 0});
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(identity[k], (k == 0 || k == 5 || k == 10) ? 1.0f : 0.0f) << k;

    EXPECT_EQ(QuaternionInverse({2, 0, 0, 0}), (Quaternion{0.5f, 0, 0, 0}));
    EXPECT_THROW(QuaternionInverse({0, 0, 0, 0}), Error);
    EXPECT_THROW(QuaternionToMatrix({0, 0, 0, 0}), Error);
}

// Angles well inside their ranges come back from the matrix EulerToMatrix makes of them.
TEST(SmdRotation, MatrixToEulerUndoesEulerToMatrix)
{
    for (const Vec3 a :
         {Vec3{0.3f, -0.4f, 1.2f}, Vec3{-2.5f, 1.1f, -0.7f}, Vec3{1.0f, 0.2f, 3.0f}}) {
        const Matrix m = EulerToMatrix(a);
        const Vec3 back = MatrixToEuler(m);
        EXPECT_NEAR(back.x, a.x, 1e-5);
        EXPECT_NEAR(back.y, a.y, 1e-5);
        EXPECT_NEAR(back.z, a.z, 1e-5);
    }
}

} // namespace
} // namespace hf
