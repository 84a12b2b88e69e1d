/*
 * Sets up a player's avatar on each peer and animates it from what its owner does. Awake splits
 * the peers in two: the owner's copy hides the body and keeps the operator, while the other copies
 * switch the operator's components off and show the body. Each frame the owner compares its gun's
 * flags with those last sent and sends a remote call on a change; the handlers store the flags,
 * and Update turns IsShoot into timed shots. Animator parameters travel separately: the owner's
 * LateUpdate writes them into the TransformSync, and Update reads them back on the others.
 */
#include "player/PlayerGFX.h"

#include <algorithm>
#include <cmath>

#include "common/PeerAuthority.h"
#include "common/ProfileKeys.h"
#include "common/MissionHub.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/RefHelpers.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/net/TransformSync.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/RenderComponent.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiText.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "player/PlayerHolder.h"
#include "common/HeldGun.h"
#include "common/GunSoundManager.h"
#include "common/SimplePool.h"
#include "common/SoundManager.h"

namespace kestrel {

using net::RpcTarget;

namespace {
// Third argument PlayLayer gives to Animator::Play, so the gestures played through that helper
// share one start value.
constexpr float kFromStart = 0.01f;
/// The shotgun's sound index: its mirrored shot shows a spread of pellets.
constexpr int32_t kShotgunSound = 8;
} // namespace

// Registers the fields, remote calls and timed calls by name. The strings are used elsewhere in
// the class to reach the methods, so renaming a method means changing its entry and the places
// that pass its name.
void PlayerGFX::Reflect(TypeInfo<PlayerGFX>& t) {
    t.field("playerHolder", &PlayerGFX::playerHolder);
    t.field("player", &PlayerGFX::player);
    t.field("GFXAnim", &PlayerGFX::GFXAnim);
    t.field("animRifle", &PlayerGFX::animRifle).doc("animator controller while a primary gun is shown");
    t.field("animPistol", &PlayerGFX::animPistol).doc("animator controller while a secondary gun is shown");
    t.field("GFXMesh", &PlayerGFX::GFXMesh);
    t.field("OtherGFX", &PlayerGFX::OtherGFX);
    t.field("OtherSkinnedGFX", &PlayerGFX::OtherSkinnedGFX);
    t.field("Chest", &PlayerGFX::Chest);
    t.field("cc", &PlayerGFX::cc);
    t.field("MuzzlePos", &PlayerGFX::MuzzlePos);
    t.field("MuzzlePosPistol", &PlayerGFX::MuzzlePosPistol);
    t.field("currentMuzzle", &PlayerGFX::currentMuzzle);
    t.field("inipos_GFX", &PlayerGFX::inipos_GFX).doc("animated body's local position at rest");
    t.field("kickPos_GFX", &PlayerGFX::kickPos_GFX).doc("animated body's local position at a kick's height");
    t.field("Controller", &PlayerGFX::Controller);
    t.field("PlayerCollider", &PlayerGFX::PlayerCollider);
    t.field("nametag", &PlayerGFX::nametag);
    t.field("Name", &PlayerGFX::Name);
    t.field("CurrentWeapon", &PlayerGFX::CurrentWeapon);
    t.field("laserStarts", &PlayerGFX::laserStarts);
    t.field("Laser", &PlayerGFX::Laser);
    t.field("netView", &PlayerGFX::netView);
    t.field("IsShoot", &PlayerGFX::IsShoot);
    t.field("IsAim", &PlayerGFX::IsAim);
    t.field("IsPointAim", &PlayerGFX::IsPointAim);
    t.field("fireRate", &PlayerGFX::fireRate).doc("seconds between mirrored shots");
    t.field("fire_timer", &PlayerGFX::fire_timer);
    t.field("gunSoundIndex", &PlayerGFX::gunSoundIndex);
    t.field("Downed", &PlayerGFX::Downed);
    t.field("Reloading", &PlayerGFX::Reloading);
    t.field("ReviveCollider_", &PlayerGFX::ReviveCollider_);
    t.field("footstepAudio", &PlayerGFX::footstepAudio);
    t.field("blobShadow", &PlayerGFX::blobShadow);
    t.field("lineRend", &PlayerGFX::lineRend);
    t.field("startpos", &PlayerGFX::startpos);
    t.field("endpos", &PlayerGFX::endpos);
    t.field("NotificationUI", &PlayerGFX::NotificationUI);
    t.field("NotificationUIText", &PlayerGFX::NotificationUIText);
    t.field("currentPingPos", &PlayerGFX::currentPingPos);
    t.field("HasPing", &PlayerGFX::HasPing);
    t.field("RiotShieldCollider", &PlayerGFX::RiotShieldCollider);
    t.field("Adrenaline_Revive", &PlayerGFX::Adrenaline_Revive);
    t.field("source", &PlayerGFX::source);
    t.field("doorBangSound", &PlayerGFX::doorBangSound).doc("clip played when a kick moves something");
    t.field("wooshKick", &PlayerGFX::wooshKick).doc("clip of the kick's swing");
    t.field("primary", &PlayerGFX::primary);
    t.field("secondary", &PlayerGFX::secondary);
    t.field("onPrimary", &PlayerGFX::onPrimary);
    t.field("curGunindex", &PlayerGFX::curGunindex);
    t.field("Kicking", &PlayerGFX::Kicking);
    t.field("kickSoundPlayed", &PlayerGFX::kickSoundPlayed);
    t.field("lerp_kick", &PlayerGFX::lerp_kick);
    t.field("stepTimer", &PlayerGFX::stepTimer).doc("seconds to the next footstep");
    t.field("syncedFloats", &PlayerGFX::syncedFloats).doc("animator floats sent with the pose");
    t.field("syncedBools", &PlayerGFX::syncedBools).doc("animator bools sent with the pose");

    // Each name is the string an owner's operation passes to Send or RPC. The arguments sent must
    // match the handler's parameters in order: WeaponSwitch sends a bool, a float and an int32_t,
    // as WeaponSwitchRPC expects.
    t.rpc("WeaponSetupRPC", &PlayerGFX::WeaponSetupRPC);
    t.rpc("SetFireRateRPC", &PlayerGFX::SetFireRateRPC);
    t.rpc("WeaponSwitchAnimRPC", &PlayerGFX::WeaponSwitchAnimRPC);
    t.rpc("WeaponSwitchRPC", &PlayerGFX::WeaponSwitchRPC);
    t.rpc("KickAnimRPC", &PlayerGFX::KickAnimRPC);
    t.rpc("DoorBangSoundRPC", &PlayerGFX::DoorBangSoundRPC);
    t.rpc("IsShootTrue", &PlayerGFX::IsShootTrue);
    t.rpc("IsShootFalse", &PlayerGFX::IsShootFalse);
    t.rpc("IsAimTrue", &PlayerGFX::IsAimTrue);
    t.rpc("IsAimFalse", &PlayerGFX::IsAimFalse);
    t.rpc("IsPointAimTrue", &PlayerGFX::IsPointAimTrue);
    t.rpc("IsPointAimFalse", &PlayerGFX::IsPointAimFalse);
    t.rpc("HookStartRPC", &PlayerGFX::HookStartRPC);
    t.rpc("HookEndRPC", &PlayerGFX::HookEndRPC);
    t.rpc("ShootGrappleRPC", &PlayerGFX::ShootGrappleRPC);
    t.rpc("PlaceRPC", &PlayerGFX::PlaceRPC);
    t.rpc("VaultRPC", &PlayerGFX::VaultRPC);
    t.rpc("DetonateRPC", &PlayerGFX::DetonateRPC);
    t.rpc("ReloadRPC", &PlayerGFX::ReloadRPC);
    t.rpc("ThrowAnimationGFXRP", &PlayerGFX::ThrowAnimationGFXRP);
    t.rpc("KnifeAnimationGFXRP", &PlayerGFX::KnifeAnimationGFXRP);
    t.rpc("OpenShieldRPC", &PlayerGFX::OpenShieldRPC);
    t.rpc("RiotShieldOpenRPC", &PlayerGFX::RiotShieldOpenRPC);
    t.rpc("RiotShieldCloseRPC", &PlayerGFX::RiotShieldCloseRPC);
    t.rpc("PhoneOpenRPC", &PlayerGFX::PhoneOpenRPC);
    t.rpc("PhoneCloseRPC", &PlayerGFX::PhoneCloseRPC);
    t.rpc("TakeDamageRPC", &PlayerGFX::TakeDamageRPC);
    t.rpc("DownedRPC", &PlayerGFX::DownedRPC);
    t.rpc("GetReviveRPC", &PlayerGFX::GetReviveRPC);
    t.rpc("ReviveRPC", &PlayerGFX::ReviveRPC);
    t.rpc("GFXOff", &PlayerGFX::GFXOff);
    t.rpc("OpenNotificationUIRPC", &PlayerGFX::OpenNotificationUIRPC);

    // These can be started by name after a delay. A kick, for example, schedules KickSound,
    // ForceKick, StopKick and LayerBack this way, and none of the methods run by Invoke here take
    // arguments.
    t.invokable("SetName", &PlayerGFX::SetName);
    t.invokable("LayerBack", &PlayerGFX::LayerBack);
    t.invokable("StopKick", &PlayerGFX::StopKick);
    t.invokable("KickSound", &PlayerGFX::KickSound);
    t.invokable("ForceKick", &PlayerGFX::ForceKick);
    t.invokable("CloseNotification", &PlayerGFX::CloseNotification);
    t.invokable("FinishReload", &PlayerGFX::FinishReload);
    t.invokable("TakeDamage", &PlayerGFX::TakeDamage);
    t.invokable("GFXDisable", &PlayerGFX::GFXDisable);
}

// The answer is worked out at each call and not stored. It depends on netView, which is why Awake
// fills that before it asks.
bool PlayerGFX::IsMine() const {
    return ActsHere(netView.get());
}

// Compares the actor that sent the running call with the actor that owns the view. With owner 3, a
// call from 3 passes and one from 5 is logged and refused. Sender 0, a missing room service or a
// missing view also passes, so a handler called directly on this peer still works.
bool PlayerGFX::FromOwner() const {
    auto* rooms = world().GetService<net::RoomService>();
    net::NetworkView* view = netView.get();
    if (!rooms || !view || rooms->RpcSender() == 0) return true;
    if (rooms->RpcSender() == view->ownerActor()) return true;
    log::Warning("avatar \"{}\": refused a call from actor {}, not its owner {}", gameObject().name, rooms->RpcSender(),
                 view->ownerActor());
    return false;
}

// For calls without arguments; those with arguments use the view directly. Without a view nothing
// is sent and nothing runs, not even on this peer.
void PlayerGFX::Send(const char* method, RpcTarget target) {
    if (net::NetworkView* view = netView.get()) view->RPC(method, target, ValueList{});
}

// Set up in Awake, before the operator's Start: on the other peers the operator must never start
// (it would register itself as the local player there).
void PlayerGFX::Awake() {
    // A view assigned beforehand is kept. This has to precede the IsMine call below, which decides
    // the whole setup.
    if (!netView) netView = gameObject().GetComponent<net::NetworkView>();
    if (GameObject* body = GFXMesh.get()) {
        // The rig's bone colliders would join the operator's body on its own peer and block shots
        // elsewhere: the avatar is hit through `PlayerCollider` and blocked by `cc` instead.
        std::vector<Collider*> bones;
        body->GetComponentsInChildren(bones, true);
        for (Collider* bone : bones)
            if (!bone->isTrigger) bone->SetEnabled(false);
        // A scene that names no parts hides the whole body from its owner.
        if (OtherGFX.empty() && OtherSkinnedGFX.empty()) {
            // The list must be filled before SetupOwner runs, since that is what switches the
            // parts off. GFXON and GFXOFF later switch the same list, so with no parts named they
            // act on the whole body.
            std::vector<RenderComponent*> parts;
            body->GetComponentsInChildren(parts, true);
            for (RenderComponent* part : parts) OtherGFX.emplace_back(part);
        }
    }
    // The choice is made once, here: neither setup is run again if the player object later changes
    // owner.
    if (IsMine()) SetupOwner();
    else SetupOther();
    // A kick in a crowded room finds a few dozen colliders (walls, props, a ragdoll's bones).
    kicked_.reserve(64);
    // Hidden on every peer at first; DownedRPC shows it on the peers that do not own the avatar,
    // and ReviveRPC hides it again.
    Show(ReviveCollider_, false);
    if (LineRenderer* line = lineRend.get()) line->SetEnabled(false);
    if (RectTransform* marker = NotificationUI.get()) marker->gameObject().SetActive(false);
}

// Hides renderers one by one and leaves the GFXMesh object active, as Update still moves its
// transform during a kick. GFXON reverses the hiding for OtherGFX and the chest scale.
void PlayerGFX::SetupOwner() {
    Show(nametag, false);
    Show(Controller, true);
    if (CapsuleCollider* c = cc.get()) c->SetEnabled(false);
    for (const auto* list : {&OtherGFX, &OtherSkinnedGFX})
        for (const Ref<RenderComponent>& r : *list)
            if (RenderComponent* part = r.get()) part->SetEnabled(false);
    if (GameObject* chest = Chest.get()) chest->transform().SetLocalScale(Vec3{});
}

void PlayerGFX::SetupOther() {
    Show(nametag, true);
    Show(Controller, false);
    Show(GFXMesh, true);
    if (CapsuleCollider* c = cc.get()) c->SetEnabled(true);
    // The operator's own components share the player object's root with this avatar (one network
    // identity per spawned object): here they are switched off and the body follows the sync.
    if (Player* op = player.get()) {
        op->SetEnabled(false);
        if (CapsuleCollider* body = op->gameObject().GetComponent<CapsuleCollider>()) body->SetEnabled(false);
        if (FirstPersonBody* fps = op->gameObject().GetComponent<FirstPersonBody>()) fps->SetEnabled(false);
        // A dynamic body would fall and be pushed by contacts between two synced poses. Kinematic
        // and without gravity, it leaves the position to the sync.
        if (Rigidbody* rb = op->gameObject().GetComponent<Rigidbody>()) {
            rb->desc.isKinematic = true;
            rb->desc.useGravity = false;
        }
    }
}

// Until this runs m may be empty, so its users check it first. Without a profile service the
// stored name stays empty and SetName chooses a fallback. Only the owner sends its guns, because
// each peer's profile store holds that peer's own choice.
void PlayerGFX::Start() {
    m = world().FindObjectOfType<MissionHub>();
    onPrimary = true;
    std::string stored;
    if (auto* profile = world().GetService<ProfileStoreService>()) stored = profile->store().GetText(profile_keys::Name);
    Naming(stored);
    if (IsMine()) WeaponSwitchSetup();
}

void PlayerGFX::Naming(const std::string& name) {
    // The room takes the player's name when connecting; the tag reads the owner's back a second
    // later, and an owner without a room shows the name it was given.
    givenName_ = name;
    Invoke("SetName", 1.0f);
}

// Tries the room's name for the owning actor first, then the given name, then "Guest". It runs
// from a timer, so the label, the room and the view are looked up afresh and each may be missing.
void PlayerGFX::SetName() {
    TextMesh* label = Name.get();
    if (!label) return;
    std::string nick;
    auto* rooms = world().GetService<net::RoomService>();
    net::NetworkView* view = netView.get();
    if (rooms && view && rooms->client().InRoom())
        if (auto owner = rooms->client().FindPlayer(view->ownerActor())) nick = owner->name;
    // Start stores this peer's own profile name in givenName_ on every avatar, including those of
    // other players. Without the IsMine check, a remote player whose name is not found would carry
    // the local player's name.
    if (nick.empty() && IsMine()) nick = givenName_;
    label->text = nick.empty() ? "Guest" : nick;
}

void PlayerGFX::PlayLayer(const char* state, int layer) {
    if (Animator* a = GFXAnim.get()) a->Play(state, layer, kFromStart);
}

// Footsteps come first, so on the other peers they use the parameters SyncAnimator copied in the
// frame before. The shot timer comes after MirrorGun, so flag changes handled during that call
// already count in this frame.
void PlayerGFX::Update() {
    const float dt = world().time().deltaTime();
    Animator* anim = GFXAnim.get();

    // Footsteps: every 0.5 s on the move, every 1 s while aiming, none in the air.
    const float a = anim ? std::fabs(anim->GetFloat("moveX")) + std::fabs(anim->GetFloat("moveY")) : 0.0f;
    const bool inAir = anim && anim->GetBool("InAir");
    // The sum ignores direction: moveX 0.8 and moveY -0.6 give 1.4 and count as moving, while 0.5
    // and 0 count only when aiming. Standing still stops the timer without resetting it, so the
    // next step comes after the time that was left.
    if (a > 1.0f || (IsAim && a > 0.2f)) stepTimer -= dt;
    if (GameObject* shadow = blobShadow.get()) {
        // Brings angles above 180 to the negative side, so that a slight tilt either way is small:
        // 357 becomes -3 and keeps the shadow, 350 becomes -10 and hides it.
        float pitch = transform().eulerAngles().x;
        if (pitch > 180.0f) pitch -= 360.0f;
        shadow->SetActive(!inAir && std::fabs(pitch) < 5.0f);
    }
    // The timer can run below 0 in the air; the step then sounds in the first frame on the ground.
    // The interval starts anew and the overshoot is dropped.
    if (stepTimer < 0.0f && !inAir) {
        ++footsteps;
        if (SoundManager* steps = footstepAudio.get()) steps->PlaySound();
        stepTimer = IsAim ? 1.0f : 0.5f;
    }
    // Reads the parameter before the code below refreshes it, so a change made there shows one
    // frame later.
    Show(Adrenaline_Revive, anim && anim->GetBool("Reviving"));

    const bool mine = IsMine();
    if (mine) {
        if (anim)
            if (const Player* op = player.get()) anim->SetBool("Reviving", op->Reviving);
        MirrorGun();
        // At 6 per second the offset takes 1/6 s to go from rest to the kick's height. StopKick
        // clears Kicking after 0.5 s, so the body rises for 1/6 s, holds for about 1/3 s and sinks
        // for 1/6 s. Clamp01 keeps it between the two positions however long the frame.
        lerp_kick = Clamp01(lerp_kick + (Kicking ? 6.0f : -6.0f) * dt);
        if (GameObject* body = GFXMesh.get())
            body->transform().SetLocalPosition(inipos_GFX + (kickPos_GFX - inipos_GFX) * lerp_kick);
    } else {
        SyncAnimator();
    }

    // Runs before the shot test, so a flag received before the mission starts shows no shot.
    if (const MissionHub* hub = m.get(); hub && !hub->GameStarted) IsShoot = false;
    // Counts down even when nobody shoots, so the first shot after a pause comes at once. At most
    // one shot is shown per frame and the overshoot is not carried over: with fireRate 0.1 and
    // frames of 0.03 s the timer goes 0.07, 0.04, 0.01, -0.02, giving a shot every 0.12 s.
    fire_timer -= dt;
    if (fire_timer < 0.0f && IsShoot && !Downed && !Reloading) {
        fire_timer = fireRate;
        Shoot();
    }
    NotificationUpdate();
}

// Works on the owner's peer only, called from Update. With no operator or no gun it sends nothing
// and the remembered flags stay as they are.
void PlayerGFX::MirrorGun() {
    const Player* op = player.get();
    const HeldGun* gun = op ? op->currentGunScript.get() : nullptr;
    if (!gun) return;
    // Takes the remembered flag by reference and updates it before sending, so each change costs
    // one call. IsShooting going false, true, true, false sends two: IsShootTrue, then
    // IsShootFalse. The target is All because the owner's own avatar also takes its flags from the
    // handlers.
    auto mirror = [&](bool now, bool& sent, const char* on, const char* off) {
        if (now == sent) return;
        sent = now;
        Send(now ? on : off, RpcTarget::All);
    };
    mirror(gun->IsShooting, sentShoot_, "IsShootTrue", "IsShootFalse");
    mirror(gun->Aiming, sentAim_, "IsAimTrue", "IsAimFalse");
    mirror(gun->PointAim, sentPointAim_, "IsPointAimTrue", "IsPointAimFalse");
}

// The owner's operator writes the avatar's parameters each frame; they ride with the pose snapshots
// and the other peers' avatars play them.
void PlayerGFX::SyncAnimator() {
    auto* sync = gameObject().GetComponent<net::TransformSync>();
    Animator* anim = GFXAnim.get();
    if (!sync || !anim) return;
    // A name the sync has no value for, or one holding another type, is passed over, and the
    // animator keeps what it had.
    for (const std::string& name : syncedFloats)
        if (const Value* v = sync->Parameter(name))
            if (const float* f = std::get_if<float>(v)) anim->SetFloat(name, *f);
    for (const std::string& name : syncedBools)
        if (const Value* v = sync->Parameter(name))
            if (const bool* b = std::get_if<bool>(v)) anim->SetBool(name, *b);
}

// Does three separate jobs: publishes the owner's animator parameters, redraws the hook line and
// redraws the laser. Publishing here rather than in Update lets the values set during this frame's
// Update go out too.
void PlayerGFX::LateUpdate() {
    if (IsMine())
        if (auto* sync = gameObject().GetComponent<net::TransformSync>())
            if (const Animator* anim = GFXAnim.get()) {
                // The value types matter: SyncAnimator accepts only a float for these names and
                // only a bool for those below. Both ends walk the same two lists, so a new
                // parameter must be added to the list of its type.
                for (const std::string& name : syncedFloats) sync->SetParameter(name, Value(anim->GetFloat(name)));
                for (const std::string& name : syncedBools) sync->SetParameter(name, Value(anim->GetBool(name)));
            }

    // The near end follows startpos, so the line is redrawn each frame while enabled. The far end
    // stays where HookStartRPC put it.
    if (LineRenderer* line = lineRend.get(); line && line->enabled()) {
        line->SetPositionCount(2);
        if (const GameObject* start = startpos.get()) line->SetPosition(0, start->transform().position());
        line->SetPosition(1, endpos);
    }

    LineRenderer* laser = Laser.get();
    if (!laser) return;
    // Switched off first, so each early return below leaves the laser hidden and only the full
    // path shows it.
    laser->SetEnabled(false);
    if (IsMine() || !IsPointAim) return;
    const GameObject* from = At(laserStarts, curGunindex);
    const GameObject* model = At(CurrentWeapon, curGunindex);
    if (!from || !model) return;
    // Under night vision a coloured laser would vanish in the green: it shows white.
    if (!localOperator_)
        for (Player* op : world().FindObjectsOfType<Player>())
            if (op->isActiveAndEnabled()) localOperator_ = op;
    // The search above can pick this peer's operator because SetupOther disables those of the
    // other players. It is repeated on each laser frame until one is found, then the reference is
    // reused.
    const Player* local = localOperator_.get();
    if (local && local->NVEnabled && (laser->startColor != Color::White() || laser->endColor != Color::White()))
        laser->startColor = laser->endColor = Color::White();
    const Vec3 start = from->transform().position();
    const Vec3 dir = model->transform().forward();
    Vec3 end = start + dir * 50.0f;
    // The ray stops where this peer's own gun would hit: its enemy mask.
    RaycastHit hit;
    // Without a local gun there is no mask and no ray is cast; then, as when nothing is hit, the
    // laser keeps its full length of 50.
    const HeldGun* localGun = local ? local->currentGunScript.get() : nullptr;
    if (auto* physics = PhysicsService::Of(world()); physics && localGun)
        if (physics->Raycast(start, dir, hit, 50.0f, localGun->enemylayer)) end = hit.point;
    laser->SetEnabled(true);
    laser->SetPositionCount(2);
    laser->SetPosition(0, start);
    laser->SetPosition(1, end);
}

// Called by Update on every peer, the owner's included. The owner gets only the count and the
// gesture; flash, sound and tracers are for the others.
void PlayerGFX::Shoot() {
    ++shotsShown;
    if (!IsMine()) {
        const GameObject* muzzle = currentMuzzle.get();
        // With no muzzle set, the effects come from the avatar's own position and rotation.
        const Vec3 at = muzzle ? muzzle->transform().position() : transform().position();
        const Quat rot = muzzle ? muzzle->transform().rotation() : transform().rotation();
        // An empty pool slot skips its effect: the shot still shows on the body.
        if (GameObject* flash = SimplePool::GiveObj(world(), 1)) {
            flash->transform().SetPositionAndRotation(at, rot);
            flash->SetActive(true);
        }
        if (GameObject* sound = SimplePool::GiveObj(world(), 0)) {
            // Index and position are set before the object is activated, so whatever runs on
            // activation finds them in place.
            if (auto* gs = sound->GetComponent<GunSoundManager>()) gs->soundIndex = gunSoundIndex;
            sound->transform().SetPositionAndRotation(at, rot);
            sound->SetActive(true);
        }
        Random& random = world().random();
        // The shotgun shows 8 tracers, each turned by up to 5 either way on each axis, whether
        // aiming or not. Other guns show one, turned by up to 2, or exactly along the muzzle when
        // aiming.
        const int tracers = gunSoundIndex == kShotgunSound ? 8 : 1;
        const float spread = gunSoundIndex == kShotgunSound ? 5.0f : (IsAim ? 0.0f : 2.0f);
        for (int i = 0; i < tracers; ++i) {
            GameObject* tracer = SimplePool::GiveObj(world(), 3);
            if (!tracer) continue;
            const Vec3 turn{random.Range(-spread, spread), random.Range(-spread, spread), random.Range(-spread, spread)};
            // The random turn is multiplied on the right, so it is relative to the muzzle's
            // direction and not to the world's axes.
            tracer->transform().SetPositionAndRotation(at, rot * Quat::Euler(turn));
            tracer->SetActive(true);
            ++tracersShown;
        }
    }
    PlayLayer("Shoot", 1);
}

// Hides marker and label first and shows them again only if all checks pass, so a return on the
// way leaves them hidden. OpenNotificationUIRPC supplies the point and localPlayer;
// CloseNotification ends the display by clearing HasPing.
void PlayerGFX::NotificationUpdate() {
    RectTransform* marker = NotificationUI.get();
    if (!marker) return;
    marker->gameObject().SetActive(false);
    if (UiText* label = NotificationUIText.get()) label->gameObject().SetActive(false);
    if (!HasPing) return;
    const Player* local = localPlayer.get();
    const Camera* view = local ? local->cam.get() : nullptr;
    if (!view) return;
    const Vec3 eye = view->transform().position();
    // A point behind the camera would project mirrored onto the screen.
    if (Vec3::Dot(view->transform().forward(), currentPingPos - eye) <= 0.0f) return;
    const Vec3 screen = view->WorldToScreenPoint(currentPingPos);
    const UiRect size = marker->ScreenRect();
    const float w = size.size.x, h = size.size.y;
    const float sw = static_cast<float>(view->pixelWidth()), sh = static_cast<float>(view->pixelHeight());
    // Keeps half the marker's size free at each edge. On a screen 1920 wide, a marker 100 wide
    // stays between 50 and 1870, so a point at 1900 is drawn at 1870. The max keeps the upper
    // bound from falling below the lower when the marker is larger than the screen: 300 wide on
    // 200 gives 150 for both.
    const Vec2 clamped{Clamp(screen.x, w * 0.5f, std::max(w * 0.5f, sw - w * 0.5f)),
                       Clamp(screen.y, h * 0.5f, std::max(h * 0.5f, sh - h * 0.5f))};
    marker->gameObject().SetActive(true);
    if (UiText* label = NotificationUIText.get()) label->gameObject().SetActive(true);
    markerScreen = clamped;
    PlaceOnScreen(*marker, clamped);
}

void PlayerGFX::PlaceOnScreen(RectTransform& marker, Vec2 pixels) {
    // Anchored at the screen's lower left corner, so the anchored position is the point itself.
    const Canvas* canvas = marker.canvas();
    // Pixels are divided by the canvas scale to get canvas units: at scale 2, pixel 1870 becomes
    // 935. With no canvas or a scale that is not positive, 1 is used, which avoids a division by
    // zero.
    const float scale = canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
    marker.anchorMin = marker.anchorMax = Vec2{0, 0};
    marker.anchoredPosition = pixels / scale;
}

} // namespace kestrel
