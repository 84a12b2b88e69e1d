/*
 * Drives the operator's body and view from the input. Start finds the physics parts, reads the
 * look sensitivities and connects the MouseLook to its gyro, cursor and UI. Update refreshes the
 * grounded state and local velocity and pushes the body; LateUpdate then turns the view, using the
 * grounded state to decide whether the velocity turns too. Beside these, a repeating timer
 * measures a short local displacement. Other code takes control through canrotate, which stops the
 * look input, and CanMove, which stops the push.
 */
#include "player/FirstPersonBody.h"

#include <cmath>

#include "common/DetectObstruction.h"
#include "common/ProfileKeys.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiService.h"
#include "player/Player.h"
#include "common/HeldGun.h"

namespace kestrel {

namespace {
/// What the settings screen stores on first run; used when a world has no profile store at all.
constexpr float kSettingsDefaultSensitivity = 3.0f;
} // namespace

void AdvancedSettings::Reflect(TypeInfo<AdvancedSettings>& t) {
    t.field("airControl", &AdvancedSettings::airControl);
}

void FirstPersonBody::Reflect(TypeInfo<FirstPersonBody>& t) {
    t.field("relativeMovementUpdate", &FirstPersonBody::relativeMovementUpdate).doc("m/s, body frame");
    t.field("relativeTransform", &FirstPersonBody::relativeTransform).doc("metres per 0.05 s, body frame");
    t.field("lastpos", &FirstPersonBody::lastpos);
    t.field("cam", &FirstPersonBody::cam);
    t.field("mouseLook", &FirstPersonBody::mouseLook);
    t.field("advancedSettings", &FirstPersonBody::advancedSettings);
    t.field("DetectGround", &FirstPersonBody::DetectGround);
    t.field("DetectStair", &FirstPersonBody::DetectStair);
    t.field("player", &FirstPersonBody::player);
    t.field("m_IsGrounded", &FirstPersonBody::m_IsGrounded);
    t.field("canrotate", &FirstPersonBody::canrotate);
    t.field("CanMove", &FirstPersonBody::CanMove);
    t.field("def_sensX", &FirstPersonBody::def_sensX);
    t.field("def_sensY", &FirstPersonBody::def_sensY);
    // The strings given to Invoke, InvokeRepeating and CancelInvoke in this class match the names
    // registered here, so a rename has to change both.
    t.invokable("CanRotateFunc", &FirstPersonBody::CanRotateFunc);
    t.invokable("LastPos", &FirstPersonBody::LastPos);
    t.invokable("UpdatePos", &FirstPersonBody::UpdatePos);
    t.invokable("CamReset", &FirstPersonBody::CamReset);
    t.invokable("ChangeRotation", &FirstPersonBody::ChangeRotation);
}

void FirstPersonBody::Start() {
    // Ten times a second LastPos notes the position and schedules UpdatePos for 0.05 s later, so
    // each measurement ends before the next begins.
    InvokeRepeating("LastPos", 0.0f, 0.1f);
    m_RigidBody = GetComponent<Rigidbody>();
    capsule_ = GetComponent<CapsuleCollider>();

    bool useGyro = false;
    float sensX = kSettingsDefaultSensitivity, sensY = kSettingsDefaultSensitivity;
    if (auto* store = world().GetService<ProfileStoreService>()) {
        // A missing key reads as 0, which usable() below turns into the default.
        sensX = store->store().GetFloat(profile_keys::SensX, 0.0f);
        sensY = store->store().GetFloat(profile_keys::SensY, 0.0f);
        useGyro = store->store().GetInt(profile_keys::Gyro, 0) == 1;
    }
    // A stored value at or below 0 or not a number (text typed into the field) would freeze or flip the
    // look until the settings screen mends it: the default turns the view at once.
    auto usable = [](float v) { return std::isfinite(v) && v > 0.0f ? v : kSettingsDefaultSensitivity; };
    // The check comes before the division, so a stored 3 and an unusable value both end as 0.3.
    def_sensX = usable(sensX) / 10.0f;
    def_sensY = usable(sensY) / 10.0f;

    // A sensor given through UseGyro wins; the device's is wrapped only when there is none.
    // mouseLook.gyro is a plain pointer, so deviceGyro_ has to stay alive for as long as the look
    // uses it.
    mouseLook.gyro = gyroOverride_;
    if (auto* input = world().GetService<InputService>()) {
        if (!mouseLook.gyro) {
            deviceGyro_ = std::make_unique<DeviceGyro>(input->devices().gyro());
            mouseLook.gyro = deviceGyro_.get();
        }
        mouseLook.cursor = &input->devices().cursor();
    }
    if (auto* ui = world().GetService<UiService>()) mouseLook.ui = &ui->events();
    if (Transform* c = cam.get()) mouseLook.Init(transform(), *c, useGyro);
}

Vec3 FirstPersonBody::Velocity() const {
    Rigidbody* rb = m_RigidBody.get();
    return rb ? rb->velocity() : Vec3{};
}

void FirstPersonBody::Update() {
    // Going with its room (a lost connection): its body is already gone, so nothing drives it.
    if (gameObject().destroyPending()) return;
    Player* p = player.get();
    const HeldGun* gun = p ? p->currentGunScript.get() : nullptr;
    // Aiming halves the look speed. It is worked out afresh from def_sensX and def_sensY each
    // frame, so the halving never compounds: 0.3 becomes 0.15 and returns to 0.3 afterwards.
    float half = gun && gun->Aiming ? 0.5f : 1.0f;
    mouseLook.XSensitivity = def_sensX * half;
    mouseLook.YSensitivity = def_sensY * half;

    const DetectObstruction* ground = DetectGround.get();
    // Without a ground sensor the body counts as airborne and gets no push.
    m_IsGrounded = ground && ground->Obstruction;
    Rigidbody* rb = m_RigidBody.get();
    relativeMovementUpdate = transform().InverseTransformDirection(Velocity());

    const InputState& in = world().input();
    float h = in.GetAxisRaw("Horizontal"), v = in.GetAxisRaw("Vertical");
    float lenSq = h * h + v * v;
    // Keeps diagonals from being faster: 1 and 1 become about 0.71 each. Shorter input is left
    // alone, so a half-pushed stick still moves slower.
    if (lenSq > 1.0f) {
        float len = std::sqrt(lenSq);
        h /= len;
        v /= len;
    }
    // Comes after the refreshes above, so sensitivity, grounded state and local velocity stay
    // current even when no force is applied.
    if (!rb || !p || !CanMove || !m_IsGrounded || p->OnRappel || p->StartRappelJump) return;
    const DetectObstruction* stair = DetectStair.get();
    float s = stair && stair->Obstruction ? 2.0f : 1.0f;
    // The stair factor scales only the forward axis, after the length limit, so it can exceed the
    // normal push; strafing is unchanged. With currentSpeed 5 and a frame of 0.025 s, the last
    // factor is 5 * 0.025 * 40 = 5.
    Vec3 force = (transform().forward() * (v * s) + transform().right() * h) *
                 (p->currentSpeed * world().time().deltaTime() * 40.0f);
    rb->AddForce(force);
}

void FirstPersonBody::LateUpdate() {
    // Going with its room (a lost connection): its body is already gone, so nothing drives it.
    if (gameObject().destroyPending()) return;
    Player* p = player.get();
    // While the operator is droning with canrotate still true, neither call runs and the view
    // stays as it is.
    if (canrotate && !(p && p->IsDroning)) RotateView();
    if (!canrotate) RotateOveride();
}

void FirstPersonBody::RotateView() {
    Transform* c = cam.get();
    if (!c) return;
    // Keep the yaw alone: pitch and roll belong to the camera.
    Vec3 e = transform().eulerAngles();
    transform().SetRotation(Quat::Euler(0.0f, e.y, 0.0f));
    float oldYaw = e.y;
    mouseLook.LookRotation(transform(), *c, world().input(), world().time().deltaTime());
    Rigidbody* rb = m_RigidBody.get();
    if (rb && !rb->desc.isKinematic && (m_IsGrounded || advancedSettings.airControl)) {
        // A wrap past north does no harm: from 359 to 1 this is -358, which is the same rotation
        // as 2 degrees.
        float turned = transform().eulerAngles().y - oldYaw;
        // Carries the motion round with the view, so a run follows the new heading. In the air the
        // old direction is kept unless airControl is set, and a kinematic body is left alone.
        rb->SetVelocity(Quat::AngleAxis(turned, Vec3::Up()) * rb->velocity());
    }
}

// Runs each frame while canrotate is false. It passes no input, so the player's look has no part
// in it.
void FirstPersonBody::RotateOveride() {
    if (Transform* c = cam.get()) mouseLook.LookRotationOverride(transform(), *c);
}

void FirstPersonBody::CamGoBack(float speed) {
    if (Transform* c = cam.get()) mouseLook.CamGoBack(speed, transform(), *c, world().time().deltaTime());
}

void FirstPersonBody::CamReset() {
    if (Transform* c = cam.get()) mouseLook.CamReset(*c);
}

void FirstPersonBody::ChangeRotation(Quat rotation) {
    // Cleared first so that LateUpdate does not apply look input to the new facing before the
    // delay is over.
    canrotate = false;
    transform().SetRotation(rotation);
    CamReset();
    // Drops the resume still waiting from an earlier call. With calls at 0 s and 0.06 s the look
    // returns at 0.16 s; otherwise the first timer would return it at 0.1 s.
    CancelInvoke("CanRotateFunc");
    Invoke("CanRotateFunc", 0.1f);
}

void FirstPersonBody::LastPos() {
    lastpos = transform().position();
    Invoke("UpdatePos", 0.05f);
}

// Gives the displacement since LastPos in the body's current frame, not a speed: a steady 4 m/s
// yields a vector about 0.2 long.
void FirstPersonBody::UpdatePos() {
    relativeTransform = transform().InverseTransformDirection(transform().position() - lastpos);
}

} // namespace kestrel
