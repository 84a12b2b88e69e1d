#pragma once
// Moves the operator's rigid body with the movement axes and turns it (yaw) and its camera (pitch)
// through its MouseLook. Sits beside Player on the operator, which sets `CanMove` each frame and
// takes the view away (`canrotate`) for kicks, hooks, charge placement and remote views.
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "player/MouseLook.h"

namespace kestrel {

class CapsuleCollider;
class DetectObstruction;
class Player;
class Rigidbody;
template <class T> class TypeInfo;

/// Movement options of the body.
struct AdvancedSettings {
    /// Turn the velocity with the view also while airborne.
    bool airControl = false;
    static void Reflect(TypeInfo<AdvancedSettings>& t);
};

class FirstPersonBody final : public Component {
public:
    /// The body's velocity in its own frame, m/s; refreshed each frame.
    Vec3 relativeMovementUpdate;
    /// Local displacement over the last 0.05 s, metres; refreshed ten times a second.
    Vec3 relativeTransform;
    Vec3 lastpos;
    /// The camera (pitch pivot).
    Ref<Transform> cam;
    MouseLook mouseLook;
    AdvancedSettings advancedSettings;
    /// Under the feet: occupied means grounded.
    Ref<DetectObstruction> DetectGround;
    /// In front of the feet: occupied doubles the forward push (stairs).
    Ref<DetectObstruction> DetectStair;
    Ref<Player> player;
    Ref<Rigidbody> m_RigidBody;
    bool m_IsGrounded = false;
    /// The look input turns the view; false hands the view to animations and scripts.
    bool canrotate = true;
    /// The movement force is applied; the operator copies `canrotate` here every frame.
    bool CanMove = true;
    /// Look sensitivities: the stored "SensX" and "SensY" divided by 10.
    float def_sensX = 0.0f, def_sensY = 0.0f;

    Vec3 Velocity() const;
    bool Grounded() const { return m_IsGrounded; }

    void CamGoBack(float speed);
    void CamReset();
    /// Faces `rotation` at once; the look input resumes from there 0.1 s later.
    void ChangeRotation(Quat rotation);
    void CanRotateFunc() { canrotate = true; }
    void LastPos();
    void UpdatePos();
    void RotateView();
    void RotateOveride();

    /// Reads this sensor instead of the device's (tests, replays); call before the first frame.
    void UseGyro(GyroSource* source) { gyroOverride_ = source; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    static void Reflect(TypeInfo<FirstPersonBody>& t);

private:
    Ref<CapsuleCollider> capsule_;
    std::unique_ptr<DeviceGyro> deviceGyro_;
    GyroSource* gyroOverride_ = nullptr;
};

} // namespace kestrel
