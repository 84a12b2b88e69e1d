/*
 * Builds a box description from the size and centre, scaled with the object.
 */
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {
physics::ShapeDesc BoxCollider::Shape() const {
    Vec3 s = AbsoluteScale();
    // The centre takes the signed scale, so mirroring flips the offset while the edges stay
    // positive.
    return physics::ShapeDesc::Box(Vec3::Scale(size, s), Vec3::Scale(center, transform().lossyScale()));
}

void BoxCollider::Reflect(TypeInfo<BoxCollider>& t) {
    ReflectCommon(t);
    t.field("size", &BoxCollider::size).doc("edge lengths, metres");
}

} // namespace kestrel
