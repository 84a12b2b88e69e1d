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

// Child colliders are re-read from transforms that went through float maths; below this they have not moved.
bool Moved(const Vec3& a, const Quat& qa, const Vec3& b, const Quat& qb) {
    return (a - b).SqrMagnitude() > 1e-10f || std::fabs(Quat::Dot(qa, qb)) < 1.0f - 1e-9f;
}

} // namespace

Vec3 Collider::AbsoluteScale() const {
    Vec3 s = transform().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

Bounds Collider::bounds() const { return service_ && id_ ? service_->engine().ColliderBounds(id_) : Bounds{}; }

void Collider::OnEnable() {
    if (!service_) service_ = PhysicsService::Of(world());
    if (!service_) return;
    if (!id_) id_ = service_->AddCollider(*this);
    else service_->engine().SetColliderEnabled(id_, true);
    service_->AttachToNearestBody(*this);
}

void Collider::OnDisable() {
    // No exit events: a collider that comes back inside a trigger enters it again.
    if (service_ && id_) service_->engine().SetColliderEnabled(id_, false);
}

void Collider::OnDestroy() {
    if (service_ && id_) service_->RemoveCollider(*this, true);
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
    physics::PhysicMaterial m{friction, bounciness};
    if (!(m == appliedMaterial_)) {
        e.SetColliderMaterial(id_, m);
        appliedMaterial_ = m;
    }
    Rigidbody* body = body_.get();
    if (!body_.empty() && (!body || !body->bodyId())) {
        service.AttachToNearestBody(*this);
        body = body_.get();
    }
    Vec3 p = transform().position();
    Quat q = transform().rotation();
    if (!body) {
        if (!(p == appliedPosition_) || !(q == appliedRotation_)) e.SetColliderPose(id_, p, q);
    } else if (&body->gameObject() != &gameObject() && Moved(p, q, appliedPosition_, appliedRotation_)) {
        // A child moved relative to its body (an animated part): attach again at the new offset.
        const Transform& bt = body->transform();
        Quat inv = bt.rotation().Inverse();
        e.AttachCollider(id_, body->bodyId(), inv * (p - bt.position()), inv * q);
    } else {
        return;
    }
    appliedPosition_ = p;
    appliedRotation_ = q;
}

} // namespace kestrel
