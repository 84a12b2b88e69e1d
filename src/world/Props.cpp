/*
 * Moves a loose physics object between kinematic rest and free tumbling. Start first makes sure
 * there is a body and a collider. A knock then frees the body and schedules FinishKnockback, which
 * reschedules itself until both speeds are low and then makes the body kinematic again. The body's
 * kinematic flag and rb_timer carry the state from one check to the next.
 */
#include "world/Props.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

namespace {
/// Seconds between settle checks of a knocked prop, and before a debris prop goes.
constexpr float kSettleCheck = 1.0f;
constexpr float kDebrisLife = 1.0f;
} // namespace

void Props::Reflect(TypeInfo<Props>& t) {
    t.field("rb", &Props::rb);
    t.field("mc", &Props::mc);
    t.field("bc", &Props::bc);
    t.field("InfiniteHp", &Props::InfiniteHp);
    t.field("NoInfluence", &Props::NoInfluence).doc("bumps do not wake it; shots and knives do");
    t.field("DestroyOnceActive", &Props::DestroyOnceActive).doc("debris: gone 1 s after it appears");
    t.field("NotKinematicWhenActive", &Props::NotKinematicWhenActive);
    t.field("Destroyed", &Props::Destroyed);
    t.field("pv", &Props::pv);
    t.field("rb_timer", &Props::rb_timer).doc("seconds tumbling since the last knock");
    t.invokable("KnockBack", &Props::KnockBack);
    t.invokable("GetDamage", &Props::GetDamage);
    t.invokable("FinishKnockback", &Props::FinishKnockback);
    t.invokable("DestroyTimer", &Props::DestroyTimer);
}

void Props::Start() {
    GameObject& go = gameObject();
    if (!pv) pv = GetComponent<net::NetworkView>();
    if (!rb) rb = GetComponent<Rigidbody>();
    if (!rb) rb = go.AddComponent<Rigidbody>();
    if (!mc) mc = GetComponent<MeshCollider>();
    if (!bc) bc = GetComponent<BoxCollider>();
    if (MeshCollider* mesh = mc.get()) mesh->convex = true; // a moving mesh is its hull
    // The box is a fallback for an object with neither collider; a mesh alone is enough.
    if (!mc && !bc) bc = go.AddComponent<BoxCollider>();
    // This also overrides the setting of a body the scene supplied.
    rb->desc.isKinematic = !NotKinematicWhenActive;
    if (DestroyOnceActive) Invoke("DestroyTimer", kDebrisLife);
}

void Props::OnCollisionEnter(const Collision&) {
    if (NoInfluence) return;
    if (Rigidbody* body = rb.get()) body->desc.isKinematic = false;
}

void Props::KnockBack() {
    Rigidbody* body = rb.get();
    if (!body) return;
    body->desc.isKinematic = false;
    rb_timer = 0.0f;
    // A second knock drops the pending check, so the wait starts again and only one chain of
    // checks runs.
    CancelInvoke("FinishKnockback");
    Invoke("FinishKnockback", kSettleCheck);
}

void Props::GetDamage(float) { KnockBack(); }

void Props::FinishKnockback() {
    Rigidbody* body = rb.get();
    if (!body) return;
    rb_timer += kSettleCheck;
    const bool settled = body->velocity().Magnitude() < kSettledSpeed &&
                         body->angularVelocity().Magnitude() < kSettledSpeed;
    // The first check brings rb_timer to exactly 1.0, which is not above the limit, so the
    // earliest return to rest is the second check, 2 s after the knock.
    if (settled && !body->desc.isKinematic && rb_timer > 1.0f) {
        body->desc.isKinematic = true;
        if (DestroyOnceActive) DestroyTimer();
        return;
    }
    Invoke("FinishKnockback", kSettleCheck);
}

void Props::DestroyTimer() {
    Destroyed = true;
    world().Destroy(&gameObject());
}

} // namespace kestrel
