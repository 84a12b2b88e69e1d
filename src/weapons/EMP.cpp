/*
 * A fuse with two stages, both scheduled in Start. FlashClient runs on every peer and puts out the
 * lights its own copy reaches; Flash follows a second later and does its work only on the acting
 * peer, where it disables traps and then removes the object everywhere. With the default fuse
 * these come at 1.5 and 2.5 seconds.
 */
#include "weapons/EMP.h"

#include "common/PeerAuthority.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Light.h"
#include "player/SoundCamshakeRadius.h"
#include "weapons/GadgetReach.h"

namespace kestrel {

void EMP::Reflect(TypeInfo<EMP>& t) {
    t.field("TimetoEMP", &EMP::TimetoEMP).doc("seconds");
    t.field("radius", &EMP::radius).doc("metres");
    t.field("flashParticle", &EMP::flashParticle).doc("slot of the scene's effect pool");
    t.field("radiusEffects", &EMP::radiusEffects);
    t.field("pv", &EMP::pv);
    t.invokable("FlashClient", &EMP::FlashClient);
    t.invokable("Flash", &EMP::Flash);
}

void EMP::Start() {
    if (!pv) pv = GetComponent<net::NetworkView>();
    if (!radiusEffects) radiusEffects = GetComponent<SoundCamshakeRadius>();
    Invoke("FlashClient", TimetoEMP);
    // The later stage ends in the removal, so it must stay behind the pulse or a copy could vanish
    // before its lights go out.
    Invoke("Flash", TimetoEMP + 1.0f);
    // The canister's whine carries as it flies.
    if (SoundCamshakeRadius* fx = radiusEffects.get()) fx->SoundAlert(10.0f);
}

void EMP::FlashClient() {
    const Vec3 here = transform().position();
    SpawnEffect(world(), flashParticle, here);
    GadgetReach reach;
    reach.Sphere(world(), here, radius);
    // A lamp is reached through its collider: a light without one is out of the pulse's reach.
    for (Collider* c : reach.all())
        if (auto* light = c->gameObject().GetComponent<Light>()) light->SetEnabled(false);
}

void EMP::Flash() {
    net::NetworkView* view = pv.get();
    if (!ActsHere(view)) return;
    // The reach is gathered afresh around the present position, since the canister may have moved
    // in the second since the pulse.
    GadgetReach reach;
    reach.Sphere(world(), transform().position(), radius);
    for (Collider* c : reach.all()) {
        CallOnTyped(c->gameObject(), "Mine", "Disable");
        CallOnTyped(c->gameObject(), "WireTrap", "Disable");
    }
    NetworkDestroy(gameObject());
}

} // namespace kestrel
