#pragma once
// An EMP: at its fuse every peer's lights within `radius` go out; a second later the owner disables
// the mines and wire traps in reach (without setting them off) and removes it.
#include "platform/core/Component.h"
#include <cstdint>

#include "platform/core/Ref.h"

namespace kestrel {

class SoundCamshakeRadius;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class EMP final : public Component {
public:
    /// Seconds from the throw to the pulse.
    float TimetoEMP = 1.5f;
    /// Metres.
    float radius = 10.0f;
    /// The pulse's shockwave, built locally on every peer.
    int32_t flashParticle = 7;
    Ref<SoundCamshakeRadius> radiusEffects;
    Ref<net::NetworkView> pv;

    void Start() override;
    void FlashClient();
    void Flash();
    static void Reflect(TypeInfo<EMP>& t);
};

} // namespace kestrel
