#include "ai/EnemyAIBackup.h"

#include "ai/NodeMovement.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"

namespace kestrel {

void EnemyAIBackup::Reflect(TypeInfo<EnemyAIBackup>& t) {
    Declare(t);
}

void EnemyAIBackup::SetupEnemy() {
    if (IsAMG) {
        log::Warning("{}: the older hostile behaviour has no AMG kind; IsAMG is ignored", gameObject().name);
        IsAMG = false;
    }
    const float rate = detectUpdateRate;
    EnemyAI::SetupEnemy();
    if (IsMelee) detectUpdateRate = rate;
}

void EnemyAIBackup::AfterAlertBlend() {
    if (Animator* a = anim.get(); a && a->runtimeController()) a->SetFloat("Run", Can_Run ? 1.0f : 0.0f);
}

void EnemyAIBackup::ChaseEndUpdate() {
    if (!Chasing) return;
    // No chase timer: the chase ends the moment the player is in range again, or out of sight.
    GameObject* seen = SeenHead();
    const bool close =
        seen && Vec3::Distance(seen->transform().position(), transform().position()) < ShootDistance - 1.0f;
    if (close || !LockedOnPlayer || !seen) Chasing = false;
}

void EnemyAIBackup::AnimateMovement(Animator& a, float /*dt*/) {
    a.SetBool("Walk", false);
    if (!Moving) return;
    a.SetBool("Walk", true);
    a.SetBool("Investigate", false);
}

namespace {
void Take(NodeMovement& node, GameObject& by) {
    node.NodeOccupied = true;
    node.occpuant = &by;
}
void Release(NodeMovement* node) {
    if (!node) return;
    node->NodeOccupied = false;
    node->occpuant.Reset();
}
} // namespace

bool EnemyAIBackup::ChooseNode() {
    NodeMovement* cur = curNode.get();
    if (!cur || cur->nodesCanGoTo.empty()) {
        Can_Patrol = false;
        return false;
    }
    const auto n = static_cast<int>(cur->nodesCanGoTo.size());
    NodeMovement* drawn = cur->nodesCanGoTo[static_cast<size_t>(world().random().Range(0, n))].get();
    if (drawn && drawn == prevNode.get()) {
        // Drawing the node it came from forgets it, so the way back is open after the pause.
        prevNode.Reset();
        StopPatrol(world().random().Range(1.0f, 3.0f));
        return false;
    }
    if (!drawn || drawn->IsTaken()) {
        StopPatrol(world().random().Range(1.0f, 3.0f));
        return false;
    }
    // Only the node walked to is held: the one left is free at once.
    Release(cur);
    prevNode = cur;
    curNode = drawn;
    Take(*drawn, gameObject());
    return true;
}

void EnemyAIBackup::ShootAnimRPC() {
    if (Animator* a = anim.get(); a && a->runtimeController()) a->Play("Shoot", 0, 0.01f);
}

void EnemyAIBackup::LookAt(const Vec3& pos, int32_t time) {
    if (net::NetworkView* view = pv.get()) view->RPC("LookAtRPC", net::RpcTarget::MasterClient, pos, time);
    else LookAtRPC(pos, time);
}

void EnemyAIBackup::LookAtRPC(const Vec3& pos, int32_t time) {
    if (!IsHost()) return;
    if (LockedOnPlayer || Flashed || IsSurrender) return;
    // A point it cannot see from head height is dropped, as by the newer behaviour.
    if (Blocked(transform().position() + Vec3{0, 1.8f, 0}, pos)) return;
    Interrupt();
    LookPos = pos;
    IsLookingAt = true;
    Invoke("StopLookAt", static_cast<float>(time));
    Alerted = true;
}

void EnemyAIBackup::LookAround() {
    if (net::NetworkView* view = pv.get()) view->RPC("LookAroundRPC", net::RpcTarget::All);
    else LookAroundRPC();
}

void EnemyAIBackup::LookAroundRPC() {
    if (Flashed || IsSurrender || LockedOnPlayer || IsLookingAround || IsHiding || IsMelee) return;
    EnemyAI::LookAroundRPC();
}

} // namespace kestrel
