/*
 * Describes a spring joint to the data layer and creates it in the physics engine. Settings live
 * in desc, creation adds the two bodies, and length queries go back to the engine through id_.
 */
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SpringJoint.h"

namespace kestrel {

void SpringJoint::Reflect(TypeInfo<SpringJoint>& t) {
    t.field("connectedBody", &SpringJoint::connectedBody).doc("none: connectedAnchor is a world point");
    // Goes through desc to one of its members, so data sees a flat "anchor" rather than a nested
    // description.
    t.field("anchor", &SpringJoint::desc, &physics::SpringJointDesc::anchor)
        .doc("in this object's frame, metres");
    t.field("connectedAnchor", &SpringJoint::desc, &physics::SpringJointDesc::connectedAnchor)
        .doc("in the connected frame, metres");
    t.field("autoConfigureConnectedAnchor", &SpringJoint::desc, &physics::SpringJointDesc::autoConnect);
    t.field("spring", &SpringJoint::desc, &physics::SpringJointDesc::spring).doc("newtons per metre");
    t.field("damper", &SpringJoint::desc, &physics::SpringJointDesc::damper)
        .doc("newtons per metre per second");
    t.field("minDistance", &SpringJoint::desc, &physics::SpringJointDesc::minDistance).doc("metres");
    t.field("maxDistance", &SpringJoint::desc, &physics::SpringJointDesc::maxDistance).doc("metres");
}

physics::JointId SpringJoint::CreateJoint(PhysicsService& service, physics::BodyId body, physics::BodyId connected) {
    // Fills in a copy, so desc keeps only configured settings and no body ids from an earlier
    // creation.
    physics::SpringJointDesc d = desc;
    d.body = body;
    d.connectedBody = connected;
    return service.engine().CreateSpringJoint(d);
}

float SpringJoint::currentLength() const {
    auto* service = world().GetService<PhysicsService>();
    // Without a physics service the result is 0, the same value as for coinciding anchors.
    return service ? service->engine().SpringLength(id_) : 0.0f;
}

} // namespace kestrel
