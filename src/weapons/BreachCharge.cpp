#include "weapons/BreachCharge.h"

#include <algorithm>
#include <span>

#include "ai/EnemyAI.h"
#include "ai/EnemyDecoy.h"
#include "ai/EnemyHealth.h"
#include "common/MissionHub.h"
#include "common/PeerAuthority.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/fx/FractureMarker.h"
#include "platform/fx/MeshDestroy.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "player/SoundCamshakeRadius.h"
#include "weapons/GadgetReach.h"
#include "world/BreakableWall.h"

namespace kestrel {

namespace {

/// Metres behind the charge the placement ray looks for the surface to hold on to.
constexpr float kStickReach = 1.0f;
/// Seconds a hostile in the stun sphere stays stunned.
constexpr float kStunSeconds = 3.0f;
/// Operators within this many metres feel the blast.
constexpr float kShakeRadius = 10.0f;
/// Room for the colliders one sphere reaches (a hostile alone has a dozen).
constexpr size_t kReachRoom = 128;

template <class T> bool FirstTime(std::vector<const Object*>& reached, const T* c) {
    if (!c || std::find(reached.begin(), reached.end(), c) != reached.end()) return false;
    reached.push_back(c);
    return true;
}

} // namespace

void BreachCharge::Reflect(TypeInfo<BreachCharge>& t) {
    using T = BreachCharge;
    t.field("radius", &T::radius).doc("metres: walls, decoys, doors, pushed bodies");
    t.field("power", &T::power).doc("outward speed of pushed bodies, m/s");
    t.field("up_power", &T::up_power).doc("upward speed of pushed bodies, m/s");
    t.field("kill_radius", &T::kill_radius).doc("metres: hostiles killed");
    t.field("concuss_radius", &T::concuss_radius).doc("metres: hostiles stunned, traps set off");
    t.field("sound_radius", &T::sound_radius).doc("metres: hostiles alerted");
    t.field("meshrend", &T::meshrend);
    t.field("explosionFX", &T::explosionFX);
    t.field("audio", &T::audio);
    t.field("pv", &T::pv);
    t.invokable("Explode", &T::Explode);
    t.rpc("ExplodeRPC", &T::ExplodeRPC);
    t.invokable("ForceExplosion", &T::ForceExplosion);
    t.invokable("Destroynow", &T::Destroynow);
    t.invokable("Prewarm", &T::Prewarm);
}

void BreachCharge::Prewarm() {
    if (found_.capacity() < kReachRoom) found_.reserve(kReachRoom);
    if (reached_.capacity() < kReachRoom) reached_.reserve(kReachRoom);
}

void BreachCharge::Awake() {
    Prewarm();
    if (!pv) pv = GetComponent<net::NetworkView>();
    manager = world().FindObjectOfType<MissionHub>();
    auto* physics = world().GetService<PhysicsService>();
    const MissionHub* m = manager.get();
    if (!physics || !m) return;
    // Held by what it was stuck to, so a charge on a door swings with the door.
    RaycastHit hit;
    const Transform& t = transform();
    if (physics->Raycast(t.position(), -t.forward(), hit, kStickReach, m->WallFloorGlassAllSolids) && hit.collider)
        transform().SetParent(&hit.collider->transform(), true);
}

bool BreachCharge::IsMine() const {
    return ActsHere(pv.get());
}

Vec3 BreachCharge::Behind(float distance) const {
    return transform().position() - transform().forward() * distance;
}

void BreachCharge::Gather(const Vec3& centre, float r) {
    found_.clear();
    auto* physics = world().GetService<PhysicsService>();
    if (!physics) return;
    const std::span<Collider* const> hits = physics->OverlapSphere(centre, r);
    found_.insert(found_.end(), hits.begin(), hits.end());
}

void BreachCharge::Explode() {
    // Only the placer's copy decides; a second detonation of the same charge does nothing.
    if (!IsMine() || exploded_) return;
    if (net::NetworkView* view = pv.get()) view->RPC("ExplodeRPC", net::RpcTarget::All);
    else ExplodeRPC();
    if (auto* noise = GetComponent<SoundCamshakeRadius>()) noise->SoundAlert(sound_radius);

    reached_.clear();
    Gather(Behind(kill_radius - 1.0f), kill_radius);
    for (Collider* c : found_) {
        EnemyHealth* health = c->gameObject().GetComponentInParent<EnemyHealth>();
        if (!health || health->Dead || !FirstTime(reached_, health)) continue;
        health->GetDamage(health->Health);
    }

    reached_.clear();
    Gather(Behind(concuss_radius), concuss_radius);
    for (Collider* c : found_) {
        GameObject& go = c->gameObject();
        if (EnemyAI* hostile = go.GetComponentInParent<EnemyAI>(); FirstTime(reached_, hostile))
            hostile->GetFlashed(kStunSeconds);
        // Traps are reached by their type's name; each goes off once, however many colliders it has.
        if (FirstTime(reached_, &go))
            for (const char* trap : {"Mine", "WireTrap"}) CallOnTyped(go, trap, "Explode");
    }
}

void BreachCharge::ExplodeRPC() {
    if (exploded_) return;
    exploded_ = true;
    Transform& t = transform();
    // What it was stuck to may be blown away now; the charge outlives it for its push.
    t.SetParent(nullptr, true);
    const Vec3 at = t.position();
    if (!explosionFX.empty())
        world().InstantiateResource(explosionFX.path, at, t.rotation() * Quat::Euler({-90.0f, 0.0f, 0.0f}));
    if (AudioSource* source = audio.get()) source->Play();
    if (auto* noise = GetComponent<SoundCamshakeRadius>()) noise->CamShake(5.0f, 10.0f, 0.1f, 1.0f, kShakeRadius);

    reached_.clear();
    Gather(Behind(radius - 1.0f), radius);
    for (Collider* c : found_) {
        GameObject& go = c->gameObject();
        if (BreakableWall* wall = go.GetComponentInParent<BreakableWall>(); FirstTime(reached_, wall)) {
            // A wall without pre-made fragments bursts its own mesh, away from the charge.
            if (!wall->Fragmented && wall->parts.empty())
                if (auto* mesh = wall->Intact().GetComponent<MeshDestroy>()) {
                    mesh->destroyObject = false;
                    mesh->BreakFrom(at);
                }
            wall->FragmentNow();
        }
        if (EnemyDecoy* decoy = go.GetComponentInParent<EnemyDecoy>(); FirstTime(reached_, decoy))
            decoy->GetShotFrom(at);
        if (FractureMarker* marker = FractureMarker::InParents(go); FirstTime(reached_, marker)) {
            // A door with a breakable mesh bursts into pieces; any other marked object just goes.
            if (auto* mesh = marker->GetComponent<MeshDestroy>()) mesh->BreakFrom(at);
            if (!marker->gameObject().destroyPending()) marker->Fracture();
        }
    }
    if (MeshRenderer* mesh = meshrend.get()) mesh->SetEnabled(false);
    Invoke("ForceExplosion", 0.2f);
    Invoke("Destroynow", 0.5f);
}

void BreachCharge::ForceExplosion() {
    const Transform& t = transform();
    // Bodies fly away from the placer's side of the surface.
    const Vec3 from = t.position() + t.forward();
    reached_.clear();
    Gather(Behind(radius - 1.0f), radius);
    for (Collider* c : found_) {
        GameObject& go = c->gameObject();
        Rigidbody* body = c->attachedRigidbody();
        // An operator's body is skipped through any of its colliders: its untagged trigger volumes
        // (ground and vault checks) would otherwise throw it.
        if (go.CompareTag("Player") || !body || body->desc.isKinematic || body->gameObject().CompareTag("Player") ||
            !FirstTime(reached_, body))
            continue;
        Vec3 d = body->transform().position() - from;
        const float length = d.Magnitude();
        d = length < 0.00001f ? Vec3{} : d / length;
        body->SetVelocity(Vec3::Up() * up_power + d * power);
    }
}

void BreachCharge::Destroynow() {
    if (IsMine()) NetworkDestroy(gameObject());
}

} // namespace kestrel
