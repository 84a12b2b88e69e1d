/*
 * Registers the child's detectObstruction field by name, so the reflection system can reach it.
 */
#include "ai/DetectObstructionChild.h"

#include "ai/DetectObstruction.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void DetectObstructionChild::Reflect(TypeInfo<DetectObstructionChild>& t) {
    t.field("detectObstruction", &DetectObstructionChild::detectObstruction);
}

} // namespace kestrel
