#pragma once
// The behaviour of one hostile: guards or patrols a node graph, spots players through its view boxes,
// locks on, turns, strafes and fires bursts, takes cover, chases, turns toward noises, warns its
// neighbours, is blinded by flashes, and may surrender and be arrested.
//
// One peer decides: the room's host runs perception, decisions and movement of every hostile; the
// other peers run the remote calls, the footsteps and the arrest pose, and see the host's hostiles
// through those calls and the object's synchronisation.
//
// EnemyAIBackup derives from it: the older variant of the same behaviour, differing only in the steps
// declared virtual below, so it is hit, flashed and arrested as any hostile.
#include <string>
#include <vector>

#include "platform/core/PrefabRef.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class Animator;
class AudioSource;
class DetectObsParent;
class EnemyHealth;
class MissionHub;
class NavMeshAgent;
class NodeMovement;
class SoundManager;
namespace net {
class NetworkView;
class TransformSync;
}
template <class T> class TypeInfo;

class EnemyAI : public Component {
public:
    // --- Parts, set in the template ---
    Ref<EnemyHealth> hp;
    /// Eye point for sight lines between hostiles.
    Ref<GameObject> head;
    /// The body the hostile turns.
    Ref<GameObject> GFXRotation;
    /// Where shots leave.
    Ref<GameObject> muzzle;
    Ref<Animator> anim;
    Ref<NavMeshAgent> navmesh;
    /// The weapon's audio source and its clips, by kind.
    Ref<AudioSource> gunSound;
    std::vector<std::string> sounds;
    Ref<SoundManager> footstep;
    Ref<DetectObsParent> detectPlayer;
    Ref<GameObject> detectCoverForward, detectCoverLeft, detectCoverRight;
    /// Weapon objects shown by kind.
    std::vector<Ref<GameObject>> SMGObjects, ShotgunObjects, MeleeObjects, ShielderObjects, AMGObjects;
    /// Animator controllers by kind (names under data/anim/controllers).
    std::string SMGAnimator, MeleeAnimator, ShielderAnimator;
    /// Face masks; one is worn.
    std::vector<Ref<GameObject>> Masks;
    /// The bullet resource spawned for each shot.
    PrefabRef bulletTemplate;
    /// The strike resource a melee swing spawns.
    PrefabRef meleePrefab;
    /// Found on creation.
    Ref<MissionHub> manager;
    Ref<net::NetworkView> pv;

    // --- Kind (one set per hostile) ---
    bool IsShotgun = false, IsSMG = false, IsMelee = false, IsShielder = false, IsAMG = false;

    // --- Template switches ---
    bool Can_Run = false;
    bool CanChase = false;
    bool Can_Patrol = false;
    bool IsHiding = false;
    bool IsHidingStand = false;
    bool CanTakeCover = false, CanTakeCoverLeft = false, CanTakeCoverRight = false;

    // --- Tuning ---
    /// Metres per second while walking.
    float walkspeed = 2.0f;
    /// Each frame the body turns by frame time x this fraction of the remaining angle.
    float rotate_speed = 5.0f;
    /// Metres; a head farther than this is not seen.
    float SeeDistance = 40.0f;
    /// Metres; a seen head nearer than this counts down to the next burst.
    float ShootDistance = 30.0f;
    /// Seconds between detection ticks (plus up to 0.2 s at random).
    float detectUpdateRate = 0.5f;
    /// Spread in degrees, its floor, and its decrease per second while in range.
    float AccuracyError = 5.0f, Min_AccuracyError = 2.0f, Error_DecreaseRate = 1.0f;
    float default_AccuracyError = 5.0f;
    /// Seconds: base pause between bursts.
    float fire_rate = 1.0f;
    int32_t shots = 1;
    /// Seconds between the shots of a burst.
    float time_between_shots = 0.1f;
    float MagSize = 8.0f;
    /// Seconds.
    float ReloadTime = 2.0f;
    /// Seconds: upper bound of the pause between strafes.
    float StrafeFrequency = 4.0f;
    /// Metres: largest strafe offset along each body axis.
    float strafeMovement = 2.0f;
    /// Seconds.
    float UncoverTime = 2.0f;
    float TakeCoverTime = 2.0f;
    /// Chance of surrendering at a lock-on, 0..1.
    float surrenderLikelihood = 0.0f;

    // --- Run-time state ---
    float seeRate_Timer = 0.0f;
    bool SeePlayer = false;
    bool LockedOnPlayer = false;
    bool Alerted = false;
    bool PlayerHasBeenSeenSelf = false;
    float seen_t = 0.0f;
    Vec3 lastseenPlayerPos;
    bool Chasing = false;
    float ChasingTimer = 0.0f;
    bool Moving = false;
    float moveTimer = 0.0f;
    bool Strafing = false;
    float StrafeTimer = 0.0f;
    bool Patrolling = false;
    Ref<NodeMovement> startingNode, curNode, prevNode;
    int32_t firstNode = 0;
    bool IsLookingAt = false;
    Vec3 LookPos;
    bool IsLookingAround = false;
    bool HasCover = false;
    bool TakeCoverAll = false;
    bool TakingCover = false, TakingCoverDelay = false;
    float TakeCoverTimer = 0.0f, temp_TakeCoverTime = 0.0f, temp_UncoverTime = 0.0f;
    Ref<GameObject> detectCover;
    float shootimer = 0.0f;
    bool IsShooting = false, IsReload = false;
    float currentAmmo = 0.0f;
    bool Flashed = false, IsSurrender = false, HasSurrendered = false, Can_Surrender = false, IsHandCuffed = false;
    int32_t MaskIndex = 0;
    float step_timer = 0.0f;
    Quat targetRot;

