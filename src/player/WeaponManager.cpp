/*
 * Swaps the active gun object and passes the change on to the operator, the gun's script, the
 * avatar and the view that follows the gun. SwitchWeapon flips OnPistol, reads the matching stored
 * index and hands it to SetWeapon, which does the swap. Other callers of SetWeapon must set
 * OnPistol first, since the avatar is told its value.
 */
#include "player/WeaponManager.h"

#include "common/ProfileKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "common/FollowRotation.h"
#include "common/HeldGun.h"

namespace kestrel {


void WeaponManager::Reflect(TypeInfo<WeaponManager>& t) {
    t.field("Weapons", &WeaponManager::Weapons).doc("first-person gun objects by gun index");
    t.field("OnPistol", &WeaponManager::OnPistol);
    t.invokable("SwitchWeapon", &WeaponManager::SwitchWeapon);
}

void WeaponManager::Awake() { p = gameObject().GetComponentInParent<Player>(); }

void WeaponManager::SetWeapon(int32_t index, bool /*startingGun*/) {
    if (Weapons.empty()) return;
    // The negative test comes before the cast to an unsigned size. With four guns, index 4 fails
    // the range test and becomes 0; an empty slot does the same.
    if (index < 0 || static_cast<size_t>(index) >= Weapons.size() || !Weapons[static_cast<size_t>(index)]) {
        // A stale or hand-edited profile must not leave the operator without a gun (or crash it).
        log::Warning("weapon switcher: no gun {} (of {}); gun 0 instead", index, Weapons.size());
        index = 0;
    }
    // Hiding every gun first leaves one shown at most, whichever was active before.
    for (const Ref<GameObject>& w : Weapons)
        if (GameObject* gun = w.get()) gun->SetActive(false);
    GameObject* gun = Weapons[static_cast<size_t>(index)].get();
    if (!gun) return;
    gun->SetActive(true);
    shownIndex = index;
    Player* op = p.get();
    if (op) op->currentGun = gun;
    HeldGun* script = gun->GetComponent<HeldGun>();
    if (script) script->DrawGun();
    if (PlayerGFX* avatar = op ? op->playerGFX.get() : nullptr)
        avatar->WeaponSwitch(!OnPistol, script ? script->FireRate : 0.1f, script ? script->GunSoundIndex : 0);
    // The view that follows this operator's gun, not another player's copy.
    FollowRotation* follow = op ? op->gameObject().GetComponentInChildren<FollowRotation>(true) : nullptr;
    // With no operator, or no such view among its children, the first one found in the world is
    // used.
    if (!follow) follow = world().FindObjectOfType<FollowRotation>();
    if (follow) follow->SwitchCam(index);
}

void WeaponManager::SwitchWeapon() {
    // Flipped before the lookup, so the key read and the slot SetWeapon reports agree. Without a
    // profile service the index stays 0.
    OnPistol = !OnPistol;
    int32_t index = 0;
    if (auto* profile = world().GetService<ProfileStoreService>())
        index = profile->store().GetInt(OnPistol ? profile_keys::CurrentSecondaryGun : profile_keys::CurrentGun);
    SetWeapon(index, false);
}

} // namespace kestrel
