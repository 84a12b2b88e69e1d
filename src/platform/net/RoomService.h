#pragma once
// The room service inside a world: receives and dispatches at the start of each frame, sends at its
// end, turns spawn and destroy events into objects, remote calls into reflected method calls, and
// sync snapshots into poses. Game code reaches it with world().GetService<RoomService>().
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "platform/core/FlatMap.h"
#include "platform/core/World.h"
#include "platform/net/RoomClient.h"
#include "platform/net/ViewRegistry.h"

namespace kestrel::net {

class NetworkView;
class TransformSync;

class RoomService final : public Service, private RoomListener {
public:
    RoomService(World& world, std::unique_ptr<RoomClient> client);
    ~RoomService() override;

    /// Connection, rooms, properties, players and callbacks (add listeners here).
    RoomClient& client() { return *client_; }

    /// Spawns a resource on every peer ("Gadgets/Flashbang") and returns this peer's copy, owned by
    /// this peer; null when not in a room or the resource cannot be built.
    GameObject* Spawn(std::string_view path, const Vec3& position, const Quat& rotation);
    /// The master spawns objects that belong to the room and outlive their spawner.
    GameObject* SpawnSceneObject(std::string_view path, const Vec3& position, const Quat& rotation);
    /// Destroys a spawned object on every peer; only for objects this peer acts for.
    bool Destroy(GameObject& object);
    /// The actor whose remote call is running now (0 outside a call).
    int32_t RpcSender() const { return rpcSender_; }
    /// Calls waiting for views that do not exist here yet.
    std::size_t HeldCallCount() const { return registry_.HeldCount(); }

    void OnFrameBegin(World&) override;
    void OnFrameEnd(World&) override;
    void OnQuit(World&) override;

private:
    friend class NetworkView;
    friend class TransformSync;

    GameObject* SpawnImpl(std::string_view path, const Vec3& position, const Quat& rotation, bool sceneOwned);
    GameObject* Build(std::string_view path, const Vec3& position, const Quat& rotation, uint32_t viewId,
                      int32_t owner);
    void RegisterNow(GameObject& go);
    bool SendRpc(NetworkView& view, std::string_view method, RpcTarget target, const ValueList& args);
    void Attach(NetworkView& view);
    void Detach(NetworkView& view);
    void AttachSync(TransformSync& sync);
    void DetachSync(TransformSync& sync);
    void DropRoomObjects(const char* reason);
    /// Writes a spawn or destroy to the event log with the resource's path, when someone listens;
    /// `local` when this peer made it.
    void ReportSpawn(GameObject& go, std::string_view kind, bool local);
    /// The identity a spawned object's view takes while the object is being built.
    struct Identity {
        uint32_t viewId = 0;
        int32_t owner = 0;
    };
    std::optional<Identity> TakePendingIdentity();

    void OnRpc(const RpcEvent& e) override;
    void OnSpawn(const SpawnEvent& e) override;
    void OnDestroy(const DestroyEvent& e) override;
    void OnSync(const SyncEvent& e) override;
    void OnLeftRoom() override;
    void OnDisconnected(DisconnectCause) override;

    World& world_;
    std::unique_ptr<RoomClient> client_;
    ViewRegistry registry_;
    // Flat maps and kept lists: a bullet spawned and destroyed every few frames allocates nothing here.
    FlatMap<uint32_t, NetworkView*> views_;
    std::vector<NetworkView*> arriving_;  // registered at the next frame start, once their scene is awake
    std::vector<NetworkView*> arrivingBatch_;
    std::vector<TransformSync*> syncs_;
    FlatMap<uint32_t, bool> spawned_;  // objects built from spawn events or by Spawn, removed on leaving
    std::optional<Identity> pending_;
    int32_t rpcSender_ = 0;
};

/// Registers NetworkView and TransformSync so scenes and prefabs can name them.
void RegisterNetTypes(TypeRegistry& types);

} // namespace kestrel::net
