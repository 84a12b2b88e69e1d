#pragma once
// An intelligence bag, picked up by walking into its volume. Any peer whose pick-up volume holds a
// player reports it, so several reports of one bag can cross on the wire; each peer counts the bag
// once, on the first report it receives.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class DetectObstruction;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class BagIntel final : public Component {
public:
    /// Pick-up volume watching players.
    Ref<DetectObstruction> PlayerDetect;
    /// The bag has been taken (reported by this peer or received).
    bool isTaken = false;
    /// The bag's network view, taken on creation.
    Ref<net::NetworkView> pv;

    /// Remote call: the bag was taken. The first report counts the bag and removes it here; later
    /// reports of the same bag change nothing.
    void BagTaken();

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<BagIntel>& t);

private:
    /// This peer has counted the bag; apart from `isTaken`, which the reporter sets before its own
    /// report comes back.
    bool counted_ = false;
};

} // namespace kestrel
