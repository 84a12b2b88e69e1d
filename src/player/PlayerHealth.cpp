// The operator's health: damage intake, going down, reviving a teammate, being revived, and the
// overlay's reactions to hits and flashes.
#include <algorithm>
#include <vector>

#include "common/DetectObstruction.h"
#include "common/PeerAuthority.h"
#include "common/MissionHub.h"
#include "common/DailyMissionProgress.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/fx/CameraShake.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiText.h"
#include "player/DamageFeedback.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"

#include "ai/AllyAI.h"
#include "player/PlayerGFX.h"
#include "common/HudTags.h"

namespace kestrel {

namespace {
constexpr float kFromStart = 0.01f;

void PlayOn(const Ref<Animator>& anim, const char* state, int layer) {
    if (Animator* a = anim.get()) a->Play(state, layer, kFromStart);
}

void ReportRevive(World& world) {
    CompleteDailyMission(world, DailyMissionType::Revive);
}
} // namespace

void Player::TakeDamage(int32_t damage) { Hurt(damage, nullptr); }

void Player::TakeDamageFrom(int32_t damage, const Vec3& from) { Hurt(damage, &from); }

void Player::Hurt(int32_t damage, const Vec3* from) {
    // Damage only takes health away: a negative amount (a bad remote call) must not heal.
    damage = std::max(damage, 0);
    if (god) damage = 0;
    if (DamageFeedback* feedback = damageFeedback.get()) feedback->Hit(damage, from);
    if (CameraShake* shake = camshake_damage.get()) shake->ShakeOnce(3.0f, 15.0f, 0.0f, 1.0f);
    PlayOn(canvasAnims, "RedVignette", 2);
    health -= damage;
    if (Rigidbody* body = rb.get()) body->SetVelocity(Vec3{});
    ForceGetOutDrone();
    if (health <= 0) health = 0;
}

void Player::UpdateHealth() {
    if (GameObject* col = playerDamageCol.get())
        if (const Camera* view = cam.get()) col->transform().SetPosition(view->transform().position());
    if (UiText* text = hpText.get()) ShowNumber(*text, health);
    DownCheck();
    if (DamageFeedback* feedback = damageFeedback.get()) feedback->Track(health, Downed);
}

void Player::DownCheck() {
    if (health >= 1 || Downed) return;
    Downed = true;
    // Every pending call dies with the operator's stand: the probes, a pending gun return, a kick's end.
    CancelInvoke();
    // Slow motion would otherwise never end: its stop was one of the pending calls.
    if (adrenaline_slowmo) AdrenalineSlowmoStop();
    HolsterInfinitely_NoGadget();
    IsAction = true;
    if (GameObject* hands = Gadgets.get()) hands->SetActive(false);
    StopFlash();
    if (FirstPersonBody* fps = rbfps.get()) fps->canrotate = true;
    Kicking = false;
    PlayOn(canvasAnims, "DeathVignette", 3);
    PlayOn(LeanCamera, "Die", 0);

    PlayerGFX* avatar = playerGFX.get();
    if (avatar) avatar->DownedGFX();
    // The avatar's call travels on the player object's one view and reaches this component's handler
    // too; only an operator with a view of its own sends the report separately.
    net::NetworkView* view = pv.get();
    const bool shared = view && avatar && &view->gameObject() == &avatar->gameObject();
    if (view && !shared) view->RPC("DownedRPC", net::RpcTarget::All);
    else if (!view) DownedRPC();
}

void Player::DownedRPC() {
    // The call reaches every copy of the player object; only the peer whose operator went down reports.
    if (!enabled()) return;
    net::NetworkView* view = pv.get();
    if (!ActsHere(view)) return;
    // Only the operator's own going down reports it; another peer's call on this view is refused.
    if (auto* rooms = world().GetService<net::RoomService>(); view && rooms && rooms->RpcSender() != 0 &&
                                                               rooms->RpcSender() != view->ownerActor())
        return;
    if (MissionHub* m = manager.get()) m->GotDowned();
}

void Player::Revive() {
    // A late second revive (two teammates finishing together) must not take a standing operator's
    // health back to 30 or start its probes twice.
    if (!Downed) return;
    health = 30;
    Downed = false;
    UnHolster();
    IsAction = false;
    if (GameObject* hands = Gadgets.get()) hands->SetActive(false);
    if (Animator* a = canvasAnims.get()) a->CrossFade("DeathVignetteIdle", 0.5f, 3);
    if (Animator* a = LeanCamera.get()) a->CrossFade("Lean", 0.5f, 0);
    gameObject().tag = "Player";
    InvokeRepeating("KnifeCheck", 1.0f, 0.5f);
    InvokeRepeating("SurrenderEnemyCheck", 1.0f, 0.5f);
    if (PlayerGFX* avatar = playerGFX.get()) avatar->ReviveGFX();
}

void Player::UpdateRevive(float dt) {
    const DetectObstruction* detect = detectRevive.get();
    if (!detect) return;
    if (detect->Obstruction && !IsAction && Revives > 0 && !Reviving) {
        HolsterNoTimer_Instant();
        Reviving = true;
        PlayOn(GadgetsAnim, "Revive", 0);
        IsAction = true;
        CancelInvoke("UnHolster");
        Invoke("UnHolster", 3.0f);
    }
    if (Reviving) {
        reviveTimer += dt;
        if (!detect->Obstruction) {
            // Abandoned: the gun comes back at once and the revive is not used up.
            Reviving = false;
            reviveTimer = 0.0f;
            UnHolster();
        }
    }
    if (reviveTimer > 2.0f && detect->Obstruction && Reviving) {
        Reviving = false;
        reviveTimer = 0.0f;
        Revives -= 1;
        ReviveTeammates();
    }
}

void Player::ReviveTeammates() {
    const DetectObstruction* detect = detectRevive.get();
    if (!detect) return;
    // Copied first: a revive call may change what the volume holds. An avatar with several revive
    // colliders inside is asked once.
    std::vector<Ref<PlayerGFX>> avatars;
    for (const Ref<GameObject>& entry : detect->Object) {
        const GameObject* obj = entry.get();
        PlayerGFX* avatar = obj ? obj->GetComponentInParent<PlayerGFX>() : nullptr;
        if (!avatar) continue;
        if (std::none_of(avatars.begin(), avatars.end(), [&](const Ref<PlayerGFX>& a) { return a.get() == avatar; }))
            avatars.emplace_back(avatar);
    }
    for (const Ref<PlayerGFX>& ref : avatars)
        if (PlayerGFX* avatar = ref.get()) {
            avatar->GetRevived();
            ReportRevive(world());
        }
    // The AI teammate, down beside the operator, is revived by the same action.
    for (size_t i = 0; i < detect->Object.size(); ++i) {
        const GameObject* obj = detect->Object[i].get();
        AllyAI* ally = obj ? obj->GetComponentInParent<AllyAI>() : nullptr;
        if (!ally || !ally->Downed) continue;
        ally->Revive();
        ReportRevive(world());
    }
}

void Player::GetFlashed(float time) {
    const DetectObstruction* detect = flash_detect.get();
    if (!detect || !detect->Obstruction) return;
    GetFlashedUnconditionally(time);
}

void Player::GetFlashedUnconditionally(float time) {
    PlayOn(canvasAnims, "Flashed", 0);
    if (Animator* a = canvasAnims.get()) a->SetBool("Flashed", true);
    // The ears ring with the white-out.
    if (MissionHub* m = manager.get()) m->PlaySound("FlashRing");
    // An earlier pending stop stays: the first one due ends the blindness.
    Invoke("StopFlash", time);
}

void Player::StopFlash() {
    if (Animator* a = canvasAnims.get()) a->SetBool("Flashed", false);
}

void Player::Hitmarker() { PlayOn(canvasAnims, "Hitmarker", 1); }

} // namespace kestrel
