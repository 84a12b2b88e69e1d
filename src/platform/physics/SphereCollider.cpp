#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {
namespace {

Vec3 AbsScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

} // namespace

physics::ShapeDesc SphereCollider::Shape() const {
    Vec3 s = AbsScale(transform());
    return physics::ShapeDesc::Sphere(radius * std::max({s.x, s.y, s.z}), Vec3::Scale(center, transform().lossyScale()));
}

void SphereCollider::Reflect(TypeInfo<SphereCollider>& t) {
    ReflectCommon(t);
    t.field("radius", &SphereCollider::radius, 0.5f).doc("metres");
}

} // namespace kestrel
