// The knife: a stab at whatever stands in the knife volume, trap strings disarmed in front, bodies
// and props shoved; and the arrest of surrendered hostiles who stand in the same volume.
#include "ai/EnemyAI.h"
#include "ai/EnemyHealth.h"
#include "common/DetectObstruction.h"
#include "common/HeldGun.h"
#include "common/MissionHub.h"
#include "common/ReflectedCalls.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "world/Props.h"

namespace kestrel {

namespace {
/// Damage of one stab: more than any hostile's health.
constexpr float kStabDamage = 150.0f;
/// Metres: reach of the stab's trap ray, and the radius and distance ahead of its shove sphere.
constexpr float kStabReach = 1.0f;
/// Metres: reach of the ray that knocks props.
constexpr float kPropReach = 2.0f;
/// Seconds the gun stays away for a stab.
constexpr float kStabHolster = 0.6f;
} // namespace

void Player::UpdateKnife() {
    if (!world().input().GetKeyDown(KeyCode::V) || !GunDrawn() || IsAction || Downed) return;
    if (const HeldGun* gun = currentGunScript.get(); gun && gun->Aiming) return;
    HolsterWeaponNoGadget(kStabHolster);
    if (GameObject* knife = KnifeGO.get()) knife->SetActive(true);
    const bool first = world().random().Range(0, 2) == 1;
    if (Animator* a = KnifeAnim.get(); a && a->runtimeController()) a->Play(first ? "knife" : "knife2", 0, 0.01f);
    Invoke("KnifeHit", 0.2f);
    if (PlayerGFX* avatar = playerGFX.get()) avatar->KnifeAnimationGFX();
}

void Player::DisarmTrap(GameObject& string) {
    // The traps are reached by name: the string's mine and wire trap sit among its parents.
    for (Transform* t = &string.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components()) {
            const std::string& type = c->type().name();
            if (type == "Mine" || type == "WireTrap") CallIfDeclared(*c, "Disable");
        }
}

void Player::KnifeHit() {
    // Copied first: a death changes what the volume holds.
    if (DetectObstruction* detect = KnifeDetect.get()) {
        for (size_t i = 0; i < detect->Object.size(); ++i) {
            GameObject* obj = detect->Object[i].get();
            if (!obj) continue;
            // The knife key is also the arrest key: a hostile with its hands up is cuffed, not stabbed.
            if (EnemyAI* ai = obj->GetComponentInParent<EnemyAI>(); ai && ai->IsSurrender && !ai->IsHandCuffed) {
                ai->SurrenderHandCuff();
                continue;
            }
            if (EnemyHealth* hp = obj->GetComponentInParent<EnemyHealth>(); hp && !hp->Dead) hp->GetDamage(kStabDamage);
        }
    }
    PhysicsService* physics = PhysicsService::Of(world());
    const Camera* view = cam.get();
    if (!physics || !view) return;
    const Vec3 eye = view->transform().position();
    const Vec3 forward = view->transform().forward();

    RaycastHit hit;
    if (physics->Raycast(eye, forward, hit, kStabReach, LayerMask::Everything()) &&
        hit.collider->gameObject().CompareTag("MineString"))
        DisarmTrap(hit.collider->gameObject());

    const Vec3 me = transform().position();
    for (Collider* c : physics->OverlapSphere(eye + forward * kStabReach, kStabReach)) {
        GameObject& go = c->gameObject();
        if (go.CompareTag("EnemyDeathCollider")) {
            if (Rigidbody* body = go.GetComponent<Rigidbody>())
                body->SetVelocity(Vec3::Up() * 2.0f + (go.transform().position() - me).Normalized() * 5.0f);
        } else if (go.CompareTag("MineString") && !physics->Linecast(me, go.transform().position(), AllSolids)) {
            DisarmTrap(go);
        }
    }

    if (!physics->Raycast(eye, forward, hit, kPropReach, AllSolids)) return;
    GameObject& struck = hit.collider->gameObject();
    Props* prop = struck.GetComponentInParent<Props>();
    if (!prop) return;
    prop->KnockBack();
    if (Rigidbody* body = struck.GetComponentInParent<Rigidbody>()) {
        body->desc.isKinematic = false;
        body->AddForce(Vec3::Up() * 100.0f + transform().forward() * 100.0f);
    }
}

void Player::SurrenderEnemyCheck() {
    DetectObstruction* detect = KnifeDetect.get();
    if (!detect || !detect->Obstruction) return;
    for (size_t i = 0; i < detect->Object.size(); ++i) {
        GameObject* obj = detect->Object[i].get();
        EnemyAI* ai = obj ? obj->GetComponentInParent<EnemyAI>() : nullptr;
        if (!ai || !ai->IsSurrender || ai->IsHandCuffed) continue;
        ai->SurrenderHandCuff();
    }
}

} // namespace kestrel
