#pragma once
// The AI teammate of an offline mission: a navigation agent carrying the gun and the two gadget kinds
// of the teammate bought in the menu. It follows the player who placed it, obeys that player's
// commands (move, watch, follow, stop, its two gadgets), engages the hostiles it can see with aimed
// bursts, reloads, places and detonates breach charges, throws what its kinds allow, raises a riot
// shield, is blinded by flashes, and is downed and revived a limited number of times before it dies
// into a ragdoll. Everything runs on the one offline peer; what it spawns goes through the room
// service when there is a room, so it looks the same as the operator's gadgets.
//
// Commands and combat live in this file's three .cpp files: AllyAI.cpp (creation, movement, the
// frame, downing), AllyAICombat.cpp (sight, bursts, reloads), AllyAIGadgets.cpp (charges, throws,
// the shield).
#include <cstdint>
#include <vector>

#include "common/AllyStats.h"
#include "common/GunStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/PrefabRef.h"
#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/nav/NavCrowd.h"

namespace kestrel {

class Animator;
class AudioSource;
class Collider;
class EnemyAI;
class MissionHub;
class NavMeshAgent;
class SoundManager;
template <class T> class TypeInfo;

/// The teammate's movement mode.
enum class AllyState : int32_t { IsIdle = 0, IsFollow = 1, IsMove = 2 };

/// What the teammate's `ThrowFlash` throws; a numbering of its own, not the gadget kinds.
enum class AllyThrowable : int32_t { Grenade = 0, Flashbang = 1, EMP = 2, AmmoBag = 3, TearGas = 4 };

class AllyAI final : public Component {
public:
    // --- Tuning, set in the scene ---
    /// Hit points; 75 after each revival.
    int32_t AllyHealth = 100;
    /// Times the teammate can still be downed instead of dying.
    int32_t Lives = 2;
    /// Each frame the body turns by frame time x this fraction of the remaining angle.
    float rotSpeed = 8.0f;

    /// The navigation agent it walks with. It joins the crowd when the mission places the teammate:
    /// an agent in the game scene before the map loads would have the start room baked into a mesh
    /// of its own, and the map's hostiles would register on it.
    NavAgentParams agentParams;

    // --- Parts, set in the scene ---
    Ref<NavMeshAgent> agent;
    Ref<Animator> anim;
    /// The body that turns toward `rot_dir`.
    Ref<GameObject> gfx;
    /// Eye point: where sight lines start and where flash and blast lines end.
    Ref<GameObject> head;
    /// Where throwables leave.
    Ref<GameObject> left_hand;
    /// Where shots leave; turned toward the target for each shot.
    Ref<GameObject> muzzle;
    Ref<AudioSource> gunSound;
    Ref<SoundManager> footstep;
    /// A box in front of the body: hostiles inside it are candidates (unit cube scaled and turned).
    Ref<GameObject> detectEnemyBox;
    /// Layers of the hostiles' bodies for the enemy search.
    LayerMask EnemyLayer;
    /// Solid body collider that hostile bullets hit; on the downed layer while down.
    Ref<GameObject> DamageCollider;
    /// Found by a reviver's volume while the teammate is down.
    Ref<GameObject> reviveVolume;
    /// Blocks bullets while the riot shield is up.
    Ref<GameObject> riotshield_Collider;
    /// Weapon models, one per gun index; only the carried one is shown.
    std::vector<Ref<GameObject>> gunObjects;
    /// The body's bones, posed into the ragdoll at death.
    std::vector<Ref<GameObject>> ragdollBones;
    /// Left behind at death.
    PrefabRef DeathRagdoll;
    /// The visible bullet of each shot; it never hurts players.
    PrefabRef bulletPrefabAlly;
    PrefabRef breachTemplate;
    /// By throwable index: grenade, flashbang, EMP, ammo bag, tear gas.
    std::vector<PrefabRef> throwables;
    /// Teammates by index ("CurAlly" picks one) and their guns' firing records by gun index.
    std::vector<AllyStats> allies;
    std::vector<GunStats> guns;

