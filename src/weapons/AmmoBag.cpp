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
    GameObject* first = detect->Object.front().get();
    Player* op = first ? first->GetComponentInParent<Player>() : nullptr;
    if (!op || !op->IsLocalOperator()) return;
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
    op->KitChanged();
    IsTaken = true;
}

} // namespace kestrel
