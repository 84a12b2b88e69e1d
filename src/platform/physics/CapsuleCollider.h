#pragma once
#include "platform/physics/Collider.h"

namespace kestrel {

class CapsuleCollider final : public Collider {
public:
    /// Metres.
    float radius = 0.5f;
    /// Full height including both caps, metres.
    float height = 2.0f;
    /// Axis along the height: 0 x, 1 y, 2 z.
    int32_t direction = 1;

    physics::ShapeDesc Shape() const override;
    static void Reflect(TypeInfo<CapsuleCollider>& t);
};

} // namespace kestrel
