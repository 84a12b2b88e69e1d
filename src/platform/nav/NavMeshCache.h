#pragma once
// Baked meshes on disk, one file per content hash. A file that does not check out is reported and
// ignored; the caller rebakes and overwrites it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/nav/NavBakeSettings.h"
#include "platform/nav/NavGeometry.h"

namespace kestrel {

class NavMeshCache {
public:
    explicit NavMeshCache(std::filesystem::path directory) : directory_(std::move(directory)) {}

    /// Hash of everything that shapes the baked mesh: geometry, areas, links, settings and the format
    /// versions of this cache and of Detour's tiles.
    static uint64_t Key(const NavGeometry& geometry, const NavBakeSettings& settings);

    std::filesystem::path FileFor(uint64_t key) const;
    /// The stored payload for `key`, or nothing: missing (`whyNot` left empty) or failing its checks
    /// (`whyNot` says why).
    std::optional<std::vector<uint8_t>> Load(uint64_t key, std::string* whyNot = nullptr) const;
    /// Writes through a temporary file and a rename, so a crash never leaves half a file under the key.
    bool Store(uint64_t key, const std::vector<uint8_t>& payload, std::string* whyNot = nullptr) const;

private:
    std::filesystem::path directory_;
};

} // namespace kestrel
