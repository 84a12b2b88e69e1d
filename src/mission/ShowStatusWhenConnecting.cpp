#include "mission/ShowStatusWhenConnecting.h"

#include <fmt/format.h>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/RoomService.h"
#include "platform/ui/UiText.h"

namespace kestrel {

namespace {
/// Build index of the menu scene.
constexpr int kMenuScene = 0;
} // namespace

void ShowStatusWhenConnecting::Reflect(TypeInfo<ShowStatusWhenConnecting>& t) {
    t.field("connectingObj", &ShowStatusWhenConnecting::connectingObj);
    t.field("players", &ShowStatusWhenConnecting::players).doc("players in the room");
    t.field("Connected", &ShowStatusWhenConnecting::Connected);
    t.field("touchRig", &ShowStatusWhenConnecting::touchRig);
    t.field("playersinLobby", &ShowStatusWhenConnecting::playersinLobby);
    t.invokable("RestartGame", &ShowStatusWhenConnecting::RestartGame);
    t.invokable("MainMenu", &ShowStatusWhenConnecting::MainMenu);
    t.invokable("HideTouchRig", &ShowStatusWhenConnecting::HideTouchRig);
}

void ShowStatusWhenConnecting::Awake() {
    if (GameObject* screen = connectingObj.get()) screen->SetActive(true);
}

void ShowStatusWhenConnecting::Update() {
    if (auto* rooms = world().GetService<net::RoomService>()) {
        net::RoomClient& client = rooms->client();
        if (client.InRoom()) {
            if (GameObject* screen = connectingObj.get()) screen->SetActive(holdConnectingScreen);
            players = static_cast<float>(client.PlayerCount());
            wasInRoom_ = true;
        }
        if (client.IsConnected()) {
            Connected = true;
        } else if (Connected) {
            // No reconnection: a lost connection ends the mission, unless the mission is already
            // being left and closed the connection on its way out. Lost before a room, the connecting
            // screen stays to say so, with its way back to the menu.
            Connected = false;
            if (wasInRoom_ && !world().SceneLoadPending()) world().LoadScene(kMenuScene);
        }
    }
    if (UiText* label = playersinLobby.get()) label->text = fmt::format("{} Players", players);
}

// Connected is cleared before disconnecting, so an Update that then finds the client down does not
// take it for a lost connection and load the menu again.
void ShowStatusWhenConnecting::Leave() {
    Connected = false;
    if (auto* rooms = world().GetService<net::RoomService>()) rooms->client().Disconnect();
    world().LoadScene(kMenuScene);
}

void ShowStatusWhenConnecting::RestartGame() { Leave(); }
void ShowStatusWhenConnecting::MainMenu() { Leave(); }

void ShowStatusWhenConnecting::HideTouchRig() {
    if (GameObject* rig = touchRig.get()) rig->SetActive(false);
}

} // namespace kestrel
