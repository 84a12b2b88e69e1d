/*
 * Checks its volume every frame until the local operator is inside, then refills the gun, raises
 * the gadget counts and marks itself taken. IsTaken then ends Update at its first line, so the
 * counts rise only once per copy.
 */
#include "weapons/AmmoBag.h"

#include "common/DetectObstruction.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "player/Player.h"
#include "weapons/GunScript.h"

namespace kestrel {

void AmmoBag::Reflect(TypeInfo<AmmoBag>& t) {
    t.field("IsTaken", &AmmoBag::IsTaken);
    t.field("PlayerDetect", &AmmoBag::PlayerDetect);
}

void AmmoBag::Update() {
    if (IsTaken) return;
    const DetectObstruction* detect = PlayerDetect.get();
    if (!detect || !detect->Obstruction || detect->Object.empty()) return;
    // The teammate standing on the bag first must not keep the operator from it.
    Player* op = nullptr;
    for (const Ref<GameObject>& entry : detect->Object)
        if (GameObject* obj = entry.get())
            if (Player* p = obj->GetComponentInParent<Player>(); p && p->IsLocalOperator()) op = p;
    if (!op) return;
    // With no gun script, or one of another type, the cast gives null: the refill is skipped but
    // the gadgets are still handed out.
    if (auto* gun = dynamic_cast<GunScript*>(op->currentGunScript.get())) gun->RefillAmmo();
    op->GrenadeAmount += 1;
    op->FlashAmount += 1;
    op->Breach_Amount += 1;
    op->EMPAmount += 1;
    op->WallBreach_Amount += 1;
    op->AdrenalineHealth_Amount += 1;
    op->NoiseMakerAmount += 1;
    op->DroneAmount += 1.0f;
    op->MinicamAmount += 1.0f;
    // Called after all the counts are raised, so it sees the new totals.
    op->KitChanged();
    IsTaken = true;
}

} // namespace kestrel
