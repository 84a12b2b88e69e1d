#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

void ConeTwistJoint::Reflect(TypeInfo<ConeTwistJoint>& t) {
    t.field("connectedBody", &ConeTwistJoint::connectedBody).doc("the parent bone; none pins to the world");
    t.field("anchor", &ConeTwistJoint::anchor).doc("pivot in this object's frame, metres");
    t.field("axis", &ConeTwistJoint::axis).doc("twist axis in this object's frame");
    t.field("swingSpan1", &ConeTwistJoint::swingSpan1).doc("degrees");
    t.field("swingSpan2", &ConeTwistJoint::swingSpan2).doc("degrees");
    t.field("twistSpan", &ConeTwistJoint::twistSpan).doc("degrees");
}

physics::JointId ConeTwistJoint::CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) {
    physics::ConeTwistJointDesc d;
    d.body = body;
    d.connectedBody = connected;
    d.anchor = anchor;
    d.axis = axis;
    d.swingSpan1 = swingSpan1;
    d.swingSpan2 = swingSpan2;
    d.twistSpan = twistSpan;
    return service.engine().CreateConeTwistJoint(d);
}

} // namespace kestrel
