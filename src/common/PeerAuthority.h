#pragma once
// Who removes a networked one-shot object. Bullets and timed effects run on every peer, but only the
// host (or the owner) removes them, so every copy ends at the same moment.
namespace kestrel {

class GameObject;
class World;
namespace net {
class NetworkView;
}

/// This peer is the room's host; a world without a room (offline, tests) is its own host.
bool IsHostPeer(World& world);
/// This peer acts for the object whose network view is `view`: it owns it, or the object has none
/// (offline, tests), so this copy is the only one.
bool ActsHere(net::NetworkView* view);
/// Removes a spawned object on every peer through the room; without a room, or for an object the room
/// did not spawn, removes it here only.
void NetworkDestroy(GameObject& object);

} // namespace kestrel
