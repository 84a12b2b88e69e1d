/*
 * Pins down the conventions and edge cases of the math types: a left-handed world with y up,
 * angles in degrees and positive pitch looking down. Rotations are judged by where they send known
 * vectors or by the angle between them, not by their stored components.
 */
#include <gtest/gtest.h>

#include "platform/math/Geometry.h"
#include "platform/math/Matrix4.h"

using namespace kestrel;

namespace {
// The tolerance is absolute and applies to each component on its own.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Quat, YawTurnsForwardTowardRightAndPitchDownIsPositive) {
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
    // Positive pitch looks down in a left-handed, y-up world.
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3::Down());
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());
}

TEST(Quat, EulerRoundTripsThroughEulerAngles) {
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 350}, {300, 120, 5}, {89, 10, 0}};
    for (const Vec3& e : cases) {
        Quat q = Quat::Euler(e);
        // Rotations are compared, not angles, because several triples name the same one: a pitch
        // of 300 is also -60.
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_LT(Quat::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Quat, LookRotationFacesTheGivenDirectionEvenStraightUp) {
    // The last two directions run along the up axis, where a cross product with up is zero and
    // gives no sideways direction.
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
    for (const Vec3& d : dirs) ExpectNear(Quat::LookRotation(d) * Vec3::Forward(), d.Normalized());
    // Opposite vectors leave the turning axis open, so the check looks at the result and not at
    // the path taken.
    ExpectNear(Quat::FromToRotation(Vec3::Up(), Vec3::Down()) * Vec3::Up(), Vec3::Down());
}

TEST(Matrix4, TrsInverseUndoesThePoint) {
    Matrix4 m = Matrix4::TRS({1, 2, 3}, Quat::Euler(10, 50, -20), {2, 3, 0.5f});
    Vec3 p{0.3f, -4, 7};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f);
    // A singular matrix inverts to identity rather than spreading NaN.
    Matrix4 singular = Matrix4::Scale({0, 0, 0});
    EXPECT_TRUE(std::isfinite(singular.Inverse().m[0]));
}

TEST(MathUtil, AnglesAndDamping) {
    // The shorter way round counts: 10 - 350 = -340, and a full turn more gives 20.
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(MoveTowards(9, 10, 3), 10);
    float v = 0;
    float x = 0;
    // The velocity is carried from call to call and must not be reset. 200 steps make 4 s, over
    // thirteen times the smoothing time.
    for (int i = 0; i < 200; ++i) x = SmoothDamp(x, 5, v, 0.3f, 0.02f);
    EXPECT_NEAR(x, 5, 1e-2f);
}

TEST(Geometry, PlaneRaycastAndBounds) {
    Plane ground(Vec3::Up(), Vec3::Zero());
    float enter = 0;
    EXPECT_TRUE(ground.Raycast(Ray({0, 5, 0}, {0, -1, 0}), enter));
    EXPECT_FLOAT_EQ(enter, 5);
    EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {1, 0, 0}), enter));
    // The second argument is the full size, so the box reaches from -1 to 1, and a point on its
    // surface counts as inside.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_FALSE(b.Contains({1.1f, 0, 0}));
    b.Encapsulate({3, 0, 0});
    ExpectNear(b.max(), {3, 1, 1});
}
