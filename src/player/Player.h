#pragma once
// The local operator's controller: its start, its frame order, and the flags that gate its actions.
// This file holds locomotion (speed, gravity and drag, capsule, lean, vault, kick, fall damage and the
// safe position, slowing, camera-shake settings, the interaction probe and the avatar parameters).
// Health, downing and revival live in PlayerHealth.cpp, the holster machinery in PlayerHolster.cpp,
// what the mission asks of it at its start (common/MissionOperator.h) in PlayerMission.cpp; gadgets,
// the rope and the knife add their own fields and steps to the same frame.
#include <string>
#include <vector>

#include "common/AllyStats.h"
#include "common/MissionOperator.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyCode.h"
#include "platform/core/LayerMask.h"
#include "platform/core/PrefabRef.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/render/PostProfile.h"

namespace kestrel {

class Animator;
class Camera;
class CapsuleCollider;
class DetectObstruction;
class FirstPersonBody;
class PickUpColliders;
class Rigidbody;
class PlayerGFX;
class SoundCamshakeRadius;
class PostEffects;
class LineRenderer;
class CameraShake;
class DamageFeedback;
class HeldGun;
class MissionHub;
class AudioManager;
class AllyAI;
class UiText;
class WeaponManager;
class World;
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
    /// The operator's radius effects: its kick's noise alerts hostiles through it.
    Ref<SoundCamshakeRadius> soundCamshake;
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
    /// Hits take no health (the developer console's god).
    bool god = false;
    /// Health readout ("canvas_hp") and overlay animator ("canvas_anim"), found at start.
    Ref<UiText> hpText;
    Ref<Animator> canvasAnims;
    /// The shake used for hits.
    Ref<CameraShake> camshake_damage;
    /// The hit's edge, direction marker and sound, and the down look (found among the children).
    Ref<DamageFeedback> damageFeedback;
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

    // --- Gadget hands ---
    /// First-person gadget hands and their animator.
    Ref<GameObject> Gadgets;
    Ref<Animator> GadgetsAnim;
    /// Gadget models shown during animations; hidden at start and on every return of the gun.
    std::vector<Ref<GameObject>> GadgetsInAnimation;
    /// The one pending delayed animation: every pending "AnimationPlayTimer" plays the last one asked for.
    Ref<Animator> anim2;
    std::string anim_name;

    // --- Gadget keys and amounts: a new operator's own; the class kit replaces them at the start ---
    KeyCode Flashbang_Key = KeyCode::None;
    int32_t FlashAmount = 3;
    KeyCode Grenade_Key = KeyCode::None;
    int32_t GrenadeAmount = 2;
    KeyCode EMP_Key = KeyCode::None;
    int32_t EMPAmount = 3;
    /// Tear gas.
    KeyCode NoiseMaker_Key = KeyCode::None;
    int32_t NoiseMakerAmount = 2;
    /// Door charges.
    KeyCode Breach_Key = KeyCode::None;
    int32_t Breach_Amount = 2;
    KeyCode WallBreach_Key = KeyCode::None;
    int32_t WallBreach_Amount = 3;
    KeyCode Drone_Key = KeyCode::None;
    float DroneAmount = 0.0f;
    /// Wall cameras.
    KeyCode MiniCam_Key = KeyCode::None;
    float MinicamAmount = 0.0f;
    KeyCode AdrenalineHealth_Key = KeyCode::None;
    int32_t AdrenalineHealth_Amount = 2;
    /// Set in the scene only: the ability slots never bind it.
    KeyCode AdrenalineSlowmo_Key = KeyCode::None;
    int32_t adrenaline_slowmo_amount = 2;
    KeyCode RiotShield_Key = KeyCode::None;
    /// Riot-shield points: each bullet on the open shield costs one.
    float ShieldHp = 100.0f;
    KeyCode ThermalVision_Key = KeyCode::None;
    /// Seconds of thermal vision left, spent only while it is on.
    float ThermalVisionAmount = 0.0f;
    KeyCode AmmoBag_Key = KeyCode::None;
    int32_t ammoBag_amount = 0;

    // --- Templates (network-spawned as "Gadgets/" + name), held models and launch points ---
    PrefabRef flashbang, GrenadeTemplate, EMPTemplate, NoiseMakerTemplate, ammoBagTemplate;
    PrefabRef BreachTemplate, WallBreachTemplate, Drone_, Minicam;
    Ref<GameObject> FlashBangMesh, GrenadeMesh, EMPMesh, NoiseMakerMesh;
    /// Where throwables leave the hand, and the drone the launcher.
    Ref<GameObject> flashbanglaunch, dronelaunch;

    // --- Throwables ---
    bool HoldingThrowable = false;
    /// Seconds since taking, counted down from 3: throwable from 2, a grenade leaves by itself at 0.3
    /// and burns what is left as its fuse.
    float holdTimer = 0.0f;
    bool IsGrenade = false, IsFlash = false, IsEMP = false, IsNoiseMaker = false;
    /// The throw's path while one is held: shown from the launch point until it meets a surface.
    Ref<LineRenderer> throwArc;

    // --- Charges (door and wall charges keep separate placed state) ---
    Vec3 breachpos;
    Quat breachrot;
    bool breachplaced = false;
    bool wallbreachplaced = false;
    Ref<GameObject> currentBreachPlaced, currentWallBreachPlaced;

    // --- Drone and wall camera ---
    Ref<GameObject> Currentdrone, CurrentMinicam;
    bool DroneActive = false, MinicamActive = false;
    /// Seconds the drone / wall-camera key has been held: 1 recalls.
    float cameraHoldBuffer = 0.0f, cameraHoldBuffer_minicam = 0.0f;
    /// Finds the operator's own drone or wall camera within reach, to pick up again.
    Ref<DetectObstruction> MinicamDetect;

    // --- Adrenaline ---
    /// Seconds the adrenaline's speed lasts after it kicks in.
    float duration = 10.0f;
    bool adrenaline_slowmo = false;
    /// Overlay shown during slow motion.
    Ref<GameObject> adrenaline_slowmo_screen;

    // --- Shield and vision ---
    bool ShieldOn = false;
    bool IsUsingThermalVision = false;
    /// The camera's post effect, and the night-vision settings it takes on a night mission.
    Ref<PostEffects> postEffect;
    PostProfile NV;

    // --- Knife and teammate commands ---
    /// In front of the operator: stabbed, and handcuffed when surrendering.
    Ref<DetectObstruction> KnifeDetect;
    /// The first-person knife, shown during a stab, and its animator ("knife", "knife2").
    Ref<GameObject> KnifeGO;
    Ref<Animator> KnifeAnim;
    bool CommandOpen = false;
    /// Which gadget command came last: it labels the marker.
    bool gadget1 = false, gadget2 = false;
    /// The AI teammate, once the mission has placed it; none online.
    Ref<AllyAI> Ally;
    /// The last command ray's hit.
    Vec3 hitPoint, hitNormal;
    bool hitDoor = false;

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
    bool IsUsingMinicam = false;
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
    /// The same, for a hit whose origin is known (a shot, a blast): the HUD marks its side.
    void TakeDamageFrom(int32_t damage, const Vec3& from);
    /// Remote-call handler: reports this peer's operator going down to the mission controller.
    void DownedRPC();
    /// Brings a downed operator back with 30 health.
    void Revive();
    void GetFlashed(float time);
    void GetFlashedUnconditionally(float time);
    void StopFlash();
    void Hitmarker();

