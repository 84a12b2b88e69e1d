#pragma once
// Generational slot storage: values live in one array of slots, each with the generation of its
// current tenant. Freeing a slot bumps its generation, so every handle to what was there goes stale
// at once and never resolves to whatever moves in next.
//
// Freed slots are reused last-freed first. That order is part of the engine's determinism: two runs
// that create and destroy the same things in the same order hand out the same handles.
//
// Room is taken with the slots: the free list always has room for every slot, so freeing never
// allocates, and after `reserve(n)` inserting up to `n` live values never moves them either.
//
// A freed slot keeps its value until the slot is reused (the value is replaced then, not when freed):
// owners that still read a record while tearing it down (a component finding its pool as it is
// deleted) can. Owners with resources to release take them out before `erase`.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Handle.h"

namespace kestrel {

template <class T, class Tag = T> class SlotMap {
public:
    using HandleType = Handle<Tag>;

    /// Room for `n` slots and for freeing every one of them; never shrinks.
    void reserve(size_t n) {
        slots_.reserve(n);
        free_.reserve(slots_.capacity());
    }
    /// Slots held before the map grows.
    size_t capacity() const { return slots_.capacity(); }
    /// Live values.
    size_t size() const { return slots_.size() - free_.size(); }
    bool empty() const { return size() == 0; }
    /// Slots ever used, live or free: the bound for keeping other lists by slot index.
    uint32_t slotCount() const { return uint32_t(slots_.size()); }

    /// Takes the most recently freed slot, or a new one, for a value built from `args`.
    template <class... Args> HandleType insert(Args&&... args) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
            Slot& s = slots_[index];
            KESTREL_ASSERT(!s.live, "a slot on the free list is in use");
            s.value = T(std::forward<Args>(args)...);
            s.live = true;
        } else {
            index = uint32_t(slots_.size());
            slots_.push_back(Slot{1, true, T(std::forward<Args>(args)...)});
            // Room for every slot to be freed, taken as the slots grow: erase never allocates.
            if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
        }
        return {index, slots_[index].generation};
    }

    /// Frees the slot; `h` and every copy of it go stale. False (and nothing done) for a stale handle.
    bool erase(HandleType h) {
        if (!contains(h)) return false;
        Slot& s = slots_[h.index];
        s.live = false;
        s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
        KESTREL_ASSERT(free_.size() < slots_.size(), "more free slots than slots");
        free_.push_back(h.index);
        return true;
    }

    /// True while the value `h` was given for is in the map. False for the empty handle.
    bool contains(HandleType h) const {
        // A live slot's generation is the one its handles carry; a freed slot's is one no handle has
        // yet, and slots never hold 0, so one comparison covers stale and empty handles alike.
        return h.index < slots_.size() && slots_[h.index].generation == h.generation;
    }
    /// The value, or null when `h` is stale or empty.
    T* get(HandleType h) { return contains(h) ? &slots_[h.index].value : nullptr; }
    const T* get(HandleType h) const { return contains(h) ? &slots_[h.index].value : nullptr; }
    /// The value of a handle the caller knows to be live.
    T& at(HandleType h) {
        KESTREL_ASSERT(contains(h), "a stale or empty handle");
        return slots_[h.index].value;
    }
    const T& at(HandleType h) const {
        KESTREL_ASSERT(contains(h), "a stale or empty handle");
        return slots_[h.index].value;
    }

    // By slot index, for the links a pool's owner keeps between its own records (a collider's body,
    // a body's first collider) and for lists kept beside the map by slot.

    /// The value in slot `index`, live or freed (a freed one keeps its last value).
    T& operator[](uint32_t index) {
        KESTREL_ASSERT(index < slots_.size(), "slot index out of range");
        return slots_[index].value;
    }
    const T& operator[](uint32_t index) const {
        KESTREL_ASSERT(index < slots_.size(), "slot index out of range");
        return slots_[index].value;
    }
    /// True when slot `index` holds a live value.
    bool occupied(uint32_t index) const { return index < slots_.size() && slots_[index].live; }
    /// The handle of the live value in slot `index`.
    HandleType handleAt(uint32_t index) const {
        KESTREL_ASSERT(occupied(index), "no live value in that slot");
        return {index, slots_[index].generation};
    }

    /// Live values in slot order, as (handle, value) pairs: `for (auto [h, v] : map)`.
    template <class V> struct Entry {
        HandleType handle;
        V& value;
    };
    template <class S, class V> class Iterator {
    public:
        Iterator(S* first, S* at, S* end) : first_(first), at_(at), end_(end) { Skip(); }
        Entry<V> operator*() const { return {{uint32_t(at_ - first_), at_->generation}, at_->value}; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& o) const { return at_ != o.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !at_->live) ++at_;
        }
        S* first_;
        S* at_;
        S* end_;
    };
    auto begin() { return Iterator<Slot, T>(slots_.data(), slots_.data(), slots_.data() + slots_.size()); }
    auto end() { return Iterator<Slot, T>(slots_.data(), slots_.data() + slots_.size(), slots_.data() + slots_.size()); }
    auto begin() const {
        return Iterator<const Slot, const T>(slots_.data(), slots_.data(), slots_.data() + slots_.size());
    }
    auto end() const {
        return Iterator<const Slot, const T>(slots_.data(), slots_.data() + slots_.size(), slots_.data() + slots_.size());
    }

private:
    struct Slot {
        // What every lookup reads, ahead of the value so both sit in the value's first cache line.
        uint32_t generation = 1;
        bool live = false;
        T value;
    };

    std::vector<Slot> slots_;
    /// Freed slot indices, the next to reuse at the back.
    std::vector<uint32_t> free_;
};

} // namespace kestrel
