#include "weapons/BulletScript.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/fx/MeshDestroy.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "world/BreakableWall.h"
#include "common/PeerAuthority.h"
#include "common/RemoteCamera.h"
#include "ai/AllyAI.h"

namespace kestrel {

namespace {
/// What a bullet does to a destructible wall's mesh.
constexpr float kWallDamage = 30.0f;
} // namespace

void BulletScript::Reflect(TypeInfo<BulletScript>& t) {
    t.field("AllyBullet", &BulletScript::AllyBullet).doc("the teammate's: never hurts players");
    t.field("destroyAfter", &BulletScript::destroyAfter).doc("seconds of life");
    t.field("speed", &BulletScript::speed).doc("tenths of metres per second");
    t.field("damage", &BulletScript::damage).doc("health a player loses");
    t.field("layerCollision", &BulletScript::layerCollision);
    t.field("HasHitTarget", &BulletScript::HasHitTarget);
    t.invokable("DestroyAfter", &BulletScript::DestroyAfter);
}

void BulletScript::Start() {
    Invoke("DestroyAfter", destroyAfter);
    HitCheck();
}

void BulletScript::Update() {
    Transform& t = transform();
    // The factor 10 turns speed into metres per second: the default 10 flies at 100 m/s, or 2 m in
    // a frame of 0.02 s.
    t.SetPosition(t.position() + t.forward() * (speed * world().time().deltaTime() * 10.0f));
}

void BulletScript::FixedUpdate() {
    HitCheck();
}

void BulletScript::DestroyAfter() {
    if (IsHostPeer(world())) NetworkDestroy(gameObject());
}

void BulletScript::HitCheck() {
    if (gameObject().destroyPending()) return;
    auto* physics = world().GetService<PhysicsService>();
    if (!physics) return;
    Transform& t = transform();
    const Vec3 forward = t.forward();
    RaycastHit hit;
    if (!physics->Raycast(t.position() - forward * 0.5f, forward, hit, 2.0f, layerCollision)) return;
    GameObject& go = hit.collider->gameObject();

    if (go.CompareTag("Player") && !AllyBullet && !HasHitTarget) {
        // Every peer flies its own copy and hurts only the operator it plays; another player's object here
        // is that player's avatar, whose own peer's copy of this bullet does the damage.
        if (auto* player = go.GetComponentInParent<Player>(); player && player->IsLocalOperator())
            player->TakeDamageFrom(damage, t.position() - forward * 2.0f);
        if (auto* ally = go.GetComponentInParent<AllyAI>())
            ally->TakeDamage(damage, t.position() - forward * 2.0f);
        HasHitTarget = true;
    }
    if (go.CompareTag("Glass")) {
        if (auto* wall = go.GetComponentInParent<BreakableWall>()) wall->FragmentNow();
    }
    if (go.CompareTag("Wall")) {
        if (auto* wall = go.GetComponentInParent<BreakableWall>(); wall && wall->IsGlass)
            wall->FragmentNow();
        if (auto* mesh = go.GetComponentInParent<MeshDestroy>()) mesh->Damage(kWallDamage);
        if (IsHostPeer(world())) NetworkDestroy(gameObject());
    }
    if (go.CompareTag("Minicam")) {
        // A drone or wall camera in the line of fire is destroyed; each peer's copy of the bullet
        // reaches its own copy of the gadget, and only the owner's copy goes.
        if (auto* gadget = go.GetComponentInParent<RemoteCamera>()) gadget->Remove();
        if (IsHostPeer(world())) NetworkDestroy(gameObject());
    }
    if (go.CompareTag("Fragments")) {
        if (Rigidbody* body = hit.rigidbody) body->desc.isKinematic = true;
    }
    if (go.CompareTag("RiotShield")) {
        // The shield shows on every peer; only its bearer's own peer takes the point off the bearer's kit.
        if (auto* avatar = go.GetComponentInParent<PlayerGFX>())
            if (Player* bearer = avatar->player.get(); bearer && bearer->IsLocalOperator()) bearer->RiotShieldHit();
        if (IsHostPeer(world())) NetworkDestroy(gameObject());
    }
}

} // namespace kestrel
