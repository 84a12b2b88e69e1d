/*
 * Collects the guns under the operator into a rack, starts the current one after a delay and steps
 * through the rack on a key. A switch has two halves: Update holsters the gun in hand and NextGun,
 * invoked later, draws the next, with switching_ set in between. The rack is filled once in Start,
 * and current is an index into it.
 */
#include "weapons/RangeGunStart.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "player/Player.h"
#include "player/WeaponManager.h"
#include "weapons/GunScript.h"

namespace kestrel {

void RangeGunStart::Reflect(TypeInfo<RangeGunStart>& t) {
    t.field("startDelay", &RangeGunStart::startDelay).doc("seconds until the gun comes out");
    t.field("switchSeconds", &RangeGunStart::switchSeconds).doc("seconds of the holster before the next draw");
    t.field("holdFireSeconds", &RangeGunStart::holdFireSeconds).doc("seconds of trigger pulled by the range itself");
    t.invokable("StartGun", &RangeGunStart::StartGun);
    t.invokable("NextGun", &RangeGunStart::NextGun);
}

void RangeGunStart::Start() {
    Player* p = world().FindObjectOfType<Player>();
    if (!p) return;
    player_ = p;
    std::vector<GunScript*> guns;
    p->gameObject().GetComponentsInChildren(guns, true);
    const GunScript* drawn = DrawnGun(*p);
    for (GunScript* g : guns) {
        // The size before the append is the index this gun is about to get; if no gun matches,
        // current keeps its value.
        if (g == drawn) current = static_cast<int32_t>(rack_.size());
        rack_.emplace_back(g);
    }
    if (rack_.empty()) return;
    // The operator's weapon switcher has drawn its gun already; a bare rig gets its first one drawn here.
    if (!drawn) {
        for (size_t i = 0; i < rack_.size(); ++i)
            rack_[i]->gameObject().SetActive(static_cast<int32_t>(i) == current);
        rack_[static_cast<size_t>(current)]->DrawGun();
    }
    Invoke("StartGun", startDelay);
}

void RangeGunStart::StartGun() {
    if (rack_.empty()) return;
    if (GunScript* g = rack_[static_cast<size_t>(current)].get()) g->GameStart();
    // The draw plays first; the trigger is pulled once the gun is up.
    holdingFire_ = holdFireSeconds > 0.0f ? holdFireSeconds + 0.6f : 0.0f;
}

void RangeGunStart::Update() {
    // With holdFireSeconds at 2, the count starts at 2.6: Fire1 stays up for 0.6 s, is held below
    // 2, and is released by the step that reaches zero. At 0 this block is skipped and Fire1 is
    // left to the real input.
    if (holdingFire_ > 0.0f) {
        holdingFire_ -= world().time().deltaTime();
        world().input().SetButton("Fire1", holdingFire_ > 0.0f && holdingFire_ < holdFireSeconds);
    }
    const Player* p = player_.get();
    // While a holster is pending, another key press is ignored, so NextGun is not queued twice.
    if (!p || rack_.size() < 2 || switching_ || !GunScript::Activated(world())) return;
    if (!world().input().GetKeyDown(nextGunKey) || p->IsAction) return;
    if (GunScript* g = rack_[static_cast<size_t>(current)].get()) g->Holster();
    switching_ = true;
    Invoke("NextGun", switchSeconds);
}

void RangeGunStart::NextGun() {
    switching_ = false;
    if (rack_.empty()) return;
    // Wraps at the end: in a rack of three, index 2 goes to 3 % 3 = 0.
    current = (current + 1) % static_cast<int32_t>(rack_.size());
    GunScript* next = rack_[static_cast<size_t>(current)].get();
    if (!next) return;
    // Through the weapon switcher when the operator has one, so the avatars show the new gun too.
    WeaponManager* switcher = nullptr;
    if (Player* p = player_.get()) switcher = p->wep.get();
    // The switcher's list may be ordered differently from the rack, so its slot is used only if it
    // holds this very gun.
    if (switcher && static_cast<size_t>(current) < switcher->Weapons.size() &&
        switcher->Weapons[static_cast<size_t>(current)].get() == &next->gameObject()) {
        switcher->SetWeapon(current, false);
    } else {
        for (const Ref<GunScript>& g : rack_)
            if (GunScript* gun = g.get()) gun->gameObject().SetActive(gun == next);
        next->DrawGun();
    }
    next->Unholster();
}

} // namespace kestrel
