/*
 * Ties a room client to a world: incoming spawns, destroys, calls and snapshots act on game
 * objects, and local ones go out through the client. A view waits in arriving_ after Attach, then
 * enters views_ and registry_ at the next frame begin, or at once when its object was spawned
 * through the room. spawned_ marks the ids whose objects were built for the room and go when it is
 * left. The lists hold raw pointers, so views and syncs must detach before they die.
 */
#include "platform/net/RoomService.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/net/NetworkView.h"
#include "platform/net/TransformSync.h"

namespace kestrel::net {

void RegisterNetTypes(TypeRegistry& types) {
    types.Register<NetworkView>();
    types.Register<TransformSync>();
}

RoomService::RoomService(World& world, std::unique_ptr<RoomClient> client)
    : world_(world), client_(std::move(client)) {
    client_->AddListener(this);
    // Views alive at once (players, their gear, bullets in flight), so these lists do not grow mid-fight;
    // a map with more views of its own grows them while it loads.
    constexpr std::size_t kViewsReserved = 128;
    views_.reserve(kViewsReserved);
    spawned_.reserve(kViewsReserved);
    registry_.Reserve(kViewsReserved);
    arriving_.reserve(kViewsReserved);
    arrivingBatch_.reserve(kViewsReserved);
    syncs_.reserve(kViewsReserved);
}

// Views may outlive the service, so their back pointers are cleared. Both lists are walked because
// a view waiting in arriving_ is not in views_ yet.
RoomService::~RoomService() {
    client_->RemoveListener(this);
    for (auto& [id, view] : views_) view->service_ = nullptr;
    for (NetworkView* view : arriving_) view->service_ = nullptr;
}

// ---- objects ----

std::optional<RoomService::Identity> RoomService::TakePendingIdentity() { return std::exchange(pending_, std::nullopt); }

// Parks the identity in pending_ while the object is built. TakePendingIdentity empties it on the
// first request, so one view takes it and a later one gets nothing. Returns null when the resource
// fails to load or the view ends up with another id.
GameObject* RoomService::Build(std::string_view path, const Vec3& position, const Quat& rotation, uint32_t viewId,
                               int32_t owner) {
    pending_ = Identity{viewId, owner};
    LoadResult<GameObject> built = world_.TryInstantiateResource(path, position, rotation);
    // Cleared even if nothing took it; otherwise a resource without a view would leave its
    // identity to the next unrelated view.
    pending_.reset();
    if (!built.ok()) {
        log::Error("rooms: cannot build spawned \"{}\" (view {}): {}", path, viewId, built.FirstError());
        return nullptr;
    }
    GameObject* go = built.value;
    auto* view = go->GetComponent<NetworkView>();
    if (!view) {
        // A resource without a view still needs one to be addressed; give it one.
        pending_ = Identity{viewId, owner};
        view = go->AddComponent<NetworkView>();
        pending_.reset();
    }
    // The object is useless under another id, since messages for it name viewId. A prefab whose
    // view carries 7, spawned as 1001, is destroyed again here.
    if (view->viewId() != viewId) {
        log::Error("rooms: spawned \"{}\" already carries view id {}; spawned prefabs leave view_id 0", path,
                   view->viewId());
        world_.Destroy(go);
        return nullptr;
    }
    // The map serves as a set: only the presence of the id counts, not the value.
    spawned_.emplace(viewId, true);
    return go;
}

GameObject* RoomService::SpawnImpl(std::string_view path, const Vec3& position, const Quat& rotation,
                                   bool sceneOwned) {
    // Checked before the client is asked, so a mistyped path is not announced to the room.
    if (!world_.resources().Exists(path)) {
        log::Error("rooms: no resource \"{}\" to spawn", path);
        return nullptr;
    }
    uint32_t id = client_->Spawn(path, position, rotation, sceneOwned);
    if (id == 0) return nullptr;
    // Owner 0 stands for the room itself; otherwise this peer's actor owns the object.
    GameObject* go = Build(path, position, rotation, id, sceneOwned ? 0 : client_->LocalActor());
    if (go) {
        RegisterNow(*go);
        ReportSpawn(*go, "net_spawn", true);
    }
    return go;
}

void RoomService::RegisterNow(GameObject& go) {
    // Calls for a spawned object may follow in the same batch as its spawn: no waiting a frame.
    if (auto* view = go.GetComponent<NetworkView>()) {
        // Attach may already have queued this view; taking it out keeps the next frame begin from
        // registering it again.
        std::erase(arriving_, view);
        views_[view->viewId()] = view;
        registry_.Register(view->viewId(), view);
    }
}

GameObject* RoomService::Spawn(std::string_view path, const Vec3& position, const Quat& rotation) {
    return SpawnImpl(path, position, rotation, false);
}

GameObject* RoomService::SpawnSceneObject(std::string_view path, const Vec3& position, const Quat& rotation) {
    return SpawnImpl(path, position, rotation, true);
}

bool RoomService::Destroy(GameObject& object) {
    auto* view = object.GetComponent<NetworkView>();
    if (!view || !spawned_.count(view->viewId())) {
        log::Warning("rooms: \"{}\" was not spawned through the room; not destroyed", object.name);
        return false;
    }
    // When the client refuses, the local object and its bookkeeping stay untouched.
    if (!client_->Destroy(view->viewId())) return false;
    // Reported while the object still exists, because the report reads its path, view id and
    // owner.
    ReportSpawn(object, "net_destroy", true);
    spawned_.erase(view->viewId());
    registry_.Forget(view->viewId());
    world_.Destroy(&object);
    return true;
}

// Id 0 means the view has no address in the room, so it is not queued and gets no calls or
// snapshots.
void RoomService::Attach(NetworkView& view) {
    if (view.viewId() == 0) return;
    arriving_.push_back(&view);
}

void RoomService::Detach(NetworkView& view) {
    std::erase(arriving_, &view);
    auto it = views_.find(view.viewId());
    // The pointer is compared as well as the id, since two views can carry the same one. If A
    // holds id 5 and an ignored B with id 5 detaches, A's registration must stay.
    if (it != views_.end() && it->second == &view) {
        views_.erase(it);
        registry_.Unregister(view.viewId());
    }
    view.service_ = nullptr;
}

void RoomService::AttachSync(TransformSync& sync) { syncs_.push_back(&sync); }
void RoomService::DetachSync(TransformSync& sync) { std::erase(syncs_, &sync); }

// ---- calls ----

bool RoomService::SendRpc(NetworkView& view, std::string_view method, RpcTarget target, const ValueList& args) {
    uint32_t id = view.viewId();
    if (id == 0) {
        log::Warning("rooms: \"{}\" on \"{}\" needs a view id", method, view.gameObject().name);
        return false;
    }
    // A call the client refuses does not run locally either, so the sender does not get ahead of
    // the room.
    if (!client_->SendRpc(id, method, target, args, false)) return false;
    if (EventLog& events = world_.events(); events.on())
        events.Emit(world_.time().time(), "rpc_sent",
                    {{"method", std::string(method)}, {"target", std::string(TargetName(target))},
                     {"view", int32_t(id)}, {"object", view.gameObject().name}},
                    &args);
    if (target == RpcTarget::All || target == RpcTarget::AllBuffered) {
        // The sender's own copy runs now, as the game expects state set by it to be visible at once.
        int32_t previous = std::exchange(rpcSender_, client_->LocalActor());
        // A refused local call is only logged; the result stays true because the call has already
        // been handed to the client.
        std::string error = view.InvokeRpc(method, args);
        rpcSender_ = previous;
        if (!error.empty()) log::Warning("rooms: refused local call \"{}\" on view {}: {}", method, id, error);
    }
    return true;
}

void RoomService::OnRpc(const RpcEvent& e) {
    if (EventLog& events = world_.events(); events.on())
        events.Emit(world_.time().time(), "rpc_received",
                    {{"method", e.call.method}, {"target", std::string(TargetName(e.call.target))},
                     {"view", int32_t(e.call.viewId)}, {"sender", e.sender}},
                    &e.call.args);
    int32_t previous = std::exchange(rpcSender_, e.sender);
    registry_.Deliver(e);
    rpcSender_ = previous;
}

// ---- events ----

void RoomService::OnSpawn(const SpawnEvent& e) {
    if (views_.count(e.spawn.viewId)) return;  // already here
    if (GameObject* go = Build(e.spawn.path, e.spawn.position, e.spawn.rotation, e.spawn.viewId, e.owner)) {
        RegisterNow(*go);
        ReportSpawn(*go, "net_spawn", false);
    }
}

// The registry and spawned_ are updated before the lookup, so they forget the id even when no view
// for it is registered here.
void RoomService::OnDestroy(const DestroyEvent& e) {
    registry_.Forget(e.viewId);
    spawned_.erase(e.viewId);
    auto it = views_.find(e.viewId);
    if (it == views_.end()) return;
    ReportSpawn(it->second->gameObject(), "net_destroy", false);
    world_.Destroy(&it->second->gameObject());
}

void RoomService::ReportSpawn(GameObject& go, std::string_view kind, bool local) {
    EventLog& events = world_.events();
    if (!events.on()) return;
    auto* view = go.GetComponent<NetworkView>();
    events.Emit(world_.time().time(), kind,
                {{"path", std::string(world_.ResourcePathOf(go))},
                 {"view", int32_t(view ? view->viewId() : 0)},
                 {"owner", view ? view->ownerActor() : 0},
                 {"local", local}});
}

// A snapshot for an unknown view, or for an object without TransformSync, is dropped rather than
// held as calls are. The arrival time comes from the same client clock that stamps outgoing
// snapshots.
void RoomService::OnSync(const SyncEvent& e) {
    auto it = views_.find(e.sync.viewId);
    if (it == views_.end()) return;
    if (auto* sync = it->second->gameObject().GetComponent<TransformSync>()) sync->Receive(e.sync, client_->NowMs());
}

// Walks spawned_ and looks up each id afresh, so a view leaving views_ during the loop does not
// disturb the iteration. The final clear means a disconnect following a leave finds nothing more
// to destroy.
void RoomService::DropRoomObjects(const char* reason) {
    registry_.DropHeld(reason);
    // Spawned objects belong to the room that is gone; scene objects stay with their scene.
    for (const auto& entry : spawned_) {
        auto it = views_.find(entry.first);
        if (it != views_.end()) world_.Destroy(&it->second->gameObject());
    }
    spawned_.clear();
}

void RoomService::OnLeftRoom() { DropRoomObjects("left the room"); }
void RoomService::OnDisconnected(DisconnectCause) { DropRoomObjects("disconnected"); }

// ---- frame ----

void RoomService::OnFrameBegin(World&) {
    // Views that appeared last frame (a scene load, an instantiated prefab) join now, when all of
    // their scene is awake, and get the calls that waited for them.
    // Swapped with a kept batch, so neither list gives its memory back each frame.
    arrivingBatch_.clear();
    // A view attached while the batch is walked lands in arriving_ and waits for the next frame,
    // so the list under the loop does not grow.
    arrivingBatch_.swap(arriving_);
    for (NetworkView* view : arrivingBatch_) {
        uint32_t id = view->viewId();
        auto [it, added] = views_.emplace(id, view);
        // emplace keeps an existing entry, so the first view with an id wins. Finding the same
        // view again is no conflict and falls through to Register.
        if (!added && it->second != view) {
            log::Warning("rooms: view id {} is used by \"{}\" and \"{}\"; the second is ignored", id,
                         it->second->gameObject().name, view->gameObject().name);
            continue;
        }
        registry_.Register(id, view);
    }
    // Runs after the registrations, so messages dispatched now find the views that appeared last
    // frame.
    client_->Service();
}

void RoomService::OnFrameEnd(World&) {
    if (client_->InRoom()) {
        // One reading of the clock serves the whole loop, so snapshots of one frame share the same
        // time.
        uint64_t now = client_->NowMs();
        Sync snapshot;
        for (TransformSync* sync : syncs_)
            if (sync->TakeSnapshot(now, snapshot)) client_->SendSync(snapshot);
    }
    // Outside the room check, so messages queued while not in a room are flushed too.
    client_->Flush();
}

void RoomService::OnQuit(World&) {
    client_->Disconnect();
    // Flushed here because the disconnect cannot count on another frame end to send it.
    client_->Flush();
}

} // namespace kestrel::net
