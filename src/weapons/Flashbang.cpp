/*
 * Start schedules the flash and the removal on every peer. In Flash the acting peer alone raises
 * the sound alert and stuns hostiles, while each copy shows the effect and handles the blinding of
 * players. DestroyNow then removes the object over the network from the acting peer.
 */
#include "weapons/Flashbang.h"

#include "ai/EnemyAI.h"
#include "common/PeerAuthority.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "player/SoundCamshakeRadius.h"
#include "weapons/GadgetReach.h"

namespace kestrel {

namespace {
/// Seconds hostiles are stunned and players blinded.
constexpr float kFlashTime = 3.0f;
} // namespace

void Flashbang::Reflect(TypeInfo<Flashbang>& t) {
    t.field("TimeToFlash", &Flashbang::TimeToFlash).doc("seconds");
    t.field("flashRadius", &Flashbang::flashRadius).doc("metres");
    t.field("flashParticle", &Flashbang::flashParticle).doc("slot of the scene's effect pool");
    t.field("radiusEffects", &Flashbang::radiusEffects);
    t.field("pv", &Flashbang::pv);
    t.invokable("Flash", &Flashbang::Flash);
    t.invokable("DestroyNow", &Flashbang::DestroyNow);
}

void Flashbang::Start() {
    if (!pv) pv = GetComponent<net::NetworkView>();
    if (!radiusEffects) radiusEffects = GetComponent<SoundCamshakeRadius>();
    // Every copy keeps its own time from when it appeared on its peer.
    Invoke("Flash", TimeToFlash);
    // The acting peer's removal takes every copy with it, so the half second leaves time for a
    // copy that appeared later elsewhere to flash first.
    Invoke("DestroyNow", TimeToFlash + 0.5f);
}

void Flashbang::Flash() {
    const Vec3 here = transform().position();
    SoundCamshakeRadius* fx = radiusEffects.get();
    // Hostiles are stunned from one peer only; without this check each copy would stun them again.
    if (ActsHere(pv.get())) {
        if (fx) fx->SoundAlert(1.0f);
        GadgetReach reach;
        reach.Sphere(world(), here, flashRadius, HostileMainLayer(world()));
        reach.EachOnce<EnemyAI>([](EnemyAI& enemy) { enemy.GetFlashed(kFlashTime); });
    }
    SpawnEffect(world(), flashParticle, here + Vec3::Up() * 0.2f);
    if (fx) fx->PlayerFlash(flashRadius, kFlashTime);
}

void Flashbang::DestroyNow() {
    if (ActsHere(pv.get())) NetworkDestroy(gameObject());
}

} // namespace kestrel
