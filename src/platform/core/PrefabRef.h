#pragma once
// A field naming a prefab resource, kept apart from the field codecs so that a component header can
// hold one without pulling in the JSON library.
#include <string>

namespace kestrel {

/// A reference to a prefab resource by path ("prefab:Gadgets/Flashbang" in data).
struct PrefabRef {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const PrefabRef&) const = default;
};

} // namespace kestrel
