#include <gtest/gtest.h>

#include "platform/render/Particles.h"

using namespace kestrel;

namespace {

ParticleSettings Quiet() {
    ParticleSettings s;
    s.rateOverTime = 0.0f;
    s.startLifetime = {10.0f};
    s.maxParticles = 1000;
    return s;
}

// Whole steps only, so the simulated time never drifts past `seconds`.
void Advance(ParticleSimulation& sim, float seconds, float dt) {
    const int steps = int(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) sim.Simulate(dt, Matrix4::Identity());
}

} // namespace

TEST(Particles, BurstsFireOncePerCycleWhateverTheStep) {
    // Two repeats 0.1 s apart at 0.25 s into a 1 s loop: 2 x 5 particles per cycle.
    for (float dt : {0.01f, 0.02f, 0.25f, 1.25f, 2.5f}) {
        ParticleSettings s = Quiet();
        s.looping = true;
        s.duration = 1.0f;
        s.bursts = {{0.25f, 5, 2, 0.1f}};
        ParticleSimulation sim(s);
        sim.Play();
        Advance(sim, 2.5f, dt);
        EXPECT_EQ(sim.ParticleCount(), 30u) << "dt " << dt; // two whole cycles and both repeats of the third
    }
}

TEST(Particles, RateEmissionStopsAfterAOneShotCycle) {
    ParticleSettings s = Quiet();
    s.duration = 0.5f;
    s.rateOverTime = 100.0f;
    ParticleSimulation sim(s);
    sim.Play();
    Advance(sim, 2.0f, 0.02f);
    EXPECT_NEAR(double(sim.ParticleCount()), 50.0, 1.0);
    EXPECT_FALSE(sim.IsPlaying());
    EXPECT_TRUE(sim.IsAlive()); // the particles still live
    // The start delay holds emission back.
    s.startDelay = 1.0f;
    ParticleSimulation delayed(s);
    delayed.Play();
    Advance(delayed, 1.0f, 0.02f);
    EXPECT_EQ(delayed.ParticleCount(), 0u);
    Advance(delayed, 0.5f, 0.02f);
    EXPECT_NEAR(double(delayed.ParticleCount()), 50.0, 1.0);
}

TEST(Particles, MotionLifetimeAndAppearanceOverLife) {
    ParticleSettings s = Quiet();
    s.shape = EmitterShape::Cone;
    s.angle = 0.0f;
    s.radius = 0.0f;
    s.startSpeed = {2.0f};
    s.startLifetime = {1.0f};
    s.gravityModifier = 1.0f;
    s.sizeOverLifetime.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    s.colorOverLifetime.keys = {{0.0f, Color::White()}, {1.0f, {1, 1, 1, 0}}};
    s.startSize = {0.4f};
    ParticleSimulation sim(s);
    // The emitter faces up: forward (+z) turned to +y.
    const Matrix4 up = Matrix4::Rotate(Quat::Euler(-90, 0, 0));
    sim.Emit(1, up);
    for (int i = 0; i < 25; ++i) sim.Simulate(0.02f, up);
    const Particle& p = sim.Particles()[0];
    // Half a second of 2 m/s up against gravity.
    EXPECT_NEAR(p.position.y, 2.0f * 0.5f - 0.5f * 9.81f * 0.25f, 0.06f);
    std::vector<ParticleVertex> v;
    sim.AppendVertices(v, up);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].size, 0.2f, 1e-3f);
    EXPECT_NEAR(v[0].color.a, 0.5f, 1e-3f);
    for (int i = 0; i < 26; ++i) sim.Simulate(0.02f, up);
    EXPECT_EQ(sim.ParticleCount(), 0u);
    EXPECT_FALSE(sim.IsAlive());
}

TEST(Particles, TheCapHoldsAndStopCanClear) {
    ParticleSettings s = Quiet();
    s.maxParticles = 8;
    s.bursts = {{0.0f, 50, 1, 0.1f}};
    ParticleSimulation sim(s);
    sim.Play();
    sim.Simulate(0.1f, Matrix4::Identity());
    EXPECT_EQ(sim.ParticleCount(), 8u);
    sim.Stop();
    EXPECT_EQ(sim.ParticleCount(), 8u);
    sim.Stop(true);
    EXPECT_EQ(sim.ParticleCount(), 0u);
}
