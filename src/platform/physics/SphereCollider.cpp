/*
 * Builds the physics sphere from the component's radius and centre after scaling.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {
physics::ShapeDesc SphereCollider::Shape() const {
    Vec3 s = AbsoluteScale();
    // With scale (1, 2, 3), radius 0.5 becomes 1.5; the centre takes the lossy scale instead.
    return physics::ShapeDesc::Sphere(radius * std::max({s.x, s.y, s.z}), Vec3::Scale(center, transform().lossyScale()));
}

void SphereCollider::Reflect(TypeInfo<SphereCollider>& t) {
    ReflectCommon(t);
    t.field("radius", &SphereCollider::radius).doc("metres");
}

} // namespace kestrel
