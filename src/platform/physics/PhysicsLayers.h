#pragma once
// The 32 named layers and which pairs of them collide. Loaded from data/config/layers.json:
//   {"layers": ["Default", ...], "ignoreCollisions": [["Player", "Ragdoll"], ["NodeMovement", "*"]]}
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrel::physics {

class PhysicsLayers {
public:
    static constexpr int kCount = 32;

    /// The built-in names, every pair colliding.
    PhysicsLayers();

    /// Reads names and ignored pairs. Returns an error naming the file and the JSON pointer, or "" on
    /// success; on error nothing changes.
    std::string LoadFile(const std::string& path);
    std::string LoadText(std::string_view json, const std::string& sourceName);

    /// Layer index by name, or -1 for an unknown or empty name.
    int NameToLayer(std::string_view name) const;
    /// "" for unnamed or out-of-range layers.
    const std::string& LayerToName(int layer) const;
    void SetName(int layer, std::string name);
    /// Mask of the named layers; unknown names add nothing.
    uint32_t GetMask(std::initializer_list<std::string_view> names) const;

    bool Collides(int a, int b) const;
    void SetCollides(int a, int b, bool collide);
    /// Layers that `layer` collides with.
    uint32_t CollisionMask(int layer) const { return layer >= 0 && layer < kCount ? matrix_[layer] : 0u; }

private:
    std::array<std::string, kCount> names_;
    std::array<uint32_t, kCount> matrix_;
};

} // namespace kestrel::physics
