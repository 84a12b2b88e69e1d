/*
 * Connects a game object's emitter fields to the ParticleSimulation that holds the particles and
 * the clock. Awake, Prewarm and Play copy the fields into the simulation's settings, so a field
 * changed during play has no effect until the next copy. Awake also seeds and resets the
 * simulation, Update steps it with the object's current matrix, and Collect hands it to the frame
 * while it has particles.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderFrame.h"

KESTREL_ENUM(kestrel::EmitterShape, {"Point", kestrel::EmitterShape::Point}, {"Sphere", kestrel::EmitterShape::Sphere},
             {"Cone", kestrel::EmitterShape::Cone}, {"Box", kestrel::EmitterShape::Box})

namespace kestrel {

void ParticleSystem::Reflect(TypeInfo<ParticleSystem>& t) {
    t.field("duration", &ParticleSystem::duration, 1.0f).doc("seconds per cycle");
    t.field("looping", &ParticleSystem::looping, false);
    t.field("playOnAwake", &ParticleSystem::playOnAwake, true).doc("play whenever enabled");
    t.field("startDelay", &ParticleSystem::startDelay, 0.0f).doc("seconds");
    t.field("startLifetime", &ParticleSystem::startLifetime, Vec2{1, 1}).doc("min, max seconds");
    t.field("startSpeed", &ParticleSystem::startSpeed, Vec2{5, 5}).doc("min, max metres per second");
    t.field("startSize", &ParticleSystem::startSize, Vec2{0.2f, 0.2f}).doc("min, max metres");
    t.field("startColor", &ParticleSystem::startColor, Color::White());
    t.field("endColor", &ParticleSystem::endColor, Color{1, 1, 1, 0}).doc("colour at the end of life");
    t.field("endSize", &ParticleSystem::endSize, 1.0f).doc("size multiplier at the end of life");
    t.field("gravityModifier", &ParticleSystem::gravityModifier, 0.0f);
    t.field("drag", &ParticleSystem::drag, 0.0f).doc("share of speed lost per second");
    t.field("maxParticles", &ParticleSystem::maxParticles, 256);
    t.field("rateOverTime", &ParticleSystem::rateOverTime, 10.0f).doc("particles per second");
    t.field("burstCount", &ParticleSystem::burstCount, 0).doc("particles at the start of each cycle");
    t.field("shape", &ParticleSystem::emitterShape, EmitterShape::Cone);
    t.field("angle", &ParticleSystem::angle, 25.0f).doc("cone half angle, degrees");
    t.field("radius", &ParticleSystem::radius, 0.1f).doc("metres");
    t.field("additive", &ParticleSystem::additive, true);
    t.field("worldSpace", &ParticleSystem::worldSpace, true);
    t.invokable("Play", &ParticleSystem::Play);
    t.invokable("Clear", &ParticleSystem::Clear);
    t.invokable("Prewarm", &ParticleSystem::Prewarm);
}

// Leaves startRotation, angularVelocity, boxSize and seed as they are, since no field feeds them.
void ParticleSystem::ApplyFields(ParticleSettings& s) const {
    s.duration = duration;
    s.looping = looping;
    s.startDelay = startDelay;
    s.startLifetime = {startLifetime.x, startLifetime.y};
    s.startSpeed = {startSpeed.x, startSpeed.y};
    s.startSize = {startSize.x, startSize.y};
    // Equal ends make the random blend in Spawn give the same colour for every particle.
    s.startColor = s.startColorAlt = startColor;
    // The gradient multiplies startColor. With a start alpha of 0.8 and the default endColor,
    // alpha is 0.4 at half life and reaches 0 at the end.
    s.colorOverLifetime.keys = {{0.0f, Color::White()}, {1.0f, endColor}};
    s.sizeOverLifetime.keys = {{0.0f, 1.0f}, {1.0f, endSize}};
    s.gravityModifier = gravityModifier;
    s.drag = drag;
    s.maxParticles = maxParticles;
    s.rateOverTime = rateOverTime;
    s.bursts.clear();
    // One burst at time 0 is enough for looping effects, because the simulation clears its burst
    // counters at each new cycle. A count of zero or less adds none.
    if (burstCount > 0) s.bursts.push_back({0.0f, burstCount, 1, 0.0f});
    s.shape = emitterShape;
    s.angle = angle;
    s.radius = radius;
    s.blend = additive ? BlendMode::Additive : BlendMode::Transparent;
    s.worldSpace = worldSpace;
}

void ParticleSystem::Awake() {
    // A fresh simulation of the fields, built in place so that what Prewarm set aside is kept;
    // settings the fields do not cover (curves, several bursts) stay as they were given.
    ApplyFields(sim_.settings);
    // Each emitter differs, yet the same object in the same run looks the same.
    sim_.settings.seed = uint32_t(gameObject().creationId() * 2654435761u) | 1u;
    // Has to follow the seed assignment, as Reset copies the seed into the random generator.
    sim_.Reset();
}

void ParticleSystem::Prewarm() {
    // Comes before Reserve, which sizes its storage from the burst list and maxParticles.
    ApplyFields(sim_.settings);
    sim_.Reserve();
}

void ParticleSystem::OnEnable() {
    RenderComponent::OnEnable();
    // Each enable restarts the cycle; Play does not remove particles that are still alive.
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    // In place, keeping the seed: an effect played on every shot rebuilds none of its curves.
    ApplyFields(sim_.settings);
    sim_.Play();
}

void ParticleSystem::Stop(bool clear) { sim_.Stop(clear); }

// Uses the settings last copied into the simulation, so fields edited since then do not affect
// these particles.
void ParticleSystem::Emit(int count) { sim_.Emit(count, transform().localToWorldMatrix()); }

void ParticleSystem::Update() {
    // Tests IsAlive rather than isPlaying so that particles left after emission ends still age and
    // disappear.
    if (sim_.IsAlive()) sim_.Simulate(world().time().deltaTime(), transform().localToWorldMatrix());
}

void ParticleSystem::Collect(RenderContext& ctx) {
    // A playing emitter can be empty, for instance during its start delay, and then adds nothing
    // to the frame.
    if (sim_.ParticleCount() == 0) return;
    ctx.frame.AddParticles(sim_, ctx.WorldMatrix(*this), uint32_t(gameObject().layer()));
}

} // namespace kestrel
