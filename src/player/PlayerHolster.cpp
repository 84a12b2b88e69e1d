// The operator's holster machinery (the gun goes away, the gadget hands show, the gun comes back),
// leaving drone or wall-camera viewing, and adrenaline.
#include "common/MissionHub.h"
#include "common/DailyMissionProgress.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/fx/CameraShake.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "common/HeldGun.h"

namespace kestrel {

namespace {
}

void Player::HolsterGun() {
    if (HeldGun* gun = currentGunScript.get()) gun->Holster();
}

void Player::Holster() {
    if (GameObject* gun = currentGun.get()) gun->SetActive(false);
}

void Player::GadgetsActive() {
    if (GameObject* hands = Gadgets.get()) hands->SetActive(true);
}

void Player::UnHolster() {
    // A downed operator keeps its hands empty until revived.
    if (Downed) return;
    if (FirstPersonBody* fps = rbfps.get()) fps->canrotate = true;
    IsAction = false;
    if (GameObject* hands = Gadgets.get()) hands->SetActive(false);
    if (GameObject* gun = currentGun.get()) gun->SetActive(true);
    if (HeldGun* gun = currentGunScript.get()) gun->Unholster();
    for (const Ref<GameObject>& model : GadgetsInAnimation)
        if (GameObject* m = model.get()) m->SetActive(false);
}

void Player::HolsterWeapon(float t) {
    IsAction = true;
    HolsterGun();
    CancelInvoke("GadgetsActive");
    CancelInvoke("Holster");
    CancelInvoke("UnHolster");
    Invoke("GadgetsActive", 0.5f);
    Invoke("Holster", 0.5f);
    Invoke("UnHolster", t + 0.5f);
}

void Player::HolsterInfinitely_NoGadget() {
    IsAction = true;
    HolsterGun();
    CancelInvoke("Holster");
    Invoke("Holster", 0.5f);
}

void Player::HolsterNoTimer_Instant() {
    IsAction = true;
    HolsterGun();
    GadgetsActive();
    Holster();
}

void Player::RiotShieldHit() {
    if (CameraShake* shake = camshake.get()) shake->ShakeOnce(1.0f, 3.0f, 0.0f, 0.5f);
    if (MissionHub* m = manager.get()) m->kit.ShieldHp -= 1.0f;
}

void Player::ForceGetOutDrone() {
    if (IsDroning) {
        IsDroning = false;
        if (health > 0) {
            HolsterWeapon(0.5f);
            if (Animator* a = GadgetsAnim.get()) a->Play("CloseTablet", 0, 0.01f);
        }
        if (PlayerGFX* avatar = playerGFX.get()) avatar->GFXOFF();
    }
    if (IsUsingMinicam) {
        IsUsingMinicam = false;
        if (health > 0) {
            HolsterWeapon(0.5f);
            if (Animator* a = GadgetsAnim.get()) a->Play("CloseTablet", 0, 0.01f);
        }
        if (PlayerGFX* avatar = playerGFX.get()) avatar->GFXOFF();
    }
}

void Player::UpdateAdrenaline() {
    // The kit the mission controller loaded from the operator's class is the one spent (its ability
    // slot shows what is left); a range without classes uses the operator's own.
    MissionHub* m = manager.get();
    const bool classKit = m && (m->TestingAbilities || !m->classes.empty());
    const KeyCode key = classKit ? m->kit.AdrenalineHealth_Key : AdrenalineHealth_Key;
    int32_t& amount = classKit ? m->kit.AdrenalineHealth_Amount : AdrenalineHealth_Amount;
    if (key == KeyCode::None || !world().input().GetKeyDown(key)) return;
    if (IsAction || adrenaline_speed || amount <= 0) return;
    CompleteDailyMission(world(), DailyMissionType::GadgetUsed);
    amount -= 1;
    if (m) m->AbilityAmountCheck();
    HolsterWeapon(1.0f);
    if (Animator* a = GadgetsAnim.get()) a->Play("Adrenaline", 0, 0.01f);
    CancelInvoke("AdrenalineSpeedStart");
    CancelInvoke("AdrenalineSpeedStop");
    Invoke("AdrenalineSpeedStart", 1.0f);
    Invoke("AdrenalineSpeedStop", duration + 1.0f);
    // The speed bonus starts with the press; the health comes with the injection a second later.
    adrenaline_speed = true;
}

void Player::AdrenalineSpeedStart() {
    adrenaline_speed = true;
    health += health <= 50 ? 70 : 30;
}

} // namespace kestrel