    // --- State ---
    AllyStats allystats;
    GunStats gun;
    AllyState currentState = AllyState::IsIdle;
    bool InCombat = false;
    Ref<EnemyAI> currentEnemy;
    bool IsWatch = false;
    bool IsAction = false;
    bool PlacingBreach = false, ThrowingFlash = false, MovingToFlash = false;
    bool RiotShielding = false, shieldingTemp = false, OpeningDoor = false;
    bool IsDownedOrFlashed = false;
    /// Down (not merely flashed): waits for a revive.
    bool Downed = false;
    /// Out of lives: a ragdoll now, no longer answering.
    bool Dead = false;
    bool Reloading = false;
    int32_t ammo = 0;
    /// Seconds to the next burst; pause after each shot; spread, degrees; metres to the target.
    float shoottimer = 1.0f, recoverTime = 0.0f, accuuracy = 0.0f, enemyDist = 0.0f;
    /// Horizontal direction the body should face; zero leaves it as it is.
    Vec3 rot_dir;
    /// Last aim of the muzzle.
    Quat rot;
    /// Seconds a move lasts at least; footstep countdown.
    float moveTimer = 0.0f, step_timer = 0.5f;
    bool BreachPlaced = false;
    Ref<GameObject> currentBreach;
    int32_t breachSlot = 0;
    Vec3 placeBreachPoint, placeBreachNormal;
    int32_t curThrowable = 0, curThrowableSlot = 0;
    Vec3 flashPoint, flashnormal;
    /// The commanding player, set when it places the teammate.
    Ref<GameObject> player;
    Ref<MissionHub> manager;
    /// Rounds fired, bursts started and reloads, over the mission.
    int32_t shotsFired = 0, bursts = 0, reloads = 0;
    /// Blows and flashes taken over the mission; where the last blow came from (world metres) and the
    /// last flash's seconds.
    int32_t hits = 0, damageTaken = 0, flashes = 0;
    Vec3 lastDamageFrom;
    float lastFlashTime = 0.0f;

    // --- Commands from the player (refused while downed or flashed, except Stop) ---
    void Move(const Vec3& target);
    void WatchArea(const Vec3& point, float time);
    void Follow();
    void Stop();
    void ThrowFlash(const Vec3& point, const Vec3& normal, int32_t throwable, int32_t gadgetSlot);
    void PlaceBreach(const Vec3& point, const Vec3& normal, int32_t gadgetSlot);
    void OpenShield(const Vec3& position);
    void Teleport(const Vec3& position);

    // --- From bullets, blasts, flashes and revivers ---
    void TakeDamage(int32_t damage, const Vec3& from);
    void GetFlashed(float time);
    void Revive();

    // --- Scheduled by name ---
    void EnemySeeCheck();
    void ReloadUpdate();
    void FinishReload();
    void FinishWatch() { IsWatch = false; }
    void PlaceBreachCharge();
    void ExplodeBreach();
    void ThrowAnimation();
    void ThrowFlashObject();
    void StartRiotShielding();
    void StopRiotShielding();
    void FinishFlash();

    /// A short status line on the mission's banner ("Moving", "Holding").
    void Say(const char* line);
    /// Uses left in gadget slot 1 or 2.
    int32_t& SlotAmount(int32_t slot) { return slot == 1 ? allystats.gadgetAmount1 : allystats.gadgetAmount2; }

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<AllyAI>& t);

private:
    // Movement (AllyAI.cpp).
    void MoveTo(const Vec3& target);
    void SetDestination(const Vec3& target, float stoppingDistance);
    void MoveUpdate();
    void FollowPlayerUpdate();
    void KeepClearOfPlayer();
    void TurnAndAnimate(float dt);
    void GoDown();
    void PlayUpper(const char* state);
    bool UpperInState(const char* state) const;
    Vec3 Ground(const Vec3& point, const Vec3& normal) const;
    /// Where the body faces.
    Vec3 gfxForward() const;

    // Combat (AllyAICombat.cpp).
    void CombatUpdate();
    void StartReload(float pause);
    Routine Burst();
    void ShootOnce(float pause);
    /// The commanding player stands in the shot's way.
    bool PlayerInLineOfFire(const Vec3& from, const Vec3& to) const;
    Vec3 HeadOf(const EnemyAI& enemy) const;
    bool LineClear(const Vec3& from, const Vec3& to) const;

    // Gadgets (AllyAIGadgets.cpp).
    void BreachUpdate();
    void ThrowApproachUpdate();
    void StartThrow();
    void DropShield();
    void SpawnHere(const PrefabRef& what, const Vec3& position, const Quat& rotation, GameObject** out);

    /// The enemy search's candidates, kept between searches so sight checks allocate nothing.
    std::vector<Collider*> found_;
    Vec3 lastPlayerPos_;
    int aliveLayer_ = 0, downedLayer_ = -1;
    /// Seconds until the next keep-clear check.
    float clearTimer_ = 0.0f;
};

} // namespace kestrel

KESTREL_ENUM(kestrel::AllyState, {"IsIdle", kestrel::AllyState::IsIdle}, {"IsFollow", kestrel::AllyState::IsFollow},
             {"IsMove", kestrel::AllyState::IsMove})
