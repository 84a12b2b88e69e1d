/*
 * Keeps two target rotations, yaw for the character and pitch for the camera, and turns look input
 * into changes of them. Init or LookRotationOverride loads the targets from the transforms;
 * LookRotation then adds the frame's input, limits the pitch and writes unit rotations back.
 * CamGoBack and CamReset level the camera by editing the same target, so the next LookRotation
 * carries on from there. Pointer capture is separate state, updated at the end of LookRotation or
 * through UpdateCursorLock.
 */
#include "player/MouseLook.h"

#include <cmath>

#include "platform/core/InputState.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/input/CursorLock.h"
#include "platform/input/Gyroscope.h"
#include "platform/math/MathUtil.h"
#include "platform/ui/UiEventSystem.h"

namespace kestrel {

void MouseLook::Reflect(TypeInfo<MouseLook>& t) {
    t.field("XSensitivity", &MouseLook::XSensitivity).doc("degrees per look unit");
    t.field("YSensitivity", &MouseLook::YSensitivity).doc("degrees per look unit");
    t.field("clampVerticalRotation", &MouseLook::clampVerticalRotation);
    t.field("MinimumX", &MouseLook::MinimumX).doc("degrees");
    t.field("MaximumX", &MouseLook::MaximumX).doc("degrees");
    t.field("smooth", &MouseLook::smooth);
    t.field("smoothTime", &MouseLook::smoothTime).doc("per second");
    t.field("lockCursor", &MouseLook::lockCursor);
    t.field("m_cursorIsLocked", &MouseLook::m_cursorIsLocked);
}

bool DeviceGyro::available() const { return gyro_.available(); }
bool DeviceGyro::SetEnabled(bool on) { return gyro_.SetEnabled(on); }
bool DeviceGyro::enabled() const { return gyro_.enabled(); }
Vec3 DeviceGyro::rotationRate() const { return gyro_.rotationRate(); }

void MouseLook::Init(Transform& character, Transform& camera, bool useGyro) {
    m_CharTargetRot = character.localRotation();
    m_CameraTargetRot = camera.localRotation();
    if (useGyro && gyro && gyro->available()) gyro->SetEnabled(true);
}

void MouseLook::LookRotation(Transform& character, Transform& camera, const InputState& input, float deltaTime) {
    // A look update rearms CamGoBack, which takes a tempx of zero to mean that no start pose is
    // held yet.
    tempx = 0.0f;
    t = 0.0f;
    // Drops whatever was written to the off-axis components, so the character only yaws and the
    // camera only pitches.
    m_CharTargetRot.x = 0.0f;
    m_CharTargetRot.z = 0.0f;
    m_CameraTargetRot.y = 0.0f;
    m_CameraTargetRot.z = 0.0f;

    // The gyroscope turns the view by what the device turned this frame (degrees, scaled by the same
    // sensitivities); the look axes add on top, so a thumb can correct what the wrist does.
    float gyroYaw = 0.0f, gyroPitch = 0.0f;
    if (gyro && gyro->enabled()) {
        Vec3 rate = gyro->rotationRate();
        gyroYaw = rate.y * kRad2Deg * deltaTime * XSensitivity;
        gyroPitch = -rate.x * kRad2Deg * deltaTime * YSensitivity;
    }
    // The axes are not scaled by deltaTime, unlike the gyroscope's rate: an axis value of 3 at
    // sensitivity 2 turns 6 degrees whatever the frame length.
    yRot = input.GetAxis("Mouse X") * XSensitivity + gyroYaw;
    xRot = input.GetAxis("Mouse Y") * YSensitivity + gyroPitch;

    m_CharTargetRot = m_CharTargetRot * Quat::Euler(0.0f, yRot, 0.0f);
    m_CameraTargetRot = m_CameraTargetRot * Quat::Euler(-xRot, 0.0f, 0.0f);
    if (clampVerticalRotation) m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);

