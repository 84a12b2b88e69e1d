#pragma once
// The network identity of a game object: its view id, its owner, and the remote calls sent on it.
// Scene objects carry a fixed view id (below 1000) set in the scene file and belong to the room,
// so the master acts for them; spawned objects get their id from the room service.
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/World.h"
#include "platform/net/Protocol.h"
#include "platform/net/ViewRegistry.h"

namespace kestrel::net {

class RoomService;

class NetworkView : public Component, public ViewTarget {
public:
    /// Scene views: a fixed id below 1000, unique in the game. Spawned objects leave it 0.
    int32_t view_id = 0;

    static void Reflect(TypeInfo<NetworkView>& t);

    uint32_t viewId();
    /// The owning actor; 0 for scene views and scene-owned spawns.
    int32_t ownerActor();
    /// This peer acts for the object: it owns it, or it is master and the object belongs to the room.
    /// Without a room service (a world that never networks) every view is this peer's.
    bool IsMine();

    /// Calls a declared remote method of this object's components on the target peers. For All and
    /// AllBuffered this peer's copy runs at once, inside the call.
    bool RPC(std::string_view method, RpcTarget target, const ValueList& args);
    template <class... A>
        requires(!(std::is_same_v<std::decay_t<A>, ValueList> || ...))
    bool RPC(std::string_view method, RpcTarget target, A&&... args) {
        // The arguments go into a kept list (a call made while one runs gets its own), so a call sent
        // every shot allocates nothing.
        if (argsInUse_) return RPC(method, target, ValueList{Value(std::forward<A>(args))...});
        argsInUse_ = true;
        args_.clear();
        (args_.emplace_back(std::forward<A>(args)), ...);
        const bool sent = RPC(method, target, static_cast<const ValueList&>(args_));
        argsInUse_ = false;
        return sent;
    }

    /// Runs a declared remote method on every component of this object that declares it.
    std::string InvokeRpc(const RpcEvent& call) override;
    std::string InvokeRpc(std::string_view method, const ValueList& args);

    void Awake() override;
    void OnDestroy() override;

private:
    friend class RoomService;
    void Claim();
    RoomService* service_ = nullptr;
    int32_t owner_ = 0;
    bool claimed_ = false;
    bool registered_ = false;
    bool argsInUse_ = false;
    ValueList args_;
};

} // namespace kestrel::net
