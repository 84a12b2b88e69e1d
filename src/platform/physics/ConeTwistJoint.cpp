/*
 * Exposes a cone-twist joint's settings to data under flat names and, when Joint::Create asks for
 * the joint, hands the engine a copy of them with both body ids filled in.
 */
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

void ConeTwistJoint::Reflect(TypeInfo<ConeTwistJoint>& t) {
    t.field("connectedBody", &ConeTwistJoint::connectedBody).doc("the parent bone; none pins to the world");
    t.field("anchor", &ConeTwistJoint::desc, &physics::ConeTwistJointDesc::anchor)
        .doc("pivot in this object's frame, metres");
    t.field("axis", &ConeTwistJoint::desc, &physics::ConeTwistJointDesc::axis)
        .doc("twist axis in this object's frame");
    t.field("swingSpan1", &ConeTwistJoint::desc, &physics::ConeTwistJointDesc::swingSpan1).doc("degrees");
    t.field("swingSpan2", &ConeTwistJoint::desc, &physics::ConeTwistJointDesc::swingSpan2).doc("degrees");
    t.field("twistSpan", &ConeTwistJoint::desc, &physics::ConeTwistJointDesc::twistSpan).doc("degrees");
}

physics::JointId ConeTwistJoint::CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) {
    // Worked on as a copy: the component's desc keeps only the authored settings, and a joint made
    // again after a disable gets the body ids of that moment.
    physics::ConeTwistJointDesc d = desc;
    d.body = body;
    d.connectedBody = connected;
    return service.engine().CreateConeTwistJoint(d);
}

} // namespace kestrel
