/*
 * Builds a capsule description from radius, height and centre, scaled with the object, and exposes
 * those fields by name.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {
physics::ShapeDesc CapsuleCollider::Shape() const {
    Vec3 s = AbsoluteScale();
    int axis = direction >= 0 && direction <= 2 ? direction : 1;
    // The height follows the scale along the axis, the radius the larger of the other two.
    float along = s[axis];
    // The modulo wraps to the two remaining axes. With height along y, radius 0.5, height 2 and
    // scale (2, 3, 0.5), across is 2 and along 3, giving radius 1 and height 6.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    return physics::ShapeDesc::Capsule(radius * across, height * along, direction,
                                       Vec3::Scale(center, transform().lossyScale()));
}

void CapsuleCollider::Reflect(TypeInfo<CapsuleCollider>& t) {
    ReflectCommon(t);
    t.field("radius", &CapsuleCollider::radius).doc("metres");
    t.field("height", &CapsuleCollider::height).doc("full height including the caps, metres");
    t.field("direction", &CapsuleCollider::direction).doc("axis of the height: 0 x, 1 y, 2 z");
}

} // namespace kestrel
