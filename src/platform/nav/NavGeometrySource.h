#pragma once
// Where the navigation bake gets a world's static surfaces. Physics implements it for its static
// colliders; tests and tools can hand over boxes and meshes directly.
#include "platform/core/LayerMask.h"
#include "platform/nav/NavGeometry.h"

namespace kestrel {

class World;

class NavGeometrySource {
public:
    virtual ~NavGeometrySource() = default;
    /// Appends, in world space, the triangles of every static surface on `layers` in the loaded scenes,
    /// in a stable order (the bake and its cache key depend on it).
    virtual void CollectNavGeometry(World& world, LayerMask layers, NavGeometry& out) = 0;
};

} // namespace kestrel
