// The operator's holster machinery (the gun goes away, the gadget hands show, the gun comes back), the
// one pending delayed animation of the gadget hands, and leaving drone or wall-camera viewing.
#include "common/MissionHub.h"
#include "common/DailyMissionProgress.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/fx/CameraShake.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "common/HeldGun.h"
#include "common/RemoteCamera.h"

namespace kestrel {

void Player::HolsterGun() {
    if (HeldGun* gun = currentGunScript.get()) gun->Holster();
}

// Hides the gun object itself. HolsterGun only tells the gun's script, so the delayed variants
// leave half a second between the two.
void Player::Holster() {
    if (GameObject* gun = currentGun.get()) gun->SetActive(false);
}

void Player::GadgetsActive() {
    if (GameObject* hands = Gadgets.get()) hands->SetActive(true);
}

// Undoes a holster, whether its timer fires or a method calls it directly. Revive has to clear
// Downed before calling this, or the check below would leave the hands empty.
void Player::UnHolster() {
    // A downed operator keeps its hands empty until revived.
    if (Downed) return;
    if (FirstPersonBody* fps = rbfps.get()) fps->canrotate = true;
    IsAction = false;
    if (GameObject* hands = Gadgets.get()) hands->SetActive(false);
    if (GameObject* knife = KnifeGO.get()) knife->SetActive(false);
    // The gun object is switched on again before its script is told to unholster.
    if (GameObject* gun = currentGun.get()) gun->SetActive(true);
    if (HeldGun* gun = currentGunScript.get()) gun->Unholster();
    for (const Ref<GameObject>& model : GadgetsInAnimation)
        if (GameObject* m = model.get()) m->SetActive(false);
}

// The gadget hands replace the gun at 0.5 s and the gun returns t seconds after that: a throw's
// 1.1 brings it back at 1.6 s. IsAction holds off the knife, the weapon switch and the gadget keys
// until UnHolster clears it.
void Player::HolsterWeapon(float t) {
    IsAction = true;
    HolsterGun();
    // A second holster replaces the first one's pending steps.
    CancelInvoke("GadgetsActive");
    CancelInvoke("Holster");
    CancelInvoke("UnHolster");
    Invoke("GadgetsActive", 0.5f);
    Invoke("Holster", 0.5f);
    Invoke("UnHolster", t + 0.5f);
}

// Here t counts from the call, with no half second added, so the stab's 0.6 returns the gun after
// 0.6 s.
void Player::HolsterWeaponNoGadget(float t) {
    IsAction = true;
    HolsterGun();
    CancelInvoke("Holster");
    CancelInvoke("UnHolster");
    Invoke("Holster", 0.0f);
    Invoke("UnHolster", t);
}

void Player::HolsterWeaponNoDelay(float t) {
    IsAction = true;
    HolsterGun();
    CancelInvoke("Holster");
    CancelInvoke("UnHolster");
    GadgetsActive();
    Invoke("Holster", 0.0f);
    Invoke("UnHolster", t);
}

void Player::HolsterCommand(float t) { HolsterWeaponNoDelay(t); }

// Schedules no return, so IsAction stays set until UnHolster runs by another route. Opening a
// tablet relies on this, and leaving the view brings the gun back through HolsterWeapon.
void Player::HolsterInfinitely() {
    IsAction = true;
    HolsterGun();
    CancelInvoke("GadgetsActive");
    CancelInvoke("Holster");
    Invoke("GadgetsActive", 0.5f);
    Invoke("Holster", 0.5f);
}

void Player::HolsterInfinitely_NoGadget() {
    IsAction = true;
    HolsterGun();
    CancelInvoke("Holster");
    Invoke("Holster", 0.5f);
}

// Everything happens within the call. The caller has to arrange the return, as UpdateRevive does
// with its own UnHolster timer.
void Player::HolsterNoTimer_Instant() {
    IsAction = true;
    HolsterGun();
    GadgetsActive();
    Holster();
}

void Player::AnimationPlay(float delay, Animator* animator, const std::string& state) {
    // One remembered animation: a second request before the first fires makes both timers play it.
    anim2 = animator;
    anim_name = state;
    Invoke("AnimationPlayTimer", delay);
}

void Player::AnimationPlayTimer() {
    if (Animator* a = anim2.get()) a->Play(anim_name, 0, 0.01f);
}

void Player::ForceGetOutDrone() {
    if (IsDroning) {
        if (GameObject* drone = Currentdrone.get())
            if (auto* view = drone->GetComponent<RemoteCamera>()) view->isactive = false;
        IsDroning = false;
        // Hurt subtracts the damage before calling this, so the test asks whether the hit left the
        // operator standing: 20 health less 30 is -10, and no gun return is scheduled for an
        // operator about to go down.
        if (health > 0) {
            HolsterWeapon(0.5f);
            if (Animator* a = GadgetsAnim.get()) a->Play("CloseTablet", 0, 0.01f);
        }
        if (PlayerGFX* avatar = playerGFX.get()) avatar->GFXOFF();
    }
    if (IsUsingMinicam) {
        if (GameObject* camera = CurrentMinicam.get())
            if (auto* view = camera->GetComponent<RemoteCamera>()) view->isactive = false;
        IsUsingMinicam = false;
        if (health > 0) {
            HolsterWeapon(0.5f);
            PlayGadgetsDelayed("CloseTablet");
        }
        if (PlayerGFX* avatar = playerGFX.get()) avatar->GFXOFF();
    }
}

} // namespace kestrel
