#pragma once
// Flying through walls for testers: while enabled, the operator's body stops colliding and falling
// and moves where the camera looks, by the movement axes, rising on Space and sinking on Left Ctrl.
// The console adds it to the local operator and switches it; switched off, the body is as it was.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class CapsuleCollider;
class Rigidbody;
class Transform;
template <class T> class TypeInfo;

class PlayerNoclip final : public Component {
public:
    /// Metres per second of scaled time; Left Shift triples it.
    float speed = 8.0f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(TypeInfo<PlayerNoclip>& t);

private:
    Ref<Rigidbody> body_;
    Ref<CapsuleCollider> capsule_;
    Ref<Transform> view_;
};

} // namespace kestrel
