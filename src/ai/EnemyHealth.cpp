/*
 * Takes damage in and runs the death. A local hit enters through GetDamage and a relayed one
 * through GetDamageRPC and Apply; both lower Health, notify the AI and end in UpdateHealth, which
 * lets the death through once by setting Dead. The death stops the animator, AI and capsule, then
 * may swap the body for a ragdoll.
 */
#include "ai/EnemyHealth.h"

#include "common/DailyMissionProgress.h"
#include "ai/EnemyAI.h"
#include "ai/EnemyRagdoll.h"
#include "common/MissionHub.h"
#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/CapsuleCollider.h"
#include "common/PeerAuthority.h"

namespace kestrel {

void EnemyHealth::Reflect(TypeInfo<EnemyHealth>& t) {
    t.field("Health", &EnemyHealth::Health).doc("hit points; may go below zero");
    t.field("Dead", &EnemyHealth::Dead);
    t.field("Invincible", &EnemyHealth::Invincible);
    t.field("DisableRBs", &EnemyHealth::DisableRBs).doc("death leaves a ragdoll and hides the body");
    t.field("ragdollCollider", &EnemyHealth::ragdollCollider).doc("bones, in the ragdoll's order");
    t.field("anim", &EnemyHealth::anim);
    t.field("RagdollTemplate", &EnemyHealth::RagdollTemplate);
    t.field("ParentObject", &EnemyHealth::ParentObject);
    t.field("cc", &EnemyHealth::cc);
    t.field("pv", &EnemyHealth::pv);
    t.field("enemyAI", &EnemyHealth::enemyAI);
    t.field("handCuffed", &EnemyHealth::handCuffed);
    t.invokable("GetDamage", &EnemyHealth::GetDamage);
    t.invokable("UpdateHealth", &EnemyHealth::UpdateHealth);
    t.invokable("BodyGone", &EnemyHealth::BodyGone);
    t.rpc("GetDamageRPC", &EnemyHealth::GetDamageRPC);
}

// References already set are kept. The capsule is looked for on this object, the view and the AI
// also on its parents.
void EnemyHealth::Awake() {
    if (!cc.get()) cc = GetComponent<CapsuleCollider>();
    if (!pv.get()) pv = GetComponentInParent<net::NetworkView>();
    if (!enemyAI.get()) enemyAI = GetComponentInParent<EnemyAI>();
    // The body this hostile leaves is built now, while the map loads, rather than in the frame it dies.
    if (DisableRBs && !RagdollTemplate.empty()) world().PrewarmResource(RagdollTemplate.path, 1);
}

void EnemyHealth::GetDamage(float dmg) {
    // Buffered, so a peer that loads the map later still sees this hostile die.
    if (net::NetworkView* view = pv.get()) view->RPC("GetDamageRPC", net::RpcTarget::OthersBuffered, dmg);
    Health -= dmg;
    EnemyAI* ai = enemyAI.get();
    if (ai) ai->TakeDamage();
    // Once per hostile: a shotgun's pellets all land at zero health, and a frozen body can be shot on.
    if (Health <= 0.0f && ai && ai->IsSurrender && !surrenderedKillCounted_) {
        surrenderedKillCounted_ = true;
        if (MissionHub* m = ai->manager.get()) m->EnemiesSurrenderedKilled += 1;
    }
    UpdateHealth();
}

void EnemyHealth::GetDamageRPC(float dmg) {
    Apply(dmg);
}

void EnemyHealth::Apply(float dmg) {
    Health -= dmg;
    if (EnemyAI* ai = enemyAI.get()) ai->TakeDamage();
    UpdateHealth();
}

void EnemyHealth::UpdateHealth() {
    // A hit of 40 on 30 points leaves -10 and runs the death; the next hit stops here at Dead. An
    // invincible hostile still loses Health.
    if (Health > 0.0f || Dead || Invincible) return;
    EnemyAI* ai = enemyAI.get();
    MissionHub* m = ai ? ai->manager.get() : world().FindObjectOfType<MissionHub>();
    if (!handCuffed) {
        if (m) m->EnemiesKilled += 1;
        CompleteDailyMission(world(), DailyMissionType::Kill);
    }
    Dead = true;
    if (Animator* a = anim.get()) a->SetEnabled(false);
    if (ai) {
        ai->Die();
        ai->SetEnabled(false);
    }
    if (CapsuleCollider* capsule = cc.get()) capsule->SetEnabled(false);
    if (!DisableRBs) return;

    if (!RagdollTemplate.empty()) {
        Transform* parent = ParentObject.get() ? &ParentObject.get()->transform() : nullptr;
        GameObject* body = world().InstantiateResource(RagdollTemplate.path, transform().position(),
                                                       transform().rotation(), parent);
        EnemyRagdoll* ragdoll = body ? body->GetComponent<EnemyRagdoll>() : nullptr;
        // Without an AI the kind and mask are unknown, so the ragdoll is left as it was built.
        if (ragdoll && ai) {
            // The order must match the indices of EnemyRagdoll's Guns: a melee hostile passes 2.
            // With no flag set, Die is not called and the ragdoll stays unposed.
            const bool kinds[] = {ai->IsShotgun, ai->IsSMG, ai->IsMelee, ai->IsShielder, ai->IsAMG};
            for (int32_t i = 0; i < 5; ++i)
                if (kinds[i]) ragdoll->Die(ragdollCollider, i, ai->MaskIndex, gameObject(), ai->IsHandCuffed);
        }
    }
    // Comes last, after the ragdoll has been handed the living body's bones.
    gameObject().SetActive(false);
}

void EnemyHealth::BodyGone() {
    if (!IsHostPeer(world())) return;
    // Goes up one level only, to the direct parent, not to the top of the hierarchy.
    GameObject& root = transform().parent() ? transform().parent()->gameObject() : gameObject();
    NetworkDestroy(root);
}

} // namespace kestrel
