#include "frontend/OnJoinedInstantiate.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/RoomService.h"

namespace kestrel {

namespace {
/// Half a turn about +y, exact: a point's rotation turned by it keeps every other digit it had.
constexpr Quat kHalfTurn{0.0f, 1.0f, 0.0f, 0.0f};
} // namespace

void OnJoinedInstantiate::Reflect(TypeInfo<OnJoinedInstantiate>& t) {
    t.field("SpawnPosition", &OnJoinedInstantiate::SpawnPosition).doc("one is drawn per join");
    t.field("TemplatesToSpawn", &OnJoinedInstantiate::TemplatesToSpawn).doc("resource names");
}

void OnJoinedInstantiate::Awake() {
    if (auto* rooms = world().GetService<net::RoomService>()) {
        rooms->client().AddListener(this);
        listening_ = true;
    }
}

void OnJoinedInstantiate::Start() {
    // A scene loaded again inside its room (a restart) joins nothing: spawn for the room it is in.
    auto* rooms = world().GetService<net::RoomService>();
    if (rooms && rooms->client().InRoom()) SpawnTemplates();
}

void OnJoinedInstantiate::Update() {
    if (joined_) SpawnTemplates();
}

void OnJoinedInstantiate::OnDestroy() {
    if (!listening_) return;
    if (auto* rooms = world().GetService<net::RoomService>()) rooms->client().RemoveListener(this);
    listening_ = false;
}

// The room service calls back while it dispatches the frame's traffic, before any component runs;
// the player object is built in this frame's update instead, with the scene running around it.
void OnJoinedInstantiate::OnJoinedRoom() { joined_ = true; }

void OnJoinedInstantiate::SpawnTemplates() {
    if (done_) return;
    done_ = true;
    auto* rooms = world().GetService<net::RoomService>();
    if (!rooms) return;
    // One point draws nothing, so a scene with a single point spends none of the run's random draws.
    size_t at = 0;
    if (SpawnPosition.size() > 1) at = size_t(world().random().Range(0, int32_t(SpawnPosition.size())));
    const GameObject* point = at < SpawnPosition.size() ? SpawnPosition[at].get() : nullptr;
    if (!point) log::Warning("join spawner: spawn point {} is not set; spawning at the spawner", at);
    const Transform& from = point ? point->transform() : transform();
    const Vec3 position = from.position();
    const Quat rotation = from.rotation() * kHalfTurn;
    for (const std::string& name : TemplatesToSpawn) {
        GameObject* go = rooms->Spawn(name, position, rotation);
        if (!go) log::Error("join spawner: could not spawn \"{}\"", name);
        spawned.emplace_back(go);
    }
}

} // namespace kestrel
