#pragma once
// Base of the collider components. A collider on an object with a Rigidbody above it (on itself or a
// parent) is part of that body; without one it is static scenery that may still be moved by its
// transform. Fields are read again before every step, so changing them from game code takes effect
// at the next step.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Geometry.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

class PhysicsService;
template <class T> class TypeInfo;

class Collider : public Component {
public:
    /// Reports overlaps (OnTriggerEnter/Stay/Exit) instead of colliding.
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, in the object's frame (scaled with it), metres.
    Vec3 center;
    /// Friction and bounciness as the physics world takes them (data names them flat).
    physics::PhysicMaterial material;

    /// The body this collider moves with, or null for static scenery.
    Rigidbody* attachedRigidbody() const { return body_.get(); }
    /// World-space bounding box; empty while disabled.
    Bounds bounds() const;
    physics::ColliderId colliderId() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The shape in the object's frame with the object's scale applied.
    virtual physics::ShapeDesc Shape() const = 0;

    // Used by PhysicsService.
    void Sync(PhysicsService& service);
    void SetBody(Rigidbody* body) { body_ = body; }
    void Forget() { id_ = {}; }

protected:
    template <class T> static void ReflectCommon(TypeInfo<T>& t);
    /// The object's world scale with signs dropped: mirrored objects get the same shape.
    Vec3 AbsoluteScale() const;
    /// The object's pose in `body`'s frame (metres, unscaled): where the collider sits on its body.
    physics::Pose OffsetOn(const Rigidbody& body) const;

private:
    friend class PhysicsService;
    PhysicsService* service_ = nullptr;
    physics::ColliderId id_;
    Ref<Rigidbody> body_;
    physics::ShapeDesc appliedShape_;
    bool appliedTrigger_ = false;
    physics::PhysicMaterial appliedMaterial_;
    /// World pose last given to the physics world; for scenery only.
    Vec3 appliedPosition_;
    Quat appliedRotation_;
    /// Offset on the body last given to the physics world; for a collider below its body's object.
    physics::Pose appliedOffset_;
};

template <class T> void Collider::ReflectCommon(TypeInfo<T>& t) {
    t.field("isTrigger", &Collider::isTrigger).doc("reports overlaps instead of colliding");
    t.field("center", &Collider::center).doc("shape offset in the object's frame, metres");
    t.field("friction", &Collider::material, &physics::PhysicMaterial::friction).doc("0 = ice");
    t.field("bounciness", &Collider::material, &physics::PhysicMaterial::bounciness)
        .doc("0 = no bounce, 1 = no energy lost");
}

} // namespace kestrel
