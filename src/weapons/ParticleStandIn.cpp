/*
 * Exposes the four burst settings to reflection, with defaults that repeat the member
 * initialisers; plays is left out as a runtime tally.
 */
#include "weapons/ParticleStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void ParticleStandIn::Reflect(TypeInfo<ParticleStandIn>& t) {
    using T = ParticleStandIn;
    t.field("count", &T::count, 12).doc("particles per burst");
    t.field("lifetime", &T::lifetime, 0.3f).doc("seconds");
    t.field("speed", &T::speed, 2.0f).doc("metres per second");
    t.field("color", &T::color, Color{1.0f, 0.85f, 0.5f, 1.0f});
}

} // namespace kestrel
