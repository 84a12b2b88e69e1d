#pragma once
// The look controller owned by FirstPersonBody: turns the body (yaw) and the camera (pitch) from the
// look axes, which the mouse, the gamepad's right stick and the touch look area all feed, plus the
// gyroscope when the player switched it on. Its two target rotations are public because the gun's
// recoil writes into them and the next look update applies them.
#include "platform/math/Quat.h"

namespace kestrel {

class CursorLock;
class UiEventSystem;
class Gyroscope;
class InputState;
class Transform;
template <class T> class TypeInfo;

/// What the look reads of a rotation-rate sensor: the device gyroscope, or a test's.
class GyroSource {
public:
    virtual ~GyroSource() = default;
    virtual bool available() const = 0;
    virtual bool SetEnabled(bool on) = 0;
    virtual bool enabled() const = 0;
    /// Radians per second about x (pitch), y (yaw) and z (roll).
    virtual Vec3 rotationRate() const = 0;
};

class MouseLook {
public:
    /// Degrees per look-axis unit; set every frame by the body.
    float XSensitivity = 2.0f;
    float YSensitivity = 2.0f;
    bool clampVerticalRotation = true;
    /// Pitch limits, degrees.
    float MinimumX = -90.0f;
    float MaximumX = 90.0f;
    /// Ease toward the targets instead of snapping to them.
    bool smooth = false;
    /// How fast the eased view follows, per second.
    float smoothTime = 5.0f;
    bool lockCursor = true;
    bool m_cursorIsLocked = true;
    /// The press of the click under way landed on the interface.
    bool clickOnUi = false;
    /// This frame's yaw and pitch, degrees.
    float yRot = 0.0f, xRot = 0.0f;
    Quat m_CharTargetRot;
    Quat m_CameraTargetRot;
    /// Start of the camera's ease back to level, and its progress.
    float tempx = 0.0f, tempy = 0.0f, tempz = 0.0f, t = 0.0f;

    /// The sensor to read, if any (not owned); the body sets it before Init.
    GyroSource* gyro = nullptr;
    /// The desktop pointer capture, if any (not owned).
    CursorLock* cursor = nullptr;
    /// The interface's hit test, if any (not owned): a click on a button presses it instead of taking
    /// the pointer back.
    const UiEventSystem* ui = nullptr;

    /// Takes the current rotations as targets; switches the gyroscope on when `useGyro` and present.
    void Init(Transform& character, Transform& camera, bool useGyro);
    void LookRotation(Transform& character, Transform& camera, const InputState& input, float deltaTime);
    /// Re-reads the targets from the transforms while scripts and animations own the view.
    void LookRotationOverride(Transform& character, Transform& camera);
    /// Eases the camera pitch linearly back to level within 1 / speed seconds.
    void CamGoBack(float speed, Transform& character, Transform& camera, float deltaTime);
    void CamReset(Transform& camera);
    Quat ClampRotationAroundXAxis(Quat q) const;
    // The pause screen and the settings will call these two.
    void SetCursorLock(bool value);
    void UpdateCursorLock(const InputState& input);
    void InternalLockUpdate(const InputState& input);

    static void Reflect(TypeInfo<MouseLook>& t);
};

/// The platform gyroscope seen through GyroSource.
class DeviceGyro final : public GyroSource {
public:
    explicit DeviceGyro(Gyroscope& g) : gyro_(g) {}
    bool available() const override;
    bool SetEnabled(bool on) override;
    bool enabled() const override;
    Vec3 rotationRate() const override;

private:
    Gyroscope& gyro_;
};

} // namespace kestrel
