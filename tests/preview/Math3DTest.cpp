#include "preview/Math3D.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(Math3D, EulerToMatrixBuildsTheRowVectorRotationWithAZeroCorner) {
    const Matrix identity = EulerToMatrix({0, 0, 0});
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(identity[k], (k == 0 || k == 5 || k == 10) ? 1.0f : 0.0f) << k;

    // A quarter turn about z: row 0 is (cos z, sin z, 0), row 1 (-sin z, cos z, 0).
    const Matrix z = EulerToMatrix({0, 0, 1.5707963705062866f});
    EXPECT_NEAR(z[0], 0, 1e-7);
    EXPECT_EQ(z[1], 1.0f);
    EXPECT_EQ(z[4], -1.0f);
    EXPECT_EQ(z[10], 1.0f);
    // Rx * Ry * Rz: with x = y = 0.5 the element 6 is sin x cos y.
    const Matrix xy = EulerToMatrix({0.5f, 0.5f, 0});
    EXPECT_FLOAT_EQ(xy[6], static_cast<float>(std::sin(0.5) * std::cos(0.5)));
    EXPECT_FLOAT_EQ(xy[2], static_cast<float>(-std::sin(0.5)));
    EXPECT_EQ(xy[15], 0.0f);
}

} // namespace
} // namespace hf
