/*
 * Reflects the avatar's link to its operator under the name player.
 */
#include "weapons/AvatarStandIn.h"

#include "platform/core/Reflect.h"
#include "weapons/OperatorStandIn.h"

namespace kestrel {

void AvatarStandIn::Reflect(TypeInfo<AvatarStandIn>& t) {
    using T = AvatarStandIn;
    t.field("player", &T::player);
}

} // namespace kestrel
