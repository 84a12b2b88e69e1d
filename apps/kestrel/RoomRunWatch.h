#pragma once
// Ends a run whose online part failed: a room that cannot be joined or made, a room server that
// cannot be reached, a connection lost on the way. It says why on stderr, in the player's terms, and
// asks the world to quit; the run's exit code becomes 1 (unless the mission's report was written).
#include <memory>
#include <string>

#include "platform/net/RoomListener.h"

namespace kestrel {

class GameSession;
class World;
namespace net {
class RoomClient;
}

class RoomRunWatch final : private net::RoomListener {
public:
    /// Watches the session's room client; `room` and `region` are the launch's, for the messages.
    RoomRunWatch(GameSession& session, std::string room, std::string region);
    ~RoomRunWatch() override;
    RoomRunWatch(const RoomRunWatch&) = delete;
    RoomRunWatch& operator=(const RoomRunWatch&) = delete;

    /// The online part failed; the run is ending.
    bool failed() const { return !reason_.empty(); }
    /// What was printed, without the "kestrel: " prefix; empty while nothing failed.
    const std::string& reason() const { return reason_; }

private:
    void Fail(std::string reason);
    void OnConnectFailed(net::DisconnectCause cause) override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinRoomFailed(int16_t code, const std::string& message) override;
    void OnCreateRoomFailed(int16_t code, const std::string& message) override;

    World& world_;
    net::RoomClient* client_ = nullptr;
    std::string room_, region_, server_;
    std::string reason_;
};

} // namespace kestrel
