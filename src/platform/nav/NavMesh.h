#pragma once
// A baked navigation mesh and the queries on it. Made by NavMeshBuilder; moved, never copied.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/math/Geometry.h"
#include "platform/nav/NavBakeSettings.h"
#include "platform/nav/NavTypes.h"

namespace kestrel {

class NavMesh {
public:
    struct Impl;

    explicit NavMesh(std::unique_ptr<Impl> impl);
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    ~NavMesh();

    /// The nearest point on the mesh within `maxDistance` metres of `point` (straight-line distance), on
    /// one of `areas`. Nothing when there is none, or when the point or distance is not usable.
    std::optional<NavHit> SamplePosition(const Vec3& point, float maxDistance,
                                         NavAreaMask areas = kNavAllAreas) const;

    /// The shortest path between two points near the mesh (within an agent's size of it).
    NavPath CalculatePath(const Vec3& from, const Vec3& to, NavAreaMask areas = kNavAllAreas) const;

    /// The scene (or geometry) this mesh was baked for; used in messages.
    const std::string& Name() const;
    const NavBakeSettings& Settings() const;
    /// Hash of geometry and settings; the cache key.
    uint64_t ContentHash() const;
    /// True when this mesh was read from the disk cache instead of baked.
    bool LoadedFromCache() const;
    /// World-space box around every polygon.
    Bounds MeshBounds() const;
    int TileCount() const;
    int PolygonCount() const;

    /// The Detour side, for src/platform/nav/ and its side-by-side benchmark (see NavMeshImpl.h).
    Impl& Internal() { return *impl_; }
    const Impl& Internal() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrel
