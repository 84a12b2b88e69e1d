#pragma once
// A fragmentation grenade: its owner's fuse ends in a blast that kills hostiles within `kill_radius`,
// stuns those just beyond, and on every peer shakes cameras, hurts that peer's operator and teammate,
// shatters walls, removes marked objects, throws bodies and sets off traps.
#include "common/Fuse.h"
#include <cstdint>

#include "platform/core/Ref.h"

namespace kestrel {

class SoundCamshakeRadius;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class Grenade final : public Fuse {
public:
    /// Outward and upward speed given to bodies in the blast, metres per second.
    float power = 12.0f;
    float up_power = 4.0f;
    /// Metres: hostiles within die, operators take 50 unless a wall shields them.
    float kill_radius = 5.0f;
    /// Metres within which hostiles hear the blast.
    float sound_radius = 25.0f;
    /// The blast's flash and smoke, built locally on every peer.
    int32_t explosionFX = 5;
    Ref<SoundCamshakeRadius> radiusEffects;
    Ref<net::NetworkView> pv;

    void Start() override;
    void Explode();
    void ExplodeRPC();
    void DestroyNow();
    static void Reflect(TypeInfo<Grenade>& t);

private:
    bool Mine();
};

} // namespace kestrel
