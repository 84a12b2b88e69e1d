#pragma once
// Ends a run whose online part failed: a room that cannot be joined or made, a room server that
// cannot be reached, a connection lost on the way. It says why on stderr, starting with what the
// connecting screen shows, and asks the world to quit; the run's exit code becomes 1 (unless the
// mission's report was written). The launch may come from the command line or from the menu, so the
// room and region are read from the profile when something fails.
#include <string>

#include "platform/net/RoomListener.h"

namespace kestrel {

class GameSession;
class ProfileStore;
class World;
namespace net {
class RoomClient;
}

class RoomRunWatch final : private net::RoomListener {
public:
    /// `endRun`: a failure also ends the run (headless and autoplay runs); in a player's window the
    /// connecting screen tells it and the player leaves from there.
    RoomRunWatch(GameSession& session, bool endRun);
    ~RoomRunWatch() override;
    RoomRunWatch(const RoomRunWatch&) = delete;
    RoomRunWatch& operator=(const RoomRunWatch&) = delete;

    /// The online part failed; the run is ending.
    bool failed() const { return !reason_.empty(); }
    /// What was printed, without the "kestrel: " prefix; empty while nothing failed.
    const std::string& reason() const { return reason_; }
    /// At the run's end: a run that set out for a room and never got into one has failed too. True
    /// when the run failed, now or before.
    bool Finish();

private:
    void Fail(std::string reason);
    /// "room 1234 in EU", or "quick play in EU", from the launch in the profile.
    std::string Where() const;
    std::string RegionLabel() const;
    std::string ServerAddress() const;
    void OnConnectedToMaster() override;
    void OnJoinedRoom() override;
    void OnConnectFailed(net::DisconnectCause cause) override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinRoomFailed(int16_t code, const std::string& message) override;
    void OnCreateRoomFailed(int16_t code, const std::string& message) override;

    World& world_;
    ProfileStore* profile_ = nullptr;
    net::RoomClient* client_ = nullptr;
    bool endRun_ = true;
    bool reachedServer_ = false;
    bool inRoom_ = false;
    std::string reason_;
};

} // namespace kestrel
