// Where a hostile walks and faces: patrol on the node graph, moves with the navigation agent,
// strafes, turning, and cover.
#include <cmath>

#include "ai/EnemyAI.h"
#include "ai/NodeMovement.h"
#include "common/MissionHub.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/PhysicsService.h"

namespace kestrel {

namespace {
/// Metres: how far from a move target the nearest mesh point may lie.
constexpr float kSampleRadius = 3.0f;
// Metres; equal to kArrived, so an agent that halts slightly outside this distance counts as
// arrived only through kSettled.
constexpr float kStoppingDistance = 0.2f;
/// Metres of path left at which a move counts as arrived.
constexpr float kArrived = 0.2f;
/// An agent that has come to rest this close has arrived too: the crowd can settle a few centimetres
/// short of the stopping distance, and a hostile waiting there for good would never patrol again.
constexpr float kSettled = 0.5f;

void Take(NodeMovement& node, GameObject& by) {
    node.NodeOccupied = true;
    node.occpuant = &by;
}
void Release(NodeMovement* node) {
    // The first draw after the starting node has no previous node to free, so null is accepted.
    if (!node) return;
    node->NodeOccupied = false;
    node->occpuant.Reset();
}
} // namespace

// --- Patrol ---

void EnemyAI::PatrolUpdate() {
    if (!Can_Patrol) return;
    // Moving keeps a walk from being replaced by a new draw before it ends; TakingCoverDelay holds
    // patrol back for the half second after cover.
    if (LockedOnPlayer || IsLookingAround || IsLookingAt || Flashed || IsSurrender || TakingCover ||
        TakingCoverDelay || Moving)
        return;
    ChoosePatrolNode();
}

// The first call takes the starting node and walks to it; later calls walk on along the graph
// through ChooseNode. Without a starting node patrol is switched off, and firstNode is already 1
// by then.
void EnemyAI::ChoosePatrolNode() {
    if (firstNode == 0) {
        firstNode = 1;
        NodeMovement* start = startingNode.get();
        if (!start) {
            Can_Patrol = false;
            return;
        }
        curNode = start;
        Take(*start, gameObject());
        prevNode.Reset();
    } else {
        if (!ChooseNode()) return;
    }
    if (NodeMovement* node = curNode.get()) Move(node->transform().position(), false);
    Patrolling = true;
}

// Makes one random draw among the links of the current node. A rejected draw is not repeated at
// once: StopPatrol pauses for 1 to 3 seconds, and the next PatrolUpdate allowed to run draws
// afresh.
bool EnemyAI::ChooseNode() {
    NodeMovement* cur = curNode.get();
    if (!cur || cur->nodesCanGoTo.empty()) {
        // No pause timer is started here, unlike after a rejected draw.
        Can_Patrol = false;
        return false;
    }
    const auto n = static_cast<int>(cur->nodesCanGoTo.size());
    NodeMovement* drawn = cur->nodesCanGoTo[static_cast<size_t>(world().random().Range(0, n))].get();
    const Vec3 up{0, 1, 0};
    // Turning straight back is refused, as is a node that is taken or whose line from the current
    // node, one metre up, is blocked now; the links were made earlier.
    if (!drawn || drawn == prevNode.get() || drawn->IsTaken() ||
        Blocked(cur->transform().position() + up, drawn->transform().position() + up)) {
        StopPatrol(world().random().Range(1.0f, 3.0f));
        return false;
    }
    // Only the node before the current one is freed, so a walking hostile holds two: the one it
    // leaves and the one it heads for. Going A, B, C, it frees A when it draws C and still holds
    // B.
    Release(prevNode.get());
    prevNode = cur;
    curNode = drawn;
    Take(*drawn, gameObject());
    return true;
}

void EnemyAI::StopPatrol(float t) {
    Can_Patrol = false;
    // Drops a pending wake-up, which would otherwise end the new pause early.
    CancelInvoke("CanPatrolAgain");
    Invoke("CanPatrolAgain", t);
}

void EnemyAI::CanPatrolAgain() {
    Can_Patrol = true;
}

// --- Moving ---

void EnemyAI::Move(const Vec3& target, bool strafe) {
    if (!IsHost() || gameObject().destroyPending()) return;
    NavMeshAgent* agent = navmesh.get();
    auto* nav = world().GetService<Navigation>();
    std::optional<NavHit> hit = nav ? nav->SamplePosition(target, kSampleRadius) : std::nullopt;
    if (agent && hit) {
        agent->params.stoppingDistance = kStoppingDistance;
        agent->SetDestination(hit->position);
    } else if (!warnedNoMesh_) {
        // The walk toward the old destination goes on; once is enough to find the bad spot in the map.
        warnedNoMesh_ = true;
        log::Warning("{}: no navigation mesh within {} m of ({:.1f}, {:.1f}, {:.1f}); keeping the current destination",
                     gameObject().name, kSampleRadius, target.x, target.y, target.z);
    }
    // Set even when no mesh point was found, so the arrival test in MovementUpdate still ends the
    // move and patrol can draw again.
    Moving = true;
    Strafing = strafe;
    // Half a second in which the move cannot count as arrived, since the remaining distance may
    // not yet reflect the new destination.
    moveTimer = 0.5f;
}

// Sets the agent's speed from the flags, then decides whether the move is over. Since speed comes
// first, a move that ends in this call takes the speed away on the next one.
void EnemyAI::MovementUpdate(float dt) {
    NavMeshAgent* agent = navmesh.get();
    Animator* a = anim.get();
    const bool animated = a && a->runtimeController();
    if (agent) agent->params.speed = 0.0f;
    if ((Moving || Strafing) && agent) agent->params.speed = walkspeed;
    if (animated) AnimateMovement(*a, dt);
    // A locked hostile stands unless it chases. A strafe survives this, because Strafing alone
    // keeps the walking speed.
    if (LockedOnPlayer && !Chasing) Moving = false;
    moveTimer -= dt;
    const float remaining = agent ? agent->remainingDistance() : 0.0f;
    // The squared limit 1e-4 means slower than 0.01 m/s. With 0.4 m left, a resting agent has
    // arrived and a walking one has not; without an agent the distance is 0, so only the timer
    // delays arrival.
    const bool atRest = !agent || (!agent->pathPending() && agent->velocity().SqrMagnitude() < 1e-4f);
    const bool arrived = remaining < kArrived || (atRest && remaining < kSettled);
    if (Moving && !IsReload && (!LockedOnPlayer || Chasing) && arrived && moveTimer < 0.0f)
        Moving = Patrolling = false;
    if (IsReload || TakingCover) Strafing = false;
}

void EnemyAI::AnimateMovement(Animator& a, float dt) {
    if (!Moving && !Strafing) {
        a.SetBool("Walk", false);
        return;
    }
    a.SetBool("Walk", true);
    a.SetBool("Investigate", false);
    const NavMeshAgent* agent = navmesh.get();
    const Transform& body = GFXRotation.get() ? GFXRotation.get()->transform() : transform();
    // World velocity is turned into the body's own axes, x sideways and z forward, so the blend
    // follows where the body faces. Walking forward at 2 m/s gives moveY a target of 1.
    const Vec3 local = body.InverseTransformDirection(agent ? agent->velocity() : Vec3{});
    if (IsSMG || IsShotgun || IsAMG) a.SetFloat("moveX", 0.5f * local.x, 0.1f, dt);
    a.SetFloat("moveY", 0.5f * local.z, 0.1f, dt);
}

void EnemyAI::StrafeUpdate(float dt) {
    // The timer also runs down while the conditions below fail, so a hostile that locks on after a
    // long wait strafes at once.
    StrafeTimer -= dt;
    if (StrafeTimer >= 0.0f || !LockedOnPlayer || !(IsShotgun || IsSMG || IsAMG)) return;
    if (IsLookingAround || Flashed || IsSurrender || TakingCover) return;
    Random& random = world().random();
    StrafeTimer = random.Range(0.5f, StrafeFrequency);
    const Transform& body = GFXRotation.get() ? GFXRotation.get()->transform() : transform();
    const float along = random.Range(-strafeMovement, strafeMovement);
    const float across = random.Range(-strafeMovement, strafeMovement);
    // Both offsets are drawn separately: with strafeMovement 2 the target lies in a 4 by 4 m
    // square around the hostile, aligned with its body.
    Move(body.position() + body.forward() * along + body.right() * across, true);
}

// --- Turning ---

void EnemyAI::TurnToward(const Vec3& dir, float dt) {
    // A purely vertical direction has no heading; atan2(0, 0) would turn the body toward +z.
    if (dir.x == 0.0f && dir.z == 0.0f) return;
    Transform& body = GFXRotation.get() ? GFXRotation.get()->transform() : transform();
    const Vec3 euler = body.eulerAngles();
    // Yaw is measured from +z toward +x, in degrees: direction (1, 0, 0) gives 90. Pitch and roll
    // are kept.
    const float yaw = std::atan2(dir.x, dir.z) * 57.29578f;
    targetRot = Quat::Euler(euler.x, yaw, euler.z);
    // Covers a fraction of the remaining turn, so the turn slows as it closes: rotate_speed 5 at
    // 0.02 s per frame covers a tenth.
    body.SetRotation(Quat::Slerp(body.rotation(), targetRot, dt * rotate_speed));
}

void EnemyAI::Rotationupdate(float dt) {
    const Vec3 here = transform().position();
    if (NavMeshAgent* agent = navmesh.get(); agent && Moving && !IsReload) {
        const Vec3 v = agent->velocity();
        if (v.x != 0.0f || v.z != 0.0f) TurnToward(v, dt);
    }
    if (LockedOnPlayer && !Moving) TurnToward(lastseenPlayerPos - here, dt);
    // A zero LookPos means no point is set. This turn is applied after either of the turns above,
    // starting from the rotation they left.
    if (IsLookingAt && !IsHiding && LookPos != Vec3{}) TurnToward(LookPos - here, dt);
}

// --- Cover ---

void EnemyAI::CoverUpdate(float dt) {
    TakeCoverAll = CanTakeCover || CanTakeCoverLeft || CanTakeCoverRight;
    if (!(Alerted && HasCover && TakeCoverAll) || Patrolling || Chasing || Moving) {
        // Any break in the conditions rewinds the countdown, so they must hold for a full unbroken
        // second before cover is taken.
        TakeCoverTimer = 1.0f;
    } else {
        TakeCoverTimer -= dt;
        if (TakeCoverTimer <= 0.0f && !TakingCover && !IsShooting && !Flashed && !IsSurrender) {
            Random& random = world().random();
            // With TakeCoverTime 2 the hostile stays down for 2 to 4 seconds.
            temp_TakeCoverTime = TakeCoverTime + random.Range(0.0f, TakeCoverTime);
            temp_UncoverTime = TakeCoverTime + random.Range(0.0f, UncoverTime);
            TakingCover = TakingCoverDelay = true;
            Invoke("UnCover", temp_TakeCoverTime);
        }
    }
    if (Animator* a = anim.get(); a && a->runtimeController()) {
        // Cleared on every update and set again below when cover is still wanted, so a pose ends
        // without its own reset.
        a->SetBool("TakeCoverRight", false);
        a->SetBool("TakeCoverLeft", false);
        a->SetBool("TakeCover", false);
    }
    if (TakingCover) {
        TakeCoverAnimation();
        // Cover stands in for reloading: a reload in progress is dropped and the magazine is full.
        IsReload = false;
        currentAmmo = MagSize;
    }
    if (IsHiding && !PlayerHasBeenSeenSelf && !Flashed && !IsSurrender && !IsHidingStand) TakeCoverAnimation();
}

void EnemyAI::TakeCoverAnimation() {
    Animator* a = anim.get();
    if (!a || !a->runtimeController()) return;
    const bool anyCover = CanTakeCover || CanTakeCoverLeft || CanTakeCoverRight;
    // A hiding hostile with no cover direction set falls back to the plain pose.
    if ((IsHiding && !anyCover) || CanTakeCover) a->SetBool("TakeCover", true);
    if (CanTakeCoverLeft) a->SetBool("TakeCoverLeft", true);
    if (CanTakeCoverRight) a->SetBool("TakeCoverRight", true);
}

void EnemyAI::UnCover() {
    TakingCover = false;
    // The countdown has gone below zero during cover; without this the hostile would duck again at
    // once. After 3 seconds down, it waits 3 more if the conditions hold.
    TakeCoverTimer = temp_TakeCoverTime;
    Invoke("UncoverDelay", 0.5f);
}

void EnemyAI::UncoverDelay() {
    TakingCoverDelay = false;
}

void EnemyAI::CoverCheckFunc() {
    // TakeCoverAll comes from the last CoverUpdate. On an early return HasCover keeps its former
    // value.
    if (!GameStarted() || !TakeCoverAll) return;
    GameObject* box = detectCover.get();
    PhysicsService* physics = PhysicsService::Of(world());
    const MissionHub* m = manager.get();
    if (!box || !physics || !m) return;
    const Transform& t = box->transform();
    // The query takes half extents, so a box scaled (1, 2, 1) is passed as (0.5, 1, 0.5).
    HasCover = !physics->OverlapBox(t.position(), t.lossyScale() * 0.5f, t.rotation(), m->WallFloorOpaqueOnly).empty();
}

} // namespace kestrel
