#pragma once
// The local operator's controller: its start, its frame order, and the flags that gate its actions.
// This file holds locomotion (speed, gravity and drag, capsule, lean, vault, kick, fall damage and the
// safe position, slowing, camera-shake settings, the interaction probe and the avatar parameters).
// Health, downing and revival live in PlayerHealth.cpp, the holster machinery in PlayerHolster.cpp,
// what the mission asks of it at its start (common/MissionOperator.h) in PlayerMission.cpp; gadgets,
// the rope and the knife add their own fields and steps to the same frame.
#include <vector>

#include "common/MissionOperator.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyCode.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

namespace kestrel {

class Animator;
class Camera;
class CapsuleCollider;
class DetectObstruction;
class FirstPersonBody;
class PickUpColliders;
class Rigidbody;
class PlayerGFX;
class CameraShake;
class HeldGun;
class MissionHub;
class AudioManager;
class UiText;
class WeaponManager;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class Player final : public MissionOperator {
public:
    // --- Speed ---
    /// Walking force factor in use this frame; its scene value is the base speed.
    float currentSpeed = 0.0f;
    /// Base speed, copied from `currentSpeed` at start.
    float default_speed = 0.0f;
    /// Halves the speed (barbed wire).
    bool Slowed = false;
    /// Linear drag of the body in the air and on the ground, per second.
    float dragAir = 0.0f, dragGround = 0.0f;
    /// This frame's raw movement axes.
    float input_x = 0.0f, input_y = 0.0f;
    /// Extra downward force factor while airborne.
    float gravityForce = 0.0f;

    // --- Rig ---
    /// The first-person camera.
    Ref<Camera> cam;
    /// The first-person view's shake instance (leans, shots, gadgets).
    Ref<CameraShake> camshake;
    /// Solid geometry for every cast of the operator, from the mission controller.
    LayerMask AllSolids;
    /// The mission controller's shared sound player, taken at start.
    Ref<AudioManager> audioManager;
    /// Camera rig and weapon rig animators: float "Lean", states "Vault", "Kick", "KickGun".
    Ref<Animator> LeanCamera, LeanWeapon;
    Ref<CapsuleCollider> cc;
    Ref<Rigidbody> rb;
    Ref<FirstPersonBody> rbfps;
    Ref<PlayerGFX> playerGFX;
    /// The avatar's visual root, moved with the operator each frame.
    Ref<GameObject> GFX;
    Ref<Animator> GFXAnim;
    /// Camera pitch pivot whose pitch drives "chestLook".
    Ref<GameObject> CamRotation;
    Ref<MissionHub> manager;
    /// The weapon switcher among the children.
    Ref<WeaponManager> wep;

    // --- Lean ---
    bool lean_left = false, lean_right = false;

    // --- Vault ---
    /// Knee-high obstacle in front, and free space above it.
    Ref<DetectObstruction> vaultLow, vaultUp;
    /// Seconds the vault motion takes.
    float vault_time = 0.5f;
    float vault_cd = 0.0f, vaultcooldown = 0.0f;
    /// Where a vault ends, beyond the obstacle.
    Ref<GameObject> vaultposref;
    Vec3 currentposref, playerpos;
    bool Vaulting = false;
    /// Vault progress, 0 to 1.
    float t_vault = 0.0f;
    /// Seconds forward has been held at a standstill.
    float vaulInputTimer = 0.0f;

    // --- Actions ---
    /// Blocks firing and the magazine check; recomputed each frame.
    bool noGunAction = false;
    bool Kicking = false;
    float kick_cd = 0.0f;
    /// An action occupies the operator (kick, gadget, holster, shield, revive, being down).
    bool IsAction = false;
    /// The drawn gun and its controller.
    Ref<GameObject> currentGun;
    Ref<HeldGun> currentGunScript;
    bool hasPickup = false;
    Ref<PickUpColliders> curPickup;
    /// World point the kick prompt is shown over while something kickable is in reach.
    Vec3 kickAnchor;
    /// The knife button's neutral colour from the last probe: green at a trap string.
    Color knifeColor{1, 1, 1, 1};

