#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {
namespace {

bool SameShape(const physics::ShapeDesc& a, const physics::ShapeDesc& b) {
    return a.type == b.type && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction && a.mesh == b.mesh;
}

// An offset is re-read from world poses, whose float noise grows with the distance from the origin
// (and with game code placing parts by world pose); below 0.1 mm and 0.1 mrad the part has not moved.
bool MovedOnBody(const physics::Pose& now, const physics::Pose& applied) {
    const Quat turn = applied.rotation.Inverse() * now.rotation;
    const float halfSine = Vec3{turn.x, turn.y, turn.z}.Magnitude();
    return (now.position - applied.position).SqrMagnitude() > 1e-8f || halfSine > 5e-5f;
}

} // namespace

Vec3 Collider::AbsoluteScale() const {
    Vec3 s = transform().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

physics::Pose Collider::OffsetOn(const Rigidbody& body) const {
    const Transform& bt = body.transform();
    const Quat inv = bt.rotation().Inverse();
    return {inv * (transform().position() - bt.position()), (inv * transform().rotation()).Normalized()};
}

Bounds Collider::bounds() const { return service_ && id_.valid() ? service_->engine().ColliderBounds(id_) : Bounds{}; }

void Collider::OnEnable() {
    if (!service_) service_ = PhysicsService::Of(world());
    if (!service_) return;
    if (!id_.valid()) id_ = service_->AddCollider(*this);
    else service_->engine().SetColliderEnabled(id_, true);
    service_->AttachToNearestBody(*this);
}

void Collider::OnDisable() {
    // No exit events: a collider that comes back inside a trigger enters it again.
    if (service_ && id_.valid()) service_->engine().SetColliderEnabled(id_, false);
}

void Collider::OnDestroy() {
    if (service_ && id_.valid()) service_->RemoveCollider(*this, true);
    id_ = {};
}

void Collider::Sync(PhysicsService& service) {
    physics::PhysicsWorld& e = service.engine();
    physics::ShapeDesc shape = Shape();
    if (!SameShape(shape, appliedShape_)) {
        e.SetColliderShape(id_, shape);
        appliedShape_ = shape;
    }
    if (isTrigger != appliedTrigger_) {
        e.SetColliderTrigger(id_, isTrigger);
        appliedTrigger_ = isTrigger;
    }
    if (!(material == appliedMaterial_)) {
        e.SetColliderMaterial(id_, material);
        appliedMaterial_ = material;
    }
    Rigidbody* body = body_.get();
    if (!body_.empty() && (!body || !body->bodyId().valid())) {
        service.AttachToNearestBody(*this);
        body = body_.get();
    }
    if (!body) {
        Vec3 p = transform().position();
        Quat q = transform().rotation();
        if (p == appliedPosition_ && q == appliedRotation_) return;
        e.SetColliderPose(id_, p, q);
        appliedPosition_ = p;
        appliedRotation_ = q;
        return;
    }
    // A collider below its body is compared by its offset on the body, not by its world pose: the
    // body carrying it around is no move of its own. Only a real move on the body (an animated part)
    // places it again; the physics world keeps its pairs when it does.
    if (&body->gameObject() == &gameObject()) return;
    physics::Pose offset = OffsetOn(*body);
    if (!MovedOnBody(offset, appliedOffset_)) return;
    e.AttachCollider(id_, body->bodyId(), offset.position, offset.rotation);
    appliedOffset_ = offset;
}

} // namespace kestrel
