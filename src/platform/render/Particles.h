#pragma once
// Particle emission and motion in plain C++: the simulation is the same with any backend and is
// stepped by the component that owns it; drawing only reads the live particles.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4.h"
#include "platform/render/Material.h"

namespace kestrel {

/// A value drawn uniformly between two bounds for each new particle (equal bounds: a constant).
struct RandomRange {
    float min = 0.0f, max = 0.0f;
    constexpr RandomRange() = default;
    constexpr RandomRange(float v) : min(v), max(v) {}
    constexpr RandomRange(float lo, float hi) : min(lo), max(hi) {}
};

/// Piecewise-linear curve over a particle's normalised age (0 at birth, 1 at death).
struct LifeCurve {
    struct Key {
        float t;
        float value;
    };
    std::vector<Key> keys; ///< sorted by t; empty means 1 everywhere
    float Evaluate(float t) const;
};

struct LifeGradient {
    struct Key {
        float t;
        Color color;
    };
    std::vector<Key> keys; ///< sorted by t; empty means white everywhere
    Color Evaluate(float t) const;
};

struct ParticleBurst {
    float time = 0.0f;     ///< seconds into the emitter's cycle
    int count = 10;
    int cycles = 1;        ///< how many times it repeats
    float interval = 0.1f; ///< seconds between repeats
};

enum class EmitterShape : uint8_t {
    Point,
    Sphere, ///< random directions from a ball of `radius`
    Cone,   ///< around the emitter's forward (+z), within `angle` degrees, from a disc of `radius`
    Box,    ///< from a box of `boxSize`, moving along forward
};

struct ParticleSettings {
    float duration = 1.0f;          ///< seconds per cycle
    bool looping = false;
    float startDelay = 0.0f;        ///< seconds
    RandomRange startLifetime{1.0f};
    RandomRange startSpeed{5.0f};   ///< metres per second
    RandomRange startSize{0.2f};    ///< metres
    RandomRange startRotation{0.0f}; ///< degrees around the view axis
    RandomRange angularVelocity{0.0f}; ///< degrees per second
    Color startColor = Color::White();
    Color startColorAlt = Color::White(); ///< each particle's start colour lies between the two
    float gravityModifier = 0.0f;   ///< multiple of 9.81 m/s² downward
    float drag = 0.0f;              ///< fraction of speed lost per second
    int maxParticles = 256;
    float rateOverTime = 10.0f;     ///< particles per second while playing
    std::vector<ParticleBurst> bursts;
    EmitterShape shape = EmitterShape::Cone;
    float angle = 25.0f;
    float radius = 0.1f;
    Vec3 boxSize{1, 1, 1};
    LifeCurve sizeOverLifetime;
    LifeGradient colorOverLifetime;
    bool worldSpace = true;         ///< false: particles move with the emitter
    BlendMode blend = BlendMode::Additive;
    uint32_t seed = 1;
};

struct Particle {
    Vec3 position;   ///< world, or emitter space when not worldSpace
    Vec3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 1.0f;
    float rotation = 0.0f;
    float angularVelocity = 0.0f;
    Color startColor;
};

/// A particle as the renderer wants it: already resolved to world space, size and colour.
struct ParticleVertex {
    Vec3 position;
    float size = 0.0f;     ///< metres across
    Color color;
    float rotation = 0.0f; ///< degrees
};

class ParticleSimulation {
public:
    ParticleSettings settings;

    ParticleSimulation() = default;
    explicit ParticleSimulation(ParticleSettings s) : settings(std::move(s)), rng_(settings.seed | 1u) {}

    /// Back to a fresh simulation of `settings`: no particles, stopped, its random sequence started
    /// again from `settings.seed`. Storage is kept.
    void Reset();
    /// Sets aside what playing takes: the bursts' counters and room for a typical effect's particles.
    void Reserve();
    /// Starts (or restarts) a cycle; the emitter's bursts fire again.
    void Play();
    /// Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Emits `count` particles now, even when stopped.
    void Emit(int count, const Matrix4& emitterToWorld);
    /// Ages, moves and emits for `dt` seconds; `emitterToWorld` places the emitter this step.
    void Simulate(float dt, const Matrix4& emitterToWorld);

    bool IsPlaying() const { return playing_; }
    /// True while it emits or any particle lives.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    float Time() const { return time_; }
    std::span<const Particle> Particles() const { return particles_; }
    size_t ParticleCount() const { return particles_.size(); }
    /// Appends the live particles, resolved for drawing.
    void AppendVertices(std::vector<ParticleVertex>& out, const Matrix4& emitterToWorld) const;

private:
    float Random01();
    float Range(const RandomRange& r) { return r.min + (r.max - r.min) * Random01(); }
    void Spawn(const Matrix4& emitterToWorld);

    std::vector<Particle> particles_;
    uint32_t rng_ = 1;
    float time_ = 0.0f;       ///< seconds since Play, delay included
    float cycleTime_ = 0.0f;  ///< seconds into the current cycle
    float delayLeft_ = 0.0f;
    float emitCarry_ = 0.0f;  ///< fractional particles owed by the rate
    std::vector<int> burstsFired_;
    bool playing_ = false;
};

} // namespace kestrel
