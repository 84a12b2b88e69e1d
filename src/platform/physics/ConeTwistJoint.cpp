// Created once both bodies exist (Start), removed while disabled.
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {
namespace {

/// This object's body and the service, or null with a warning naming the object.
Rigidbody* OwnBody(Component& joint, const char* what) {
    auto* body = joint.GetComponent<Rigidbody>();
    if (!body || !body->bodyId()) {
        log::Warning("physics: {} on '{}' needs an active Rigidbody on the same object", what,
                     joint.gameObject().name);
        return nullptr;
    }
    return body;
}

physics::BodyId ConnectedId(const Ref<Rigidbody>& connected) {
    Rigidbody* r = connected.get();
    return r ? r->bodyId() : physics::BodyId{};
}

} // namespace

void ConeTwistJoint::Reflect(TypeInfo<ConeTwistJoint>& t) {
    t.field("connectedBody", &ConeTwistJoint::connectedBody).doc("the parent bone; none pins to the world");
    t.field("anchor", &ConeTwistJoint::anchor, Vec3{}).doc("pivot in this object's frame, metres");
    t.field("axis", &ConeTwistJoint::axis, Vec3{1, 0, 0}).doc("twist axis in this object's frame");
    t.field("swingSpan1", &ConeTwistJoint::swingSpan1, 45.0f).doc("degrees");
    t.field("swingSpan2", &ConeTwistJoint::swingSpan2, 45.0f).doc("degrees");
    t.field("twistSpan", &ConeTwistJoint::twistSpan, 20.0f).doc("degrees");
}

void ConeTwistJoint::Create() {
    auto* service = PhysicsService::Of(world());
    Rigidbody* body = service ? OwnBody(*this, "ConeTwistJoint") : nullptr;
    if (!body || id_) return;
    physics::ConeTwistJointDesc d;
    d.body = body->bodyId();
    d.connectedBody = ConnectedId(connectedBody);
    d.anchor = anchor;
    d.axis = axis;
    d.swingSpan1 = swingSpan1;
    d.swingSpan2 = swingSpan2;
    d.twistSpan = twistSpan;
    id_ = service->engine().CreateConeTwistJoint(d);
}

void ConeTwistJoint::Start() {
    started_ = true;
    Create();
}
void ConeTwistJoint::OnEnable() {
    if (started_) Create();
}
void ConeTwistJoint::OnDisable() {
    auto* service = world().GetService<PhysicsService>();
    if (service && service->engine().IsAlive(id_)) service->engine().DestroyJoint(id_);
    id_ = {};
}

} // namespace kestrel
