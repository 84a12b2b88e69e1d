// Set-up, the frame order, perception, lock-on, chasing, looks and warnings. Movement, patrol and cover
// are in EnemyAIMovement.cpp; shooting, flashes, surrender, arrest and death in EnemyAICombat.cpp.
#include "ai/EnemyAI.h"

#include <algorithm>

#include "ai/DetectObsParent.h"
#include "ai/EnemyAIBackup.h"
#include "ai/EnemyHealth.h"
#include "ai/NodeMovement.h"
#include "common/MissionHub.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/net/TransformSync.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "common/PeerAuthority.h"
#include "common/SoundManager.h"

namespace kestrel {

void EnemyAI::Reflect(TypeInfo<EnemyAI>& t) {
    Declare(t);
}

// A template over the registered type, so that EnemyAIBackup can register the same members under
// its own TypeInfo. The strings are what Invoke, InvokeRepeating and RPC calls name, so a renamed
// invokable or remote call must be changed at its callers too.
template <class T> void EnemyAI::Declare(TypeInfo<T>& t) {
    t.field("hp", &EnemyAI::hp);
    t.field("head", &EnemyAI::head).doc("eye point for sight lines between hostiles");
    t.field("GFXRotation", &EnemyAI::GFXRotation).doc("the body that turns");
    t.field("muzzle", &EnemyAI::muzzle);
    t.field("anim", &EnemyAI::anim);
    t.field("navmesh", &EnemyAI::navmesh);
    t.field("gunSound", &EnemyAI::gunSound);
    t.field("sounds", &EnemyAI::sounds).doc("gun clips; entries 1-4 by kind");
    t.field("footstep", &EnemyAI::footstep);
    t.field("detectPlayer", &EnemyAI::detectPlayer);
    t.field("detectCoverForward", &EnemyAI::detectCoverForward);
    t.field("detectCoverLeft", &EnemyAI::detectCoverLeft);
    t.field("detectCoverRight", &EnemyAI::detectCoverRight);
    t.field("SMGObjects", &EnemyAI::SMGObjects);
    t.field("ShotgunObjects", &EnemyAI::ShotgunObjects);
    t.field("MeleeObjects", &EnemyAI::MeleeObjects);
    t.field("ShielderObjects", &EnemyAI::ShielderObjects);
    t.field("AMGObjects", &EnemyAI::AMGObjects);
    t.field("SMGAnimator", &EnemyAI::SMGAnimator).doc("controller name");
    t.field("MeleeAnimator", &EnemyAI::MeleeAnimator).doc("controller name");
    t.field("ShielderAnimator", &EnemyAI::ShielderAnimator).doc("controller name");
    t.field("Masks", &EnemyAI::Masks);
    t.field("bulletTemplate", &EnemyAI::bulletTemplate).doc("resource spawned for each shot");
    t.field("meleePrefab", &EnemyAI::meleePrefab).doc("resource spawned by a melee swing");
    t.field("manager", &EnemyAI::manager);
    t.field("pv", &EnemyAI::pv);

    t.field("IsShotgun", &EnemyAI::IsShotgun);
    t.field("IsSMG", &EnemyAI::IsSMG);
    t.field("IsMelee", &EnemyAI::IsMelee);
    t.field("IsShielder", &EnemyAI::IsShielder);
    t.field("IsAMG", &EnemyAI::IsAMG);
    t.field("Can_Run", &EnemyAI::Can_Run);
    t.field("CanChase", &EnemyAI::CanChase);
    t.field("Can_Patrol", &EnemyAI::Can_Patrol);
    t.field("IsHiding", &EnemyAI::IsHiding);
    t.field("IsHidingStand", &EnemyAI::IsHidingStand);
    t.field("CanTakeCover", &EnemyAI::CanTakeCover);
    t.field("CanTakeCoverLeft", &EnemyAI::CanTakeCoverLeft);
    t.field("CanTakeCoverRight", &EnemyAI::CanTakeCoverRight);

    t.field("walkspeed", &EnemyAI::walkspeed).doc("metres per second");
    t.field("rotate_speed", &EnemyAI::rotate_speed).doc("fraction of the remaining turn per second");
    t.field("SeeDistance", &EnemyAI::SeeDistance).doc("metres");
    t.field("ShootDistance", &EnemyAI::ShootDistance).doc("metres");
    t.field("detectUpdateRate", &EnemyAI::detectUpdateRate).doc("seconds");
    t.field("AccuracyError", &EnemyAI::AccuracyError).doc("degrees");
    t.field("Min_AccuracyError", &EnemyAI::Min_AccuracyError).doc("degrees");
    t.field("Error_DecreaseRate", &EnemyAI::Error_DecreaseRate).doc("degrees per second");
    t.field("default_AccuracyError", &EnemyAI::default_AccuracyError).doc("degrees");
    t.field("fire_rate", &EnemyAI::fire_rate).doc("seconds between bursts (base)");
    t.field("shots", &EnemyAI::shots).doc("per burst");
    t.field("time_between_shots", &EnemyAI::time_between_shots).doc("seconds");
    t.field("MagSize", &EnemyAI::MagSize);
    t.field("ReloadTime", &EnemyAI::ReloadTime).doc("seconds");
    t.field("StrafeFrequency", &EnemyAI::StrafeFrequency).doc("seconds");
    t.field("strafeMovement", &EnemyAI::strafeMovement).doc("metres");
    t.field("UncoverTime", &EnemyAI::UncoverTime).doc("seconds");
    t.field("TakeCoverTime", &EnemyAI::TakeCoverTime).doc("seconds");
    t.field("surrenderLikelihood", &EnemyAI::surrenderLikelihood).doc("0..1 per lock-on");

    t.field("seeRate_Timer", &EnemyAI::seeRate_Timer);
    t.field("SeePlayer", &EnemyAI::SeePlayer);
    t.field("LockedOnPlayer", &EnemyAI::LockedOnPlayer);
    t.field("Alerted", &EnemyAI::Alerted);
    t.field("PlayerHasBeenSeenSelf", &EnemyAI::PlayerHasBeenSeenSelf);
    t.field("seen_t", &EnemyAI::seen_t);
    t.field("lastseenPlayerPos", &EnemyAI::lastseenPlayerPos);
    t.field("Chasing", &EnemyAI::Chasing);
    t.field("ChasingTimer", &EnemyAI::ChasingTimer);
    t.field("Moving", &EnemyAI::Moving);
    t.field("moveTimer", &EnemyAI::moveTimer);
    t.field("Strafing", &EnemyAI::Strafing);
    t.field("StrafeTimer", &EnemyAI::StrafeTimer);
    t.field("Patrolling", &EnemyAI::Patrolling);
    t.field("startingNode", &EnemyAI::startingNode);
    t.field("curNode", &EnemyAI::curNode);
    t.field("prevNode", &EnemyAI::prevNode);
    t.field("firstNode", &EnemyAI::firstNode);
    t.field("IsLookingAt", &EnemyAI::IsLookingAt);
    t.field("LookPos", &EnemyAI::LookPos);
    t.field("IsLookingAround", &EnemyAI::IsLookingAround);
    t.field("HasCover", &EnemyAI::HasCover);
    t.field("TakeCoverAll", &EnemyAI::TakeCoverAll);
    t.field("TakingCover", &EnemyAI::TakingCover);
    t.field("TakingCoverDelay", &EnemyAI::TakingCoverDelay);
    t.field("TakeCoverTimer", &EnemyAI::TakeCoverTimer);
    t.field("temp_TakeCoverTime", &EnemyAI::temp_TakeCoverTime);
    t.field("temp_UncoverTime", &EnemyAI::temp_UncoverTime);
    t.field("detectCover", &EnemyAI::detectCover);
    t.field("shootimer", &EnemyAI::shootimer);
    t.field("IsShooting", &EnemyAI::IsShooting);
    t.field("IsReload", &EnemyAI::IsReload);
    t.field("currentAmmo", &EnemyAI::currentAmmo);
    t.field("Flashed", &EnemyAI::Flashed);
    t.field("IsSurrender", &EnemyAI::IsSurrender);
    t.field("HasSurrendered", &EnemyAI::HasSurrendered);
    t.field("Can_Surrender", &EnemyAI::Can_Surrender);
    t.field("IsHandCuffed", &EnemyAI::IsHandCuffed);
    t.field("MaskIndex", &EnemyAI::MaskIndex);
    t.field("step_timer", &EnemyAI::step_timer);

    t.invokable("UpdateLevel", &EnemyAI::UpdateLevel);
    t.invokable("LookAt", &EnemyAI::LookAt);
    t.invokable("LookAt_LookAround", &EnemyAI::LookAt_LookAround);
    t.invokable("TakeDamage", &EnemyAI::TakeDamage);
    t.invokable("GetFlashed", &EnemyAI::GetFlashed);
    t.invokable("SurrenderHandCuff", &EnemyAI::SurrenderHandCuff);
    t.invokable("CoverCheckFunc", &EnemyAI::CoverCheckFunc);
    t.invokable("PatrolUpdate", &EnemyAI::PatrolUpdate);
    t.invokable("CanPatrolAgain", &EnemyAI::CanPatrolAgain);
    t.invokable("StopLookAt", &EnemyAI::StopLookAt);
    t.invokable("LookAround", &EnemyAI::LookAround);
    t.invokable("StopLookAround", &EnemyAI::StopLookAround);
    t.invokable("UnCover", &EnemyAI::UnCover);
    t.invokable("UncoverDelay", &EnemyAI::UncoverDelay);
    t.invokable("FinishShoot", &EnemyAI::FinishShoot);
    t.invokable("FinishReload", &EnemyAI::FinishReload);
    t.invokable("MeleeAttack", &EnemyAI::MeleeAttack);
    t.invokable("StopFlashed", &EnemyAI::StopFlashed);
    t.invokable("SurrenderReturn", &EnemyAI::SurrenderReturn);
    t.invokable("StopSurrender", &EnemyAI::StopSurrender);
    t.rpc("GunSoundRPC", &EnemyAI::GunSoundRPC);
    t.rpc("ShootAnimRPC", &EnemyAI::ShootAnimRPC);
    t.rpc("ReloadAnimRPC", &EnemyAI::ReloadAnimRPC);
    t.rpc("FlashedRPC", &EnemyAI::FlashedRPC);
    t.rpc("SurrenderRPC", &EnemyAI::SurrenderRPC);
    t.rpc("SurrenderHandCuffRPC", &EnemyAI::SurrenderHandCuffRPC);
    t.rpc("LookAtRPC", &EnemyAI::LookAtRPC);
    t.rpc("LookAroundRPC", &EnemyAI::LookAroundRPC);
}

// The body of Declare exists only in this source file, so the instance for EnemyAIBackup has to be
// built here for other sources to link to it.
template void EnemyAI::Declare<EnemyAIBackup>(TypeInfo<EnemyAIBackup>& t);

// --- Set-up ---

void EnemyAI::Awake() {
    // Found before SetupEnemy runs, which reads the time of day from it.
    manager = world().FindObjectOfType<MissionHub>();
    if (!pv.get()) pv = GetComponent<net::NetworkView>();
    if (!hp.get()) hp = GetComponent<EnemyHealth>();
    if (!detectPlayer.get()) detectPlayer = GetComponentInChildren<DetectObsParent>();
    if (!navmesh.get()) navmesh = GetComponent<NavMeshAgent>();
    if (!GFXRotation.get()) GFXRotation = &gameObject();
    sync_ = GetComponent<net::TransformSync>();
    // Must come before the three copies below, since it sets accuracy, magazine and fire rate by
    // kind and time of day. An SMG hostile at night gets a default_AccuracyError of 5 * 2 = 10
    // degrees, 20 rounds and a first shootimer of 1 * 0.5 = 0.5 seconds.
    SetupEnemy();
    default_AccuracyError = AccuracyError;
    currentAmmo = MagSize;
    shootimer = fire_rate;
    // Two bursts' worth of bullets are built now, while the map loads: a burst can start before the
    // previous one's bullets are spent, and later bursts reuse spent ones.
    if (!IsMelee && !bulletTemplate.empty()) world().PrewarmResource(bulletTemplate.path, 2 * shots);
    // A melee swing leaves its strike for a moment; a few are built now, for swings close together.
    if (IsMelee && !meleePrefab.empty()) world().PrewarmResource(meleePrefab.path, 3);

    Random& random = world().random();
    if (!Masks.empty()) {
        // The result indexes Masks directly, so this relies on the integer range leaving out its
        // upper bound.
        MaskIndex = random.Range(0, static_cast<int>(Masks.size()));
        ShowAll(Masks, false);
        if (GameObject* mask = Masks[static_cast<size_t>(MaskIndex)].get()) mask->SetActive(true);
    }
    TakeCoverTimer = random.Range(0.0f, UncoverTime);
    TakeCoverTime += random.Range(0.0f, TakeCoverTime);
    temp_TakeCoverTime = TakeCoverTime;
    TakeCoverTime += random.Range(0.0f, temp_UncoverTime);
    temp_UncoverTime = TakeCoverTime;
}

// Start rather than Awake: the patrol nodes of the same scene must be in the physics world.
void EnemyAI::Start() {
    if (NavMeshAgent* agent = navmesh.get()) {
        // The body is turned here, not by the agent; on other peers the host's pose arrives by sync.
        agent->updateRotation = false;
        agent->params.speed = walkspeed;
        // Update switches the agent back on if this peer later becomes the host.
        if (!IsHost()) agent->SetEnabled(false);
    }
    if (Can_Patrol) {
        // Without a layer of this name no search is made and startingNode keeps its value. When
        // several nodes lie within the two metres, the last one returned is kept.
        const int layer = world().layers().IndexOf("NodeMovement");
        if (PhysicsService* physics = PhysicsService::Of(world()); physics && layer >= 0)
            for (Collider* c : physics->OverlapSphere(transform().position(), 2.0f, LayerMask::Of(layer)))
                if (NodeMovement* node = c->gameObject().GetComponent<NodeMovement>()) startingNode = node;
    }
    InvokeRepeating("CoverCheckFunc", 5.0f, 1.0f);
    // PatrolUpdate is driven either by this timer or by each frame of Update, chosen by
    // PatrolsEachFrame in both places, so the two never drive it together.
    if (!PatrolsEachFrame()) InvokeRepeating("PatrolUpdate", 1.0f, 0.5f);
    // A warning can reach every hostile of the map; room for them all now, while the map loads,
    // so a death or a burst mid-fight lists its neighbours without allocating.
    warned_.reserve(CountIn(world()));
}

size_t EnemyAI::CountIn(const World& world) {
    size_t n = 0;
    world.VisitObjects([&](GameObject& go) {
        if (go.GetComponent<EnemyAI>()) ++n;
    });
    return n;
}

void EnemyAI::ShowAll(const std::vector<Ref<GameObject>>& objects, bool show) {
    for (const Ref<GameObject>& o : objects)
        if (GameObject* go = o.get()) go->SetActive(show);
}

// Resets the visible gear, then lets each set kind flag apply its own tuning. The blocks are
// separate tests, not alternatives, so with two flags set the later block overwrites what the
// earlier one wrote. The night changes and the surrender reset follow for every kind.
void EnemyAI::SetupEnemy() {
    for (auto* set : {&SMGObjects, &ShotgunObjects, &MeleeObjects, &ShielderObjects, &AMGObjects})
        ShowAll(*set, false);
    std::string controller = SMGAnimator;
    // A missing source or too short a list leaves the clip as it was.
    auto clip = [&](size_t i) {
        if (AudioSource* source = gunSound.get(); source && i < sounds.size()) source->clip = sounds[i];
    };
    Random& random = world().random();
    if (IsShotgun) {
        // This block changes only gear, reach and running speed; accuracy, burst size and magazine
        // keep the values the object came with.
        ShowAll(ShotgunObjects, true);
        ShootDistance = 50.0f;
        if (Can_Run) walkspeed = 3.0f;
    }
    if (IsSMG) {
        ShowAll(SMGObjects, true);
        clip(1);
        AccuracyError = 5.0f, Min_AccuracyError = 2.0f, Error_DecreaseRate = 1.0f;
        shots = random.Range(4, 7);
        fire_rate = 1.0f, time_between_shots = 0.1f, MagSize = 20.0f, ReloadTime = 3.0f, ShootDistance = 50.0f;
        UncoverTime = 2.0f, TakeCoverTime = 1.0f;
        if (Can_Run) walkspeed = 3.0f;
    }
    if (IsAMG) {
        ShowAll(AMGObjects, true);
        clip(4);
        AccuracyError = 6.0f, Min_AccuracyError = 4.0f, Error_DecreaseRate = 0.5f;
        shots = random.Range(6, 9);
        fire_rate = random.Range(0.8f, 1.5f);
        time_between_shots = 0.06f, MagSize = 25.0f, ReloadTime = 3.0f, ShootDistance = 40.0f;
        UncoverTime = 2.0f, TakeCoverTime = 0.5f;
        if (Can_Run) walkspeed = 5.0f;
        if (Animator* a = anim.get()) a->speed = 1.3f;
    }
    if (IsMelee) {
        ShowAll(MeleeObjects, true);
        controller = MeleeAnimator;
        clip(2);
        AccuracyError = 0.0f, Min_AccuracyError = 0.0f, Error_DecreaseRate = 0.0f;
        shots = 1, fire_rate = 1.0f, time_between_shots = 0.0f, MagSize = 100.0f, currentAmmo = 100.0f;
        ReloadTime = 3.0f, ShootDistance = 3.0f, walkspeed = 4.0f, detectUpdateRate = 0.3f;
        Can_Run = true, CanTakeCover = false;
    }
    if (IsShielder) {
        ShowAll(ShielderObjects, true);
        controller = ShielderAnimator;
        clip(3);
        AccuracyError = 4.0f, Min_AccuracyError = 1.0f, Error_DecreaseRate = 2.0f;
        shots = random.Range(2, 5);
        fire_rate = static_cast<float>(random.Range(2, 4));
        time_between_shots = 0.2f, MagSize = 8.0f, ReloadTime = 2.0f, ShootDistance = 50.0f;
        if (Can_Run) walkspeed = 3.0f;
        CanTakeCover = CanTakeCoverLeft = CanTakeCoverRight = false;
    }
    // An empty controller name leaves the animator with the controller it has.
    if (Animator* a = anim.get(); a && !controller.empty() && a->controller != controller) a->SetController(controller);

    // Night follows the mission's time of day: quick play picks it at random and never writes the
    // player's own night setting, so reading that would leave a night mission with day-tuned hostiles.
    SeeDistance = 40.0f;
    if (MissionHub* m = manager.get(); m && m->nightmode == 1) {
        // The factors scale what the kind blocks have just written, so they must stay after them.
        // For an SMG hostile the error goes from 5 to 10 degrees, the fire rate from 1 to 0.5
        // seconds and TakeCoverTime from 1 to 2 seconds.
        SeeDistance = 20.0f;
        AccuracyError *= 2.0f;
        fire_rate *= 0.5f;
        TakeCoverTime *= 2.0f;
    }
    // One detector is used at a time; with several flags set, right wins over left and left over
    // forward.
    if (CanTakeCover) detectCover = detectCoverForward;
    if (CanTakeCoverLeft) detectCover = detectCoverLeft;
    if (CanTakeCoverRight) detectCover = detectCoverRight;
    // Surrender starts switched off for every kind. UpdateLevel sets it afterwards, so calling
    // SetupEnemy again would undo what UpdateLevel chose.
    Can_Surrender = false;
    surrenderLikelihood = 0.0f;
    if (NavMeshAgent* agent = navmesh.get()) agent->params.speed = walkspeed;
}

// Sets the chance and permission to surrender by kind, then lets the level withdraw the
// permission. The level test must stay last, or the kind test would grant it again.
void EnemyAI::UpdateLevel(int32_t index) {
    if (IsAMG) surrenderLikelihood = 0.1f;
    if (IsSMG || IsShotgun) {
        surrenderLikelihood = 0.15f;
        Can_Surrender = true;
    }
    // Plane, Crash and Subway.
    if (index == 3 || index == 5 || index == 9) Can_Surrender = false;
}

// The flags are tested in a fixed order and the first one set decides; a hostile with no kind flag
// gives -1, which callers must not use as an index.
int32_t EnemyAI::KindIndex() const {
    if (IsShotgun) return 0;
    if (IsSMG) return 1;
    if (IsMelee) return 2;
    if (IsShielder) return 3;
    if (IsAMG) return 4;
    return -1;
}

bool EnemyAI::IsHost() {
    return IsHostPeer(world());
}

// False without a mission controller, and MissionEnded is false then too. It is therefore this
// test that keeps Update from running the host's behaviour when there is no controller.
bool EnemyAI::GameStarted() {
    const MissionHub* m = manager.get();
    return m && m->gameStart;
}

bool EnemyAI::MissionEnded() const {
    const MissionHub* m = manager.get();
    return m && m->GameEnd;
}

// Gives what the last BoxCast left, with no regard to distance, flash or surrender; SeePlayer is
// the flag that takes those into account. Between two sight checks the head is the one found by
// the earlier check, though its position is read live.
GameObject* EnemyAI::SeenHead() const {
    const DetectObsParent* d = detectPlayer.get();
    return d ? d->Object.get() : nullptr;
}

// Looks at animator layer 0 only, and answers false while there is no animator or controller.
bool EnemyAI::InState(const char* state) const {
    const Animator* a = anim.get();
    return a && a->runtimeController() && a->GetCurrentStateInfo(0).IsName(state);
}

// Tells whether something opaque lies on the straight line between two points. Without physics or
// a mission controller it answers that the line is clear.
bool EnemyAI::Blocked(const Vec3& from, const Vec3& to) const {
    PhysicsService* physics = PhysicsService::Of(world());
    const MissionHub* m = manager.get();
    if (!physics || !m) return false;
    const Vec3 line = to - from;
    const float length = line.Magnitude();
    // Points this close count as clear, which also keeps the division by length below from
    // dividing by zero.
    if (length < 1e-4f) return false;
    for (const RaycastHit& hit : physics->RaycastAll(from, line / length, length, m->WallFloorOpaqueOnly)) {
        // A loose body the look is aimed at (a kicked door or crate) does not hide itself; the line
        // would otherwise always end inside it.
        const Rigidbody* body = hit.rigidbody;
        // Only a movable body whose bounds hold the end point is passed over. A look at the middle
        // of a loose crate is clear, but a wall in front of that crate, or a kinematic door, still
        // blocks it. The order of the hits does not matter, as one other hit is enough.
        const bool target = body && !body->desc.isKinematic && hit.collider && hit.collider->bounds().Contains(to);
        if (!target) return true;
    }
    return false;
}

// --- Frame ---

void EnemyAI::Update() {
    // Removed this frame (the start-of-mission thinning): its agent is already going.
    if (gameObject().destroyPending()) return;
    const float dt = world().time().deltaTime();
    // These two run on every peer, before the host test, because they work from the local
    // animator. On the other peers its Walk flag is filled by FollowAnimation, so footsteps are
    // heard there as well.
    SurrendUpdate();
    UpdateSounds(dt);
    if (!IsHost()) {
        FollowAnimation();
        return;
    }
    // Taken over when the host left: this peer's agent was off, and picks up where the old host's
    // pose left the hostile.
    if (NavMeshAgent* agent = navmesh.get(); agent && !agent->enabled()) agent->SetEnabled(true);
    // Once the mission is over (extracted, or every operator down) nobody fights on: a body is not shot
    // at for the two seconds before the report.
    if (!GameStarted() || MissionEnded()) return;
    // Detection comes first: it settles SeePlayer, LockedOnPlayer and shootimer for this frame
    // before the steps that follow. ShareAnimation comes last, so the other peers get the
    // parameters as they stand after the whole frame.
    DetectionUpdate(dt);
    ShootUpdate();
    CoverUpdate(dt);
    Rotationupdate(dt);
    MovementUpdate(dt);
    StrafeUpdate(dt);
    if (PatrolsEachFrame()) PatrolUpdate();
    ShareAnimation();
}

namespace {
/// Continuous parameters the host sets each frame; the rest reach the other peers by remote calls.
constexpr const char* kSharedFloats[] = {"moveX", "moveY", "IsAlerted"};
// Both lists serve the sending and the receiving side, so a name added here is shared both ways.
// It must stand in the list of its own type, as FollowAnimation ignores a value of another type.
constexpr const char* kSharedBools[] = {"Walk", "TakeCover", "TakeCoverLeft", "TakeCoverRight"};
} // namespace

void EnemyAI::ShareAnimation() {
    net::TransformSync* sync = sync_.get();
    Animator* a = anim.get();
    if (!sync || !a || !a->runtimeController()) return;
    for (const char* name : kSharedFloats) sync->SetParameter(name, Value(a->GetFloat(name)));
    for (const char* name : kSharedBools) sync->SetParameter(name, Value(a->GetBool(name)));
}

// The receiving end of ShareAnimation. A parameter that has not arrived, or has another type, is
// skipped and the animator keeps its present value.
void EnemyAI::FollowAnimation() {
    const net::TransformSync* sync = sync_.get();
    Animator* a = anim.get();
    if (!sync || !a || !a->runtimeController()) return;
    for (const char* name : kSharedFloats)
        if (const Value* v = sync->Parameter(name); v && std::holds_alternative<float>(*v)) a->SetFloat(name, std::get<float>(*v));
    for (const char* name : kSharedBools)
        if (const Value* v = sync->Parameter(name); v && std::holds_alternative<bool>(*v)) a->SetBool(name, std::get<bool>(*v));
}

void EnemyAI::OnDisable() {
    // This also ends the repeating cover and patrol checks begun in Start.
    CancelInvoke();
    StopAllRoutines();
}

// Takes the handcuff flag back as soon as its state is playing, so the flag acts as a single
// request and does not start the state again later.
void EnemyAI::SurrendUpdate() {
    if (InState("Surrender_Handcuff"))
        if (Animator* a = anim.get()) a->SetBool("SurrenderHandCuff", false);
}

// Plays footsteps while the Walk flag is set: one each quarter second in a chase, otherwise one
// every 0.4 to 0.6 seconds at random.
void EnemyAI::UpdateSounds(float dt) {
    Animator* a = anim.get();
    if (!a || !a->runtimeController()) return;
    if (a->GetBool("Walk")) {
        step_timer -= dt;
        if (step_timer < 0.0f) {
            if (SoundManager* steps = footstep.get()) steps->PlaySound();
            step_timer = Chasing ? 0.25f : world().random().Range(0.4f, 0.6f);
        }
    } else {
        // Standing still keeps the timer full, so the first step sounds a moment after setting
        // off, not at once.
        step_timer = Chasing ? 0.25f : 0.5f;
    }
}

// --- Perception ---

void EnemyAI::SetAnimFull(bool full) {
    // The animator has no off-screen culling of its own yet; a hostile that sees nobody would stop
    // animating while off screen. Kept as the one place that decision lives.
    (void)full;
}

// Refreshes the seen head and sets SeePlayer from it. The flag is cleared first, so every early
// return means that nobody is seen.
void EnemyAI::SeePlayerLineCast() {
    SeePlayer = false;
    SetAnimFull(false);
    DetectObsParent* d = detectPlayer.get();
    if (!d) return;
    // Cast even while flashed or surrendered, so the detector's Object stays current although
    // SeePlayer remains false.
    d->BoxCast();
    GameObject* seen = d->Object.get();
    if (!seen || Flashed || IsSurrender) return;
    const Vec3 offset = seen->transform().position() - transform().position();
    // Squares are compared to avoid a root: a SeeDistance of 40 metres passes below 1600, and the
    // 20 metres of night below 400. The distance runs from the hostile's own position, not from
    // its eye point.
    if (offset.SqrMagnitude() < SeeDistance * SeeDistance) {
        SeePlayer = true;
        SetAnimFull(true);
    }
}

// Runs the timers, looks for players at intervals, and then updates lock-on, alertness and chase
// each frame from the latest result.
void EnemyAI::DetectionUpdate(float dt) {
    seeRate_Timer -= dt;
    ChasingTimer -= dt;
    if (seeRate_Timer < 0.0f) {
        // The random part keeps hostiles from all casting on the same frame. With a rate of 0.3
        // seconds the next check comes after 0.3 to 0.5 seconds. A running chase is given its new
        // goal at the same pace.
        seeRate_Timer = detectUpdateRate + world().random().Range(0.0f, 0.2f);
        SeePlayerLineCast();
        if (Chasing) Move(lastseenPlayerPos, false);
    }
    LockOnUpdate(dt);
    // The blend climbs from 0 to 1 in about a third of a second and is not lowered here. The test
    // comes before the addition, so it can end slightly above 1: at 0.02 seconds a frame it goes
    // from 0.96 to 1.02 and stops.
    if (Alerted || Can_Patrol)
        if (seen_t < 1.0f) seen_t += 3.0f * dt;
    if (Animator* a = anim.get(); a && a->runtimeController()) a->SetFloat("IsAlerted", seen_t);
    AfterAlertBlend();
    ChaseEndUpdate();
}

// Handles lock-on in three steps: gaining it on a new sighting, dropping it when sight is lost,
// and, while it holds, either aiming within range or chasing beyond it.
void EnemyAI::LockOnUpdate(float dt) {
    GameObject* seen = SeenHead();
    // Followed every frame while locked on, so that after losing sight a chase heads for the
    // latest known place.
    if (LockedOnPlayer && seen) lastseenPlayerPos = seen->transform().position();
    if (SeePlayer && !LockedOnPlayer && !Flashed && !IsSurrender) {
        LockedOnPlayer = true;
        if (seen) lastseenPlayerPos = seen->transform().position();
        // Each new lock starts from the widest aim and narrows below. An SMG hostile by day starts
        // at 5 degrees, loses 1 degree a second and reaches its minimum of 2 after three seconds
        // in range.
        AccuracyError = default_AccuracyError;
        Random& random = world().random();
        // A random first delay, so hostiles that notice a player together do not all fire
        // together.
        shootimer = random.Range(0.2f, fire_rate);
        StrafeTimer = random.Range(0.0f, 3.0f);
        Alerted = PlayerHasBeenSeenSelf = true;
        // Drawn once for each new lock, not each frame; a hostile that loses and regains sight
        // draws again.
        if (Can_Surrender) Surrender(random.Range(-10, 10));
    }
    // Going into cover hides the player as well, so the lock is kept while TakingCover is set.
    if (LockedOnPlayer && !SeePlayer && !TakingCover) {
        LockedOnPlayer = false;
        StopPatrol(world().random().Range(7.0f, 10.0f));
        if (CanChase && !Chasing && ChasesLostPlayer()) {
            // The lock has just been dropped, and ChaseEndUpdate ends a melee chase that has no
            // lock. This half second holds that test off, so the chase is not ended in the frame
            // it began.
            ChasingTimer = 0.5f;
            Chasing = true;
        }
    }
    seen = SeenHead();
    if (LockedOnPlayer && seen) {
        const Vec3 offset = seen->transform().position() - transform().position();
        if (offset.SqrMagnitude() < ShootDistance * ShootDistance) {
            Patrolling = false;
            // The shot timer runs only within ShootDistance, so time spent locked on beyond it
            // brings no shot nearer.
            shootimer -= dt;
            AccuracyError = std::clamp(AccuracyError - dt * Error_DecreaseRate, Min_AccuracyError, 100.0f);
        } else if (CanChase && !Chasing && !InState("Shoot")) {
            // Reached when the player is seen but too far to shoot; a hostile in its Shoot state
            // finishes that first.
            Chasing = true;
        }
    }
}

// Ends a chase once ChasingTimer has run below zero, by rules that depend on the kind. Only melee
// and AMG hostiles are handled; for the others this leaves Chasing alone.
void EnemyAI::ChaseEndUpdate() {
    if (!Chasing || ChasingTimer >= 0.0f) return;
    GameObject* seen = SeenHead();
    if (IsMelee) {
        const bool close = seen && Vec3::Distance(seen->transform().position(), transform().position()) <
                                       ShootDistance - 1.0f;
        // A melee chase stops under ShootDistance - 1, which is 2 metres for a reach of 3, while a
        // new one starts only from 3 metres. The gap keeps the hostile from switching back and
        // forth at the edge of its reach.
        if (close || !LockedOnPlayer || !seen) Chasing = false;
    } else if (IsAMG) {
        // An AMG chase ends on reaching the last known place, within 0.2 metres, or on seeing a
        // player again.
        if (Vec3::Distance(transform().position(), lastseenPlayerPos) < 0.2f || SeePlayer) Chasing = false;
    }
}

// --- Looks and warnings ---

void EnemyAI::Interrupt() {
    Patrolling = LockedOnPlayer = Moving = IsReload = false;
    shootimer = 0.5f;
    StopAllRoutines();
    EndLookAround();
}

// Ends a look around before its time. The pending StopLookAround must be cancelled with it, or the
// old timer would cut short a look begun afterwards.
void EnemyAI::EndLookAround() {
    if (!IsLookingAround) return;
    IsLookingAround = false;
    CancelInvoke("StopLookAround");
    if (Animator* a = anim.get(); a && a->runtimeController()) a->SetBool("Investigate", false);
}

// Asks the host to turn this hostile towards a point for the given seconds. The request is dropped
// if the hostile is busy with a look or a player, is flashed or has surrendered, or has no clear
// line to the point from 1.8 metres above its position.
void EnemyAI::LookAt(const Vec3& pos, int32_t time) {
    if (IsLookingAt || LockedOnPlayer || Flashed || IsSurrender) return;
    if (Blocked(transform().position() + Vec3{0, 1.8f, 0}, pos)) return;
    if (net::NetworkView* view = pv.get()) view->RPC("LookAtRPC", net::RpcTarget::MasterClient, pos, time);
    else LookAtRPC(pos, time);
}

void EnemyAI::LookAt_LookAround(const Vec3& pos, int32_t LookTime) {
    LookAt(pos, LookTime);
    // Queued even if the look was refused, as LookAround makes its own checks when it comes due.
    // It falls due together with StopLookAt and does nothing while IsLookingAt is set, so the look
    // must be asked for first.
    Invoke("LookAround", static_cast<float>(LookTime));
}

void EnemyAI::LookAtRPC(const Vec3& pos, int32_t time) {
    // Addressed to the host; a copy arriving after the host moved on decides nothing elsewhere.
    if (!IsHost()) return;
    // Called before the look is set up, so that it clears only the earlier activity.
    Interrupt();
    IsHiding = false;
    LookPos = pos;
    IsLookingAt = true;
    // IsLookingAt turns away further looks until this fires, so a second warning in that time does
    // not restart the timer.
    Invoke("StopLookAt", static_cast<float>(time));
    // Stays set after the look is over, so the alert blend in DetectionUpdate keeps rising to its
    // full value.
    Alerted = true;
}

void EnemyAI::StopLookAt() {
    IsLookingAt = false;
}

void EnemyAI::LookAround() {
    if (IsLookingAt || LockedOnPlayer || Flashed || IsSurrender || IsLookingAround || IsHiding || IsMelee) return;
    // Sent to all peers, unlike LookAt, because Investigate is not among the parameters that
    // ShareAnimation sends.
    if (net::NetworkView* view = pv.get()) view->RPC("LookAroundRPC", net::RpcTarget::All);
    else LookAroundRPC();
}

void EnemyAI::LookAroundRPC() {
    // Also ends a look around still running on this peer, with its timer, so the new one gets its
    // full three seconds.
    Interrupt();
    if (Animator* a = anim.get(); a && a->runtimeController()) {
        a->CrossFadeInFixedTime("Investigate", 0.2f, 0, 0.01f);
        a->SetBool("Investigate", true);
    }
    IsLookingAround = true;
    Invoke("StopLookAround", 3.0f);
}

// The normal end, called by the timer itself, so unlike EndLookAround it has nothing to cancel.
void EnemyAI::StopLookAround() {
    IsLookingAround = false;
    if (Animator* a = anim.get(); a && a->runtimeController()) a->SetBool("Investigate", false);
}

// Makes the hostiles within the given distance of this one look at a place, but only those whose
// head it has a clear line to. Each of them then tests its own line to the place in LookAt, so a
// warned hostile may still not turn.
void EnemyAI::WarnLocation(const Vec3& loc, float distance, bool lookAround) {
    PhysicsService* physics = PhysicsService::Of(world());
    // Without this layer nobody can be found, so no warning is given.
    const int layer = world().layers().IndexOf("EnemyMainCol");
    if (!physics || layer < 0) return;
    const Vec3 eyes = head.get() ? head.get()->transform().position() : transform().position();
    // Copied first: each warning may cast lines of its own. The list is this hostile's kept one, taken
    // by swapping, so a warning raised from inside another gets a list of its own.
    std::vector<Ref<EnemyAI>> near;
    // Takes over the reserved storage and leaves warned_ empty until the end of the call.
    near.swap(warned_);
    near.clear();
    for (Collider* c : physics->OverlapSphere(transform().position(), distance, LayerMask::Of(layer)))
        if (EnemyAI* other = c->gameObject().GetComponentInParent<EnemyAI>(); other && other->HearsWarnings())
            if (std::find(near.begin(), near.end(), other) == near.end()) near.emplace_back(other);
    // The search above keeps each hostile once even if several of its colliders were hit.
    // References are read again here, since an earlier warning in this loop could have removed a
    // hostile.
    for (const Ref<EnemyAI>& ref : near) {
        EnemyAI* other = ref.get();
        if (!other) continue;
        const Vec3 theirs = other->head.get() ? other->head.get()->transform().position() : other->transform().position();
        if (Blocked(eyes, theirs)) continue;
        // The look lasts one second; with lookAround set, a look around is queued for when it
        // ends.
        if (lookAround) other->LookAt_LookAround(loc, 1);
        else other->LookAt(loc, 1);
    }
    // Empties the list but keeps its storage, then hands it back. A nested warning may have left
    // its own list in warned_, so the larger of the two is kept and the room reserved in Start is
    // not lost.
    near.clear();
    if (near.capacity() > warned_.capacity()) near.swap(warned_);
}

} // namespace kestrel