    // --- Health, downing and revival ---
    /// Current health; the operator class sets it at the mission start. Never below 0 after a hit.
    int32_t health = 100;
    bool Downed = false;
    /// Health readout ("canvas_hp") and overlay animator ("canvas_anim"), found at start.
    Ref<UiText> hpText;
    Ref<Animator> canvasAnims;
    /// The shake used for hits.
    Ref<CameraShake> camshake_damage;
    /// The damage collider, kept at the camera every frame.
    Ref<GameObject> playerDamageCol;
    /// A conditional flash blinds only while this volume is occupied.
    Ref<DetectObstruction> flash_detect;
    /// Revives this operator can still give in the mission.
    int32_t Revives = 1;
    /// Finds downed teammates' revive targets around the operator.
    Ref<DetectObstruction> detectRevive;
    /// Seconds spent on the current revive.
    float reviveTimer = 0.0f;
    bool Reviving = false;
    /// The player object's network view ("DownedRPC").
    Ref<net::NetworkView> pv;

    // --- Holster machinery and adrenaline ---
    /// First-person gadget hands and their animator.
    Ref<GameObject> Gadgets;
    Ref<Animator> GadgetsAnim;
    /// Gadget models shown during animations; hidden at start and on every return of the gun.
    std::vector<Ref<GameObject>> GadgetsInAnimation;
    KeyCode AdrenalineHealth_Key = KeyCode::H;
    int32_t AdrenalineHealth_Amount = 2;
    /// Seconds the adrenaline's speed lasts after it kicks in.
    float duration = 10.0f;
    bool IsUsingMinicam = false;

    // --- Falling ---
    /// Last safe position, world metres.
    Vec3 lastGroundedPos;
    float lastGrounded_timer = 0.0f;
    /// Seconds airborne.
    float fallDamageTimer = 0.0f;

    // --- Read here, owned by the gadget and rope steps ---
    bool adrenaline_speed = false;
    bool OnRappel = false;
    bool IsRappelling = false;
    bool StartRappelJump = false;
    bool IsDroning = false;
    /// Night vision is on (night missions): lasers show white.
    bool NVEnabled = false;
    /// The rope's wall detector; sets the drag while hanging.
    Ref<DetectObstruction> Rappel_ForwardDetect;

    void UpdateCamshake();
    void UpdateDrag();
    void Slow(int32_t slowTime);
    void StopSlow() { Slowed = false; }
    void StopKick();
    void DieOutOfBounds() override;
    void PickUpColliderUpdate();
    /// The interaction probe: kick prompt and knife-button colour.
    void KnifeCheck();
    /// The single entry for every loss of health.
    void TakeDamage(int32_t damage);
    /// Remote-call handler: reports this peer's operator going down to the mission controller.
    void DownedRPC();
    /// Brings a downed operator back with 30 health.
    void Revive();
    void GetFlashed(float time);
    void GetFlashedUnconditionally(float time);
    void StopFlash();
    void Hitmarker();

    // Holster machinery: every variant sets IsAction and puts the gun away.
    void Holster();
    void GadgetsActive();
    void UnHolster();
    void HolsterWeapon(float t);
    void HolsterInfinitely_NoGadget();
    void HolsterNoTimer_Instant();
    /// Puts the gun away without the gadget hands: hidden after 0.5 s, back after t + 0.5 s.
    void HolsterWeaponDelayed(float t);
    /// Makes the other of the two carried guns current (scheduled by the switch key).
    void SwitchWeapon();
    /// A hit ends drone or wall-camera viewing.
    void ForceGetOutDrone();
    /// A bullet struck the open riot shield: the view jolts and the shield loses a point.
    void RiotShieldHit();
    /// This is the operator this peer plays: another player's copy of the object is switched off here.
    bool IsLocalOperator() const { return isActiveAndEnabled(); }
    void AdrenalineSpeedStart();
    void AdrenalineSpeedStop() { adrenaline_speed = false; }
    /// The hostiles' surrender probe; its body comes with the teammate commands.
    void SurrenderEnemyCheck() {}

    bool grounded() const;

    // What the mission asks of it (common/MissionOperator.h).
    void SetClassHealth(int32_t classHealth) override { health = classHealth; }
    void LeaveStartRoom() override;
    void PlaceAt(const Vec3& position, const Quat& rotation) override;
    void ReadyGun() override;
    Camera* ViewCamera() const override;

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<Player>& t);

private:
    void UpdateSpeed();
    void UpdateVault(float dt);
    void UpdateKick(float dt);
    void UpdateLean(float dt);
    void UpdateAvatar(float dt);
    void UpdateHealth();
    void DownCheck();
    void UpdateRevive(float dt);
    void UpdateAdrenaline();
    /// Key F with the gun drawn, no action under way and the mission started: the switch.
    void UpdateWeaponSwitch();
    void ReviveTeammates();
    bool GunDrawn() const;
    /// The drawn gun's own holstering (sights off, reload cancelled) before it is hidden.
    void HolsterGun();
};

} // namespace kestrel
