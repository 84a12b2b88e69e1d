#pragma once
// A tear-gas canister: 2 s after it appears the owner stuns every hostile within `gas_radius` for 8 s
// and every peer shows the cloud; the canister is removed at 15 s.
#include "platform/core/Component.h"
#include <cstdint>

#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class NoiseMaker final : public Component {
public:
    /// Metres.
    float gas_radius = 6.0f;
    /// The gas cloud, built locally on every peer.
    int32_t TearGasFX = 8;
    Ref<net::NetworkView> pv;

    void Start() override;
    void Explode();
    void ExplodeRPC();
    void Destroy();
    static void Reflect(TypeInfo<NoiseMaker>& t);
};

} // namespace kestrel
