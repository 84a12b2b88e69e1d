#include "platform/core/Object.h"

#include "platform/core/World.h"

namespace kestrel {

uint64_t Object::creationId() const { return world_->objects().CreationIdOf(slot_); }

uint32_t ObjectTable::Add(Object* object) {
    if (!free_.empty()) {
        uint32_t slot = free_.back();
        free_.pop_back();
        slots_[slot].object = object;
        return slot;
    }
    slots_.push_back(Slot{object, 1});
    // Room for every slot to be freed, taken as the table grows: destroying an object never allocates.
    if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    return static_cast<uint32_t>(slots_.size() - 1);
}

void ObjectTable::Remove(uint32_t slot) {
    if (slot >= slots_.size() || slots_[slot].object == nullptr) return;
    slots_[slot].object = nullptr;
    ++slots_[slot].generation;
    free_.push_back(slot);
}

} // namespace kestrel
