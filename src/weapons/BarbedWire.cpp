#include "weapons/BarbedWire.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "player/Player.h"

namespace kestrel {

namespace {
/// Seconds an operator stays slowed after walking into the wire.
constexpr int32_t kSlowTime = 2;
} // namespace

void BarbedWire::Reflect(TypeInfo<BarbedWire>& t) {
    t.field("pv", &BarbedWire::pv);
    t.invokable("DisableWire", &BarbedWire::DisableWire);
}

void BarbedWire::Awake() {
    if (!pv) pv = GetComponent<net::NetworkView>();
}

void BarbedWire::OnTriggerEnter(Collider& other) {
    // Only the operator its own peer runs: another player's copy here is switched off.
    Player* player = other.GetComponentInParent<Player>();
    if (player && player->isActiveAndEnabled()) player->Slow(kSlowTime);
}

void BarbedWire::DisableWire() {
    if (Player* local = world().FindObjectOfType<Player>()) local->StopSlow();
    world().Destroy(&gameObject());
}

} // namespace kestrel
