#pragma once
// Bakes a navigation mesh from a scene's static geometry with Recast, through the disk cache.
#include <filesystem>
#include <string>

#include "platform/nav/NavBakeSettings.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavResult.h"

namespace kestrel {

struct NavBakeOptions {
    /// Named in every message about this bake.
    std::string sceneName;
    /// Where baked meshes are kept by content hash; empty bakes without the cache.
    std::filesystem::path cacheDirectory;
};

class NavMeshBuilder {
public:
    /// Loads the cached mesh for this geometry and settings, or bakes it (and stores it). Fails with a
    /// message naming the scene on bad input, on geometry with nothing walkable, or when Recast fails.
    /// A cache file that does not load is reported as a warning and replaced.
    static NavResult<NavMesh> Bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                                   const NavBakeOptions& options);
};

} // namespace kestrel
