/*
 * Keeps a scene object's transform and settings in step with a simulated body in the physics
 * engine. While enabled, the component holds an id for that body plus a copy of the settings and
 * pose last exchanged with the engine. Sync compares the live values with that copy and sends only
 * the differences; WriteBack carries the simulated pose the other way and refreshes the copy, so
 * the engine's own motion is not mistaken for a move by game code. Calls that push the body or set
 * its velocity run Sync first, and most calls pass through Usable, which turns a missing body into
 * a warning and a neutral result.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"

namespace kestrel {

using physics::ForceMode;

// Values written through these entries land in desc only; the engine sees them at the next Sync.
void Rigidbody::Reflect(TypeInfo<Rigidbody>& t) {
    t.field("mass", &Rigidbody::desc, &physics::BodyDesc::mass).doc("kilograms");
    t.field("drag", &Rigidbody::desc, &physics::BodyDesc::drag)
        .doc("per second: speed is divided by (1 + drag * dt) each step");
    t.field("angularDrag", &Rigidbody::desc, &physics::BodyDesc::angularDrag).doc("per second, for turning");
    t.field("useGravity", &Rigidbody::desc, &physics::BodyDesc::useGravity);
    t.field("isKinematic", &Rigidbody::desc, &physics::BodyDesc::isKinematic)
        .doc("moved by its transform only; pushes, is not pushed");
    t.field("interpolate", &Rigidbody::desc, &physics::BodyDesc::interpolate).doc("draw between fixed steps");
    // The flags add up: 8 + 32 = 40 locks rotation about x and z, leaving a body that can still
    // turn about y.
    t.field("constraints", &Rigidbody::desc, &physics::BodyDesc::freeze)
        .doc("locks: 1/2/4 position x/y/z, 8/16/32 rotation x/y/z, in world axes");
    t.invokable("WakeUp", &Rigidbody::WakeUp);
    t.invokable("Sleep", &Rigidbody::Sleep);
}

void Rigidbody::OnEnable() {
    if (!service_) service_ = PhysicsService::Of(world());
    if (!service_ || id_.valid()) return;
    // Worked out before AddBody receives this component, so nested() is already current there. One
    // Rigidbody on any ancestor is enough.
    nested_ = false;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Rigidbody>()) nested_ = true;
    id_ = service_->AddBody(*this);
    // Settings and pose are recorded as already sent, so the first Sync forwards only what changes
    // from here on.
    applied_ = desc;
    writtenPosition_ = transform().position();
    writtenRotation_ = transform().rotation();
}

// Clearing the id makes a second call do nothing, which lets OnDestroy run this again after an
// earlier disable. It also lets OnEnable add a new body later.
void Rigidbody::OnDisable() {
    if (service_ && id_.valid()) service_->RemoveBody(*this);
    id_ = {};
}

void Rigidbody::OnDestroy() { OnDisable(); }

// Destruction is tested first, so a dying object gets that message even if its body is already
// gone.
PhysicsService* Rigidbody::Usable(const char* call) const {
    if (destroyPending() || gameObject().destroyPending()) {
        log::Warning("physics: {} on the body of '{}' after it was destroyed", call, gameObject().name);
        return nullptr;
    }
    if (!service_ || !id_.valid()) {
        log::Warning("physics: {} on the body of '{}', which is not simulated (inactive, or no physics service)",
                     call, gameObject().name);
        return nullptr;
    }
    return service_;
}

// Needs a valid id_, which it does not check itself.
void Rigidbody::Sync(PhysicsService& service) {
    physics::PhysicsWorld& e = service.engine();
    if (desc.mass != applied_.mass) e.SetMass(id_, applied_.mass = desc.mass);
    if (desc.drag != applied_.drag) e.SetDrag(id_, applied_.drag = desc.drag);
    if (desc.angularDrag != applied_.angularDrag)
        e.SetAngularDrag(id_, applied_.angularDrag = desc.angularDrag);
    if (desc.useGravity != applied_.useGravity) e.SetUseGravity(id_, applied_.useGravity = desc.useGravity);
    // Sent before the pose below, so a body made kinematic and moved in the same frame is already
    // kinematic when MoveBody is called.
    if (desc.isKinematic != applied_.isKinematic)
        e.SetKinematic(id_, applied_.isKinematic = desc.isKinematic);
    if (desc.interpolate != applied_.interpolate)
        e.SetInterpolate(id_, applied_.interpolate = desc.interpolate);
    if (desc.freeze != applied_.freeze) e.SetFreeze(id_, applied_.freeze = desc.freeze);
    Vec3 p = transform().position();
    Quat q = transform().rotation();
    if (p == writtenPosition_ && q == writtenRotation_) return;
    // Game code moved the transform: a kinematic body sweeps there, a dynamic one jumps.
    if (desc.isKinematic) e.MoveBody(id_, p, q);
    else e.TeleportBody(id_, p, q);
    // Recorded when requested, not on arrival, so one move is sent once even though a kinematic
    // body gets there only during the next step.
    writtenPosition_ = p;
    writtenRotation_ = q;
}

// Overwrites the transform, so a move by game code that has not been through Sync by now is lost.
void Rigidbody::WriteBack(PhysicsService& service) {
    physics::Pose pose = service.engine().GetBodyPose(id_);
    transform().SetPositionAndRotation(pose.position, pose.rotation);
    // Remember what the transform reads back, so float noise from parents is not taken for a teleport.
    writtenPosition_ = transform().position();
    writtenRotation_ = transform().rotation();
}

Vec3 Rigidbody::velocity() const {
    auto* s = Usable("velocity");
    return s ? s->engine().GetVelocity(id_) : Vec3{};
}
void Rigidbody::SetVelocity(const Vec3& v) {
    if (auto* s = Usable("SetVelocity")) {
        // Must come first: a pending isKinematic change puts the body at rest, which would wipe
        // out a velocity set before it.
        Sync(*s);
        s->engine().SetVelocity(id_, v);
    }
}
Vec3 Rigidbody::angularVelocity() const {
    auto* s = Usable("angularVelocity");
    return s ? s->engine().GetAngularVelocity(id_) : Vec3{};
}
void Rigidbody::SetAngularVelocity(const Vec3& v) {
    if (auto* s = Usable("SetAngularVelocity")) {
        Sync(*s);
        s->engine().SetAngularVelocity(id_, v);
    }
}
// Without a usable body this falls back to the transform's pose, where the velocity getters return
// zero.
Vec3 Rigidbody::position() const {
    auto* s = Usable("position");
    return s ? s->engine().GetBodyPose(id_).position : transform().position();
}
Quat Rigidbody::rotation() const {
    auto* s = Usable("rotation");
    return s ? s->engine().GetBodyPose(id_).rotation : transform().rotation();
}
Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
    auto* s = Usable("GetPointVelocity");
    return s ? s->engine().GetPointVelocity(id_, p) : Vec3{};
}
void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    if (auto* s = Usable("AddForce")) {
        Sync(*s);
        s->engine().AddForce(id_, f, mode);
    }
}
void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    if (auto* s = Usable("AddForceAtPosition")) {
        // The turning effect depends on where the body is relative to p, so a pending teleport has
        // to be applied first.
        Sync(*s);
        s->engine().AddForceAtPosition(id_, f, p, mode);
    }
}
void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    if (auto* s = Usable("AddTorque")) {
        Sync(*s);
        s->engine().AddTorque(id_, t, mode);
    }
}
void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius, float up, ForceMode mode) {
    if (auto* s = Usable("AddExplosionForce")) {
        // Push direction and falloff are measured from the body's place, so a body just moved from
        // 2 m to 8 m away must be pushed as at 8 m.
        Sync(*s);
        s->engine().AddExplosionForce(id_, force, position, radius, up, mode);
    }
}
// Skips Usable, so asking about an object with no body quietly gives false instead of logging a
// warning.
bool Rigidbody::IsSleeping() const { return service_ && id_.valid() && service_->engine().IsSleeping(id_); }
void Rigidbody::Sleep() {
    if (auto* s = Usable("Sleep")) s->engine().Sleep(id_);
}
void Rigidbody::WakeUp() {
    if (auto* s = Usable("WakeUp")) s->engine().WakeUp(id_);
}

} // namespace kestrel
