/*
 * Plays the referenced particle system on each enable; with no reference set, enabling does
 * nothing.
 */
#include "common/PlayParticle.h"

#include "platform/core/Reflect.h"
#include "platform/render/ParticleSystem.h"

namespace kestrel {

void PlayParticle::Reflect(TypeInfo<PlayParticle>& t) {
    t.field("particle", &PlayParticle::particle);
}

void PlayParticle::OnEnable() {
    if (ParticleSystem* p = particle.get()) p->Play();
}

} // namespace kestrel
