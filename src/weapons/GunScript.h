#pragma once
// The first-person gun the local operator carries: one per gun model under the weapon holder, only the
// drawn one active. It draws and holsters, fires (every gun is fully automatic), spreads hip fire,
// kicks the view, aims through four sight types or the laser point-aim stance, opens sniper scopes,
// reloads by magazine or round by round, checks the magazine on a held R, and resolves each shot with a
// hit ray that passes through at most one penetrable surface. Hits are resolved here, on the shooter's
// peer; the hostile's damage call forwards them to the other peers.
//
// Its code is split by concern: GunScript.cpp (set-up, the frame, draw and holster), GunScriptFire.cpp
// (the shot and the hit ray), GunScriptAim.cpp (aim, sights, scope, laser) and GunScriptReload.cpp (both
// reloads and the magazine check).
#include <string>
#include <string_view>
#include <vector>

#include "common/HeldGun.h"
#include "platform/core/GameObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class Animator;
class Camera;
class CameraShake;
class CanvasHolder;
class Collider;
class FirstPersonBody;
class LineRenderer;
class MissionHub;
class MeshRenderer;
class Player;
class Rigidbody;
class SoundCamshakeRadius;
class UiImage;
class UiText;
struct RaycastHit;
template <class T> class TypeInfo;

class GunScript final : public HeldGun {
public:
    // --- Kind (at most one set; none: the gun takes the interchangeable sights) ---
    /// Nine pellets a shot, loads one round at a time, may fire while loading.
    bool IsShotgun = false;
    /// Scoped rifle that leaves the scope after every shot and loads one round at a time.
    bool IsSniper = false;
    /// Scoped rifle that reloads by magazine and stays scoped.
    bool IsSniperNormal = false;
    bool IsPistol = false;

    // --- Firing ---
    /// Seconds until the next shot may leave; below zero means ready.
    float fire_timer = 0.0f;
    /// Damage of one ray on a body hit.
    float GunDamage = 20.0f;
    /// Largest hip-fire offset from the screen centre, viewport units.
    float hipfire_error = 0.02f;
    /// Extra offset per metre per second of horizontal speed, viewport units.
    float move_error = 0.005f;
    float Recoil_Vertical_Max = 0.01f, Recoil_Vertical_Buildup = 0.002f, Recoil_Vertical_Refresh_Time = 0.05f;
    float Recoil_Horizontal_Max = 0.01f, Recoil_Horizontal_Buildup = 0.002f, Recoil_Horizontal_Refresh_Time = 0.05f;
    float verticalRecoil = 0.0f, horizontalRecoil = 0.0f;
    /// Camera shake of one shot: magnitude, roughness, fade-out seconds.
    float Shake = 1.0f, Frequency = 4.0f, Length = 1.0f;
    /// Play "fire_aim" when firing while aiming.
    bool PlayShootAnimation = false;
    /// Metres around the gun in which hostiles hear a shot.
    float soundRange = 2.0f;
    /// Turned each shot to face the hit point; tracers and flashes leave from it.
    Ref<Transform> muzzlePos;
    /// Created at a body hit.
    Ref<GameObject> BloodImpact;
    /// Viewport point of the next shot (0.5, 0.5 is the screen centre).
    float a = 0.5f, b = 0.5f;
    /// The body's velocity without its vertical part, sampled each frame.
    Vec3 newVel;
    /// Penetration penalty of the shot being resolved.
    float numberPenetrated = 0.0f;
    float SoundAlert_timer = 0.0f;

    // --- Ammunition ---
    float MagazineSize = 30.0f;
    /// Rounds loaded (whole numbers).
    float currentammo = 0.0f;
    /// Spare magazines; spare rounds for guns that load one round at a time.
    int32_t magazines = 4;
    /// Starting spares, copied from `magazines` at first set-up.
    int32_t default_magazines = 0;
    Ref<UiText> magazinesText;
    /// The visible top round of the magazine model, when it has one.
    Ref<GameObject> topBulletObject;

    // --- Reloading ---
    /// Seconds of a reload with rounds left, of an empty reload, and until the rounds are in.
    float ReloadDuration = 2.0f, ReloadFullDuration = 2.5f, ReloadAmmoDuration = 1.2f;
    /// Names of sounds of the mission's sound player.
    std::string ReloadSound = "Reload", ReloadNoAmmoLeftSound = "ReloadEmpty";
    bool Reloading = false, reloadFull = false, reloadBullet = false, reload_first = false;