    // Holster machinery (PlayerHolster.cpp): every variant sets IsAction and puts the gun away; t is
    // seconds until the gun returns, counted from when it goes away.
    void Holster();
    void GadgetsActive();
    void UnHolster();
    /// Gadget hands after 0.5 s, gun away after 0.5 s, back after t + 0.5 s.
    void HolsterWeapon(float t);
    /// No gadget hands: hidden after 0.5 s, back after t + 0.5 s.
    void HolsterWeaponDelayed(float t);
    /// No gadget hands, hidden at once, back after t.
    void HolsterWeaponNoGadget(float t);
    /// Gadget hands and hidden at once, back after t.
    void HolsterWeaponNoDelay(float t);
    /// As HolsterWeaponNoDelay: the teammate commands' hand signs.
    void HolsterCommand(float t);
    /// Until the gadget itself brings the gun back.
    void HolsterInfinitely();
    void HolsterInfinitely_NoGadget();
    void HolsterNoTimer_Instant();
    /// Plays `state` on `animator` after `delay` seconds; only the last one asked for plays.
    void AnimationPlay(float delay, Animator* animator, const std::string& state);
    void AnimationPlayTimer();
    /// Makes the other of the two carried guns current (scheduled by the switch key).
    void SwitchWeapon();

    // Gadgets (PlayerGadgets.cpp and the files named below).
    void GiveKit(const OperatorKit& kit) override;
    OperatorKit Kit() const override;
    /// Network-spawns a gadget template ("Gadgets/" + name) this operator owns; without a room, here
    /// only. Null when the template is unset or cannot be built.
    GameObject* SpawnGadget(const PrefabRef& gadget, const Vec3& position, const Quat& rotation);
    /// A gadget was spent or gained: the ability slots show it at once.
    void KitChanged();
    void InstantiateGrenade();
    void InstantiateFlashbang();
    void InstantiateEMP();
    void InstantiateNoiseMaker();
    void InstantiateAmmoBag();
    void AdrenalineSpeedStart();
    void AdrenalineSpeedStop() { adrenaline_speed = false; }
    void AdrenalineSlowmoStart();
    void AdrenalineSlowmoStop();
    /// Thermal vision's overlay and outlines on / off.
    void OpenNV();
    void CloseNV();
    /// The night mission's night-vision gesture (the mission controller calls it by name).
    void NightVision();
    void OpenNightVision();
    /// A bullet struck the open riot shield: the view jolts and the shield loses a point.
    void RiotShieldHit();
    void RiotShieldOpen();
    // Door and wall charges (PlayerCharges.cpp).
    void PlaceBreach();
    void ExplodeBreach();
    void PlaceWallBreach();
    void ExplodeWallBreach();
    // Drone and wall camera (PlayerRemoteCameras.cpp).
    void ThrowDrone();
    void OpenDrone();
    void ThrowMinicam();
    void OpenMinicam();
    /// A hit ends drone or wall-camera viewing.
    void ForceGetOutDrone();
    /// This is the operator this peer plays: another player's copy of the object is switched off here.
    bool IsLocalOperator() const { return isActiveAndEnabled(); }
    /// The operator this peer plays, or null.
    static Player* LocalIn(const World& world);
    // Knife, arrests, teammate commands and gestures (PlayerKnife.cpp, PlayerCommands.cpp).
    /// Stabs what the knife volume holds, disarms a trap string ahead, shoves bodies and props.
    void KnifeHit();
    /// Arrests every surrendered hostile inside the knife volume (every 0.5 s, no key needed).
    void SurrenderEnemyCheck();
    /// Shows or hides the teammate command buttons.
    void OpenCommandBox();
    /// Command i (0 move, 1 watch, 2 follow, 3 gadget 1, 4 gadget 2, 5 stop): the hand sign, then the order.
    void Command(int32_t i);
    void AllyMove();
    void AllyWatch();
    void AllyFollow();
    void AllyStop();
    void AllyGadget1();
    void AllyGadget2();
    /// Gives the teammate's gadget kind `gadget` to the matching order, from gadget slot `slot`.
    void CheckGadget(AllyStats::Gadgets gadget, int32_t slot);
    void AllyThrowGadget(int32_t kind, int32_t slot);
    void AllyPlaceBreach(int32_t slot);
    void AllyUseShield();
    /// The command ray; its hit is kept in `hitPoint`, `hitNormal`.
    bool RaycastAlly();
    void PlayerNotificationGadget(const Vec3& position);
    /// The mission places the teammate at `spawn` and this operator becomes its commander.
    void TeleportAI(const Vec3& spawn);
    void CoverEyes();
    void HandFly();

