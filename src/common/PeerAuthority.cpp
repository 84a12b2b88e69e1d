/*
 * Decides whether this peer acts for an object, and removes objects either through the room or
 * locally.
 */
#include "common/PeerAuthority.h"

#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"

namespace kestrel {

bool IsHostPeer(World& world) {
    auto* rooms = world.GetService<net::RoomService>();
    if (!rooms || !rooms->client().InRoom()) return true;
    return rooms->client().IsMasterClient();
}

bool ActsHere(net::NetworkView* view) { return !view || view->IsMine(); }

void NetworkDestroy(GameObject& object) {
    // An object already on its way out is left alone, so a repeated call asks for no second
    // removal.
    if (object.destroyPending()) return;
    auto* rooms = object.world().GetService<net::RoomService>();
    // The order matters: the room's Destroy is tried only inside a room and for an object with a
    // network view, and when it returns false the local removal below still runs.
    if (rooms && rooms->client().InRoom() && object.GetComponent<net::NetworkView>() &&
        rooms->Destroy(object))
        return;
    object.world().Destroy(&object);
}

} // namespace kestrel
