/*
 * Sets the gun up, runs its frame and takes it through draw, ready and holster. Awake fixes the
 * hip position and field of view; the first DrawGun calls SetupFirst, which finds the operator,
 * the mission and the HUD and loads the magazine. DrawGun clears the world's shared flag and
 * freezes the animator, and GameStart or Unholster undoes both. While the flag is clear Update
 * stops after the walk animation and the magazine count; once it is set, a frame goes through
 * timers, firing, sights, aim, magazine check and reload in that order.
 */
#include "weapons/GunScript.h"

#include <cmath>

#include "ai/EnemyAI.h"
#include "common/ProfileKeys.h"
#include "common/MissionHub.h"
#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/core/Service.h"
#include "platform/core/World.h"
#include "platform/fx/CameraShake.h"
#include "platform/fx/Tweens.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "common/AudioManager.h"
#include "common/CanvasHolder.h"
#include "common/HudTags.h"
#include "player/SoundCamshakeRadius.h"

namespace kestrel {

namespace {
/// Hip field of view before the body-camera widening, degrees.
constexpr float kHipFov = 60.0f;

/// The flag every gun of a world shares. Kept per world so that peers side by side in one process do
/// not draw each other's guns.
struct GunsShared final : Service {
    // Starts false, so no gun reacts to input before GameStart or Unholster has run.
    bool activated = false;
};
} // namespace

// Adds the service on the first request, so no set-up step is needed. Each gun keeps the address
// of this flag from Awake on, so the service has to stay in place for as long as guns exist.
bool& GunScript::Activated(World& world) {
    GunsShared* shared = world.GetService<GunsShared>();
    if (!shared) shared = &world.AddService<GunsShared>();
    return shared->activated;
}

void GunScript::Reflect(TypeInfo<GunScript>& t) {
    t.field("IsShotgun", &GunScript::IsShotgun).doc("nine pellets a shot, loads round by round");
    t.field("IsSniper", &GunScript::IsSniper).doc("leaves the scope after each shot, loads round by round");
    t.field("IsSniperNormal", &GunScript::IsSniperNormal).doc("scoped, reloads by magazine");
    t.field("IsPistol", &GunScript::IsPistol);
    t.field("FireRate", &GunScript::FireRate).doc("seconds between shots");
    t.field("fire_timer", &GunScript::fire_timer).doc("seconds until the next shot may leave");
    t.field("GunDamage", &GunScript::GunDamage).doc("damage of one ray on a body hit");
    t.field("enemylayer", &GunScript::enemylayer).doc("what the hit ray and laser hit");
    t.field("hipfire_error", &GunScript::hipfire_error).doc("largest hip-fire offset, viewport units");
    t.field("move_error", &GunScript::move_error).doc("extra offset per m/s of horizontal speed");
    t.field("Recoil_Vertical_Max", &GunScript::Recoil_Vertical_Max);
    t.field("Recoil_Vertical_Buildup", &GunScript::Recoil_Vertical_Buildup);
    t.field("Recoil_Vertical_Refresh_Time", &GunScript::Recoil_Vertical_Refresh_Time).doc("recovered per second");
    t.field("Recoil_Horizontal_Max", &GunScript::Recoil_Horizontal_Max);
    t.field("Recoil_Horizontal_Buildup", &GunScript::Recoil_Horizontal_Buildup);
    t.field("Recoil_Horizontal_Refresh_Time", &GunScript::Recoil_Horizontal_Refresh_Time).doc("recovered per second");
    t.field("verticalRecoil", &GunScript::verticalRecoil);
    t.field("horizontalRecoil", &GunScript::horizontalRecoil);
    t.field("Shake", &GunScript::Shake).doc("shake magnitude of a shot");
    t.field("Frequency", &GunScript::Frequency).doc("shake roughness of a shot");
    t.field("Length", &GunScript::Length).doc("shake fade-out, seconds");
    t.field("PlayShootAnimation", &GunScript::PlayShootAnimation);
    t.field("soundRange", &GunScript::soundRange).doc("metres hostiles hear a shot");
    t.field("GunSoundIndex", &GunScript::GunSoundIndex).doc("clip of the pooled gun-sound object");
    t.field("muzzlePos", &GunScript::muzzlePos);
    t.field("BloodImpact", &GunScript::BloodImpact);
    t.field("a", &GunScript::a);
    t.field("b", &GunScript::b);
    t.field("newVel", &GunScript::newVel);
    t.field("numberPenetrated", &GunScript::numberPenetrated);
    t.field("IsShooting", &GunScript::IsShooting);
    t.field("IsShootingLocal", &GunScript::IsShootingLocal);
    t.field("SoundAlert_timer", &GunScript::SoundAlert_timer);
    t.field("MagazineSize", &GunScript::MagazineSize).doc("rounds per magazine");
    t.field("currentammo", &GunScript::currentammo).doc("rounds loaded");
    t.field("magazines", &GunScript::magazines).doc("spare magazines (spare rounds when loading by round)");
    t.field("default_magazines", &GunScript::default_magazines);
    t.field("magazinesText", &GunScript::magazinesText);
    t.field("topBulletObject", &GunScript::topBulletObject);
    t.field("ReloadDuration", &GunScript::ReloadDuration).doc("seconds of a reload with rounds left");
    t.field("ReloadFullDuration", &GunScript::ReloadFullDuration).doc("seconds of an empty reload");
    t.field("ReloadAmmoDuration", &GunScript::ReloadAmmoDuration).doc("seconds until the rounds are in");
    t.field("ReloadSound", &GunScript::ReloadSound);
    t.field("ReloadNoAmmoLeftSound", &GunScript::ReloadNoAmmoLeftSound);
    t.field("Reloading", &GunScript::Reloading);
    t.field("reloadFull", &GunScript::reloadFull);
    t.field("reloadBullet", &GunScript::reloadBullet);
    t.field("reload_first", &GunScript::reload_first);
    t.field("CanMagCheck", &GunScript::CanMagCheck);
    t.field("MagCheckReverse", &GunScript::MagCheckReverse);
    t.field("checkClipLength", &GunScript::checkClipLength).doc("animation frames");
    t.field("reloadClipLength", &GunScript::reloadClipLength).doc("animation frames");
    t.field("ReloadInput", &GunScript::ReloadInput);
    t.field("CheckMagInput", &GunScript::CheckMagInput);
    t.field("Tweening", &GunScript::Tweening);
    t.field("magCheckInputTimer", &GunScript::magCheckInputTimer);
    t.field("magCheckTimer", &GunScript::magCheckTimer);
    t.field("Aiming", &GunScript::Aiming);
    t.field("PointAim", &GunScript::PointAim);
    t.field("ADSpos", &GunScript::ADSpos).doc("local position aimed through iron, red-dot, holo sights");
    t.field("ADSposACOG", &GunScript::ADSposACOG).doc("local position aimed through the ACOG");
    t.field("offsetBodyCam", &GunScript::offsetBodyCam).doc("hip local position of the body-camera look");
    t.field("inipos", &GunScript::inipos);
    t.field("ADStime", &GunScript::ADStime).doc("seconds to full aim");
    t.field("t", &GunScript::t);
    t.field("ADS_FOV", &GunScript::ADS_FOV).doc("degrees at full aim");
    t.field("FOVmultiplier", &GunScript::FOVmultiplier);
    t.field("aimIndex", &GunScript::aimIndex);
    t.field("aimindexTemp", &GunScript::aimindexTemp);
    t.field("ironSights", &GunScript::ironSights);
    t.field("scopeACOG_GO", &GunScript::scopeACOG_GO);
    t.field("ScopeRDS_GO", &GunScript::ScopeRDS_GO);
    t.field("ScopeHOLO_GO", &GunScript::ScopeHOLO_GO);
    t.field("rend", &GunScript::rend);
    t.field("rend2", &GunScript::rend2);
    t.field("ScopeCanvas", &GunScript::ScopeCanvas);
    t.field("pointAimTimer", &GunScript::pointAimTimer);
    t.field("lerpToShot", &GunScript::lerpToShot);
    t.field("Laser", &GunScript::Laser);
    t.field("LaserEnd", &GunScript::LaserEnd);
    t.field("speeddivision", &GunScript::speeddivision).doc("divides the body's speed for the walk");
    t.field("cam", &GunScript::cam);
    t.field("camshake", &GunScript::camshake);
    t.field("canvasHolder", &GunScript::canvasHolder);
    t.invokable("DrawGun", &GunScript::DrawGun);
    t.invokable("GameStart", &GunScript::GameStart);
    t.invokable("Unholster", &GunScript::Unholster);
    // The names registered here must stay the same as the strings used for timed calls, such as
    // "PointAimAlert" in GameStart and "ReloadAmmo" in CancelReload.
    t.invokable("Holster", &GunScript::Holster);
    t.invokable("CancelReload", &GunScript::CancelReload);
    t.invokable("CancelReloadAnimation", &GunScript::CancelReloadAnimation);
    t.invokable("RefillAmmo", &GunScript::RefillAmmo);
    t.invokable("SniperOpen", &GunScript::SniperOpen);
    t.invokable("SniperClose", &GunScript::SniperClose);
    t.invokable("PointAimAlert", &GunScript::PointAimAlert);
    t.invokable("ReloadAmmo", &GunScript::ReloadAmmo);
    t.invokable("FinishReload", &GunScript::FinishReload);
    t.invokable("ShotgunReload", &GunScript::ShotgunReload);
    t.invokable("ShotgunReloadFinish", &GunScript::ShotgunReloadFinish);
    t.invokable("FinishMagCheck", &GunScript::FinishMagCheck);
}

Camera* GunScript::Cam() const {
    return cam.get();
}

void GunScript::Awake() {
    activated_ = &Activated(world());
    if (Animator* animator = GetComponentInChildren<Animator>(true)) {
        anim = animator;
        // The animator stands still until GameStart or Unholster sets its speed to 1.
        animator->speed = 0.0f;
    }
    // Taken before any aiming moves the gun, since this is its hip position. The body-camera look
    // replaces it just below.
    inipos = transform().localPosition();
    FOVmultiplier = 1.0f;
    auto* store = world().GetService<ProfileStoreService>();
    if (store && store->store().GetInt(profile_keys::Effects, 0) == 1) {
        inipos = offsetBodyCam;
        FOVmultiplier = 1.3f;
    }
    // The player's field of view widens the hip and sight views alike; 60 degrees is what they were tuned at.
    if (store) {
        const float fov = store->store().GetFloat(profile_keys::FieldOfView, kHipFov);
        // A stored value outside 50 to 90 degrees, or one that is not finite, is ignored. The
        // factor multiplies the body-camera one: a setting of 75 gives 75 / 60 = 1.25, and with
        // the body-camera look 1.3 * 1.25 = 1.625, so the hip view becomes 97.5 degrees.
        if (std::isfinite(fov) && fov >= 50.0f && fov <= 90.0f) FOVmultiplier *= fov / kHipFov;
    }
    // The camera belongs to the operator; a gun model made as a prefab finds it there.
    if (!cam.get())
        if (Player* p = GetComponentInParent<Player>()) cam = p->cam.get();
    // Holster sets the same product, so a change to the hip view has to be made in both places.
    if (Camera* c = Cam()) c->desc.fieldOfView = kHipFov * FOVmultiplier;
    if (!Laser.get()) Laser = GetComponentInChildren<LineRenderer>(true);
}

// Runs once, from the first DrawGun rather than from Awake, and leaves the gun with a full
// magazine. What it finds in the parents and the world may be missing, so later code tests each
// reference before using it.
void GunScript::SetupFirst() {
    HasSetup = true;
    player = GetComponentInParent<Player>();
    rb = GetComponentInParent<Rigidbody>();
    rbfps = GetComponentInParent<FirstPersonBody>();
    manager = world().FindObjectOfType<MissionHub>();
    if (Player* p = player.get()) {
        if (!cam.get()) cam = p->cam.get();
        if (!camshake.get()) camshake = p->camshake.get();
    }
    if (!canvasHolder.get()) canvasHolder = world().FindObjectOfType<CanvasHolder>(true);

    currentammo = MagazineSize;
    // Copied before any spare is used, because RefillAmmo goes back to this number.
    default_magazines = magazines;
    inirot = transform().localRotation();
    soundEmit = GetComponent<SoundCamshakeRadius>();
    a = b = 0.5f;
    PlayState("draw");
    magazinesText = FindHudText(world(), hud_tags::Magazines);
    if (IsSniper || IsSniperNormal) {
        ScopeCanvas = FindHudImage(world(), hud_tags::Scope);
        // Leaves before the stored sight choice is read. The test below does the same for the
        // other fixed-sight kinds, so only a gun with no kind flag set takes interchangeable
        // sights.
        if (IsSniper) return;
    }
    if (IsShotgun || IsSniperNormal || IsPistol) return;
    auto* store = world().GetService<ProfileStoreService>();
    aimIndex = static_cast<float>(store ? store->store().GetInt(profile_keys::CurrentScope, 0) : 0);
    // Kept equal to the index so that the next Update sees no change and does not set the sights a
    // second time.
    aimindexTemp = aimIndex;
    UpdateSights();
}

void GunScript::DrawGun() {
    // Has to come first: the player and canvas references used below are filled in there.
    if (!HasSetup) SetupFirst();
    if (Animator* animator = anim.get()) animator->speed = 0.0f;
    // Holds back every gun of the world, this one included, until GameStart or Unholster sets the
    // flag again.
    Activated(world()) = false;
    if (Player* p = player.get()) {
        p->currentGun = &gameObject();
        p->currentGunScript = this;
    }
    a = b = 0.5f;
    // Below zero means ready, so the first shot need not wait out a fire interval left from
    // earlier. RestTrigger uses the same value.
    fire_timer = -0.5f;
    if (CanvasHolder* dots = canvasHolder.get()) dots->DisableDot();
    ReserveAlerts();
}

void GunScript::ReserveAlerts() {
    // Each alert can reach every hostile of the map. The operator's guns are built before the map is,
    // so the room is made when a gun is drawn and again when the mission starts with it drawn.
    const size_t hostiles = EnemyAI::CountIn(world());
    alerted_.reserve(hostiles);
}

void GunScript::GameStart() {
    ReserveAlerts();
    if (Animator* animator = anim.get()) animator->speed = 1.0f;
    PlayState("draw");
    if (MissionHub* m = manager.get()) m->PlaySound("Draw");
    Activated(world()) = true;
    // Withdrawn before it is scheduled again, so a second GameStart does not leave two repeats
    // running. The alert first comes after 1 s and then every 0.5 s.
    CancelInvoke("PointAimAlert");
    InvokeRepeating("PointAimAlert", 1.0f, 0.5f);
}

// Brings a holstered gun back with its own animation. The PointAimAlert repeat is not started
// here, because Holster does not stop the one from GameStart.
void GunScript::Unholster() {
    if (Animator* animator = anim.get()) animator->speed = 1.0f;
    PlayState("draw2");
    if (MissionHub* m = manager.get()) m->PlaySound("Draw");
    Activated(world()) = true;
}

void GunScript::Holster() {
    Aiming = PointAim = false;
    if (CanvasHolder* dots = canvasHolder.get()) dots->DisableDot();
    if (Camera* c = Cam()) c->desc.fieldOfView = kHipFov * FOVmultiplier;
    // Aim progress goes back to zero together with the field of view; otherwise the gun would come
    // out again partly aimed.
    t = 0.0f;
    PlayState("holster");
    if (MissionHub* m = manager.get()) m->PlaySound("Holster");
    // Stops only the two reload sounds, so the holster sound started above plays on.
    CancelReload();
}

// Withdraws a scheduled ReloadAmmo, so a reload cut short never gets to that call. The loaded and
// spare counts are not touched here.
void GunScript::CancelReload() {
    if (reloadAmmoPending_) CancelInvoke("ReloadAmmo");
    reloadAmmoPending_ = false;
    Reloading = false;
    StopNamed(ReloadSound);
    StopNamed(ReloadNoAmmoLeftSound);
}

void GunScript::CancelReloadAnimation() {
    CancelReload();
    CrossFade("idle", 0.2f);
}

// Restores the spares only; the rounds in the gun stay as they are. The starting number is copied
// in SetupFirst, so the gun must have been drawn once before this is called.
void GunScript::RefillAmmo() {
    magazines = default_magazines;
}

void GunScript::OnDestroy() {
    // The tween is held by the world's tween system, not by the gun, so it has to be cancelled
    // here or it could run on after the gun is gone.
    if (tweener != 0) Tweens::Of(world()).Cancel(tweener);
    tweener = 0;
}

void GunScript::Update() {
    const float dt = world().time().deltaTime();
    const Rigidbody* body = rb.get();
    // The operator's body goes first when its room is lost; the gun, a child, still gets this frame.
    const bool moving = body && !body->gameObject().destroyPending();
    // A body that is missing or about to be destroyed counts as standing still, so its velocity is
    // not read.
    const Vec3 velocity = moving ? body->velocity() : Vec3{};
    const Player* p = player.get();
    const FirstPersonBody* fps = rbfps.get();
    if (Animator* animator = anim.get()) {
        // A divisor of zero is treated as 1 to avoid dividing by it.
        const float division = speeddivision != 0.0f ? speeddivision : 1.0f;
        // With a divisor of 2, a speed of 0.3 m/s gives 0.15 and no walk, while 0.5 m/s gives 0.25
        // and walks. Without a grounded body there is no walk at any speed.
        const bool walking = velocity.Magnitude() / division > 0.2f && fps && fps->m_IsGrounded;
        animator->SetBool("Walk", walking);
    }
    if (UiText* text = magazinesText.get()) ShowNumber(*text, magazines);
    // The count above is shown even while guns are held back; everything below needs the flag set.
    if (!*activated_) return;

    newVel = {velocity.x, 0.0f, velocity.z};
    fire_timer -= dt;
    // Recovery runs only while the value is above zero, and the last step may end slightly below
    // it. At the default 0.05 per second, a full recoil of 0.01 is gone in 0.2 s.
    if (horizontalRecoil > 0.0f) horizontalRecoil -= dt * Recoil_Horizontal_Refresh_Time;
    if (verticalRecoil > 0.0f) verticalRecoil -= dt * Recoil_Vertical_Refresh_Time;

    const InputState& in = world().input();
    const bool noGunAction = p && p->noGunAction;
    // A held button keeps firing, one shot each time the timer drops below zero. Only a shotgun
    // may fire during a reload, and the holster and both draw animations block every gun.
    if (fire_timer < 0.0f && in.GetButton("Fire1") && currentammo > 0.0f && !noGunAction &&
        (!Reloading || IsShotgun) && !LayerZeroIn("holster") && !LayerZeroIn("draw") && !LayerZeroIn("draw2"))
        Fire();

    SoundAlert_timer -= dt;
    // With FireRate 0.5 this holds while the timer is above 0.3. With FireRate 0.1 the limit is
    // -0.1, so it stays true for a short while after the gun is ready and bridges the gaps between
    // fast shots.
    IsShooting = fire_timer > FireRate - 0.2f;
    // Cleared only half a second after the gun was ready again, so it holds through continuous
    // fire.
    if (fire_timer < -0.5f) IsShootingLocal = false;

    // Other code may simply write a new index; the sights follow on the next active frame.
    if (aimIndex != aimindexTemp) {
        UpdateSights();
        aimindexTemp = aimIndex;
    }
    const bool takesSights = !IsShotgun && !IsSniper && !IsSniperNormal && !IsPistol;
    if (takesSights) {
        if (Animator* animator = anim.get()) animator->SetFloat("Sights", aimIndex);
        if (CanvasHolder* dots = canvasHolder.get()) {
            // The dot appears for the last 30 percent of the aim movement and goes as soon as
            // progress falls below 0.7.
            if (t >= 0.7f) dots->EnableDot(static_cast<int32_t>(aimIndex));
            else dots->DisableDot();
        }
    }
    if (IsSniper || IsSniperNormal) {
        const MeshRenderer* first = rend2.empty() ? nullptr : rend2.front().get();
        // A hidden renderer at the front of the list is the sign that the scope is still open.
        // Once aiming has ended, the scope is closed from here whatever ended it.
        if (!Aiming && first && !first->enabled()) SniperClose();
    }

    bool endFrame = false;
    AimInput(dt, endFrame);
    // AimInput can end the frame early, which skips the aim movement, crosshair, magazine check
    // and reload until the next Update.
    if (endFrame) return;
    AimLerp(dt);

    if (MissionHub* m = manager.get()) {
        m->CrosshairActivate(true);
        if (Aiming) m->CrosshairActivate(false);
    }
    MagCheckUpdate(dt);
    // The scoped rifle marked IsSniperNormal and pistols go to the magazine branch with the
    // ordinary guns.
    if (IsShotgun || IsSniper)
        RoundReload();
    else
        MagazineReload();
}

void GunScript::PlayState(std::string_view state) {
    if (Animator* animator = anim.get()) animator->Play(state, 0, 0.01f);
}

void GunScript::CrossFade(std::string_view state, float seconds) {
    if (Animator* animator = anim.get()) animator->CrossFadeInFixedTime(state, seconds, 0);
}

// Gives false when there is no animator, so a gun without one is never kept from firing by its
// draw or holster state.
bool GunScript::LayerZeroIn(std::string_view state) const {
    const Animator* animator = anim.get();
    return animator && animator->GetCurrentStateInfo(0).IsName(state);
}

void GunScript::PlayNamed(const std::string& name) {
    MissionHub* m = manager.get();
    AudioManager* sounds = m ? m->audioManager.get() : nullptr;
    // The name is looked up first, so a sound the mission's player does not have is passed over.
    // StopNamed does the same.
    if (sounds && sounds->Find(name)) sounds->Play(name);
}

void GunScript::StopNamed(const std::string& name) {
    MissionHub* m = manager.get();
    AudioManager* sounds = m ? m->audioManager.get() : nullptr;
    if (sounds && sounds->Find(name)) sounds->Stop(name);
}

void GunScript::ShowTopBullet() {
    GameObject* top = topBulletObject.get();
    if (!top) return;
    top->SetActive(true);
    // Two or more rounds leave the model's top round visible; one or none hides it. It is switched
    // on first each time so that it comes back once the count has risen again.
    if (currentammo <= 1.0f) top->SetActive(false);
}

// The cast gives null both when no gun is held and when the held one is another kind of HeldGun,
// so callers must test the result.
GunScript* DrawnGun(const Player& op) { return dynamic_cast<GunScript*>(op.currentGunScript.get()); }

} // namespace kestrel
