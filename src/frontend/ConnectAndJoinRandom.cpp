/*
 * Takes the player from a loaded scene into a room, online or offline. Awake turns the stored
 * launch choices into connection settings and sets the client's mode; Update then connects and,
 * once the client stands at its master server, asks for a room. The client reports back through
 * the listener callbacks, which log the outcome and put failures on the connecting screen. Flags
 * for having asked, joined and told keep the room request single and stop a later, vaguer message
 * from replacing an earlier one.
 */
#include "frontend/ConnectAndJoinRandom.h"

#include <fmt/format.h>

#include "common/ProfileKeys.h"
#include "frontend/ConnectionTexts.h"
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

void RoomServiceSettings::Reflect(TypeInfo<RoomServiceSettings>& t) {
    t.field("AppId", &RoomServiceSettings::AppId).doc("kept when the room code's first character picks none");
    t.field("FixedRegion", &RoomServiceSettings::FixedRegion).doc("asia, us or eu");
}

void ConnectAndJoinRandom::Reflect(TypeInfo<ConnectAndJoinRandom>& t) {
    t.field("OfflineForced", &ConnectAndJoinRandom::OfflineForced).doc("always play offline");
    t.field("AutoConnect", &ConnectAndJoinRandom::AutoConnect);
    t.field("Version", &ConnectAndJoinRandom::Version).doc("first part of the game version");
    t.field("Code", &ConnectAndJoinRandom::Code).doc("the room code, from the profile");
    t.field("ConnectingStatus", &ConnectAndJoinRandom::ConnectingStatus);
    t.field("ConnectInUpdate", &ConnectAndJoinRandom::ConnectInUpdate);
    t.field("serverSettings", &ConnectAndJoinRandom::serverSettings);
    t.field("appIds", &ConnectAndJoinRandom::appIds).doc("by the code's first character");
    t.field("isQuickPlay", &ConnectAndJoinRandom::isQuickPlay);
    t.field("createRoom", &ConnectAndJoinRandom::createRoom);
    t.field("region", &ConnectAndJoinRandom::region).doc("0 Asia, 1 US, 2 EU");
}

net::RoomClient* ConnectAndJoinRandom::Client() const {
    auto* service = world().GetService<net::RoomService>();
    return service ? &service->client() : nullptr;
}

// Must run before the first Update, which connects with the identifier, region and name settled
// here. Without a client, AutoConnect goes off and listening_ is not set, so OnDestroy has nothing
// to undo.
void ConnectAndJoinRandom::Awake() {
    net::RoomClient* client = Client();
    if (!client) {
        log::Error("connection: no room service; nobody can be put in a room");
        AutoConnect = false;
        return;
    }
    client->AddListener(this);
    listening_ = true;
    auto* service = world().GetService<ProfileStoreService>();
    ProfileStore* profile = service ? &service->store() : nullptr;
    // Any one reason is enough for offline play: the forced flag, a client with no online backend,
    // the profile's own setting, or no profile at all.
    bool offline = OfflineForced || !client->HasOnlineBackend();
    if (profile) {
        const RoomLaunch launch = RoomLaunch::Read(*profile);  // stores "11111" when no code was ever stored
        createRoom = launch.create ? 1 : 0;
        Code = launch.code;
        region = launch.server;
        playerName_ = profile->GetText(profile_keys::Name);
        offline = offline || profile->GetInt(profile_keys::Offline) == 1;
    } else {
        // The code, region and create flag keep the values the component was given.
        offline = true;
    }
    // A region number without a name leaves the configured FixedRegion in place.
    if (std::string_view name = RoomLaunch::RegionName(region); !name.empty()) serverSettings.FixedRegion = name;
    // The first character decides both the way in and the identifier: "11111" is not quick play
    // and takes code1, while a code starting with 0 is quick play and takes the quickPlay
    // identifier.
    isQuickPlay = !Code.empty() && Code.front() == '0';
    if (const std::string* id = appIds.For(Code)) serverSettings.AppId = *id;
    // All five identifiers are checked, not just the one picked, so a bad entry shows up whatever
    // code is played. It is logged and does not stop the connection; offline play skips the
    // message.
    if (std::string bad = appIds.FirstMalformed(); !bad.empty() && !offline)
        log::Error("connection: config/appids.json: /{} is not an application identifier of 36 characters in "
                   "8-4-4-4-12 hexadecimal groups",
                   bad);
    // The same client carries every mission of a run: one left online may now play offline, and back.
    if (offline) client->SetOfflineMode(true);
    else if (client->OfflineMode()) client->SetOfflineMode(false);
}

// The client outlives this component, so the listener has to be taken off before the component
// goes.
void ConnectAndJoinRandom::OnDestroy() {
    if (!listening_) return;
    if (net::RoomClient* client = Client()) client->RemoveListener(this);
    listening_ = false;
}

