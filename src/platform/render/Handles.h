#pragma once
// GPU resources are named by small handles (slot index plus generation) so that game code never holds
// a pointer into a backend, and a stale handle after a destroy is caught instead of aliasing a new one.
#include <cstdint>

namespace kestrel {

template <class Tag> struct RenderHandle {
    uint32_t index = 0;
    uint32_t generation = 0; ///< 0 means "none"

    constexpr bool valid() const { return generation != 0; }
    constexpr explicit operator bool() const { return valid(); }
    constexpr bool operator==(const RenderHandle&) const = default;
    /// Packed form, used as a sort key.
    constexpr uint64_t key() const { return (uint64_t(generation) << 32) | index; }
};

struct MeshTag;
struct MaterialTag;
struct TextureTag;
struct RenderTargetTag;

using MeshHandle = RenderHandle<MeshTag>;
using MaterialHandle = RenderHandle<MaterialTag>;
using TextureHandle = RenderHandle<TextureTag>;
using RenderTargetHandle = RenderHandle<RenderTargetTag>;

} // namespace kestrel
