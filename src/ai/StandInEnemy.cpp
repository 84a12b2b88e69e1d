/*
 * Registers the hostile's dead flag, head reference and melee flag with reflection under their
 * member names.
 */
#include "ai/StandInEnemy.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void StandInEnemy::Reflect(TypeInfo<StandInEnemy>& t) {
    t.field("Dead", &StandInEnemy::Dead, false);
    t.field("head", &StandInEnemy::head);
    t.field("IsMelee", &StandInEnemy::IsMelee, false);
}

} // namespace kestrel
