#pragma once
// A short-lived networked revive volume: in its 2 s of life it revives the first downed operator it
// finds inside, once. Whatever spawns it (a scene or a resource set-up) owns it; it removes itself.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class DetectObstruction;
class Player;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class ReviveCollider final : public Component {
public:
    bool HasRevived = false;
    /// The volume that finds the operator.
    Ref<DetectObstruction> PlayerDetect;
    /// This object's network view, found on creation.
    Ref<net::NetworkView> pv;
    /// The operator found inside.
    Ref<Player> p;

    void Start() override;
    void FixedUpdate() override;
    /// Removes the object on every peer; only the owner's peer may.
    void DestroyNow();
    static void Reflect(TypeInfo<ReviveCollider>& t);
};

} // namespace kestrel
