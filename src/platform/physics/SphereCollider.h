#pragma once
#include "platform/physics/Collider.h"

namespace kestrel {

class SphereCollider final : public Collider {
public:
    /// Metres, scaled by the largest axis of the object's scale.
    float radius = 0.5f;

    physics::ShapeDesc Shape() const override;
    static void Reflect(TypeInfo<SphereCollider>& t);
};

} // namespace kestrel
