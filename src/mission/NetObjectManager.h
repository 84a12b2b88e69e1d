#pragma once
// Removes the map's own level objects on every peer without giving each a network identity: every
// peer loads the same map scene, so an object's position in the level holder's lists names it on
// the wire. The calls are buffered, so a peer that loads the map late replays them in order.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class LevelHolder;
class NetObjectDestroy;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class NetObjectManager final : public Component {
public:
    /// Objects removed by destroying: the level holder's `Enemies`, then its `Bags`, in list order.
    /// Filled once on creation, before set-up shortens the level holder's lists; never changed after.
    std::vector<Ref<NetObjectDestroy>> AllPVDestroys;
    /// Objects removed by deactivating: the level holder's `Traps`, in list order.
    std::vector<Ref<NetObjectDestroy>> AllPVSetActiveFalse;
    /// This object's network view (set in the scene; a scene view id).
    Ref<net::NetworkView> pv;
    /// The map's level holder, found on creation.
    Ref<LevelHolder> l;

    /// Sends the object's position in `AllPVDestroys` to every peer, buffered.
    void DestroyObjectNow(NetObjectDestroy& object);
    /// Sends the object's position in `AllPVSetActiveFalse` to every peer, buffered.
    void DeactivateObjectNow(NetObjectDestroy& object);
    /// Destroys this peer's copy of entry `i` of `AllPVDestroys`.
    void DestroyObjectNewRPC(int32_t i);
    /// Deactivates this peer's copy of entry `i` of `AllPVSetActiveFalse`.
    void DeactivateObjectNewRPC(int32_t i);
    /// Numbers the level holder's objects. Runs once, when the second of the two wakes: this manager
    /// when the holder is already there, else the holder when it wakes.
    void Register(LevelHolder& holder);

    void Awake() override;
    static void Reflect(TypeInfo<NetObjectManager>& t);

private:
    bool registered_ = false;
    void Send(const char* method, const std::vector<Ref<NetObjectDestroy>>& list, NetObjectDestroy& object);
    /// Entry `i` when it is in range and its object still exists here; otherwise logs why and gives null.
    GameObject* Entry(const char* method, const std::vector<Ref<NetObjectDestroy>>& list, int32_t i) const;
};

} // namespace kestrel