// The version is built from the active scene's build index, with 0 standing in when no scene is
// active, and from the quick-play flag, so Awake has to have set that flag first.
std::string ConnectAndJoinRandom::GameVersion() const {
    const Scene* scene = world().activeScene();
    return RoomLaunch::GameVersion(Version, scene ? scene->buildIndex() : 0, isQuickPlay);
}

void ConnectAndJoinRandom::Update() {
    net::RoomClient* client = Client();
    if (!client) return;
    if (ConnectInUpdate && AutoConnect && !client->IsConnected()) {
        // One attempt: what fails is told on the connecting screen, and the player leaves from there.
        ConnectInUpdate = false;
        net::ConnectSettings settings;
        settings.appId = serverSettings.AppId;
        settings.region = serverSettings.FixedRegion;
        settings.gameVersion = GameVersion();
        settings.playerName = playerName_;
        log::Info("connection: connecting to the {} room server for {} (version {})", RoomLaunch::RegionLabel(region),
                  isQuickPlay ? std::string("quick play") : "room " + Code, settings.gameVersion);
        client->Connect(settings);
    }
    // Asked here rather than in the callback alone, so a client that reached its master server (or
    // went offline) before this scene listened still gets its room.
    if (!roomAsked_ && client->State() == net::ClientState::ConnectedToMaster) AskForRoom(*client);
}

// Offline play creates its room whatever the code or create flag says. Online, quick play comes
// first, then createRoom: code "23456" with createRoom 0 joins that room, with 1 it opens it.
void ConnectAndJoinRandom::AskForRoom(net::RoomClient& client) {
    // Set before the request goes out, so later frames do not ask again while the answer is
    // pending.
    roomAsked_ = true;
    if (isQuickPlay && !client.OfflineMode()) client.JoinRandomRoom();
    else if (createRoom == 1 || client.OfflineMode()) client.CreateRoom(Code, net::RoomOptions{kRoomPlayers, true, {}});
    else client.JoinRoom(Code);
}

// The told flag is set even when there is no text to write to; OnDisconnected reads it to leave an
// earlier reason on screen.
void ConnectAndJoinRandom::SetStatus(std::string_view text) {
    told_ = true;
    if (UiText* status = ConnectingStatus.get()) status->text = std::string(text);
}

void ConnectAndJoinRandom::OnConnectedToMaster() {
    if (net::RoomClient* client = Client(); client && !client->OfflineMode())
        log::Info("connection: reached the {} room server", RoomLaunch::RegionLabel(region));
}

void ConnectAndJoinRandom::OnConnectFailed(net::DisconnectCause cause) {
    log::Error("connection: Cause: {}", net::CauseName(cause));
    SetStatus(ConnectFailureText(cause));
}

void ConnectAndJoinRandom::OnDisconnected(net::DisconnectCause cause) {
    // A disconnect the client itself asked for is not a loss, so it is neither logged as an error
    // nor shown.
    if (cause == net::DisconnectCause::ClientDisconnect) return;
    log::Error("connection: the room server connection was lost: {}", net::CauseName(cause));
    // In a room the connection status takes the player back to the menu; before one, the connecting
    // screen would otherwise go on saying "connecting".
    if (!joined_ && !told_) SetStatus(cause == net::DisconnectCause::ProtocolMismatch ? ConnectFailureText(cause)
                                                                                       : kLostBeforeRoomText);
}

void ConnectAndJoinRandom::OnJoinedRoom() {
    joined_ = true;
    net::RoomClient* client = Client();
    const int players = client ? client->PlayerCount() : 0;
    // The client's room name is preferred because a quick-play room opened here is created without
    // one, so Code would not name it. Code serves when the client has no current room to ask.
    const std::string room = client && client->CurrentRoom() ? client->CurrentRoom()->name : Code;
    log::Info("connection: in room {} ({}), {} player{}", room, RoomLaunch::RegionLabel(region), players,
              players == 1 ? "" : "s");
}

// The false tells the shared text lookup that a join failed; OnCreateRoomFailed passes true for
// the same kind of code.
void ConnectAndJoinRandom::OnJoinRoomFailed(int16_t code, const std::string& message) {
    SetStatus(JoinFailureText(code, false));
    log::Warning("connection: could not join room {}: {} ({})", Code, message, code);
}

void ConnectAndJoinRandom::OnJoinRandomFailed(int16_t code, const std::string& message) {
    // No quick-play room with a seat: open one, named by the server, for the next quick players.
    log::Info("connection: no open quick-play room ({}: {}); opening one", code, message);
    // The room has to be opened from here, since roomAsked_ is already set and Update will not ask
    // again. If this fails too, OnCreateRoomFailed tells the player.
    if (net::RoomClient* client = Client()) client->CreateRoom("", net::RoomOptions{kRoomPlayers, true, {}});
}

void ConnectAndJoinRandom::OnCreateRoomFailed(int16_t code, const std::string& message) {
    SetStatus(JoinFailureText(code, true));
    log::Warning("connection: could not create room {}: {} ({})", Code, message, code);
}

} // namespace kestrel