    // --- Magazine check ---
    bool CanMagCheck = true;
    /// Swaps which reload state opens the check and which closes it.
    bool MagCheckReverse = false;
    /// Clip lengths in animation frames.
    float checkClipLength = 30.0f, reloadClipLength = 60.0f;
    bool ReloadInput = false, CheckMagInput = false, Tweening = false;
    float magCheckInputTimer = 0.0f, magCheckTimer = 0.0f;
    /// The running speed tween, 0 when none.
    uint32_t tweener = 0;

    // --- Aiming ---
    /// Local positions: aimed through iron, red-dot and holographic sights, through the ACOG, and the
    /// hip position of the body-camera look.
    Vec3 ADSpos, ADSposACOG, offsetBodyCam;
    Vec3 inipos;
    Quat inirot;
    /// Seconds to reach full aim.
    float ADStime = 0.2f;
    /// Aim progress, 0 to 1.
    float t = 0.0f;
    /// Field of view at full aim, degrees.
    float ADS_FOV = 50.0f;
    /// 1, or 1.3 with the body-camera look.
    float FOVmultiplier = 1.0f;
    /// Sight number 0..3 (iron, ACOG, red dot, holographic).
    float aimIndex = 0.0f, aimindexTemp = 0.0f;
    Ref<GameObject> ironSights, scopeACOG_GO, ScopeRDS_GO, ScopeHOLO_GO;
    /// The gun model's renderers, hidden behind a sniper scope.
    std::vector<Ref<MeshRenderer>> rend, rend2;
    Ref<UiImage> ScopeCanvas;
    float pointAimTimer = 0.0f;
    bool pointaimTemp = false, pointaiminput = false;
    /// 1 right after a point-aim shot, easing back to 0 within one shot interval.
    float lerpToShot = 0.0f;
    Ref<LineRenderer> Laser;
    Ref<GameObject> LaserEnd;
    /// Divides the body's speed for the walk animation.
    float speeddivision = 1.0f;

    // --- Found on set-up ---
    Ref<Camera> cam;
    Ref<CameraShake> camshake;
    Ref<CanvasHolder> canvasHolder;
    Ref<Player> player;
    Ref<Animator> anim;
    Ref<Rigidbody> rb;
    Ref<FirstPersonBody> rbfps;
    Ref<MissionHub> manager;
    Ref<SoundCamshakeRadius> soundEmit;
    bool HasSetup = false;

    /// Shared by every gun of the world: while false a gun only walks and shows its magazine count.
    /// Cleared when a gun is drawn, set when its draw is released.
    static bool& Activated(World& world);

    // --- Called by other components ---
    void DrawGun() override;
    void GameStart() override;
    void RestTrigger() override { fire_timer = -0.5f; }
    void Unholster() override;
    void Holster() override;
    void CancelReload();
    void CancelReloadAnimation() override;
    void RefillAmmo();
    void SetupFirst();
    void UpdateSights();
    void SniperOpen();
    void SniperClose();
    void PointAimAlert();
    void ReloadAmmo();
    void FinishReload();
    void ShotgunReload();
    void ShotgunReloadFinish();
    void FinishMagCheck();
    /// One ray of a shot with its tracer and the spread of the next.
    void Shoot();
    /// The word the magazine check shows for `loaded` rounds of a `size`-round magazine.
    static std::string_view MagazineWord(float loaded, float size);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    static void Reflect(TypeInfo<GunScript>& t);

private:
    void Fire();
    void ShootRaycast(bool first, const Vec3& origin, const Vec3& direction);
    /// Applies the hit by its tag; true when the shot goes on through it.
    bool ResolveHit(const RaycastHit& hit);
    void AlertHostiles(float length);
    /// Sets aside room for alerts that reach every hostile of the map, here and in `soundEmit`.
    void ReserveAlerts();
    void AimInput(float dt, bool& endFrame);
    void AimLerp(float dt);
    void MagazineReload();
    void RoundReload();
    void MagCheckUpdate(float dt);
    void PlayState(std::string_view state);
    void CrossFade(std::string_view state, float seconds);
    bool LayerZeroIn(std::string_view state) const;
    void PlayNamed(const std::string& name);
    void StopNamed(const std::string& name);
    void ShowTopBullet();
    void ShakeCamera(float magnitude, float roughness);
    float Spread(float error, float speed);
    Camera* Cam() const;

    /// Colliders an alert found, kept so alerts allocate nothing after the first.
    std::vector<Collider*> alerted_;
    /// The world's shared flag, looked up once.
    bool* activated_ = nullptr;
    /// "ReloadAmmo" is scheduled: every shot cancels a reload, and most shots have none to cancel.
    bool reloadAmmoPending_ = false;
};

/// The gun the operator holds now as the weapons know it; null when none is drawn.
GunScript* DrawnGun(const Player& op);

} // namespace kestrel
