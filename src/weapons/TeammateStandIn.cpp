/*
 * Exposes only `head` to scenes; the tallies are run-time state.
 */
#include "weapons/TeammateStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void TeammateStandIn::Reflect(TypeInfo<TeammateStandIn>& t) {
    using T = TeammateStandIn;
    t.field("head", &T::head);
}

} // namespace kestrel
