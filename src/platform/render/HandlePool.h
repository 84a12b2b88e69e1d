#pragma once
// Slot storage behind the render handles: destroyed slots are reused with a new generation.
#include <vector>

#include "platform/render/Handles.h"

namespace kestrel {

template <class Tag, class T> class HandlePool {
public:
    using Handle = RenderHandle<Tag>;

    Handle Add(T value) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = uint32_t(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[index];
        s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
        s.alive = true;
        s.value = std::move(value);
        return {index, s.generation};
    }
    T* Get(Handle h) {
        if (!h.valid() || h.index >= slots_.size()) return nullptr;
        Slot& s = slots_[h.index];
        return s.alive && s.generation == h.generation ? &s.value : nullptr;
    }
    const T* Get(Handle h) const { return const_cast<HandlePool*>(this)->Get(h); }
    /// Removes the value and returns it so a backend can release what it owns; false on a stale handle.
    bool Remove(Handle h, T* removed = nullptr) {
        T* v = Get(h);
        if (!v) return false;
        if (removed) *removed = std::move(*v);
        *v = T{};
        slots_[h.index].alive = false;
        free_.push_back(h.index);
        return true;
    }
    template <class F> void ForEach(F&& f) {
        for (Slot& s : slots_)
            if (s.alive) f(s.value);
    }
    size_t Count() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        T value{};
        uint32_t generation = 0;
        bool alive = false;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

} // namespace kestrel
