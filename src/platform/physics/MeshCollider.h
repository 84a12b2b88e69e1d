#pragma once
// Triangles given by code (a level's static geometry, a prop's hull). A mesh collider that moves with
// a body is always its convex hull.
#include <memory>

#include "platform/physics/Collider.h"

namespace kestrel {

class MeshCollider final : public Collider {
public:
    /// Use the convex hull of the vertices instead of the triangles.
    bool convex = false;
    /// Vertices in the object's frame, before its scale.
    std::shared_ptr<const physics::MeshData> mesh;

    physics::ShapeDesc Shape() const override;
    static void Reflect(TypeInfo<MeshCollider>& t);

private:
    // The scaled copy, kept while the mesh and scale stay, so the shape is rebuilt only on change.
    mutable std::shared_ptr<const physics::MeshData> scaled_;
    mutable const physics::MeshData* scaledFrom_ = nullptr;
    mutable Vec3 scaledBy_;
};

} // namespace kestrel
