/*
 * Steps a particle effect on the CPU and turns its live particles into vertices for drawing. Play
 * arms the delay, cycle clock and burst counters; Simulate then ages and moves the particles,
 * drops the dead and passes what the rate and bursts owe through Emit to Spawn. Emit also works
 * without Play, and particles keep moving after Stop as long as Simulate is called. The settings
 * are read afresh on each step, so edits show at once.
 */
#include "platform/render/Particles.h"

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Finds the pair of keys around t and mixes them; times outside the keys take the nearest end key.
// Keys must be sorted by t. With values 1 at 0.2 and 3 at 0.6, t = 0.3 gives f = 0.25 and a result
// of 1.5.
template <class Keys, class T, class Get, class Mix>
T EvaluateKeys(const Keys& keys, float t, T fallback, Get get, Mix mix) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().t) return get(keys.front());
    if (t >= keys.back().t) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            float span = keys[i].t - keys[i - 1].t;
            // Keys that almost coincide act as a step to the later one, which avoids dividing by a
            // span near zero.
            float f = span > 1e-6f ? (t - keys[i - 1].t) / span : 1.0f;
            return mix(get(keys[i - 1]), get(keys[i]), f);
        }
    }
    // Reached only when t is NaN, which fails every comparison above.
    return get(keys.back());
}

} // namespace

float LifeCurve::Evaluate(float t) const {
    return EvaluateKeys(keys, t, 1.0f, [](const Key& k) { return k.value; },
                        [](float a, float b, float f) { return a + (b - a) * f; });
}

Color LifeGradient::Evaluate(float t) const {
    return EvaluateKeys(keys, t, Color::White(), [](const Key& k) { return k.color; },
                        [](const Color& a, const Color& b, float f) { return Color::Lerp(a, b, f); });
}

float ParticleSimulation::Random01() {
    // xorshift32: cosmetic randomness that never touches the world's seeded source.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return float(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSimulation::Reset() {
    particles_.clear();
    burstsFired_.clear();
    // Xorshift never leaves a zero state, so the low bit is forced on; seeds 2 and 3 therefore
    // give the same sequence.
    rng_ = settings.seed | 1u;
    time_ = cycleTime_ = delayLeft_ = emitCarry_ = 0.0f;
    playing_ = false;
}

void ParticleSimulation::Reserve() {
    burstsFired_.reserve(settings.bursts.size());
    // One allocation for the effect's peak instead of growing through every size on its first bursts:
    // its bursts, all at once, and what its rate keeps alive over the longest lifetime.
    float peak = settings.rateOverTime * std::max(settings.startLifetime.min, settings.startLifetime.max) + 1.0f;
    for (const ParticleBurst& b : settings.bursts) peak += float(b.count) * float(std::max(1, b.cycles));
    // A rate of 10, lifetimes up to 2 s and a burst of 30 with 2 cycles give 20 + 1 + 60 = 81
    // places, capped by maxParticles.
    const size_t room = size_t(std::clamp(int(std::ceil(peak)), 0, std::max(0, settings.maxParticles)));
    if (particles_.capacity() < room) particles_.reserve(room);
}

// Live particles and the random sequence carry on, so a replay overlaps the previous run and
// differs from it.
void ParticleSimulation::Play() {
    playing_ = true;
    time_ = 0.0f;
    cycleTime_ = 0.0f;
    delayLeft_ = settings.startDelay;
    emitCarry_ = 0.0f;
    Reserve();
    burstsFired_.assign(settings.bursts.size(), 0);
}

void ParticleSimulation::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSimulation::Emit(int count, const Matrix4& emitterToWorld) {
    for (int i = 0; i < count; ++i) Spawn(emitterToWorld);
}

