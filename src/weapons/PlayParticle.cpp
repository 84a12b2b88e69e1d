/*
 * Starts one burst of the referenced particles whenever the component is enabled; an unset
 * reference plays nothing.
 */
#include "weapons/PlayParticle.h"

#include "platform/core/Reflect.h"
#include "weapons/ParticleStandIn.h"

namespace kestrel {

void PlayParticle::Reflect(TypeInfo<PlayParticle>& t) {
    t.field("particle", &PlayParticle::particle);
}

void PlayParticle::OnEnable() {
    if (ParticleStandIn* p = particle.get()) p->Play();
}

} // namespace kestrel
