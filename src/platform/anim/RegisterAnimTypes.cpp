/*
 * Registers the animator and ragdoll components with the given type registry and keeps no state
 * itself.
 */
#include "platform/anim/RegisterAnimTypes.h"

#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

void RegisterAnimTypes(TypeRegistry& registry) {
    registry.Register<Animator>();
    registry.Register<Ragdoll>();
}

} // namespace kestrel
