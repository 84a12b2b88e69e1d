/*
 * Names a hinge joint's settings for data and passes a copy of them, completed with the two body
 * ids, to the engine when Joint::Create runs.
 */
#include "platform/physics/HingeJoint.h"

#include "platform/core/Reflect.h"
#include "platform/physics/PhysicsService.h"

namespace kestrel {

void HingeJoint::Reflect(TypeInfo<HingeJoint>& t) {
    using D = physics::HingeJointDesc;
    t.field("connectedBody", &HingeJoint::connectedBody).doc("the frame it hangs in; none pins to the world");
    t.field("anchor", &HingeJoint::desc, &D::anchor).doc("pivot in this object's frame, metres");
    t.field("axis", &HingeJoint::desc, &D::axis).doc("hinge axis in this object's frame");
    t.field("useLimits", &HingeJoint::desc, &D::useLimits);
    // CreateHingeJoint sorts the two limits and clamps them to -180..180, so a lower of 90 and an
    // upper of -45 act as -45 to 90.
    t.field("lowerLimit", &HingeJoint::desc, &D::lowerLimit).doc("degrees from the pose at creation");
    t.field("upperLimit", &HingeJoint::desc, &D::upperLimit).doc("degrees from the pose at creation");
}

physics::JointId HingeJoint::CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) {
    physics::HingeJointDesc d = desc;
    d.body = body;
    d.connectedBody = connected;
    return service.engine().CreateHingeJoint(d);
}

} // namespace kestrel
