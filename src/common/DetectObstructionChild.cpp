/*
 * Links a part to the nearest detector above it: a reference already set is kept, otherwise Awake
 * searches upwards starting at the parent, not at this object.
 */
#include "common/DetectObstructionChild.h"

#include "common/DetectObstruction.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void DetectObstructionChild::Reflect(TypeInfo<DetectObstructionChild>& t) {
    t.field("detectObstruction", &DetectObstructionChild::detectObstruction);
}

void DetectObstructionChild::Awake() {
    if (!detectObstruction)
        if (Transform* up = transform().parent()) detectObstruction = up->gameObject().GetComponentInParent<DetectObstruction>();
}

} // namespace kestrel
