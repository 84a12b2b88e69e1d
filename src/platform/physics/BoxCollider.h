#pragma once
#include "platform/physics/Collider.h"

namespace kestrel {

class BoxCollider final : public Collider {
public:
    /// Edge lengths in the object's frame, metres (scaled with the object).
    Vec3 size{1, 1, 1};

    physics::ShapeDesc Shape() const override;
    static void Reflect(TypeInfo<BoxCollider>& t);
};

} // namespace kestrel
