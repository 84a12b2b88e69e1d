#pragma once
// The game scene's connection status: the connecting screen until this peer is in a room, the
// number of players in the room for the start room, and the way back to the menu when an
// established connection is lost or the player leaves.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class UiText;
template <class T> class TypeInfo;

class ShowStatusWhenConnecting final : public Component {
public:
    /// The connecting screen, shown on creation.
    Ref<GameObject> connectingObj;
    /// Players in the room (a float for the start room's sign).
    float players = 0.0f;
    /// A connection has been seen; offline counts as connected.
    bool Connected = false;
    /// The on-screen touch controls.
    Ref<GameObject> touchRig;
    /// Player-count label: "<players> Players".
    Ref<UiText> playersinLobby;
    /// Keeps the connecting screen up in the room: the mission is still waiting for the room's map.
    bool holdConnectingScreen = false;

    /// Connecting and pause screen buttons: leave for the menu.
    void RestartGame();
    void MainMenu();
    void HideTouchRig();

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<ShowStatusWhenConnecting>& t);

private:
    void Leave();
    bool wasInRoom_ = false;
};

} // namespace kestrel
