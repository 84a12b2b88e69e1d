#pragma once
// A security camera on a wall of the map. It watches nothing and tells no one: its red light blinks
// for 0.1 s every 3 s, and a player's shot or a grenade destroys it, which every peer sees. Each peer
// holds the map's copy and removes its own on the report; the first report is the only one acted on.
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class EnemyCam final : public Component {
public:
    /// The camera's root, removed when the camera is destroyed; this object when unset.
    Ref<GameObject> ParentObject;
    Ref<GameObject> LightEffect;
    /// Slot of the scene's effect pool shown where the camera was.
    int32_t Explosion = 5;
    /// This peer has reported the camera destroyed.
    bool Disabled = false;
    Ref<net::NetworkView> pv;

    /// A shot or a blast reached the camera on this peer.
    void Disable();
    void DisableRPC();
    void Linecast();
    void TurnOffLight();

    void Start() override;
    static void Reflect(TypeInfo<EnemyCam>& t);

private:
    /// The destruction has been shown here; a second peer's report finds it done.
    bool removed_ = false;
};

} // namespace kestrel
