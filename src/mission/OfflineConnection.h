#pragma once
// Puts this peer in a room of its own and network-spawns its player object there: the offline half of
// the game scene's connection, which is what the menu's offline start needs until the online lobby's
// connection takes this place.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class OfflineConnection final : public Component {
public:
    /// Resource spawned as this peer's player object.
    std::string playerPrefab = "Player";
    /// Where the player object appears (position and rotation).
    Ref<GameObject> spawnPoint;
    /// Name of the room this peer makes for itself.
    std::string roomName = "Offline";
    /// The player object has been spawned.
    bool spawned = false;
    /// This peer's player object, once spawned.
    Ref<GameObject> playerObject;

    void Update() override;
    static void Reflect(TypeInfo<OfflineConnection>& t);
};

} // namespace kestrel