    // --- Called by other parts ---
    /// The map's level index, at the mission start on every peer.
    void UpdateLevel(int32_t index);
    /// A request to turn toward `pos` for `time` seconds (guns, noises, warnings).
    virtual void LookAt(const Vec3& pos, int32_t time);
    /// The same, then a look-around after `LookTime` seconds.
    void LookAt_LookAround(const Vec3& pos, int32_t LookTime);
    /// Hit: ends hiding.
    void TakeDamage();
    /// Death, on every peer, before the component is switched off.
    void Die();
    /// A stun of `flashtime` seconds (flashbang 3, grenade 1, gas 8).
    void GetFlashed(float flashtime);
    /// Arrest of a surrendered hostile, from the arresting player's peer.
    void SurrenderHandCuff();
    /// Kind index: 0 shotgun, 1 SMG, 2 melee, 3 shield carrier, 4 AMG; -1 with no kind.
    int32_t KindIndex() const;
    /// The hostiles of `world`, active or not: the most that one warning or alert can reach.
    static size_t CountIn(const World& world);

    // --- Remote calls ---
    void GunSoundRPC();
    virtual void ShootAnimRPC();
    void ReloadAnimRPC();
    void FlashedRPC(float flashtime);
    void SurrenderRPC(int32_t time);
    void SurrenderHandCuffRPC();
    virtual void LookAtRPC(const Vec3& pos, int32_t time);
    virtual void LookAroundRPC();

    // --- Scheduled by name ---
    void CoverCheckFunc();
    void PatrolUpdate();
    void CanPatrolAgain();
    void StopLookAt();
    virtual void LookAround();
    void StopLookAround();
    void UnCover();
    void UncoverDelay();
    void FinishShoot();
    void FinishReload();
    void MeleeAttack();
    void StopFlashed();
    void SurrenderReturn();
    void StopSurrender();

    /// Every hostile near this one whose head it can see turns toward `loc` for 1 s.
    void WarnLocation(const Vec3& loc, float distance, bool LookAround);
    /// Walks to the mesh point nearest `target` (host only).
    void Move(const Vec3& target, bool strafe);
    /// Rolls the surrender chance at a lock-on.
    void Surrender(int32_t time);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    static void Reflect(TypeInfo<EnemyAI>& t);
    /// The fields and methods, declared once for this type and the variant.
    template <class T> static void Declare(TypeInfo<T>& t);

protected:
    virtual void SetupEnemy();
    bool IsHost();
    bool GameStarted();
    /// The mission is over: no more detection, shots or movement.
    bool MissionEnded() const;
    void ShowAll(const std::vector<Ref<GameObject>>& objects, bool show);
    void SetAnimFull(bool culled);

    // Per frame (host)
    void DetectionUpdate(float dt);
    void SeePlayerLineCast();
    void LockOnUpdate(float dt);
    virtual void ChaseEndUpdate();
    void ShootUpdate();
    void CoverUpdate(float dt);
    void TakeCoverAnimation();
    void Rotationupdate(float dt);
    void TurnToward(const Vec3& dir, float dt);
    void MovementUpdate(float dt);
    virtual void StrafeUpdate(float dt);
    /// The walk's animation parameters, each host frame.
    virtual void AnimateMovement(Animator& a, float dt);

    // Where the variant differs in a detail of a shared step.
    /// Losing the lock starts a chase (with CanChase).
    virtual bool ChasesLostPlayer() const { return true; }
    /// Each host frame, after the alert blend.
    virtual void AfterAlertBlend() {}
    /// The patrol step runs every host frame instead of every 0.5 s.
    virtual bool PatrolsEachFrame() const { return false; }
    /// Added to the seen head's position where a shot aims, metres.
    virtual Vec3 AimOffset() const { return Vec3{}; }
    /// Other hostiles' warnings reach this one.
    virtual bool HearsWarnings() const { return true; }
    // Per frame (every peer)
    void SurrendUpdate();
    void UpdateSounds(float dt);
    /// The continuous animation the host decides travels with the hostile's pose to the other peers.
    void ShareAnimation();
    void FollowAnimation();

    void ChoosePatrolNode();
    /// Draws the next node; false when none is taken (patrol paused or over).
    virtual bool ChooseNode();
    void StopPatrol(float t);
    /// The clearing every interruption shares: patrol, lock, move, reload and the burst stop.
    void Interrupt();
    void EndLookAround();
    void Shoot();
    Routine BurstShoot();
    GameObject* SeenHead() const;
    bool InState(const char* state) const;
    /// A line between two points meets an opaque wall or floor.
    bool Blocked(const Vec3& from, const Vec3& to) const;
    void SpawnNetworked(const PrefabRef& resource, const Vec3& position, const Quat& rotation);

private:
    /// The pose synchroniser on the hostile's object, found on creation.
    Ref<net::TransformSync> sync_;
    /// Only the first unreachable destination is logged.
    bool warnedNoMesh_ = false;
    /// The hostiles a warning reaches, kept between warnings.
    std::vector<Ref<EnemyAI>> warned_;
};

} // namespace kestrel
