/*
 * Makes GetDamage callable by name; the hit counters are not reflected.
 */
#include "weapons/EnemyHealthStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void EnemyHealthStandIn::Reflect(TypeInfo<EnemyHealthStandIn>& t) {
    t.invokable("GetDamage", &EnemyHealthStandIn::GetDamage);
}

} // namespace kestrel
