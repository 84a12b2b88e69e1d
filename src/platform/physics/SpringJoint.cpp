#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SpringJoint.h"

namespace kestrel {

void SpringJoint::Reflect(TypeInfo<SpringJoint>& t) {
    t.field("connectedBody", &SpringJoint::connectedBody).doc("none: connectedAnchor is a world point");
    t.field("anchor", &SpringJoint::anchor).doc("in this object's frame, metres");
    t.field("connectedAnchor", &SpringJoint::connectedAnchor).doc("in the connected frame, metres");
    t.field("autoConfigureConnectedAnchor", &SpringJoint::autoConfigureConnectedAnchor);
    t.field("spring", &SpringJoint::spring).doc("newtons per metre");
    t.field("damper", &SpringJoint::damper).doc("newtons per metre per second");
    t.field("minDistance", &SpringJoint::minDistance).doc("metres");
    t.field("maxDistance", &SpringJoint::maxDistance).doc("metres");
}

physics::JointId SpringJoint::CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) {
    physics::SpringJointDesc d;
    d.body = body;
    d.connectedBody = connected;
    d.anchor = anchor;
    d.connectedAnchor = connectedAnchor;
    d.autoConnect = autoConfigureConnectedAnchor;
    d.spring = spring;
    d.damper = damper;
    d.minDistance = minDistance;
    d.maxDistance = maxDistance;
    return service.engine().CreateSpringJoint(d);
}

float SpringJoint::currentLength() const {
    auto* service = world().GetService<PhysicsService>();
    return service ? service->engine().SpringLength(id_) : 0.0f;
}

} // namespace kestrel
