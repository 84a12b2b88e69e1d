#pragma once
// A coil of barbed wire across a way: an operator who walks into its trigger is slowed for 2 s, and a
// grenade's blast clears it on every peer (each peer removes its own copy of the map's coil).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class BarbedWire final : public Component {
public:
    Ref<net::NetworkView> pv;

    /// Clears the local operator's slowing and removes the coil here.
    void DisableWire();

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeInfo<BarbedWire>& t);
};

} // namespace kestrel
