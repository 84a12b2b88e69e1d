// Created once both bodies exist (Start), removed while disabled.
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SpringJoint.h"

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

void SpringJoint::Reflect(TypeInfo<SpringJoint>& t) {
    t.field("connectedBody", &SpringJoint::connectedBody).doc("none: connectedAnchor is a world point");
    t.field("anchor", &SpringJoint::anchor, Vec3{}).doc("in this object's frame, metres");
    t.field("connectedAnchor", &SpringJoint::connectedAnchor, Vec3{}).doc("in the connected frame, metres");
    t.field("autoConfigureConnectedAnchor", &SpringJoint::autoConfigureConnectedAnchor, true);
    t.field("spring", &SpringJoint::spring, 10.0f).doc("newtons per metre");
    t.field("damper", &SpringJoint::damper, 0.2f).doc("newtons per metre per second");
    t.field("minDistance", &SpringJoint::minDistance, 0.0f).doc("metres");
    t.field("maxDistance", &SpringJoint::maxDistance, 0.0f).doc("metres");
}

void SpringJoint::Create() {
    auto* service = PhysicsService::Of(world());
    Rigidbody* body = service ? OwnBody(*this, "SpringJoint") : nullptr;
    if (!body || id_) return;
    physics::SpringJointDesc d;
    d.body = body->bodyId();
    d.connectedBody = ConnectedId(connectedBody);
    d.anchor = anchor;
    d.connectedAnchor = connectedAnchor;
    d.autoConnect = autoConfigureConnectedAnchor;
    d.spring = spring;
    d.damper = damper;
    d.minDistance = minDistance;
    d.maxDistance = maxDistance;
    id_ = service->engine().CreateSpringJoint(d);
}

void SpringJoint::Start() {
    started_ = true;
    Create();
}
void SpringJoint::OnEnable() {
    if (started_) Create();
}
void SpringJoint::OnDisable() {
    auto* service = world().GetService<PhysicsService>();
    if (service && service->engine().IsAlive(id_)) service->engine().DestroyJoint(id_);
    id_ = {};
}
float SpringJoint::currentLength() const {
    auto* service = world().GetService<PhysicsService>();
    return service ? service->engine().SpringLength(id_) : 0.0f;
}

} // namespace kestrel
