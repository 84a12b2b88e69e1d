#pragma once
// A flashbang: at its fuse every peer shows the flash and blinds its own operator if in reach; the
// owner stuns the hostiles within `flashRadius`.
#include "platform/core/Component.h"
#include <cstdint>

#include "platform/core/Ref.h"

namespace kestrel {

class SoundCamshakeRadius;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class Flashbang final : public Component {
public:
    /// Seconds from the throw to the flash.
    float TimeToFlash = 1.5f;
    /// Metres.
    float flashRadius = 8.0f;
    /// The flash, built locally 0.2 m above the flashbang on every peer.
    int32_t flashParticle = 6;
    Ref<SoundCamshakeRadius> radiusEffects;
    Ref<net::NetworkView> pv;

    void Start() override;
    void Flash();
    void DestroyNow();
    static void Reflect(TypeInfo<Flashbang>& t);
};

} // namespace kestrel
