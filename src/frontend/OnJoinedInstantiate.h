#pragma once
// The game scene's join spawner: once this peer is in a room (offline too), it network-spawns each
// template at one of its spawn points, picked at random, turned half about the vertical, so every
// peer sees this peer's player object arrive.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/net/RoomListener.h"

namespace kestrel {

template <class T> class TypeInfo;

class OnJoinedInstantiate final : public Component, private net::RoomListener {
public:
    /// Where the templates may appear; one is drawn per join.
    std::vector<Ref<GameObject>> SpawnPosition;
    /// Resources spawned, by name ("Player").
    std::vector<std::string> TemplatesToSpawn;
    /// What this peer spawned on joining, in template order (empty before).
    std::vector<Ref<GameObject>> spawned;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(TypeInfo<OnJoinedInstantiate>& t);

private:
    void OnJoinedRoom() override;
    void SpawnTemplates();

    bool listening_ = false;
    bool joined_ = false;
    bool done_ = false;
};

} // namespace kestrel
