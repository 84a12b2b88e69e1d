// The avatar's remote calls: the owner's sending operations and every peer's handlers.
#include "common/ProfileKeys.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/RefHelpers.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderComponent.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiText.h"
#include "common/MissionHub.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "player/SoundCamshakeRadius.h"

namespace kestrel {

using net::RpcTarget;

namespace {
constexpr int kStandingLayer = 27;
constexpr int kDownedLayer = 28;
/// Metres around a kicked body within which hostiles hear it, and the seconds they look at it.
constexpr float kKickAlertRadius = 8.0f;
constexpr float kKickLookSeconds = 4.0f;
} // namespace

// --- Owner's operations ---

void PlayerGFX::WeaponSwitchSetup() {
    // Without a profile service both indices keep their present values, and those are sent.
    if (auto* profile = world().GetService<ProfileStoreService>()) {
        primary = profile->store().GetInt(profile_keys::CurrentGun);
        secondary = profile->store().GetInt(profile_keys::CurrentSecondaryGun);
    }
    // The owner has just set its own fields, so only the others need the call. It must reach them
    // before the first WeaponSwitchRPC, which picks its model from these two numbers.
    if (net::NetworkView* view = netView.get()) view->RPC("WeaponSetupRPC", RpcTarget::OthersBuffered, primary, secondary);
}

// Goes to all, so unlike WeaponSwitch it also changes the rate and sound on the owner's own
// avatar.
void PlayerGFX::SetGunVariables(float rate, int32_t gunsound) {
    if (net::NetworkView* view = netView.get()) view->RPC("SetFireRateRPC", RpcTarget::AllBuffered, rate, gunsound);
}

void PlayerGFX::WeaponSwitchAnim() { Send("WeaponSwitchAnimRPC", RpcTarget::Others); }

// Carries only the side, not the gun's index: receivers look that up in what WeaponSetupRPC gave
// them. The handler does not run on the owner's peer, so the owner's avatar keeps its fields.
void PlayerGFX::WeaponSwitch(bool OnPrimary, float firerate, int32_t gunsound) {
    if (net::NetworkView* view = netView.get())
        view->RPC("WeaponSwitchRPC", RpcTarget::OthersBuffered, OnPrimary, firerate, gunsound);
}

// Kicking is set on this peer alone, where it drives the body's offset in Update. The sound and
// the push are scheduled by KickAnimRPC on every peer, so they follow the call's arrival there.
void PlayerGFX::KickAnim() {
    Kicking = true;
    kickSoundPlayed = false;
    Send("KickAnimRPC", RpcTarget::All);
    if (Animator* anim = GFXAnim.get()) {
        // The kick plays on layer 0, and the layers above would cover it at full weight. They are
        // muted until LayerBack restores them after 1 s. The count is checked because a controller
        // may have fewer layers.
        if (anim->layerCount() > 1) anim->SetLayerWeight(1, 0.0f);
        if (anim->layerCount() > 2) anim->SetLayerWeight(2, 0.0f);
    }
    Invoke("StopKick", 0.5f);
    Invoke("LayerBack", 1.0f);
}

void PlayerGFX::DoorBangSound() { Send("DoorBangSoundRPC", RpcTarget::All); }

void PlayerGFX::HookStart(const Vec3& point) {
    if (net::NetworkView* view = netView.get()) view->RPC("HookStartRPC", RpcTarget::Others, point);
}
void PlayerGFX::HookEnd() { Send("HookEndRPC", RpcTarget::Others); }
void PlayerGFX::ShootGrapple() { Send("ShootGrappleRPC", RpcTarget::All); }
void PlayerGFX::Place() { Send("PlaceRPC", RpcTarget::All); }
void PlayerGFX::Vault() { Send("VaultRPC", RpcTarget::All); }
void PlayerGFX::Detonate() { Send("DetonateRPC", RpcTarget::All); }
void PlayerGFX::Reload() { Send("ReloadRPC", RpcTarget::All); }
void PlayerGFX::ThrowAnimationGFX() { Send("ThrowAnimationGFXRP", RpcTarget::All); }
void PlayerGFX::KnifeAnimationGFX() { Send("KnifeAnimationGFXRP", RpcTarget::All); }
void PlayerGFX::OpenShield() { Send("OpenShieldRPC", RpcTarget::All); }
void PlayerGFX::RiotShieldOpen() { Send("RiotShieldOpenRPC", RpcTarget::All); }
void PlayerGFX::RiotShieldClose() { Send("RiotShieldCloseRPC", RpcTarget::All); }

// Lets the owner see its own body during the phone gesture: it undoes SetupOwner's hiding for
// OtherGFX and the chest. OtherSkinnedGFX is left hidden.
void PlayerGFX::GFXON() {
    for (const Ref<RenderComponent>& r : OtherGFX)
        if (RenderComponent* part = r.get()) part->SetEnabled(true);
    if (GameObject* chest = Chest.get()) chest->transform().SetLocalScale(Vec3{1, 1, 1});
    Send("PhoneOpenRPC", RpcTarget::All);
}

// Puts the owner's view back as SetupOwner left it, then sends the closing gesture to all.
void PlayerGFX::GFXOFF() {
    for (const Ref<RenderComponent>& r : OtherGFX)
        if (RenderComponent* part = r.get()) part->SetEnabled(false);
    if (GameObject* chest = Chest.get()) chest->transform().SetLocalScale(Vec3{});
    Send("PhoneCloseRPC", RpcTarget::All);
}

// The room has no call to one chosen peer: these go to all, and only the owner's copy acts.
void PlayerGFX::TakeDamage(int32_t damage) {
    if (net::NetworkView* view = netView.get()) view->RPC("TakeDamageRPC", RpcTarget::All, damage);
}
void PlayerGFX::GetRevived() { Send("GetReviveRPC", RpcTarget::All); }

void PlayerGFX::DownedGFX() { Send("DownedRPC", RpcTarget::All); }
void PlayerGFX::ReviveGFX() { Send("ReviveRPC", RpcTarget::All); }
// Buffered, so a peer that joins later hides this body as well.
void PlayerGFX::GFXDisable() { Send("GFXOff", RpcTarget::AllBufferedViaServer); }

void PlayerGFX::OpenNotificationUI(const Vec3& position, int32_t index) {
    if (net::NetworkView* view = netView.get()) view->RPC("OpenNotificationUIRPC", RpcTarget::All, position, index);
}

// --- Handlers ---

void PlayerGFX::WeaponSetupRPC(int32_t primaryIndex, int32_t secondaryIndex) {
    // Only stores the numbers; no model changes until a WeaponSwitchRPC uses them.
    if (!FromOwner()) return;
    primary = primaryIndex;
    secondary = secondaryIndex;
}

// fire_timer is left alone, so a wait already running ends at the old rate and the new one applies
// from the next shot.
void PlayerGFX::SetFireRateRPC(float rate, int32_t gunsound) {
    if (!FromOwner()) return;
    fireRate = rate;
    gunSoundIndex = gunsound;
}

void PlayerGFX::WeaponSwitchAnimRPC() {
    if (!FromOwner()) return;
    if (Animator* a = GFXAnim.get()) a->CrossFadeInFixedTime("switchWeapon", 0.2f, 1);
}

// Side, muzzle, index and controller all follow from OnPrimary. With primary 3 and secondary 7,
// false selects model 7, MuzzlePosPistol and animPistol. Every model is hidden first, so whatever
// was shown before, no second gun stays visible.
void PlayerGFX::WeaponSwitchRPC(bool OnPrimary, float firerate, int32_t gunsound) {
    if (!FromOwner()) return;
    for (const Ref<GameObject>& model : CurrentWeapon) Show(model, false);
    onPrimary = OnPrimary;
    currentMuzzle = onPrimary ? MuzzlePos : MuzzlePosPistol;
    const int32_t index = onPrimary ? primary : secondary;
    const std::string& controller = onPrimary ? animRifle : animPistol;
    // Has to come before the gesture at the end, so that it plays on the new controller. An empty
    // name keeps the present controller, and an unchanged one is not set again.
    if (Animator* a = GFXAnim.get(); a && !controller.empty() && a->controller != controller) a->SetController(controller);
    // Stored even when there is no such model; LateUpdate then finds none for it either and draws
    // no laser.
    curGunindex = index;
    // The index comes from another peer's profile: one this avatar has no model for shows no gun.
    if (GameObject* model = At(CurrentWeapon, index)) model->SetActive(true);
    else log::Warning("avatar \"{}\": no gun model {} of {}", gameObject().name, index, CurrentWeapon.size());
    PlayLayer("switchWeapon", 1);
    fireRate = firerate;
    gunSoundIndex = gunsound;
}

void PlayerGFX::KickAnimRPC() {
    if (!FromOwner()) return;
    ++kicks;
    // 1/6 s is also the time lerp_kick needs to reach the kick's full height on the owner's peer.
    // The push follows at 0.25 s, while the body is still held there.
    Invoke("KickSound", 1.0f / 6.0f);
    Invoke("ForceKick", 0.25f);
    if (Animator* a = GFXAnim.get()) a->CrossFadeInFixedTime("Kick", 0.2f, 0);
}

void PlayerGFX::KickSound() {
    if (kickSoundPlayed) return;
    kickSoundPlayed = true;
    if (AudioSource* s = source.get(); s && !wooshKick.empty()) s->PlayOneShot(wooshKick, 0.7f);
}

// Runs on every peer after the kicker's ForceKick has moved something. The count goes up even if
// there is no audio source or clip.
void PlayerGFX::DoorBangSoundRPC() {
    if (!FromOwner()) return;
    ++doorBangs;
    if (AudioSource* s = source.get(); s && !doorBangSound.empty()) s->PlayOneShot(doorBangSound, 1.0f);
}

// Runs from a timer, so it uses the avatar's position at that moment, not at the key press. The
// sphere has radius 1.2 and its centre 0.6 ahead, so it reaches 1.8 in front and 0.6 behind.
// Without physics or the hub, which holds the mask, nothing is pushed.
void PlayerGFX::ForceKick() {
    auto* physics = PhysicsService::Of(world());
    const MissionHub* hub = m.get();
    if (!physics || !hub) return;
    const Vec3 self = transform().position();
    const Vec3 centre = self + transform().forward() * 0.6f;
    std::vector<Ref<Collider>>& found = kicked_;
    found.clear();
    for (Collider* c : physics->OverlapSphere(centre, 1.2f, hub->WallFloorOpaqueOnly)) found.emplace_back(c);
    // Every peer pushes its own copy of the scene; only the kicker's peer announces the bang, so
    // each peer hears it once however many peers run the push.
    const bool mine = IsMine();
    // Starting as true on the other peers keeps them from ever announcing a bang. If three bodies
    // are hit, the kicker's peer sends one call, at the first.
    bool banged = !mine;
    // The kick is noise: the kicker's peer alone tells the hostiles near each kicked body to look at it.
    const Player* op = player.get();
    SoundCamshakeRadius* noise = mine && op ? op->soundCamshake.get() : nullptr;
    for (const Ref<Collider>& ref : found) {
        Collider* c = ref.get();
        // The references are resolved again here, since the alert and the bang run other code
        // between two passes and a collider may be gone by then.
        if (!c || c->CompareTag("Player")) continue;
        Rigidbody* body = c->GetComponentInParent<Rigidbody>();
        // Colliders without a body, such as plain walls, and kinematic bodies are neither pushed
        // nor counted as noise. A body with several colliders in reach comes up once for each; its
        // velocity is set and not added, so the last one decides the direction.
        if (!body || body->desc.isKinematic) continue;
        if (noise) noise->SoundAlertOrigin(kKickAlertRadius, body->transform().position(), kKickLookSeconds);
        if (!banged) {
            banged = true;
            DoorBangSound();
        }
        // The push is level, with a fixed lift of 5. A collider at an offset of (3, 1, 4) becomes
        // (3, 0, 4), length 5, direction (0.6, 0, 0.8), and its body gets the velocity (12, 5,
        // 16).
        Vec3 away = c->transform().position() - self;
        away.y = 0;
        const float len = away.Magnitude();
        // A collider straight above or below leaves almost no length; the avatar's forward
        // direction is used instead of dividing by nearly zero.
        const Vec3 dir = len > 1e-4f ? away / len : transform().forward();
        body->SetVelocity(Vec3{0, 5, 0} + dir * 20.0f);
    }
    // Drops the references but keeps the storage that Awake reserved, for the next kick.
    found.clear();
}

// Counterpart of the muting in KickAnim, VaultRPC and DownedRPC. It sets both layers to full
// weight and does not restore an earlier value.
void PlayerGFX::LayerBack() {
    if (Animator* anim = GFXAnim.get()) {
        if (anim->layerCount() > 1) anim->SetLayerWeight(1, 1.0f);
        if (anim->layerCount() > 2) anim->SetLayerWeight(2, 1.0f);
    }
}

void PlayerGFX::HookStartRPC(const Vec3& point) {
    if (!FromOwner()) return;
    // Only enables the line; LateUpdate places both of its ends while it is enabled.
    if (LineRenderer* line = lineRend.get()) line->SetEnabled(true);
    endpos = point;
}
void PlayerGFX::HookEndRPC() {
    if (!FromOwner()) return;
    if (LineRenderer* line = lineRend.get()) line->SetEnabled(false);
}
void PlayerGFX::ShootGrappleRPC() {
    if (!FromOwner()) return;
    PlayLayer("ShootGrapple", 1);
}
void PlayerGFX::PlaceRPC() {
    if (!FromOwner()) return;
    PlayLayer("Place", 1);
}
void PlayerGFX::VaultRPC() {
    if (!FromOwner()) return;
    ++vaults;
    PlayLayer("vault", 0);
    // The vault plays on layer 0, so layer 1 is muted for a second to keep its pose from covering
    // it.
    if (Animator* anim = GFXAnim.get(); anim && anim->layerCount() > 1) anim->SetLayerWeight(1, 0.0f);
    Invoke("LayerBack", 1.0f);
}
void PlayerGFX::DetonateRPC() {
    if (!FromOwner()) return;
    PlayLayer("Detonate", 1);
}
void PlayerGFX::ReloadRPC() {
    if (!FromOwner()) return;
    // Clearing the flag ends the mirrored burst, and Reloading blocks shots in Update until
    // FinishReload. The wait is 1 s whatever the gun.
    IsShoot = false;
    Reloading = true;
    PlayLayer("Reload", 1);
    Invoke("FinishReload", 1.0f);
}
void PlayerGFX::ThrowAnimationGFXRP() {
    if (!FromOwner()) return;
    if (Animator* a = GFXAnim.get()) a->Play("Throw", 1);
}
void PlayerGFX::KnifeAnimationGFXRP() {
    if (!FromOwner()) return;
    PlayLayer("Knife", 1);
}
void PlayerGFX::OpenShieldRPC() {
    if (!FromOwner()) return;
    PlayLayer("OpenShield", 1);
}
// Switches only the collider; the opening gesture has its own call, OpenShieldRPC. Closing does
// both in one handler.
void PlayerGFX::RiotShieldOpenRPC() {
    if (!FromOwner()) return;
    Show(RiotShieldCollider, true);
}
void PlayerGFX::RiotShieldCloseRPC() {
    if (!FromOwner()) return;
    Show(RiotShieldCollider, false);
    PlayLayer("CloseShield", 1);
}
void PlayerGFX::PhoneOpenRPC() {
    if (!FromOwner()) return;
    PlayLayer("PhoneOpen", 1);
}
void PlayerGFX::PhoneCloseRPC() {
    if (!FromOwner()) return;
    PlayLayer("PhoneClosed", 1);
}

// This handler and the five after it only store a flag; Update and LateUpdate act on it in their
// next pass.
void PlayerGFX::IsShootTrue() {
    if (FromOwner()) IsShoot = true;
}
void PlayerGFX::IsShootFalse() {
    if (FromOwner()) IsShoot = false;
}
void PlayerGFX::IsAimTrue() {
    if (FromOwner()) IsAim = true;
}
void PlayerGFX::IsAimFalse() {
    if (FromOwner()) IsAim = false;
}
void PlayerGFX::IsPointAimTrue() {
    if (FromOwner()) IsPointAim = true;
}
void PlayerGFX::IsPointAimFalse() {
    if (FromOwner()) IsPointAim = false;
}

// Damage and revives come from other peers (the host's hostiles, a teammate): any sender counts.
void PlayerGFX::TakeDamageRPC(int32_t damage) {
    if (!IsMine()) return;
    if (Player* op = player.get()) op->TakeDamage(damage);
}

// Does not clear Downed itself: that happens in ReviveRPC, which is accepted only from the owner.
void PlayerGFX::GetReviveRPC() {
    if (!IsMine()) return;
    if (Player* op = player.get()) op->Revive();
}

// Plays the pose on both layers, then mutes the upper ones so that layer 0 alone shows. The revive
// target is left out on the owner's peer, as it is meant for teammates. Downed stops shots in
// Update and is what IsDown reports.
void PlayerGFX::DownedRPC() {
    if (!FromOwner()) return;
    IsShoot = false;
    PlayLayer("Downed", 0);
    PlayLayer("Downed", 1);
    if (Animator* anim = GFXAnim.get()) {
        if (anim->layerCount() > 1) anim->SetLayerWeight(1, 0.0f);
        if (anim->layerCount() > 2) anim->SetLayerWeight(2, 0.0f);
    }
    if (GameObject* col = PlayerCollider.get()) col->SetLayer(kDownedLayer);
    if (!IsMine()) Show(ReviveCollider_, true);
    Downed = true;
}

// Undoes DownedRPC step by step: blends both layers out of the pose, restores the weights, and
// puts the collider back on its standing layer. IsShoot stays false until the owner sends it
// again.
void PlayerGFX::ReviveRPC() {
    if (!FromOwner()) return;
    if (Animator* anim = GFXAnim.get()) {
        anim->CrossFadeInFixedTime("Idle", 0.3f, 1);
        anim->CrossFadeInFixedTime("Movement", 0.3f, 0);
    }
    LayerBack();
    if (GameObject* col = PlayerCollider.get()) col->SetLayer(kStandingLayer);
    Downed = false;
    Show(ReviveCollider_, false);
}

void PlayerGFX::GFXOff() {
    if (!FromOwner()) return;
    // The operator shares the player object's root: only the shown body goes.
    Show(GFXMesh, false);
    Show(nametag, false);
}

void PlayerGFX::OpenNotificationUIRPC(const Vec3& position, int32_t index) {
    if (!FromOwner()) return;
    // Cancelling first gives a new marker its full time: one set 2 s after another lasts until 5
    // s, where the old timer would have closed it at 3 s.
    CancelInvoke("CloseNotification");
    Invoke("CloseNotification", 3.0f);
    HasPing = true;
    // Found without building a list: the marker may be set in the middle of a fight.
    localPlayer = Player::LocalIn(world());
    currentPingPos = position;
    UiText* label = NotificationUIText.get();
    if (!label) return;
    const MissionHub* hub = m.get();
    // Gadget labels are copied from this peer's own hub. If the hub or its text is missing, the
    // last label stays.
    switch (index) {
    case 0: label->text = "Move"; break;
    case 1: label->text = "Watch"; break;
    case 2: label->text = "Follow"; break;
    case 3:
        if (const UiText* g = hub ? hub->Gadget1.get() : nullptr) label->text = g->text;
        break;
    case 4:
        if (const UiText* g = hub ? hub->Gadget2.get() : nullptr) label->text = g->text;
        break;
    case 5: label->text = "Stop"; break;
    default: break; // an unknown index keeps the last label
    }
}

} // namespace kestrel
