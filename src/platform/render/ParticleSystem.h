#pragma once
// Particle effects on a game object (muzzle flashes, sparks, smoke, blasts): the emitter follows the
// object; particles are simulated each frame on scaled time.
#include "platform/render/Particles.h"
#include "platform/render/RenderComponent.h"

namespace kestrel {

template <class T> class TypeInfo;

class ParticleSystem final : public RenderComponent {
public:
    // Reflected emitter settings (copied into the simulation when it plays).
    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    Vec2 startLifetime{1, 1};   ///< min, max seconds
    Vec2 startSpeed{5, 5};      ///< min, max metres per second
    Vec2 startSize{0.2f, 0.2f}; ///< min, max metres
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0}; ///< colour over life ends here
    float endSize = 1.0f;       ///< size multiplier at the end of life
    float gravityModifier = 0.0f;
    float drag = 0.0f;
    int32_t maxParticles = 256;
    float rateOverTime = 10.0f;
    int32_t burstCount = 0;     ///< particles at the start of each cycle
    EmitterShape emitterShape = EmitterShape::Cone;
    float angle = 25.0f;
    float radius = 0.1f;
    bool additive = true;
    bool worldSpace = true;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Collect(RenderContext& ctx) override;
    static void Reflect(TypeInfo<ParticleSystem>& t);

    void Play();
    /// Writes the fields into the simulation and sets its memory aside, so that the first showing of
    /// an effect made while the map loads (a pooled impact) allocates nothing.
    void Prewarm();
    void Stop(bool clear = false);
    void Clear() { sim_.Clear(); }
    void Emit(int count);
    bool isPlaying() const { return sim_.IsPlaying(); }
    bool IsAlive() const { return sim_.IsAlive(); }
    size_t particleCount() const { return sim_.ParticleCount(); }
    /// The simulation, for settings the fields do not cover (curves, several bursts).
    ParticleSimulation& simulation() { return sim_; }

private:
    /// Writes the reflected fields into `s` (everything but the seed), reusing its storage.
    void ApplyFields(ParticleSettings& s) const;
    ParticleSimulation sim_;
};

} // namespace kestrel
