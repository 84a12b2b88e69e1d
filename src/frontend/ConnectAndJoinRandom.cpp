#include "frontend/ConnectAndJoinRandom.h"

#include "common/ProfileKeys.h"
#include "frontend/RoomLaunch.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/net/RoomService.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiText.h"

namespace kestrel {

namespace {
/// Rooms hold a host and up to three more operators.
constexpr uint8_t kRoomPlayers = 4;
} // namespace

void ConnectAndJoinRandom::Reflect(TypeInfo<ConnectAndJoinRandom>& t) {
    t.field("playerPrefab", &ConnectAndJoinRandom::playerPrefab)
        .doc("resource spawned as this peer's player object");
    t.field("spawnPoint", &ConnectAndJoinRandom::spawnPoint);
    t.field("roomName", &ConnectAndJoinRandom::roomName);
    t.field("Version", &ConnectAndJoinRandom::Version).doc("first part of the game version");
    t.field("ConnectingStatus", &ConnectAndJoinRandom::ConnectingStatus);
    t.field("spawned", &ConnectAndJoinRandom::spawned);
}

void ConnectAndJoinRandom::Update() {
    if (spawned) return;
    auto* service = world().GetService<net::RoomService>();
    if (!service) {
        log::Error("connection: no room service; the player object cannot be spawned");
        spawned = true;
        return;
    }
    net::RoomClient& client = service->client();
    if (mode_ == Mode::Undecided) mode_ = Decide(client);
    if (mode_ == Mode::Online) {
        if (UpdateOnline(client)) SpawnPlayer();
        return;
    }
    if (!client.IsConnected()) {
        client.SetOfflineMode(true);
        return;
    }
    if (client.State() == net::ClientState::ConnectedToMaster) {
        client.CreateRoom(roomName);
        return;
    }
    if (client.InRoom()) SpawnPlayer();
}

void ConnectAndJoinRandom::OnDestroy() {
    if (!listening_) return;
    if (auto* service = world().GetService<net::RoomService>()) service->client().RemoveListener(this);
    listening_ = false;
}

ConnectAndJoinRandom::Mode ConnectAndJoinRandom::Decide(const net::RoomClient& client) {
    // A client made for offline play settles it, whatever an earlier launch left in the profile.
    if (client.OfflineMode()) return Mode::Offline;
    auto* profile = world().GetService<ProfileStoreService>();
    if (!profile || profile->store().GetInt(profile_keys::Offline) == 1) return Mode::Offline;
    const RoomLaunch launch = RoomLaunch::Read(profile->store());
    code_ = launch.code;
    create_ = launch.create;
    region_ = launch.server;
    playerName_ = profile->store().GetText(profile_keys::Name);
    world().GetService<net::RoomService>()->client().AddListener(this);
    listening_ = true;
    return Mode::Online;
}

bool ConnectAndJoinRandom::UpdateOnline(net::RoomClient& client) {
    switch (client.State()) {
    case net::ClientState::Disconnected:
        // One attempt: a failure is reported through the callbacks and the run decides what follows.
        if (!connectSent_) {
            connectSent_ = true;
            const Scene* scene = world().activeScene();
            const bool quickPlay = !code_.empty() && code_.front() == '0';
            net::ConnectSettings settings;
            settings.appId = std::string(RoomLaunch::ApplicationId(code_));
            settings.region = std::string(RoomLaunch::RegionName(region_));
            settings.gameVersion = RoomLaunch::GameVersion(Version, scene ? scene->buildIndex() : 0, quickPlay);
            settings.playerName = playerName_;
            log::Info("connection: connecting to the {} room server for room {}", RoomLaunch::RegionLabel(region_),
                      code_);
            client.Connect(settings);
        }
        return false;
    case net::ClientState::ConnectedToMaster:
        if (!roomAsked_) {
            roomAsked_ = true;
            if (create_) client.CreateRoom(code_, net::RoomOptions{kRoomPlayers, true, {}});
            else client.JoinRoom(code_);
        }
        return false;
    case net::ClientState::InRoom: return true;
    case net::ClientState::Connecting:
    case net::ClientState::Joining: return false;
    }
    return false;
}

void ConnectAndJoinRandom::SpawnPlayer() {
    auto* service = world().GetService<net::RoomService>();
    spawned = true;
    const GameObject* at = spawnPoint.get();
    const Vec3 position = at ? at->transform().position() : transform().position();
    const Quat rotation = at ? at->transform().rotation() : transform().rotation();
    playerObject = service->Spawn(playerPrefab, position, rotation);
    if (!playerObject) log::Error("connection: could not spawn the player object \"{}\"", playerPrefab);
}

void ConnectAndJoinRandom::SetStatus(const std::string& text) {
    if (UiText* status = ConnectingStatus.get()) status->text = text;
}

void ConnectAndJoinRandom::OnConnectedToMaster() {
    log::Info("connection: reached the {} room server", RoomLaunch::RegionLabel(region_));
}

void ConnectAndJoinRandom::OnConnectFailed(net::DisconnectCause cause) {
    log::Error("connection: Cause: {}", net::CauseName(cause));
    SetStatus("Cannot reach the room server");
}

void ConnectAndJoinRandom::OnDisconnected(net::DisconnectCause cause) {
    if (cause == net::DisconnectCause::ClientDisconnect) return;
    log::Error("connection: the room server connection was lost: {}", net::CauseName(cause));
}

void ConnectAndJoinRandom::OnJoinedRoom() {
    auto* service = world().GetService<net::RoomService>();
    const int players = service ? service->client().PlayerCount() : 0;
    log::Info("connection: in room {} ({}), {} player{}", code_, RoomLaunch::RegionLabel(region_), players,
              players == 1 ? "" : "s");
}

void ConnectAndJoinRandom::OnJoinRoomFailed(int16_t code, const std::string& message) {
    if (code == static_cast<int16_t>(net::JoinError::RoomNotFound)) SetStatus("Room not found");
    log::Warning("connection: could not join room {}: {} ({})", code_, message, code);
}

void ConnectAndJoinRandom::OnCreateRoomFailed(int16_t code, const std::string& message) {
    log::Warning("connection: could not create room {}: {} ({})", code_, message, code);
}

} // namespace kestrel