    // The targets are left unnormalised on purpose (recoil edits their components directly); the
    // transforms get unit rotations.
    Quat charRot = m_CharTargetRot.Normalized(), camRot = m_CameraTargetRot.Normalized();
    if (smooth) {
        // At smoothTime 5 and a 0.02 s frame, k is 0.1, so a tenth of the remaining turn is
        // covered; the clamp keeps a long frame from overshooting.
        float k = Clamp01(smoothTime * deltaTime);
        charRot = Quat::Slerp(character.localRotation(), charRot, k);
        camRot = Quat::Slerp(camera.localRotation(), camRot, k);
    }
    character.SetLocalRotation(charRot);
    camera.SetLocalRotation(camRot);
    if (lockCursor) InternalLockUpdate(input);
}

void MouseLook::LookRotationOverride(Transform& character, Transform& camera) {
    Quat c = character.localRotation();
    m_CharTargetRot = Quat{0.0f, c.y, 0.0f, c.w};
    Quat k = camera.localRotation();
    m_CameraTargetRot = Quat{k.x, 0.0f, 0.0f, k.w};
}

void MouseLook::CamGoBack(float speed, Transform& /*character*/, Transform& camera, float deltaTime) {
    if (tempx == 0.0f) {
        tempx = m_CameraTargetRot.x;
        tempy = m_CameraTargetRot.y;
        tempz = m_CameraTargetRot.z;
    }
    float f = Clamp01(t);
    m_CameraTargetRot.x = tempx * (1.0f - f);
    m_CameraTargetRot.y = tempy * (1.0f - f);
    m_CameraTargetRot.z = tempz * (1.0f - f);
    // Advanced after use, so the first call leaves the pose at its start. w stays as it was while
    // x, y and z shrink, and normalising turns that into a smaller angle.
    t += deltaTime * speed;
    camera.SetLocalRotation(m_CameraTargetRot.Normalized());
}

void MouseLook::CamReset(Transform& camera) {
    m_CameraTargetRot.x = m_CameraTargetRot.y = m_CameraTargetRot.z = 0.0f;
    camera.SetLocalRotation(Quat{0.0f, 0.0f, 0.0f, m_CameraTargetRot.w}.Normalized());
}

Quat MouseLook::ClampRotationAroundXAxis(Quat q) const {
    // A half turn of pitch leaves w at zero; there is no pitch to clamp from that.
    if (std::fabs(q.w) < 1e-6f) return q;
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    // For a pure pitch, x / w is the tangent of half the angle. A pitch of 100 degrees gives tan
    // 50 = 1.19, comes back as 100, is clamped to 90 and stored as x = 1 with w = 1.
    float angleX = 2.0f * kRad2Deg * std::atan(q.x);
    angleX = Clamp(angleX, MinimumX, MaximumX);
    q.x = std::tan(0.5f * kDeg2Rad * angleX);
    return q;
}

void MouseLook::SetCursorLock(bool value) {
    lockCursor = value;
    if (!lockCursor) {
        m_cursorIsLocked = false;
        if (cursor) cursor->SetPlaying(false);
    }
}

void MouseLook::UpdateCursorLock(const InputState& input) {
    if (lockCursor) InternalLockUpdate(input);
}

// The press decides whether a click belongs to the interface and the release acts on it, so a
// button that vanishes in between still keeps its click.
void MouseLook::InternalLockUpdate(const InputState& input) {
    // Only the two transitions are forwarded, so a menu that released the pointer keeps it released.
    if (input.GetKeyDown(KeyCode::Mouse0))
        clickOnUi = !m_cursorIsLocked && ui && ui->Raycast(input.mousePosition()) != nullptr;
    if (input.GetKeyUp(KeyCode::Escape)) {
        m_cursorIsLocked = false;
        if (cursor) cursor->OnEscape();
    } else if (input.GetKeyUp(KeyCode::Mouse0) && !clickOnUi) {
        m_cursorIsLocked = true;
        if (cursor) cursor->OnClick();
    }
}

} // namespace kestrel
