/*
 * Turns the room client's failure callbacks into one printed reason and a request for the world to
 * quit. The constructor registers the object as a listener and the destructor takes it off again,
 * so the room client must outlive it. Each callback words its failure with the room, region or
 * server stored at construction and passes it to Fail, which keeps the first reason and drops
 * later ones.
 */
#include "RoomRunWatch.h"

#include <fmt/format.h>

#include "GameSession.h"
#include "platform/net/RoomService.h"

namespace kestrel {

namespace {
const char* Explain(net::DisconnectCause cause) {
    using C = net::DisconnectCause;
    switch (cause) {
    case C::ServerUnreachable: return "no answer (is kestrel-rooms running there?)";
    case C::Timeout: return "the server stopped answering";
    case C::ServerShutdown: return "the server shut down";
    case C::ProtocolMismatch: return "the server speaks another protocol version";
    case C::InvalidHello: return "the server refused this game's identity";
    case C::Kicked: return "the server disconnected this player";
    case C::ServerFull: return "the server is full";
    case C::InvalidAddress: return "not a usable address";
    case C::None:
    case C::ClientDisconnect: break;
    }
    // Reached by the two causes that break out of the switch and by a value outside the listed
    // cases.
    return net::CauseName(cause);
}
} // namespace

RoomRunWatch::RoomRunWatch(GameSession& session, std::string room, std::string region)
    : world_(session.world()), room_(std::move(room)), region_(std::move(region)), server_(session.roomServer()) {
    // Without a room service client_ stays null: nothing is registered, failed() stays false and
    // the destructor has nothing to undo.
    if (auto* rooms = world_.GetService<net::RoomService>()) {
        client_ = &rooms->client();
        client_->AddListener(this);
    }
}

RoomRunWatch::~RoomRunWatch() {
    if (client_) client_->RemoveListener(this);
}

// The stored reason doubles as the failed flag, so it must not be empty; the fixed words in each
// caller's text ensure that.
void RoomRunWatch::Fail(std::string reason) {
    if (failed()) return;  // the first cause is the one worth telling
    reason_ = std::move(reason);
    fmt::print(stderr, "kestrel: {}\n", reason_);
    std::fflush(stderr);
    world_.RequestQuit();
}

void RoomRunWatch::OnConnectFailed(net::DisconnectCause cause) {
    Fail(fmt::format("cannot reach the room server for {} at {}: {}", region_, server_, Explain(cause)));
}

void RoomRunWatch::OnDisconnected(net::DisconnectCause cause) {
    if (cause == net::DisconnectCause::ClientDisconnect) return;  // this run chose to leave
    Fail(fmt::format("lost the connection to the room server at {}: {}", server_, Explain(cause)));
}

void RoomRunWatch::OnJoinRoomFailed(int16_t code, const std::string& message) {
    using E = net::JoinError;
    // The code arrives as a plain number, so one that matches none of the three cases falls to the
    // default, which passes on the message and number as received.
    switch (static_cast<E>(code)) {
    case E::RoomNotFound: Fail(fmt::format("room {} does not exist in {}", room_, region_)); return;
    case E::RoomFull: Fail(fmt::format("room {} in {} is full", room_, region_)); return;
    case E::RoomClosed: Fail(fmt::format("room {} in {} is closed: its mission has started", room_, region_)); return;
    default: Fail(fmt::format("cannot join room {} in {}: {} ({})", room_, region_, message, code)); return;
    }
}

void RoomRunWatch::OnCreateRoomFailed(int16_t code, const std::string& message) {
    if (code == static_cast<int16_t>(net::JoinError::RoomExists)) {
        Fail(fmt::format("room {} already exists in {}; join it without --create", room_, region_));
        return;
    }
    Fail(fmt::format("cannot create room {} in {}: {} ({})", room_, region_, message, code));
}

} // namespace kestrel
