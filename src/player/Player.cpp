/*
 * Sets up the operator when it starts and then drives it once per frame in a fixed order. Start
 * gathers the components and the hub's shared objects, and stores the base speed that later frames
 * work from. Update reads the input, puts the body's flags back to their defaults and runs the
 * steps for speed, vault, kick, lean, knife, weapon, commands, revive and gadgets, with flags such
 * as Vaulting, IsAction and OnRappel as shared state. The drag step comes last, so it judges
 * landings and fall damage by the flags as those steps left them.
 */
#include "player/Player.h"
#include "player/SoundCamshakeRadius.h"

#include "ai/AllyAI.h"

#include <cmath>

#include "common/DetectObstruction.h"
#include "common/MissionHub.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "player/DamageFeedback.h"
#include "player/FirstPersonBody.h"
#include "player/PickUpColliders.h"
#include "player/PlayerGFX.h"
#include "player/WeaponManager.h"
#include "common/HeldGun.h"
#include "platform/anim/Animator.h"
#include "platform/fx/CameraShake.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Camera.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "common/ProfileKeys.h"
#include "platform/ui/UiText.h"
#include "common/HudTags.h"

namespace kestrel {

void Player::Reflect(TypeInfo<Player>& t) {
    t.field("currentSpeed", &Player::currentSpeed).doc("walking force factor; the scene value is the base speed");
    t.field("default_speed", &Player::default_speed);
    t.field("Slowed", &Player::Slowed);
    t.field("dragAir", &Player::dragAir).doc("per second");
    t.field("dragGround", &Player::dragGround).doc("per second");
    t.field("input_x", &Player::input_x);
    t.field("input_y", &Player::input_y);
    t.field("gravityForce", &Player::gravityForce).doc("extra downward force factor while airborne");
    t.field("cam", &Player::cam);
    t.field("camshake", &Player::camshake);
    t.field("AllSolids", &Player::AllSolids);
    t.field("LeanCamera", &Player::LeanCamera);
    t.field("LeanWeapon", &Player::LeanWeapon);
    t.field("cc", &Player::cc);
    t.field("rb", &Player::rb);
    t.field("rbfps", &Player::rbfps);
    t.field("playerGFX", &Player::playerGFX);
    t.field("soundCamshake", &Player::soundCamshake);
    t.field("GFX", &Player::GFX);
    t.field("GFXAnim", &Player::GFXAnim);
    t.field("CamRotation", &Player::CamRotation);
    t.field("lean_left", &Player::lean_left);
    t.field("lean_right", &Player::lean_right);
    t.field("vaultLow", &Player::vaultLow);
    t.field("vaultUp", &Player::vaultUp);
    t.field("vault_time", &Player::vault_time).doc("seconds");
    t.field("vault_cd", &Player::vault_cd);
    t.field("vaultcooldown", &Player::vaultcooldown);
    t.field("vaultposref", &Player::vaultposref);
    t.field("currentposref", &Player::currentposref);
    t.field("playerpos", &Player::playerpos);
    t.field("Vaulting", &Player::Vaulting);
    t.field("t_vault", &Player::t_vault);
    t.field("vaulInputTimer", &Player::vaulInputTimer).doc("seconds");
    t.field("noGunAction", &Player::noGunAction);
    t.field("Kicking", &Player::Kicking);
    t.field("kick_cd", &Player::kick_cd).doc("seconds");
    t.field("IsAction", &Player::IsAction);
    t.field("currentGun", &Player::currentGun);
    t.field("currentGunScript", &Player::currentGunScript);
    t.field("hasPickup", &Player::hasPickup);
    t.field("curPickup", &Player::curPickup);
    t.field("lastGroundedPos", &Player::lastGroundedPos);
    t.field("lastGrounded_timer", &Player::lastGrounded_timer);
    t.field("fallDamageTimer", &Player::fallDamageTimer).doc("seconds airborne");
    t.field("kickAnchor", &Player::kickAnchor).doc("world point the kick prompt is shown over");
    t.field("knifeColor", &Player::knifeColor);
    t.field("health", &Player::health);
    t.field("Downed", &Player::Downed);
    t.field("god", &Player::god).doc("hits take no health");
    t.field("hpText", &Player::hpText);
    t.field("canvasAnims", &Player::canvasAnims);
    t.field("camshake_damage", &Player::camshake_damage);
    t.field("damageFeedback", &Player::damageFeedback);
    t.field("playerDamageCol", &Player::playerDamageCol);
    t.field("flash_detect", &Player::flash_detect);
    t.field("Revives", &Player::Revives).doc("revives this operator can still give in the mission");
    t.field("detectRevive", &Player::detectRevive);
    t.field("reviveTimer", &Player::reviveTimer).doc("seconds spent on the current revive");
    t.field("Reviving", &Player::Reviving);
    t.field("pv", &Player::pv);
    t.field("Gadgets", &Player::Gadgets);
    t.field("GadgetsAnim", &Player::GadgetsAnim);
    t.field("GadgetsInAnimation", &Player::GadgetsInAnimation);
    t.field("IsUsingMinicam", &Player::IsUsingMinicam);
    t.field("adrenaline_speed", &Player::adrenaline_speed);
    t.field("OnRappel", &Player::OnRappel);
    t.field("IsRappelling", &Player::IsRappelling);
    t.field("StartRappelJump", &Player::StartRappelJump);
    t.field("IsDroning", &Player::IsDroning);
    t.field("NVEnabled", &Player::NVEnabled);
    t.field("Rappel_ForwardDetect", &Player::Rappel_ForwardDetect);
    // Start and Slow schedule some of these by name, so the strings passed to Invoke,
    // InvokeRepeating and CancelInvoke have to match the ones registered here.
    t.invokable("StopSlow", &Player::StopSlow);
    t.invokable("StopKick", &Player::StopKick);
    t.invokable("KnifeCheck", &Player::KnifeCheck);
    t.invokable("DieOutOfBounds", &Player::DieOutOfBounds);
    t.invokable("Slow", &Player::Slow);
    t.invokable("TakeDamage", &Player::TakeDamage);
    t.rpc("DownedRPC", &Player::DownedRPC);
    t.invokable("Revive", &Player::Revive);
    t.invokable("GetFlashed", &Player::GetFlashed);
    t.invokable("GetFlashedUnconditionally", &Player::GetFlashedUnconditionally);
    t.invokable("StopFlash", &Player::StopFlash);
    t.invokable("Hitmarker", &Player::Hitmarker);
    t.invokable("Holster", &Player::Holster);
    t.invokable("GadgetsActive", &Player::GadgetsActive);
    t.invokable("UnHolster", &Player::UnHolster);
    t.invokable("SwitchWeapon", &Player::SwitchWeapon);
    t.invokable("ForceGetOutDrone", &Player::ForceGetOutDrone);
    t.invokable("SurrenderEnemyCheck", &Player::SurrenderEnemyCheck);
    t.field("KnifeDetect", &Player::KnifeDetect);
    t.field("KnifeGO", &Player::KnifeGO);
    t.field("KnifeAnim", &Player::KnifeAnim);
    t.field("CommandOpen", &Player::CommandOpen);
    t.field("gadget1", &Player::gadget1);
    t.field("gadget2", &Player::gadget2);
    t.field("Ally", &Player::Ally);
    t.field("hitPoint", &Player::hitPoint);
    t.field("hitNormal", &Player::hitNormal);
    t.invokable("KnifeHit", &Player::KnifeHit);
    t.invokable("OpenCommandBox", &Player::OpenCommandBox);
    t.invokable("Command", &Player::Command);
    t.invokable("AllyMove", &Player::AllyMove);
    t.invokable("AllyWatch", &Player::AllyWatch);
    t.invokable("AllyFollow", &Player::AllyFollow);
    t.invokable("AllyStop", &Player::AllyStop);
    t.invokable("AllyGadget1", &Player::AllyGadget1);
    t.invokable("AllyGadget2", &Player::AllyGadget2);
    t.invokable("TeleportAI", &Player::TeleportAI);
    t.invokable("CoverEyes", &Player::CoverEyes);
    t.invokable("HandFly", &Player::HandFly);
    ReflectGadgets(t);
}

void Player::Start() {
    manager = world().FindObjectOfType<MissionHub>();
    InvokeRepeating("SurrenderEnemyCheck", 1.0f, 0.5f);
    InvokeRepeating("KnifeCheck", 1.0f, 0.5f);
    for (const Ref<GameObject>& model : GadgetsInAnimation)
        if (GameObject* g = model.get()) g->SetActive(false);
    if (GameObject* knife = KnifeGO.get()) {
        // Shown once now, as the gadget hands are, so its animator takes its controller at load.
        knife->SetActive(true);
        knife->SetActive(false);
    }
    world().time().SetTimeScale(1.0f);
    world().time().SetFixedDeltaTime(0.02f);
    // The scene's speed has to be saved before the first Update, because UpdateSpeed overwrites
    // currentSpeed each frame.
    default_speed = currentSpeed;
    rb = GetComponent<Rigidbody>();
    rbfps = GetComponent<FirstPersonBody>();
    if (!pv) pv = GetComponentInParent<net::NetworkView>();
    if (GameObject* hands = Gadgets.get()) {
        // Shown once now, so their animator takes its controller at load rather than at the first gadget.
        hands->SetActive(true);
        hands->SetActive(false);
    }
    // Holds the gun actions back from the start, since noGunAction is worked out from this flag;
    // within this method only joining a running mission lifts it again.
    IsAction = true;
    // Until the first grounded sample the start point is the safe place to return to.
    lastGroundedPos = transform().position();
    if (!hpText) hpText = FindHudText(world(), hud_tags::Health);
    if (!canvasAnims)
        if (GameObject* overlay = FindHudObject(world(), hud_tags::Anim)) canvasAnims = overlay->GetComponent<Animator>();
    if (MissionHub* m = manager.get()) {
        audioManager = m->audioManager;
        m->player = this;
        m->UpdateAbilities();
        AllSolids = m->WallFloorGlassAllSolids;
        // An operator created after the start (a test range without a mission flow) joins the running
        // mission: it chooses no map, and nothing would clear its idle flag, so it starts free.
        if (m->GameStarted) IsAction = false;
        else m->SetMap();
    }
    PrewarmThrowables();
    if (!wep) wep = GetComponentInChildren<WeaponManager>(true);
    if (!damageFeedback) damageFeedback = GetComponentInChildren<DamageFeedback>(true);
    if (WeaponManager* w = wep.get()) {
        int32_t gun = 0;
        if (auto* profile = world().GetService<ProfileStoreService>()) gun = profile->store().GetInt(profile_keys::CurrentGun);
        w->SetWeapon(gun, true);
    }
    if (MissionHub* m = manager.get())
        for (const Ref<GameObject>& command : m->Commands)
            if (GameObject* c = command.get()) c->SetActive(false);
}

bool Player::grounded() const {
    const FirstPersonBody* body = rbfps.get();
    return body && body->m_IsGrounded;
}

// Asks for the whole hierarchy, so a gun under a hidden parent counts as put away even when its
// own object is active.
bool Player::GunDrawn() const {
    const GameObject* gun = currentGun.get();
    return gun && gun->activeInHierarchy();
}

void Player::Update() {
    // Going with its room (a lost connection): its body is already gone, so nothing drives it.
    if (gameObject().destroyPending()) return;
    const float dt = world().time().deltaTime();
    const InputState& in = world().input();
    UpdateCamshake();
    PickUpColliderUpdate();
    UpdateAvatar(dt);
    // The calls above this line still find last frame's axes in these fields; the steps below get
    // the current ones.
    input_x = in.GetAxisRaw("Horizontal");
    input_y = in.GetAxisRaw("Vertical");
    UpdateHealth();

    Rigidbody* body = rb.get();
    FirstPersonBody* fps = rbfps.get();
    // Multiplying by 60 * dt keeps the push per second the same at different frame rates: at 60
    // frames per second a call adds gravityForce, at 30 twice as much.
    if (body && !grounded()) body->AddForce(Vec3{0.0f, -60.0f * dt * gravityForce, 0.0f});
    // The flag is cleared here and set again two lines down, so a finished vault leaves the body
    // free without having to undo anything. Vaulting still has its value from before this frame's
    // UpdateVault.
    if (body) body->desc.isKinematic = false;
    if (fps) fps->CanMove = fps->canrotate;
    if (body && Vaulting) body->desc.isKinematic = true;

    if (CapsuleCollider* capsule = cc.get()) {
        // Standing up again takes time: from 0.5 the capsule grows by 5 per second and reaches 2
        // after 0.3 s. The line below holds it at 0.5 for as long as a vault or the rope lasts.
        capsule->height = Clamp(capsule->height + dt * 5.0f, 0.0f, 2.0f);
        if (Vaulting || OnRappel) capsule->height = 0.5f;
    }

    UpdateSpeed();
    // Worked out before the vault and kick steps, so it reflects the action state they start from.
    noGunAction = Vaulting || IsAction;
    UpdateVault(dt);
    UpdateKick(dt);
    UpdateLean(dt);
    UpdateKnife();
    UpdateWeaponSwitch();
    UpdateCommands();
    UpdateRevive(dt);
    UpdateGadgets(dt);
    UpdateDrag();
}

// Starting from the base speed each frame lets an effect end simply by clearing its flag.
void Player::UpdateSpeed() {
    // Each rule that applies replaces the ones before it: the factors never multiply.
    currentSpeed = default_speed;
    if (adrenaline_speed) currentSpeed = default_speed * 1.3f;
    const HeldGun* gun = currentGunScript.get();
    if (gun && gun->enabled() && gun->Aiming) currentSpeed = gun->PointAim ? default_speed / 1.7f : default_speed / 3.0f;
    // With a base of 6, adrenaline gives 7.8 and aiming without PointAim gives 2, yet either
    // becomes 3 once slowed. Being slowed therefore raises the speed of an operator who was aiming
    // that way.
    if (Slowed) currentSpeed = default_speed * 0.5f;
    if (Downed) currentSpeed = default_speed * 0.5f;
}

void Player::UpdateCamshake() {
    CameraShake* shake = camshake.get();
    if (!shake) return;
    // The base values are written first each frame, so the firing shake ends by itself when
    // IsShootingLocal goes false; without a gun they stay as set here.
    shake->defaultPositionInfluence = {0.15f, 0.15f, 0.15f};
    shake->defaultRotationInfluence = {1, 1, 1};
    const HeldGun* gun = currentGunScript.get();
    if (!gun) return;
    if (gun->IsShootingLocal) {
        shake->defaultPositionInfluence = {0.1f, 0.1f, 0.1f};
        shake->defaultRotationInfluence = gun->Aiming ? Vec3{1, 1, 50} : Vec3{1, 1, 30};
    }
    // Runs after the firing case and replaces only its position part: firing while aiming ends up
    // with position {0.05, 0.05, 0.3} and rotation {1, 1, 50}.
    if (gun->Aiming) shake->defaultPositionInfluence = {0.05f, 0.05f, 0.3f};
}

void Player::UpdateDrag() {
    const float dt = world().time().deltaTime();
    const bool onGround = grounded();
    Rigidbody* body = rb.get();
    if (body) {
        body->desc.drag = onGround ? dragGround : dragAir;
        // On the rope the drag ignores ground and air: 2 with a wall in front, 0.2 without one or
        // without a detector.
        if (OnRappel) {
            const DetectObstruction* wall = Rappel_ForwardDetect.get();
            body->desc.drag = wall && wall->Obstruction ? 2.0f : 0.2f;
        }
    }

    lastGrounded_timer -= dt;
    // The timer keeps running below zero in the air, so the first grounded frame after a long fall
    // is saved at once; on steady ground the saved point is renewed about every 2 s.
    if (lastGrounded_timer < 0.0f && onGround) {
        lastGroundedPos = transform().position();
        lastGrounded_timer = 2.0f;
    }

    fallDamageTimer += dt;
    // This has to come before the reset below, which clears the timer in the same landing frame,
    // so one landing hurts once. A fall of 1 s passes on 70 damage, 1.5 s passes on 105, and
    // anything up to 0.8 s costs nothing.
    if (fallDamageTimer > 0.8f && onGround) TakeDamage(static_cast<int32_t>(fallDamageTimer * 70.0f));
    const FirstPersonBody* fps = rbfps.get();
    // The rope, a vault and a locked view also clear the timer, so time spent off the ground in
    // those states isn't counted as a fall.
    if (onGround || IsRappelling || Vaulting || (fps && !fps->canrotate)) fallDamageTimer = 0.0f;
}

void Player::Slow(int32_t slowTime) {
    Slowed = true;
    // A fresh slow restarts the time: an earlier, shorter one must not end it.
    CancelInvoke("StopSlow");
    // The new time counts even when it is shorter: Slow(1) called one second into Slow(5) ends the
    // slowing after two seconds in all, not five.
    Invoke("StopSlow", static_cast<float>(slowTime));
}

void Player::DieOutOfBounds() {
    TakeDamage(500);
    // The move doesn't depend on what TakeDamage did, so an operator with god set is brought back
    // as well.
    transform().SetPosition(lastGroundedPos);
    // Without this the falling speed would carry on from the restored position.
    if (Rigidbody* body = rb.get()) body->SetVelocity(Vec3{});
}

} // namespace kestrel
