/*
 * Turns the mesh into a physics shape with the object's world scale baked into the vertices; at
 * scale one the mesh itself is shared, uncopied.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {

physics::ShapeDesc MeshCollider::Shape() const {
    Vec3 s = transform().lossyScale();
    std::shared_ptr<const physics::MeshData> scaled = mesh;
    if (mesh && !(s == Vec3::One())) {
        if (scaledFrom_ != mesh.get() || !(scaledBy_ == s) || !scaled_) {
            // The mesh is const and may be shared, so a copy is scaled: under scale (2, 1, 1)
            // vertex (1, 2, 0) becomes (2, 2, 0).
            auto copy = std::make_shared<physics::MeshData>(*mesh);
            for (Vec3& v : copy->vertices) v = Vec3::Scale(v, s);
            scaled_ = std::move(copy);
            scaledFrom_ = mesh.get();
            scaledBy_ = s;
        }
        scaled = scaled_;
    }
    physics::ShapeDesc d = physics::ShapeDesc::Mesh(std::move(scaled), convex);
    d.center = Vec3::Scale(center, s);
    return d;
}

void MeshCollider::Reflect(TypeInfo<MeshCollider>& t) {
    ReflectCommon(t);
    t.field("convex", &MeshCollider::convex).doc("use the convex hull of the vertices");
}

} // namespace kestrel
