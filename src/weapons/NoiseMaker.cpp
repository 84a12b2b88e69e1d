/*
 * Runs a gas canister on two timers set in Start: one bursts it, the other removes it. Both act
 * only where ActsHere accepts the network view, so the stun is dealt there, while the cloud goes
 * out by RPC.
 */
#include "weapons/NoiseMaker.h"

#include "ai/EnemyAI.h"
#include "common/PeerAuthority.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "weapons/GadgetReach.h"

namespace kestrel {

namespace {
/// Seconds the gas stuns.
constexpr float kGasStun = 8.0f;
} // namespace

void NoiseMaker::Reflect(TypeInfo<NoiseMaker>& t) {
    t.field("gas_radius", &NoiseMaker::gas_radius).doc("metres");
    t.field("TearGasFX", &NoiseMaker::TearGasFX).doc("slot of the scene's effect pool");
    t.field("pv", &NoiseMaker::pv);
    t.invokable("Explode", &NoiseMaker::Explode);
    t.invokable("Destroy", &NoiseMaker::Destroy);
    t.rpc("ExplodeRPC", &NoiseMaker::ExplodeRPC);
}

void NoiseMaker::Start() {
    if (!pv) pv = GetComponent<net::NetworkView>();
    Invoke("Explode", 2.0f);
    // Both delays count from Start, so the object stays 13 s after its burst.
    Invoke("Destroy", 15.0f);
}

void NoiseMaker::Explode() {
    net::NetworkView* view = pv.get();
    if (!ActsHere(view)) return;
    GadgetReach reach;
    reach.Sphere(world(), transform().position(), gas_radius, HostileMainLayer(world()));
    reach.EachOnce<EnemyAI>([](EnemyAI& enemy) { enemy.GetFlashed(kGasStun); });
    // The RPC carries the effect alone, not the stun; without a network view the cloud is shown by
    // a direct call.
    if (view) view->RPC("ExplodeRPC", net::RpcTarget::All);
    else ExplodeRPC();
}

void NoiseMaker::ExplodeRPC() { SpawnEffect(world(), TearGasFX, transform().position()); }

void NoiseMaker::Destroy() {
    if (ActsHere(pv.get())) NetworkDestroy(gameObject());
}

} // namespace kestrel
