/*
 * Stores the world rotation once in Awake and reapplies it each LateUpdate, overriding turns made
 * earlier in the frame.
 */
#include "common/KeepGlobalRotation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void KeepGlobalRotation::Reflect(TypeInfo<KeepGlobalRotation>& t) {
    (void)t;
}

void KeepGlobalRotation::Awake() {
    rot = transform().rotation();
}

void KeepGlobalRotation::LateUpdate() {
    transform().SetRotation(rot);
}

} // namespace kestrel
