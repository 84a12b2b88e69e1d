#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/SlotMap.h"

namespace kestrel {

class World;
class Object;
class TypeInfoBase;

struct ObjectTag;
/// An engine object's place in the world's table; what a `Ref` keeps.
using ObjectHandle = Handle<ObjectTag>;

/// Slots of every live engine object (game objects and components). A slot's generation grows when its
/// object is destroyed, which is what lets a `Ref` notice that its target is gone.
class ObjectTable {
public:
    struct Entry {
        Object* object = nullptr;
        uint64_t creationId = 0;
        /// A component's reflected type (null for game objects). Kept when the slot is freed, so a
        /// component can still find its pool while it is being deleted.
        const TypeInfoBase* type = nullptr;
    };

    Object* Resolve(ObjectHandle h) const {
        const Entry* e = slots_.get(h);
        return e ? e->object : nullptr;
    }
    /// Takes a free slot for `object`.
    ObjectHandle Add(Object* object) { return slots_.insert(Entry{object}); }
    /// Frees the slot; every Ref to it resolves to null from now on. A stale handle does nothing.
    void Remove(ObjectHandle h) { slots_.erase(h); }
    uint64_t CreationIdOf(uint32_t slot) const { return slots_[slot].creationId; }
    void SetCreationId(uint32_t slot, uint64_t id) { slots_[slot].creationId = id; }
    const TypeInfoBase* TypeAt(uint32_t slot) const { return slots_[slot].type; }
    void SetType(uint32_t slot, const TypeInfoBase* type) { slots_[slot].type = type; }
    size_t LiveCount() const { return slots_.size(); }
    /// Calls `fn` with every live object (scenes, staged and prewarmed trees alike), in slot order.
    template <class Fn> void ForEachLive(Fn&& fn) const {
        for (auto [handle, entry] : slots_) fn(*entry.object);
    }
    /// Slots the table holds room for before it grows.
    size_t capacity() const { return slots_.capacity(); }

private:
    SlotMap<Entry, ObjectTag> slots_;
};

/// Base of everything the world creates and destroys.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    World& world() const { return *world_; }
    /// Position in creation order across the whole world; the order of every per-frame list.
    uint64_t creationId() const;
    ObjectHandle handle() const { return handle_; }
    uint32_t slot() const { return handle_.index; }
    uint32_t generation() const { return handle_.generation; }
    /// True once Destroy has been called on it (the object itself goes at the end of the frame).
    virtual bool destroyPending() const = 0;

private:
    friend class World;
    friend class GameObject;
    // No flags here: derived classes keep theirs, so Component stays within one cache line.
    // The creation id lives in the world's table by slot: the fewer bytes here, the more components of
    // a type fit in cache.
    World* world_ = nullptr;
    ObjectHandle handle_;
};

} // namespace kestrel
