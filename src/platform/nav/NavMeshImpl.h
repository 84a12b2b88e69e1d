#pragma once
// Inside of NavMesh. Only src/platform/nav/ (and the side-by-side benchmark) includes this: it is the
// one place Detour types are visible.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavResult.h"

namespace kestrel {

struct NavDetourMeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavDetourQueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

struct NavMesh::Impl {
    std::unique_ptr<dtNavMesh, NavDetourMeshDeleter> mesh;
    // Queries are logically const but Detour's query object keeps a node pool it writes into.
    std::unique_ptr<dtNavMeshQuery, NavDetourQueryDeleter> query;
    std::string name;
    NavBakeSettings settings;
    uint64_t contentHash = 0;
    bool fromCache = false;
    Bounds bounds;
    int polygonCount = 0;

    /// Query filter passing the polygons of the given areas (polygon flags carry 1 << area).
    static dtQueryFilter Filter(NavAreaMask areas);
    /// Half size of the box searched around a point to find the polygon under an agent.
    Vec3 AgentSearchExtents() const;

    /// The mesh as bytes for the disk cache (parameters and tiles).
    std::vector<uint8_t> Serialize() const;
};

/// Builds the Impl around a filled dtNavMesh (takes ownership) and makes its query object.
NavResult<NavMesh> MakeNavMesh(dtNavMesh* mesh, std::string name, const NavBakeSettings& settings,
                               uint64_t contentHash, bool fromCache);
/// Reads bytes written by Serialize. Fails on anything malformed.
NavResult<NavMesh> DeserializeNavMesh(const std::vector<uint8_t>& bytes, std::string name,
                                      const NavBakeSettings& settings, uint64_t contentHash);

inline Vec3 ToVec3(const float* p) { return {p[0], p[1], p[2]}; }

} // namespace kestrel
