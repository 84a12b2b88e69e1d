/*
 * Runs a grenade from its fuse to its removal. Start schedules Explode and then DestroyNow on the
 * peer that acts for the grenade. Explode sends ExplodeRPC for the effects each peer works out for
 * itself, then deals with hostiles on the acting peer alone.
 */
#include "weapons/Grenade.h"

#include "ai/EnemyAI.h"
#include "ai/EnemyHealth.h"
#include "common/PeerAuthority.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/fx/FractureMarker.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "player/SoundCamshakeRadius.h"
#include "weapons/GadgetReach.h"
#include "world/BreakableWall.h"

namespace kestrel {

namespace {
/// Stunned beyond the kill radius, metres, and for how long, seconds.
constexpr float kStunMargin = 2.0f;
constexpr float kEdgeStun = 1.0f;
constexpr float kBlastDamage = 50.0f;
/// Half-size of the box whose walls shatter, metres.
constexpr float kShatterHalf = 3.0f;
} // namespace

void Grenade::Reflect(TypeInfo<Grenade>& t) {
    t.field("timer", &Grenade::timer).doc("fuse, seconds");
    t.field("power", &Grenade::power).doc("metres per second");
    t.field("up_power", &Grenade::up_power).doc("metres per second");
    t.field("kill_radius", &Grenade::kill_radius).doc("metres");
    t.field("sound_radius", &Grenade::sound_radius).doc("metres");
    t.field("explosionFX", &Grenade::explosionFX).doc("slot of the scene's effect pool");
    t.field("radiusEffects", &Grenade::radiusEffects);
    t.field("pv", &Grenade::pv);
    // These strings are the ones Start hands to Invoke and Explode hands to RPC, so a rename must
    // be made in both places.
    t.invokable("Explode", &Grenade::Explode);
    t.invokable("DestroyNow", &Grenade::DestroyNow);
    t.rpc("ExplodeRPC", &Grenade::ExplodeRPC);
}

bool Grenade::Mine() {
    return ActsHere(pv.get());
}

void Grenade::Start() {
    if (!pv) pv = GetComponent<net::NetworkView>();
    if (!radiusEffects) radiusEffects = GetComponent<SoundCamshakeRadius>();
    // Started after the thrower set the fuse it cooked in the hand.
    if (!Mine()) return;
    Invoke("Explode", timer);
    // Both delays count from Start: a 3 s fuse explodes at 3 s and removes the object at 3.5 s, so
    // the removal cannot come before the blast.
    Invoke("DestroyNow", timer + 0.5f);
}

void Grenade::Explode() {
    // Without a network view the effects run directly, so an unnetworked grenade still goes off.
    if (net::NetworkView* view = pv.get()) view->RPC("ExplodeRPC", net::RpcTarget::All);
    else ExplodeRPC();
    const Vec3 here = transform().position();
    if (SoundCamshakeRadius* fx = radiusEffects.get()) fx->SoundAlert(sound_radius);
    GadgetReach reach;
    reach.Sphere(world(), here, kill_radius, HostileMainLayer(world()));
    // Each hostile once, however many of its colliders the blast reaches.
    reach.EachOnce<EnemyHealth>([](EnemyHealth& hp) {
        // The damage is exactly the health left, 35 for a hostile with 35; those already at zero
        // are skipped.
        if (hp.Health > 0.0f) hp.GetDamage(hp.Health);
    });
    // Refills the same buffer with a wider sphere, 7 m at the default radius. It covers the inner
    // hostiles again as well as the outer ring.
    reach.Sphere(world(), here, kill_radius + kStunMargin, HostileMainLayer(world()));
    reach.EachOnce<EnemyAI>([](EnemyAI& enemy) { enemy.GetFlashed(kEdgeStun); });
}

void Grenade::ExplodeRPC() {
    const Vec3 here = transform().position();
    SpawnEffect(world(), explosionFX, here);
    if (SoundCamshakeRadius* fx = radiusEffects.get()) {
        fx->CamShake(5.0f, 10.0f, 0.1f, 1.0f, 10.0f);
        fx->PlayerDamage(kBlastDamage, kill_radius, false);
    }
    GadgetReach reach;
    reach.Box(world(), here, Vec3{kShatterHalf, kShatterHalf, kShatterHalf});
    for (Collider* c : reach.all()) {
        GameObject& go = c->gameObject();
        if (auto* wall = go.GetComponentInParent<BreakableWall>()) wall->FragmentNow();
        if (FractureMarker* marker = FractureMarker::InParents(go)) marker->Fracture();
    }
    reach.Sphere(world(), here, kill_radius);
    for (Collider* c : reach.all()) {
        GameObject& go = c->gameObject();
        if (Rigidbody* body = c->attachedRigidbody(); body && !body->desc.isKinematic) {
            Vec3 away = go.transform().position() - here;
            // A body at the blast's own centre has no direction to normalise, so it gets none and
            // is only thrown upward.
            away = away.Magnitude() < 0.00001f ? Vec3{} : away.Normalized();
            // The velocity is replaced, not added to, so a body with several colliders does not
            // gain speed for each. With the defaults, a body level with the blast leaves at 12 m/s
            // outward and 4 m/s up.
            body->SetVelocity(Vec3::Up() * up_power + away * power);
        }
        CallOnTyped(go, "EnemyCam", "Disable");
        CallOnTyped(go, "Mine", "Explode");
        CallOnTyped(go, "WireTrap", "Explode");
        CallOnTyped(go, "BarbedWire", "DisableWire");
    }
}

void Grenade::DestroyNow() { NetworkDestroy(gameObject()); }

} // namespace kestrel
