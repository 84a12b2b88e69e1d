#pragma once
// A ball joint for ragdoll bones: this object's Rigidbody swings about `anchor` within a cone around
// `axis` and twists about it within `twistSpan`.
#include "platform/physics/Joint.h"

namespace kestrel {

template <class T> class TypeInfo;

class ConeTwistJoint final : public Joint {
public:
    /// Pivot in this object's frame, metres.
    Vec3 anchor;
    /// Twist axis in this object's frame.
    Vec3 axis{1, 0, 0};
    /// Degrees of swing allowed on each side of the axis, in the two directions across it.
    float swingSpan1 = 45.0f;
    float swingSpan2 = 45.0f;
    /// Degrees of twist allowed each way.
    float twistSpan = 20.0f;

    static void Reflect(TypeInfo<ConeTwistJoint>& t);

protected:
    physics::JointId CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) override;
    const char* JointName() const override { return "ConeTwistJoint"; }
};

} // namespace kestrel
