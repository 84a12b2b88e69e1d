#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

/// A set of physics layers (bit i = layer i).
struct LayerMask {
    uint32_t value = 0;

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    constexpr bool operator==(const LayerMask&) const = default;
    static constexpr LayerMask Everything() { return {0xffffffffu}; }
    static constexpr LayerMask Nothing() { return {0u}; }
    static constexpr LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
};

/// The 32 layer names of the project (from data/config/layers.json); unnamed layers are "".
class LayerNames {
public:
    LayerNames();
    /// Layer index by name, or -1.
    int IndexOf(std::string_view name) const;
    const std::string& NameOf(int layer) const;
    void Set(int layer, std::string name);
    /// Mask of the named layers; unknown names are reported in `unknown` when given.
    LayerMask GetMask(const std::vector<std::string>& names, std::vector<std::string>* unknown = nullptr) const;
    /// Reads {"layers": ["Default", ...]} (index = layer). Returns an error text, or "" on success.
    std::string LoadFile(const std::string& path);

private:
    std::array<std::string, 32> names_;
};

} // namespace kestrel
