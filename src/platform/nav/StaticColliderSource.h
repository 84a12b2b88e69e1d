#pragma once
// The bake's view of a scene's physics: every enabled, solid collider that no moving body carries.
#include "platform/nav/NavGeometrySource.h"

namespace kestrel {

/// Boxes and triangle meshes go in as they are; spheres, capsules and convex meshes as their
/// oriented bounding boxes, which is what an agent walking around them needs.
class StaticColliderSource final : public NavGeometrySource {
public:
    void CollectNavGeometry(World& world, LayerMask layers, NavGeometry& out) override;
};

} // namespace kestrel
