// The switch between the operator's primary and secondary gun: the avatar's switch gesture, the drawn
// gun going away, the other gun made current while it is out of sight, and that gun coming back with
// its draw.
#include "common/MissionHub.h"
#include "platform/core/World.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "player/WeaponManager.h"

namespace kestrel {

void Player::HolsterWeaponDelayed(float t) {
    IsAction = true;
    HolsterGun();
    CancelInvoke("Holster");
    CancelInvoke("UnHolster");
    Invoke("Holster", 0.5f);
    Invoke("UnHolster", t + 0.5f);
}

void Player::SwitchWeapon() {
    if (WeaponManager* w = wep.get()) w->SwitchWeapon();
}

void Player::UpdateWeaponSwitch() {
    if (!world().input().GetKeyDown(KeyCode::F) || !GunDrawn() || IsAction) return;
    // Before the start the operator stands in the start room with its first gun.
    const MissionHub* m = manager.get();
    if (!m || !m->GameStarted) return;
    if (PlayerGFX* avatar = playerGFX.get()) avatar->WeaponSwitchAnim();
    HolsterWeaponDelayed(0.3f);
    Invoke("SwitchWeapon", 0.2f);
}

} // namespace kestrel
