#include <gtest/gtest.h>

#include "platform/fx/CameraShaker.h"

using namespace kestrel;

namespace {
float MaxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
} // namespace

TEST(CameraShaker, AOneShotRisesFadesAndEnds) {
    CameraShaker s;
    // Magnitude 5, roughness 10, 0.1 s in, 1 s out: a charge going off nearby.
    CameraShaker::Id id = s.ShakeOnce(5, 10, 0.1f, 1.0f);
    float peak = 0;
    int steps = 0;
    for (; s.IsShaking() && steps < 1000; ++steps) {
        s.Update(0.01f);
        peak = std::max(peak, MaxAbs(s.RotationOffset()));
        // Never more than magnitude x influence on any axis.
        EXPECT_LE(MaxAbs(s.RotationOffset()), 5.0f * 1.0f + 1e-4f);
        EXPECT_LE(MaxAbs(s.PositionOffset()), 5.0f * 0.15f + 1e-4f);
    }
    EXPECT_NEAR(steps, 110, 2); // fade in plus fade out
    EXPECT_GT(peak, 0.5f);
    EXPECT_EQ(s.FadeOf(id), -1.0f);
    EXPECT_EQ(s.RotationOffset(), Vec3::Zero());
}

TEST(CameraShaker, SustainedShakesHoldUntilStoppedAndInfluencesShapeTheOffset) {
    CameraShaker s;
    s.defaultPositionInfluence = Vec3::Zero();
    s.defaultRotationInfluence = {0, 0, 2};
    CameraShaker::Id rumble = s.StartShake(1, 4, 0.5f);
    for (int i = 0; i < 300; ++i) s.Update(0.02f);
    EXPECT_FLOAT_EQ(s.FadeOf(rumble), 1.0f);
    EXPECT_EQ(s.PositionOffset(), Vec3::Zero());
    EXPECT_EQ(s.RotationOffset().x, 0.0f);
    EXPECT_NE(s.RotationOffset().z, 0.0f); // roll only
    EXPECT_TRUE(s.StopShake(rumble, 0.3f));
    for (int i = 0; i < 16; ++i) s.Update(0.02f);
    EXPECT_FALSE(s.IsShaking());
    EXPECT_FALSE(s.StopShake(rumble));
    // A shake with its own influences ignores the defaults.
    s.ShakeOnce(1, 1, 0, 1, {1, 0, 0}, Vec3::Zero());
    s.Update(0.1f);
    EXPECT_EQ(s.RotationOffset(), Vec3::Zero());
}

TEST(CameraShaker, NoiseIsSmoothAndRoughnessSetsItsSpeed) {
    // Continuous: tiny steps in t give tiny changes.
    for (float t = 0; t < 5; t += 0.37f) EXPECT_LT(std::fabs(SmoothNoise(3, t + 1e-3f) - SmoothNoise(3, t)), 0.01f);
    auto travel = [](float roughness) {
        CameraShaker s;
        s.StartShake(1, roughness, 0);
        float sum = 0;
        s.Update(0.01f);
        Vec3 last = s.RotationOffset();
        for (int i = 0; i < 100; ++i) {
            s.Update(0.01f);
            sum += (s.RotationOffset() - last).Magnitude();
            last = s.RotationOffset();
        }
        return sum;
    };
    EXPECT_EQ(travel(0), 0.0f);
    EXPECT_GT(travel(20), travel(2) * 3);
}
