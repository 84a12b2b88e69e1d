#pragma once
// What every joint shares: it ties this object's Rigidbody to `connectedBody` (or to the world),
// is created once both bodies exist (Start), and is removed while disabled.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

class PhysicsService;

class Joint : public Component {
public:
    /// The other body; none ties this one to the world.
    Ref<Rigidbody> connectedBody;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Builds the joint in the engine between `body` and `connected` (maybe empty).
    virtual physics::JointId CreateJoint(PhysicsService& service, physics::BodyId body,
                                         physics::BodyId connected) = 0;
    /// For warnings ("SpringJoint").
    virtual const char* JointName() const = 0;
    physics::JointId id_;

private:
    void Create();
    bool started_ = false;
};

} // namespace kestrel
