#pragma once
// The triangle soup a navigation mesh is baked from: the static colliders of a scene, in world space.
#include <cstdint>
#include <vector>

#include "platform/math/Matrix4.h"
#include "platform/math/Quat.h"
#include "platform/nav/NavTypes.h"

namespace kestrel {

/// A hand-placed connection between two points the voxels cannot join (a vault, a drop).
struct NavOffMeshLink {
    Vec3 start;
    Vec3 end;
    /// How far from `start`/`end` an agent may be to use the link, metres.
    float radius = 0.5f;
    bool bidirectional = true;
    NavArea area = kNavWalkable;
};

/// Triangles with one area per triangle. A triangle's upper side is the one that
/// Cross(b - a, c - a) points out of; walkable floors must face up.
struct NavGeometry {
    std::vector<Vec3> vertices;
    /// Three per triangle, into `vertices`.
    std::vector<uint32_t> indices;
    /// One per triangle; kNavNotWalkable marks a surface that only blocks. Empty means all walkable.
    std::vector<NavArea> areas;
    std::vector<NavOffMeshLink> links;

    size_t TriangleCount() const { return indices.size() / 3; }
    bool Empty() const { return indices.empty(); }

    /// An oriented box with outward-facing sides (a floor slab, a wall, a crate).
    void AddBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat::Identity(),
                NavArea area = kNavWalkable);
    /// A mesh in its own space, placed by `toWorld`. Triangles keep their winding.
    void AddMesh(const std::vector<Vec3>& meshVertices, const std::vector<uint32_t>& meshIndices,
                 const Matrix4& toWorld, NavArea area = kNavWalkable);
    /// Appends another soup (one collider's triangles into the scene's).
    void Append(const NavGeometry& other);
};

} // namespace kestrel
