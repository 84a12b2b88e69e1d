#include "platform/fx/CameraShake.h"

#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace kestrel {

void CameraShake::Reflect(TypeInfo<CameraShake>& t) {
    t.field("defaultPositionInfluence", &CameraShake::defaultPositionInfluence)
        .doc("metres per unit of magnitude");
    t.field("defaultRotationInfluence", &CameraShake::defaultRotationInfluence)
        .doc("degrees per unit of magnitude");
    t.field("unscaledTime", &CameraShake::unscaledTime);
    t.invokable("ShakeOnce", &CameraShake::ShakeOnceByName);
}

void CameraShake::Awake() {
    // Automatic fire starts a shake with every shot: the fastest guns fire every 0.06 s with shakes
    // of up to half a second, so about nine live at once, and hits and blasts add theirs. Room for
    // them now, so a fire fight's shakes allocate nothing.
    shaker_.Reserve(16);
}

CameraShaker::Id CameraShake::ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut) {
    return ShakeOnce(magnitude, roughness, fadeIn, fadeOut, defaultPositionInfluence, defaultRotationInfluence);
}

CameraShaker::Id CameraShake::ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut,
                                        const Vec3& positionInfluence, const Vec3& rotationInfluence) {
    return shaker_.ShakeOnce(magnitude, roughness, fadeIn, fadeOut, positionInfluence, rotationInfluence);
}

CameraShaker::Id CameraShake::StartShake(float magnitude, float roughness, float fadeIn) {
    shaker_.defaultPositionInfluence = defaultPositionInfluence;
    shaker_.defaultRotationInfluence = defaultRotationInfluence;
    return shaker_.StartShake(magnitude, roughness, fadeIn);
}

void CameraShake::Remove() {
    // Take back last frame's offset, whatever else moved the object since.
    Transform& t = transform();
    t.SetLocalPositionAndRotation(t.localPosition() - appliedPosition_, t.localRotation() * appliedRotation_.Inverse());
    appliedPosition_ = Vec3::Zero();
    appliedRotation_ = Quat::Identity();
}

void CameraShake::LateUpdate() {
    const Time& time = world().time();
    if (!shaker_.IsShaking() && appliedPosition_ == Vec3::Zero() && appliedRotation_ == Quat::Identity()) return;
    shaker_.Update(unscaledTime ? time.unscaledDeltaTime() : time.deltaTime());
    Remove();
    appliedPosition_ = shaker_.PositionOffset();
    appliedRotation_ = Quat::Euler(shaker_.RotationOffset());
    Transform& t = transform();
    t.SetLocalPositionAndRotation(t.localPosition() + appliedPosition_, t.localRotation() * appliedRotation_);
}

void CameraShake::OnDisable() { Remove(); }

} // namespace kestrel
