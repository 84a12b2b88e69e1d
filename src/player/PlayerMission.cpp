// What the mission controller asks of the local operator as the mission starts: leaving the start
// room, its spawn on the map, its gun brought out, its camera, and the parts a map's events move.
#include "common/HeldGun.h"
#include "platform/anim/Animator.h"
#include "platform/fx/CameraShake.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"

namespace kestrel {

void Player::LeaveStartRoom() {
    IsAction = false;
    if (HeldGun* gun = currentGunScript.get()) gun->RestTrigger();
}

void Player::PlaceAt(const Vec3& position, const Quat& rotation) {
    transform().SetPosition(position);
    if (Rigidbody* body = rb.get()) body->SetVelocity(Vec3{});
    // The look turns through its own step, so its camera and mouse look start from the spawn's heading.
    if (FirstPersonBody* look = rbfps.get()) look->ChangeRotation(rotation);
    else transform().SetRotation(rotation);
}

void Player::ReadyGun() {
    if (HeldGun* gun = currentGunScript.get()) gun->GameStart();
}

Camera* Player::ViewCamera() const { return cam.get(); }

Rigidbody* Player::Body() const { return rb.get(); }

CameraShake* Player::ViewShake() const { return camshake.get(); }

CameraShake* Player::DamageShake() const { return camshake_damage.get(); }

Animator* Player::LeanAnimator() const { return LeanCamera.get(); }

} // namespace kestrel
