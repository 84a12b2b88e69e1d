#pragma once
// A ball joint for ragdoll bones: this object's Rigidbody swings about `anchor` within a cone around
// `axis` and twists about it within `twistSpan`.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

template <class T> class TypeInfo;

class ConeTwistJoint final : public Component {
public:
    /// The parent bone; none pins the bone to the world.
    Ref<Rigidbody> connectedBody;
    /// Pivot in this object's frame, metres.
    Vec3 anchor;
    /// Twist axis in this object's frame.
    Vec3 axis{1, 0, 0};
    /// Degrees of swing allowed on each side of the axis, in the two directions across it.
    float swingSpan1 = 45.0f;
    float swingSpan2 = 45.0f;
    /// Degrees of twist allowed each way.
    float twistSpan = 20.0f;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeInfo<ConeTwistJoint>& t);

private:
    void Create();
    physics::JointId id_;
    bool started_ = false;
};

} // namespace kestrel
