/*
 * Checks the sign conventions of the angle helpers, conversion between Euler angles and
 * quaternions, and float printing, comparing rotations by their effect on a vector or up to sign.
 */
#include "platform/core/math.h"

#include <gtest/gtest.h>

namespace sudsy {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Angles, PositiveXTiltsForwardDownAndPositiveYTurnsForwardTowardRight) {
    ExpectNear(Forward(EulerToQuat({90, 0, 0})), {0, -1, 0});
    ExpectNear(Forward(EulerToQuat({0, 90, 0})), {1, 0, 0});
}

TEST(Angles, CameraTurnedAroundLooksBackAndDown) {
    const Vec3 f = Forward(EulerToQuat({32, 180, 0}));
    EXPECT_LT(f.z, 0);
    EXPECT_LT(f.y, 0);
    EXPECT_NEAR(glm::degrees(std::asin(-f.y)), 32, 1e-3);
}

TEST(Angles, EulerRoundTripsIntoZeroTo360) {
    const Vec3 cases[] = {{10, 20, 30}, {-30, 275, 5}, {45, -90, 120}, {0, 380, 0}};
    for (Vec3 c : cases) {
        const Vec3 back = QuatToEuler(EulerToQuat(c));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            EXPECT_LT(back[i], 360);
        }
        const Quat a = EulerToQuat(c), b = EulerToQuat(back);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // ignored.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, 1e-5);
    }
}

TEST(Angles, FromToRotationTurnsUpOntoNormal) {
    // The second is exactly opposite up, where no single turning axis is defined; the last has
    // length about 0.99, so the result is compared with its normalized form.
    const Vec3 normals[] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0.3f, 0.5f, -0.8f}};
    for (Vec3 n : normals)
        ExpectNear(FromToRotation({0, 1, 0}, n) * Vec3(0, 1, 0), glm::normalize(n));
}

TEST(FloatText, IsTheShortestDecimalThatReadsBack) {
    EXPECT_EQ(FloatText(0.0033f), "0.0033");
    EXPECT_EQ(FloatText(1.0f), "1");
    EXPECT_EQ(FloatText(0.25f), "0.25");
    EXPECT_EQ(FloatText(1.0f / 3.0f), "0.33333334");
}

}  // namespace
}  // namespace sudsy
