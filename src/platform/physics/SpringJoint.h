#pragma once
// Ties this object's Rigidbody to another body (or to a point in the world) with a spring that pulls
// whenever the anchors are further apart than maxDistance or closer than minDistance.
#include "platform/physics/Joint.h"

namespace kestrel {

template <class T> class TypeInfo;

class SpringJoint final : public Joint {
public:
    /// In this object's frame, metres.
    Vec3 anchor;
    /// In the connected object's frame (or the world), metres.
    Vec3 connectedAnchor;
    /// Put the connected anchor where the anchor is when the joint starts.
    bool autoConfigureConnectedAnchor = true;
    /// Newtons per metre.
    float spring = 10.0f;
    /// Newtons per metre per second.
    float damper = 0.2f;
    /// Metres.
    float minDistance = 0.0f;
    /// Metres.
    float maxDistance = 0.0f;

    /// Current distance between the anchors, metres.
    float currentLength() const;

    static void Reflect(TypeInfo<SpringJoint>& t);

protected:
    physics::JointId CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) override;
    const char* JointName() const override { return "SpringJoint"; }
};

} // namespace kestrel
