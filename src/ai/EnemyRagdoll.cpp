/*
 * Turns a spawned ragdoll into the dead body: the pose is copied once from the living bones, after
 * which physics moves it until a delayed call strips the joints and rigidbodies. The delayed calls
 * go by name and must match the names given to `invokable` in Reflect. A hostile's body is also
 * scheduled for destruction, while AllyDie sets no such timer.
 */
#include "ai/EnemyRagdoll.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

namespace {
// An index outside the list shows nothing, so a negative index or a kind without an entry needs no
// check by the caller.
void Show(const std::vector<Ref<GameObject>>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    if (GameObject* go = list[static_cast<size_t>(index)].get()) go->SetActive(true);
}
} // namespace

void EnemyRagdoll::Reflect(TypeInfo<EnemyRagdoll>& t) {
    t.field("RagdollColliders", &EnemyRagdoll::RagdollColliders).doc("bones, in the living body's order");
    t.field("Masks", &EnemyRagdoll::Masks);
    t.field("Guns", &EnemyRagdoll::Guns).doc("by kind index");
    t.field("Shield", &EnemyRagdoll::Shield);
    t.field("rbs", &EnemyRagdoll::rbs);
    t.field("colliders", &EnemyRagdoll::colliders);
    t.field("cj", &EnemyRagdoll::cj);
    t.invokable("DisableRB", &EnemyRagdoll::DisableRB);
    t.invokable("DestroyNow", &EnemyRagdoll::DestroyNow);
}

void EnemyRagdoll::Pose(const std::vector<Ref<GameObject>>& colliderPositions, GameObject& pos) {
    // The root moves first; moved after the bones, it would carry those beneath it away from their
    // copied places.
    transform().SetPosition(pos.transform().position());
    // Bones are listed parents first, so each child is placed after the parent that carries it.
    const size_t n = std::min(colliderPositions.size(), RagdollColliders.size());
    // Pairs go by index up to the shorter list. A missing bone on either side is skipped without
    // shifting the later pairs.
    for (size_t i = 0; i < n; ++i) {
        GameObject* from = colliderPositions[i].get();
        GameObject* to = RagdollColliders[i].get();
        if (from && to) to->transform().SetPositionAndRotation(from->transform().position(), from->transform().rotation());
    }
}

void EnemyRagdoll::Die(const std::vector<Ref<GameObject>>& colliderPositions, int32_t charIndex, int32_t maskIndex,
                       GameObject& pos, bool surrenderedHandcuff) {
    Pose(colliderPositions, pos);
    if (!surrenderedHandcuff) {
        Show(Guns, charIndex);
        if (charIndex == 3)
            if (GameObject* shield = Shield.get()) shield->SetActive(true);
    }
    // Outside the arrest check: an arrested hostile loses weapon and shield but keeps its mask.
    Show(Masks, maskIndex);
    Invoke("DisableRB", 3.0f);
    // Both delays count from death, so the body lies still for about 27 s before it goes.
    Invoke("DestroyNow", 30.0f);
}

void EnemyRagdoll::AllyDie(const std::vector<Ref<GameObject>>& colliderPositions, GameObject& pos) {
    Pose(colliderPositions, pos);
    Invoke("DisableRB", 3.0f);
}

void EnemyRagdoll::DisableRB() {
    // Joints go first because they tie together the rigidbodies destroyed next.
    for (const Ref<Joint>& j : cj)
        if (Joint* joint = j.get()) world().Destroy(joint);
    for (const Ref<Rigidbody>& b : rbs)
        if (Rigidbody* body = b.get()) world().Destroy(body);
    for (const Ref<Collider>& c : colliders)
        if (Collider* collider = c.get()) collider->SetEnabled(false);
}

void EnemyRagdoll::DestroyNow() {
    world().Destroy(&gameObject());
}

} // namespace kestrel
