#pragma once
// The one id the engine hands out for things it keeps in a SlotMap (objects, bodies, colliders,
// joints, GPU resources, crowd agents): a slot index plus the generation the slot had when the thing
// was made. The tag keeps the kinds apart, so a body id never passes for a collider id.
//
// A handle says nothing about whether its thing still exists: `valid()` only tells a handle that was
// set from the empty one. Whether it is live is the map's to answer (`SlotMap::contains` / `get`).
#include <compare>
#include <cstdint>

namespace kestrel {

template <class Tag> struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0; ///< 0: the empty handle; slots start at 1 and never come back to 0

    /// Set from a map rather than default-constructed (it may still name a thing since destroyed).
    constexpr bool valid() const { return generation != 0; }
    /// Generation first, then index: a sort key that keeps handles of a reused slot apart.
    constexpr uint64_t key() const { return (uint64_t(generation) << 32) | index; }
    constexpr bool operator==(const Handle&) const = default;
    /// By index, then generation: the order slots were laid out in, for lists kept sorted by id.
    constexpr auto operator<=>(const Handle&) const = default;
};

} // namespace kestrel
