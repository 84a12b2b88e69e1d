/*
 * Registers no fields or calls, since the marker component has none.
 */
#include "ai/EnemyAIMelee.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void EnemyAIMelee::Reflect(TypeInfo<EnemyAIMelee>& t) {
    (void)t;
}

} // namespace kestrel
