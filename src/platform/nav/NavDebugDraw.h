#pragma once
// What the renderer's debug overlay draws for a navigation mesh: filled polygons and their edges.
#include <vector>

#include "platform/math/Color.h"
#include "platform/nav/NavMesh.h"

namespace kestrel {

enum class NavDebugLineKind : uint8_t {
    /// Between two polygons.
    Inner,
    /// The edge of walkable space (a wall, a drop, the end of the map).
    Boundary,
    /// An off-mesh link from its start to its end.
    Link,
};

struct NavDebugLine {
    Vec3 a, b;
    NavDebugLineKind kind = NavDebugLineKind::Inner;
};

struct NavDebugDrawList {
    /// World-space triangles, three points each, following the mesh's height detail.
    std::vector<Vec3> triangles;
    /// The area of each triangle (one per three points).
    std::vector<NavArea> triangleAreas;
    std::vector<NavDebugLine> lines;
};

class NavDebugDraw {
public:
    /// Every polygon of the mesh, lifted by `lift` metres so it does not flicker against the floor.
    static NavDebugDrawList Build(const NavMesh& mesh, float lift = 0.05f);
};

} // namespace kestrel