void ParticleSimulation::Spawn(const Matrix4& m) {
    // When full, new particles are dropped and the old ones stay.
    if (int(particles_.size()) >= settings.maxParticles) return;
    Vec3 pos, dir{0, 0, 1};
    switch (settings.shape) {
    case EmitterShape::Point:
        dir = Vec3{Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1}.Normalized();
        if (dir.SqrMagnitude() < 0.5f) dir = Vec3::Up();
        break;
    case EmitterShape::Sphere: {
        float z = Random01() * 2.0f - 1.0f, phi = Random01() * 2.0f * kPi;
        float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = {s * std::cos(phi), s * std::sin(phi), z};
        // The cube root spreads starts evenly through the ball's volume: a draw of 0.125 lands at
        // half the radius, which encloses an eighth of it.
        pos = dir * (settings.radius * std::cbrt(Random01()));
        break;
    }
    case EmitterShape::Cone: {
        // f sets both the tilt and the distance from the axis, so particles at the rim lean out
        // furthest. With angle 25 and radius 0.1, a draw of 0.25 gives f = 0.5: 12.5 degrees, 0.05
        // m out.
        float phi = Random01() * 2.0f * kPi, f = std::sqrt(Random01());
        float a = settings.angle * kDeg2Rad * f;
        dir = {std::sin(a) * std::cos(phi), std::sin(a) * std::sin(phi), std::cos(a)};
        pos = Vec3{std::cos(phi), std::sin(phi), 0} * (settings.radius * f);
        break;
    }
    case EmitterShape::Box:
        pos = Vec3::Scale(settings.boxSize, {Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f});
        break;
    }
    Particle p;
    // The floor keeps the division by lifetime in AppendVertices finite.
    p.lifetime = std::max(1e-3f, Range(settings.startLifetime));
    p.startSize = Range(settings.startSize);
    p.rotation = Range(settings.startRotation);
    p.angularVelocity = Range(settings.angularVelocity);
    p.startColor = Color::Lerp(settings.startColor, settings.startColorAlt, Random01());
    float speed = Range(settings.startSpeed);
    if (settings.worldSpace) {
        p.position = m.MultiplyPoint3x4(pos);
        // Normalising keeps the emitter's scale out of the speed.
        p.velocity = m.MultiplyVector(dir).Normalized() * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSimulation::Simulate(float dt, const Matrix4& m) {
    if (dt <= 0.0f) return;
    // Age and move what already lives, then emit, so new particles start this step at age zero.
    const Vec3 gravity = Vec3::Down() * (9.81f * settings.gravityModifier);
    // Clamped at zero so that strong drag on a long step halts a particle instead of reversing it.
    const float keep = std::max(0.0f, 1.0f - settings.drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    // Removing the dead before emitting frees their places under maxParticles for this step's
    // particles.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (!playing_) return;
    // The bursts may be edited during play; a changed count restarts the counters and keeps the
    // index below in range.
    if (burstsFired_.size() != settings.bursts.size()) burstsFired_.assign(settings.bursts.size(), 0);
    time_ += dt;
    float remaining = dt;
    // Only the time left after the delay emits: a delay of 0.05 in a 0.08 s step leaves 0.03.
    if (delayLeft_ > 0.0f) {
        float used = std::min(delayLeft_, remaining);
        delayLeft_ -= used;
        remaining -= used;
    }
    const float duration = std::max(1e-3f, settings.duration);
    // Step cycle by cycle so a long frame neither skips a loop's bursts nor fires them twice.
    while (remaining > 0.0f) {
        const float step = std::min(remaining, duration - cycleTime_);
        // The carry keeps low rates exact: at 10 per second and 0.016 s steps, the seventh step
        // reaches 1.12, emits one and keeps 0.12.
        emitCarry_ += settings.rateOverTime * step;
        int n = int(emitCarry_);
        emitCarry_ -= float(n);
        Emit(n, m);
        cycleTime_ += step;
        remaining -= step;
        for (size_t i = 0; i < settings.bursts.size(); ++i) {
            const ParticleBurst& b = settings.bursts[i];
            int due = 0;
            // Counts the repeats due by now, and the loop below fires the shortfall. With time 0,
            // interval 0.1 and 3 cycles, 0.15 s into the cycle makes two due.
            for (int c = 0; c < std::max(1, b.cycles); ++c)
                if (b.time + float(c) * b.interval <= cycleTime_ + 1e-6f) ++due;
            for (; burstsFired_[i] < due; ++burstsFired_[i]) Emit(b.count, m);
        }
        if (cycleTime_ >= duration - 1e-6f) {
            if (!settings.looping) {
                playing_ = false;
                return;
            }
            // emitCarry_ is left alone, so the rate runs evenly across the loop point.
            cycleTime_ = 0.0f;
            std::fill(burstsFired_.begin(), burstsFired_.end(), 0);
        }
    }
}

void ParticleSimulation::AppendVertices(std::vector<ParticleVertex>& out, const Matrix4& m) const {
    out.reserve(out.size() + particles_.size());
    for (const Particle& p : particles_) {
        // Simulate erases particles that reach their lifetime, so t stays below 1 here.
        float t = p.age / p.lifetime;
        ParticleVertex v;
        v.position = settings.worldSpace ? p.position : m.MultiplyPoint3x4(p.position);
        v.size = p.startSize * settings.sizeOverLifetime.Evaluate(t);
        v.color = Multiply(p.startColor, settings.colorOverLifetime.Evaluate(t));
        v.rotation = p.rotation;
        out.push_back(v);
    }
}

} // namespace kestrel
