/*
 * Registers the kick flag with the type information under the name KickCollider.
 */
#include "player/PickUpColliders.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void PickUpColliders::Reflect(TypeInfo<PickUpColliders>& t) {
    t.field("KickCollider", &PickUpColliders::KickCollider).doc("looking at it shows the kick prompt");
}

} // namespace kestrel
