#pragma once
// The local operator's controller: its start, its frame order, and the flags that gate its actions.
// This file holds locomotion (speed, gravity and drag, capsule, lean, vault, kick, fall damage and the
// safe position, slowing, camera-shake settings, the interaction probe and the avatar parameters).
// Health, gadgets, the rope and the knife add their own fields and steps to the same frame.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Animator;
class Camera;
class CapsuleCollider;
class DetectObstruction;
class FirstPersonBody;
class PickUpColliders;
class Rigidbody;
class GunScript;
class StandInAvatar;
class CameraShake;
class StandInManager;
template <class T> class TypeInfo;

class Player final : public Component {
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
    Ref<StandInManager> audioManager;
    /// Camera rig and weapon rig animators: float "Lean", states "Vault", "Kick", "KickGun".
    Ref<Animator> LeanCamera, LeanWeapon;
    Ref<CapsuleCollider> cc;
    Ref<Rigidbody> rb;
    Ref<FirstPersonBody> rbfps;
    Ref<StandInAvatar> playerGFX;
    /// The avatar's visual root, moved with the operator each frame.
    Ref<GameObject> GFX;
    Ref<Animator> GFXAnim;
    /// Camera pitch pivot whose pitch drives "chestLook".
    Ref<GameObject> CamRotation;
    Ref<StandInManager> manager;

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
    Ref<GunScript> currentGunScript;
    bool hasPickup = false;
    Ref<PickUpColliders> curPickup;

    // --- Falling ---
    /// Last safe position, world metres.
    Vec3 lastGroundedPos;
    float lastGrounded_timer = 0.0f;
    /// Seconds airborne.
    float fallDamageTimer = 0.0f;

    // --- Read here, owned by the health, gadget and rope steps ---
    int32_t health = 100;
    bool Downed = false;
    bool adrenaline_speed = false;
    bool OnRappel = false;
    bool IsRappelling = false;
    bool StartRappelJump = false;
    bool IsDroning = false;
    /// The rope's wall detector; sets the drag while hanging.
    Ref<DetectObstruction> Rappel_ForwardDetect;

    void UpdateCamshake();
    void UpdateDrag();
    void Slow(int32_t slowTime);
    void StopSlow() { Slowed = false; }
    void StopKick();
    void DieOutOfBounds();
    void PickUpColliderUpdate();
    /// The interaction probe: kick prompt and knife-button colour.
    void KnifeCheck();
    /// The single entry for every loss of health.
    void TakeDamage(int32_t damage);

    bool grounded() const;

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<Player>& t);

private:
    void UpdateSpeed();
    void UpdateVault(float dt);
    void UpdateKick(float dt);
    void UpdateLean(float dt);
    void UpdateAvatar(float dt);
    bool GunDrawn() const;
};

} // namespace kestrel
