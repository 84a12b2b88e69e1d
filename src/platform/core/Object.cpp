/*
 * Looks up an object's creation id by its table slot.
 */
#include "platform/core/Object.h"

#include "platform/core/World.h"

namespace kestrel {

uint64_t Object::creationId() const { return world_->objects().CreationIdOf(handle_.index); }

} // namespace kestrel
