/*
 * Connects a particle simulation to a game object: data fields are copied into the simulation's
 * settings, Update advances it and Collect hands it to the frame. The fields reach the simulation
 * only through ApplyFields, which Awake, Prewarm and Play call, so an edit made while particles
 * are flying waits for the next of those calls.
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
    t.field("duration", &ParticleSystem::duration).doc("seconds per cycle");
    t.field("looping", &ParticleSystem::looping);
    t.field("playOnAwake", &ParticleSystem::playOnAwake).doc("play whenever enabled");
    t.field("startDelay", &ParticleSystem::startDelay).doc("seconds");
    t.field("startLifetime", &ParticleSystem::startLifetime).doc("min, max seconds");
    t.field("startSpeed", &ParticleSystem::startSpeed).doc("min, max metres per second");
    t.field("startSize", &ParticleSystem::startSize).doc("min, max metres");
    t.field("startColor", &ParticleSystem::startColor);
    t.field("endColor", &ParticleSystem::endColor).doc("colour at the end of life");
    t.field("endSize", &ParticleSystem::endSize).doc("size multiplier at the end of life");
    t.field("gravityModifier", &ParticleSystem::gravityModifier);
    t.field("drag", &ParticleSystem::drag).doc("share of speed lost per second");
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.field("rateOverTime", &ParticleSystem::rateOverTime).doc("particles per second");
    t.field("burstCount", &ParticleSystem::burstCount).doc("particles at the start of each cycle");
    // Data calls this "shape", although the member is `emitterShape`.
    t.field("shape", &ParticleSystem::emitterShape);
    t.field("angle", &ParticleSystem::angle).doc("cone half angle, degrees");
    t.field("radius", &ParticleSystem::radius).doc("metres");
    t.field("additive", &ParticleSystem::additive);
    t.field("worldSpace", &ParticleSystem::worldSpace);
    t.invokable("Play", &ParticleSystem::Play);
    t.invokable("Clear", &ParticleSystem::Clear);
    t.invokable("Prewarm", &ParticleSystem::Prewarm);
}

// Writes over the given settings member by member instead of replacing them, so whatever is not
// assigned here, such as the seed, survives repeated calls.
void ParticleSystem::ApplyFields(ParticleSettings& s) const {
    s.duration = duration;
    s.looping = looping;
    s.startDelay = startDelay;
    s.startLifetime = {startLifetime.x, startLifetime.y};
    s.startSpeed = {startSpeed.x, startSpeed.y};
    s.startSize = {startSize.x, startSize.y};
    // Both start colours get the same value, so the fields describe a single start colour rather
    // than a range.
    s.startColor = s.startColorAlt = startColor;
    s.colorOverLifetime.keys = {{0.0f, Color::White()}, {1.0f, endColor}};
    s.sizeOverLifetime.keys = {{0.0f, 1.0f}, {1.0f, endSize}};
    s.gravityModifier = gravityModifier;
    s.drag = drag;
    s.maxParticles = maxParticles;
    s.rateOverTime = rateOverTime;
    // Emptied first because this runs again on every Play: otherwise Awake followed by two Plays
    // with a burstCount of 20 would leave three bursts of 20. A count of zero or less leaves no
    // burst.
    s.bursts.clear();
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
    sim_.Reset();
}

void ParticleSystem::Prewarm() {
    // The fields go in first, so that Reserve works from the current settings; nothing is started
    // here.
    ApplyFields(sim_.settings);
    sim_.Reserve();
}

void ParticleSystem::OnEnable() {
    RenderComponent::OnEnable();
    // Checked on every enable rather than once in Awake, so switching the object off and on plays
    // the effect again.
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    // In place, keeping the seed: an effect played on every shot rebuilds none of its curves.
    ApplyFields(sim_.settings);
    sim_.Play();
}

void ParticleSystem::Stop(bool clear) { sim_.Stop(clear); }

// Does not copy the fields first, so particles come out with the settings of the last Awake,
// Prewarm or Play, at the object's present pose.
void ParticleSystem::Emit(int count) { sim_.Emit(count, transform().localToWorldMatrix()); }

void ParticleSystem::Update() {
    // A simulation that is no longer alive is skipped, so a finished effect costs only this test
    // per frame.
    if (sim_.IsAlive()) sim_.Simulate(world().time().deltaTime(), transform().localToWorldMatrix());
}

void ParticleSystem::Collect(RenderContext& ctx) {
    // Tests for particles rather than for being alive, so an emitter that has none at the moment
    // adds nothing to the frame.
    if (sim_.ParticleCount() == 0) return;
    ctx.frame.AddParticles(sim_, ctx.WorldMatrix(*this), uint32_t(gameObject().layer()));
}

} // namespace kestrel
