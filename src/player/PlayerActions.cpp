// The operator's vault, kick, lean, interaction probe and avatar parameters.
#include <vector>

#include "common/DetectObstruction.h"
#include "common/MissionHub.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/fx/CameraShake.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "player/FirstPersonBody.h"
#include "player/PickUpColliders.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "common/HeldGun.h"

namespace kestrel {

namespace {
// Runs the operator's per-step movement actions and the probe for what lies ahead. The vault,
// kick, lean and avatar updates take the elapsed time and drive animators from shared flags: a
// kick clears both lean flags, the lean update blends the camera and weapon back to upright, and
// the avatar update passes the same flags to the body animator. Separately, KnifeCheck looks for
// trap strings and kickable things, colours the knife button, and hands a found pickup to
// PickUpColliderUpdate, which places the prompt over it.
constexpr Color kKnifeNeutral{1, 1, 1, 1};
constexpr Color kKnifeTrap{0, 1, 0, 1};

void CrossFade(const Ref<Animator>& anim, const char* state) {
    if (Animator* a = anim.get()) a->CrossFadeInFixedTime(state, 0.1f, 0);
}
} // namespace

void Player::UpdateVault(float dt) {
    vault_cd -= dt;
    vaultcooldown -= dt;
    const HeldGun* gun = currentGunScript.get();
    const bool aiming = gun && gun->Aiming;
    const Rigidbody* body = rb.get();
    const float speed = body ? body->velocity().Magnitude() : 0.0f;
    // The push must be held without a break: aiming, moving at 1 or faster, or easing the stick
    // resets the timer. A missing gun counts as not aiming and a missing body as standing still.
    if (input_y > 0.8f && speed < 1.0f && !aiming) vaulInputTimer += dt;
    else vaulInputTimer = 0.0f;

    const DetectObstruction* low = vaultLow.get();
    const DetectObstruction* up = vaultUp.get();
    const GameObject* end = vaultposref.get();
    // Low blocked with high clear means a ledge that can be climbed; with both blocked it is a
    // wall.
    if (!OnRappel && vaulInputTimer > 0.2f && vaultcooldown < 0.0f && !Vaulting && low && low->Obstruction && up &&
        !up->Obstruction && GunDrawn() && vault_cd < 0.0f && end) {
        // Starting below zero means a push that stays held needs another 1.2 seconds to pass the
        // 0.2 threshold, so one long push does not chain vaults.
        vaulInputTimer = -1.0f;
        vault_cd = 0.5f;
        if (MissionHub* m = manager.get()) m->PlaySound("woosh");
        CrossFade(LeanCamera, "Vault");
        CrossFade(LeanWeapon, "Vault");
        if (HeldGun* g = currentGunScript.get()) g->CancelReloadAnimation();
        Vaulting = true;
        // Both ends are stored once, so the path stays a fixed straight line even if the reference
        // object moves during the vault.
        currentposref = end->transform().position();
        playerpos = transform().position();
        t_vault = 0.0f;
        vaultcooldown = 1.0f;
        if (PlayerGFX* avatar = playerGFX.get()) avatar->Vault();
    }

    if (Vaulting) {
        // A zero vault time would divide by zero; it means an instant move.
        t_vault += vault_time > 0.0f ? dt / vault_time : 2.0f;
        transform().SetPosition(playerpos + (currentposref - playerpos) * Clamp01(t_vault));
        // With a vault time of 0.5 and steps of 0.1, progress grows by 0.2 a step. The clamp keeps
        // an overshoot on the end point.
        if (t_vault > 1.0f) {
            Vaulting = false;
            t_vault = 0.0f;
        }
    }
}

void Player::UpdateKick(float dt) {
    kick_cd -= dt;
    FirstPersonBody* fps = rbfps.get();
    if (world().input().GetKeyDown(KeyCode::C) && !IsAction && kick_cd < 0.0f) {
        // Longer than the 0.95 seconds until StopKick, so one kick has ended before the next can
        // start.
        kick_cd = 1.2f;
        Kicking = true;
        if (fps) fps->canrotate = false;
        // Blocks a second kick here, and also charges and ally commands, until StopKick clears it.
        IsAction = true;
        // StopKick is found by its name, so renaming the method means changing this string too.
        Invoke("StopKick", 0.95f);
        if (Animator* a = LeanCamera.get()) a->CrossFadeInFixedTime("Kick", 0.1f, 0);
        if (Animator* a = LeanWeapon.get()) a->CrossFadeInFixedTime("KickGun", 0.1f, 0);
        if (PlayerGFX* avatar = playerGFX.get()) avatar->KickAnim();
        if (HeldGun* g = currentGunScript.get()) g->CancelReloadAnimation();
        lean_left = lean_right = false;
    }
    if (Kicking && fps) fps->CamGoBack(5.0f);
}

// Gives back everything UpdateKick took: the action lock, view rotation and the kicking state that
// holds off lean keys.
void Player::StopKick() {
    IsAction = false;
    if (FirstPersonBody* fps = rbfps.get()) fps->canrotate = true;
    Kicking = false;
}

void Player::UpdateLean(float dt) {
    const InputState& in = world().input();
    // The kick clears both leans and owns the view until it ends; a lean key then does nothing.
    if (!Kicking) {
        bool pressed = false;
        if (in.GetKeyDown(KeyCode::E)) {
            lean_left = false;
            lean_right = !lean_right;
            pressed = true;
        }
        // Q is handled after E, so if both go down in one frame the lean ends up left: E has just
        // cleared left, and Q then toggles it on.
        if (in.GetKeyDown(KeyCode::Q)) {
            lean_right = false;
            lean_left = !lean_left;
            pressed = true;
        }
        if (pressed)
            if (CameraShake* shake = camshake.get()) shake->ShakeOnce(0.1f, 1.0f, 0.0f, 0.3f);
    }
    float target = lean_left ? -1.0f : lean_right ? 1.0f : 0.0f;
    // This runs during a kick too, which is what eases a cleared lean back to 0.
    if (Animator* a = LeanCamera.get()) a->SetFloat("Lean", target, 0.2f, dt);
    if (Animator* a = LeanWeapon.get()) a->SetFloat("Lean", target, 0.1f, dt);
}

void Player::UpdateAvatar(float dt) {
    // Comes before the animator check, so the avatar follows the operator even without one.
    if (GameObject* root = GFX.get()) root->transform().SetPositionAndRotation(transform().position(), transform().rotation());
    Animator* anim = GFXAnim.get();
    if (!anim) return;
    if (!OnRappel) anim->SetFloat("lean", lean_left ? -1.0f : lean_right ? 1.0f : 0.0f, 0.1f, dt);
    if (const FirstPersonBody* fps = rbfps.get()) {
        anim->SetFloat("moveX", fps->relativeMovementUpdate.x * 0.5f, 0.1f, dt);
        anim->SetFloat("moveY", fps->relativeMovementUpdate.z * 0.5f, 0.1f, dt);
    }
    if (const GameObject* pivot = CamRotation.get()) {
        float e = pivot->transform().eulerAngles().x;
        // Euler angles wrap at 360, so a pitch of 350 becomes -10 and gives about 0.44, while 10
        // gives about 0.56 and level gives 0.5.
        if (e > 200.0f) e -= 360.0f;
        anim->SetFloat("chestLook", e / 180.0f + 0.5f, 0.2f, dt);
    }
    anim->SetBool("InAir", !grounded());
}

void Player::PickUpColliderUpdate() {
    if (!hasPickup) return;
    const PickUpColliders* pickup = curPickup.get();
    if (!pickup) return;
    // Stored before the prompt checks, so the anchor stays current even when no prompt can be
    // drawn.
    kickAnchor = pickup->transform().position();
    // The prompt sits over the kickable thing: anchored at the screen's lower left, so its anchored
    // position is the projected point in canvas units.
    const MissionHub* m = manager.get();
    const Camera* view = cam.get();
    RectTransform* prompt = m && m->Kick ? m->Kick->GetComponent<RectTransform>() : nullptr;
    if (!prompt || !view) return;
    const Vec3 screen = view->WorldToScreenPoint(kickAnchor);
    const Canvas* canvas = prompt->canvas();
    // Converts pixels to canvas units: at scale 1.5, pixel 960 becomes 640. A missing canvas or a
    // zero scale falls back to 1.
    const float scale = canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
    prompt->anchorMin = prompt->anchorMax = Vec2{0, 0};
    prompt->anchoredPosition = Vec2{screen.x, screen.y} / scale;
}

void Player::KnifeCheck() {
    MissionHub* m = manager.get();
    PhysicsService* physics = PhysicsService::Of(world());
    // The old result is dropped before any early return, so a failed probe never leaves a stale
    // pickup behind.
    hasPickup = false;
    curPickup.Reset();
    if (!m || !physics) return;
    if (GameObject* kick = m->Kick.get()) kick->SetActive(false);
    const Camera* view = cam.get();
    const Transform* eye = view ? &view->transform() : &transform();

    RaycastHit hit;
    bool didHit = physics->Raycast(eye->position(), eye->forward(), hit, 1.5f, m->KnifeCheckLayerMask);
    knifeColor = kKnifeNeutral;
    if (didHit && hit.collider) {
        if (hit.collider->CompareTag("MineString")) knifeColor = kKnifeTrap;
        auto* pickup = hit.collider->GetComponentInParent<PickUpColliders>();
        if (pickup && pickup->KickCollider) {
            hasPickup = true;
            curPickup = pickup;
            // The prompt was hidden at the start of this probe, so it shows again only while a
            // kickable thing is hit, and is positioned in the same call.
            if (GameObject* kick = m->Kick.get()) kick->SetActive(true);
            PickUpColliderUpdate();
        }
    }

    // Trap strings near the view count when nothing solid stands between them and the operator.
    std::vector<Ref<Collider>> near;
    // The sphere reaches from the eye to 2 metres ahead, and trigger colliders are included.
    // Filtering by tag first keeps the line checks below to trap strings.
    for (Collider* c : physics->OverlapSphere(eye->position() + eye->forward(), 1.0f, LayerMask::Everything(),
                                              physics::QueryTriggers::Collide))
        if (c->CompareTag("MineString")) near.emplace_back(c);
    for (const Ref<Collider>& c : near)
        if (c && !physics->Linecast(transform().position(), c->transform().position(), AllSolids)) knifeColor = kKnifeTrap;
    if (GameObject* button = m->knife.get())
        if (UiImage* image = button->GetComponent<UiImage>()) image->color = knifeColor;
}

} // namespace kestrel
