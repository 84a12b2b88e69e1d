#pragma once
// The game scene's connection: puts this peer in a room and network-spawns its player object there.
// Offline (the profile's "Offline" is 1, or the room client only plays offline) the room is one of
// its own. Otherwise it connects to the room server of the launch's region, creates or joins the room
// named by the launch's code, and reports what went wrong through the log and the connecting screen.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/net/RoomListener.h"

namespace kestrel {

class UiText;
namespace net {
class RoomClient;
}
template <class T> class TypeInfo;

class ConnectAndJoinRandom final : public Component, private net::RoomListener {
public:
    /// Resource spawned as this peer's player object.
    std::string playerPrefab = "Player";
    /// Where the player object appears (position and rotation).
    Ref<GameObject> spawnPoint;
    /// Name of the room this peer makes for itself offline.
    std::string roomName = "Offline";
    /// First part of the game version peers must share to meet.
    int32_t Version = 1;
    /// Status line of the connecting screen ("Room not found").
    Ref<UiText> ConnectingStatus;
    /// The player object has been spawned.
    bool spawned = false;
    /// This peer's player object, once spawned.
    Ref<GameObject> playerObject;

    void Update() override;
    void OnDestroy() override;
    static void Reflect(TypeInfo<ConnectAndJoinRandom>& t);

private:
    enum class Mode { Undecided, Offline, Online };
    /// Online when the launch asks for a room and the client can reach one.
    Mode Decide(const net::RoomClient& client);
    bool UpdateOnline(net::RoomClient& client);
    void SpawnPlayer();
    void SetStatus(const std::string& text);

    void OnConnectedToMaster() override;
    void OnConnectFailed(net::DisconnectCause cause) override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(int16_t code, const std::string& message) override;
    void OnCreateRoomFailed(int16_t code, const std::string& message) override;

    Mode mode_ = Mode::Undecided;
    bool listening_ = false;
    bool connectSent_ = false;
    bool roomAsked_ = false;
    std::string code_;
    bool create_ = false;
    int32_t region_ = 0;
    std::string playerName_;
};

} // namespace kestrel
