#pragma once
// A hinge for doors and flaps: this object's Rigidbody turns about `axis` through `anchor` only, within
// the limits, tied to `connectedBody` or to the world. Game code that treats hinged bodies apart
// (tracers do not push doors) looks for this component.
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"

namespace kestrel {

template <class T> class TypeInfo;

class HingeJoint final : public Joint {
public:
    /// Pivot, axis and limits as the physics world takes them (data names them flat); the bodies are
    /// filled in when the joint is made.
    physics::HingeJointDesc desc;

    static void Reflect(TypeInfo<HingeJoint>& t);

protected:
    physics::JointId CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) override;
    const char* JointName() const override { return "HingeJoint"; }
};

} // namespace kestrel
