#include "weapons/BulletScriptPlayer.h"

#include "ai/EnemyDecoy.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "world/BreakableWall.h"
#include "world/Props.h"
#include "common/SimplePool.h"

namespace kestrel {

namespace {
/// Loose bodies on this layer (ragdoll limbs, debris set up in the scene) are flung rather than pushed.
constexpr int kFlungLayer = 14;

/// Hinged bodies (doors) keep still under a tracer. The hinge joint type is found by name so that it
/// takes effect as soon as physics offers one, without this folder depending on it.
bool HasHinge(const GameObject& go) {
    const TypeInfoBase* hinge = go.world().types().Find("HingeJoint");
    return hinge && go.GetComponent(*hinge) != nullptr;
}
} // namespace

void BulletScriptPlayer::Reflect(TypeInfo<BulletScriptPlayer>& t) {
    t.field("destroyAfter", &BulletScriptPlayer::destroyAfter).doc("seconds of life");
    t.field("speed", &BulletScriptPlayer::speed).doc("tenths of metres per second");
    t.field("layerCollision", &BulletScriptPlayer::layerCollision);
    t.invokable("DestroyAfter", &BulletScriptPlayer::DestroyAfter);
}

// Every activation starts a fresh life, so a tracer sent back early (it met a wall) does not carry its
// old time into its next shot.
void BulletScriptPlayer::OnEnable() {
    life_ = destroyAfter;
}

void BulletScriptPlayer::DestroyAfter() {
    SimplePool::Takeobj(gameObject());
}

void BulletScriptPlayer::Update() {
    life_ -= world().time().deltaTime();
    if (life_ <= 0.0f) {
        DestroyAfter();
        return;
    }
    Transform& t = transform();
    if (auto* physics = world().GetService<PhysicsService>()) {
        RaycastHit hit;
        if (physics->Raycast(t.position(), t.forward(), hit, 1.0f, layerCollision)) OnHit(hit);
    }
    t.SetPosition(t.position() + t.forward() * (speed * world().time().deltaTime() * 10.0f));
}

void BulletScriptPlayer::OnHit(const RaycastHit& hit) {
    Transform& t = transform();
    const Vec3 here = t.position();
    const Vec3 forward = t.forward();
    auto* physics = world().GetService<PhysicsService>();
    GameObject& hitObject = hit.collider->gameObject();

    // Props near the hit, not only the one hit, so a shot into a shelf scatters what stands on it.
    // The overlap's span is copied first: the knock-backs may query physics themselves.
    props_.clear();
    for (Collider* c : physics->OverlapSphere(here, 1.0f, LayerMask::Everything()))
        if (auto* prop = c->gameObject().GetComponent<Props>()) props_.push_back(prop);
    for (Props* prop : props_)
        prop->KnockBack();

    if (Rigidbody* body = hit.rigidbody) {
        if (hitObject.layer() == kFlungLayer) body->SetVelocity(Vec3::Up() * 5.0f + forward * 10.0f);
        if (!HasHinge(body->gameObject())) body->AddForce(Vec3::Up() * 100.0f + forward * 100.0f);
    }
    if (hitObject.CompareTag("Wall")) SimplePool::Takeobj(gameObject());
    if (auto* wall = hitObject.GetComponentInParent<BreakableWall>(); wall && wall->IsGlass)
        wall->FragmentNow();
    if (auto* decoy = hitObject.GetComponent<EnemyDecoy>()) decoy->GetShotFrom(here);
}

} // namespace kestrel
