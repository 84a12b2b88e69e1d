/*
 * Reflects the marker with an empty field list, as it holds no state.
 */
#include "ai/EnemyLinecast.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void EnemyLinecast::Reflect(TypeInfo<EnemyLinecast>& t) {
    (void)t;
}

} // namespace kestrel
