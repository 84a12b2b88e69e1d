/*
 * Reflects the two influences with the same defaults as their members; the shake count and
 * last-shake values are left out.
 */
#include "player/StandInCameraShake.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void StandInCameraShake::Reflect(TypeInfo<StandInCameraShake>& t) {
    t.field("DefaultPosInfluence", &StandInCameraShake::DefaultPosInfluence, Vec3{0.15f, 0.15f, 0.15f});
    t.field("DefaultRotInfluence", &StandInCameraShake::DefaultRotInfluence, Vec3{1, 1, 1});
}

} // namespace kestrel
