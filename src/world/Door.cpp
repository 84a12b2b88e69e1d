/*
 * Exposes a door leaf's rest angle by name to reflection.
 */
#include "world/Door.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void Door::Reflect(TypeInfo<Door>& t) { t.field("disarmRotation", &Door::disarmRotation).doc("degrees about the hinge"); }

} // namespace kestrel
