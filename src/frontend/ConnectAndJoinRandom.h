#pragma once
// The game scene's connection: reads the launch from the profile, picks the region and the
// application identifier by the room code, goes offline for single player and the tutorial, connects,
// and makes, joins or (quick play) randomly joins the room. A room that cannot be had is told on the
// connecting screen in the player's words. The join spawner (OnJoinedInstantiate) puts the player in.
#include <string>

#include "frontend/ApplicationIds.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/net/RoomListener.h"

namespace kestrel {

class UiText;
namespace net {
class RoomClient;
}
template <class T> class TypeInfo;

/// What the connection hands the room service: its application identifier and region, overwritten
/// by the launch's code and region.
struct RoomServiceSettings {
    std::string AppId;
    /// "asia", "us" or "eu".
    std::string FixedRegion = "asia";

    static void Reflect(TypeInfo<RoomServiceSettings>& t);
};

class ConnectAndJoinRandom final : public Component, private net::RoomListener {
public:
    /// Always play offline.
    bool OfflineForced = false;
    /// Connect by itself once the scene runs.
    bool AutoConnect = true;
    /// First part of the game version peers must share to meet.
    int32_t Version = 1;
    /// The room code, from the profile.
    std::string Code;
    /// Status line of the connecting screen ("Room not found").
    Ref<UiText> ConnectingStatus;
    /// A connection attempt is still due.
    bool ConnectInUpdate = true;
    RoomServiceSettings serverSettings;
    /// The five identifiers by the code's first character (config/appids.json).
    ApplicationIds appIds;
    /// Quick play: a room code starting with "0".
    bool isQuickPlay = false;
    /// 1: make the room; else join it.
    int32_t createRoom = 0;
    /// Region index: 0 Asia, 1 US, 2 EU.
    int32_t region = 0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(TypeInfo<ConnectAndJoinRandom>& t);

    /// "<Version>.<build index><0 quick play, 1 code rooms>": quick-play rooms ("1.10") and code
    /// rooms ("1.11") never meet.
    std::string GameVersion() const;

private:
    net::RoomClient* Client() const;
    void AskForRoom(net::RoomClient& client);
    void SetStatus(std::string_view text);

    void OnConnectedToMaster() override;
    void OnConnectFailed(net::DisconnectCause cause) override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(int16_t code, const std::string& message) override;
    void OnJoinRandomFailed(int16_t code, const std::string& message) override;
    void OnCreateRoomFailed(int16_t code, const std::string& message) override;

    bool listening_ = false;
    bool roomAsked_ = false;
    /// Something has been told on the connecting screen; a later disconnect does not overwrite it.
    bool told_ = false;
    bool joined_ = false;
    std::string playerName_;
};

} // namespace kestrel