    bool grounded() const;

    // What the mission asks of it (common/MissionOperator.h).
    void SetClassHealth(int32_t classHealth) override { health = classHealth; }

    void LeaveStartRoom() override;
    void PlaceAt(const Vec3& position, const Quat& rotation) override;
    void ReadyGun() override;
    Camera* ViewCamera() const override;
    Rigidbody* Body() const override;
    CameraShake* ViewShake() const override;
    CameraShake* DamageShake() const override;
    Animator* LeanAnimator() const override;
    void ForgetFall() override { fallDamageTimer = 0.0f; }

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
    void Hurt(int32_t damage, const Vec3* from);
    void DownCheck();
    void UpdateRevive(float dt);
    // The gadget steps of the frame, in the frame's order (PlayerGadgets.cpp unless said).
    void UpdateGadgets(float dt);
    void UpdateRiotShield();
    void UpdateThermalVision(float dt);
    void UpdateThrowables(float dt);
    /// Drone key, pick-up of the own drone or wall camera, wall-camera key (PlayerRemoteCameras.cpp).
    void UpdateDroneKey(float dt);
    void UpdateCameraPickUp();
    void UpdateMinicamKey(float dt);
    void UpdateAdrenaline();
    void UpdateSlowmoAdrenaline();
    /// Wall-charge and door-charge keys (PlayerCharges.cpp).
    void UpdateWallChargeKey();
    void UpdateBreachChargeKey();
    /// One kind's charge key: place facing a surface, or detonate the one placed.
    void UpdateChargeKey(bool wall);
    void UpdateAmmoBag();
    /// Plays a state of the gadget hands at once (layer 0, from 0.01).
    void PlayGadgets(const char* state);
    /// Plays a state of the gadget hands after 0.5 s (AnimationPlay).
    void PlayGadgetsDelayed(const char* state);
    bool GadgetsInState(const char* state) const;
    /// Shows one held throwable model and hides the others.
    void ShowHeld(const Ref<GameObject>& model);
    /// The first-person camera's forward axis (the operator's without a camera).
    Vec3 ViewForward() const;
    /// Draws (while one is held) or hides the path a throw would take.
    void UpdateThrowArc();
    /// Spawns a throwable at the launch point with a random rotation, thrown along the view at `speed`.
    GameObject* ThrowGadget(const PrefabRef& gadget, float speed);
    static void ReflectGadgets(TypeInfo<Player>& t);
    /// Builds the gadgets the kit carries ahead of need (the throwables' effects come from the scene's pool).
    void PrewarmThrowables();

    /// Key F with the gun drawn, no action under way and the mission started: the switch.
    void UpdateWeaponSwitch();
    void ReviveTeammates();
    /// Knife key V, command keys Y, U, I, O, P, J, K and their gamepad buttons (PlayerKnife.cpp, PlayerCommands.cpp).
    void UpdateKnife();
    void UpdateCommands();
    /// Disarms the mine and wire trap a trap string belongs to.
    void DisarmTrap(GameObject& string);
    /// The command ray's fallback point: 10 m along the view.
    Vec3 CommandFallback() const;
    void Mark(const Vec3& position, int32_t index);
    AllyAI* Teammate() const;
    bool GunDrawn() const;
    /// The drawn gun's own holstering (sights off, reload cancelled) before it is hidden.
    void HolsterGun();
};

} // namespace kestrel
