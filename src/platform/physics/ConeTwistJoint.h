#pragma once
// A ball joint for ragdoll bones: this object's Rigidbody swings about `anchor` within a cone around
// `axis` and twists about it within `twistSpan`.
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"

namespace kestrel {

template <class T> class TypeInfo;

class ConeTwistJoint final : public Joint {
public:
    /// Pivot, twist axis and limits as the physics world takes them (data names them flat); the
    /// bodies are filled in when the joint is made.
    physics::ConeTwistJointDesc desc;

    static void Reflect(TypeInfo<ConeTwistJoint>& t);

protected:
    physics::JointId CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) override;
    const char* JointName() const override { return "ConeTwistJoint"; }
};

} // namespace kestrel
