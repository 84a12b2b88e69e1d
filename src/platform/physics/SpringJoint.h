#pragma once
// Ties this object's Rigidbody to another body (or to a point in the world) with a spring that pulls
// whenever the anchors are further apart than maxDistance or closer than minDistance.
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"

namespace kestrel {

template <class T> class TypeInfo;

class SpringJoint final : public Joint {
public:
    /// Anchors, spring and distance limits as the physics world takes them (data names them flat);
    /// the bodies are filled in when the joint is made.
    physics::SpringJointDesc desc;

    /// Current distance between the anchors, metres.
    float currentLength() const;

    static void Reflect(TypeInfo<SpringJoint>& t);

protected:
    physics::JointId CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) override;
    const char* JointName() const override { return "SpringJoint"; }
};

} // namespace kestrel
