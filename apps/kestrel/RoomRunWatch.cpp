/*
 * Listens to the room client during a run and turns the first failure callback into a stored
 * reason and one line on stderr. The message is put together at that moment from the profile's
 * room and region, the client's configured address and the disconnect cause. Callbacks for
 * reaching the server and entering a room only set flags, which Finish reads at the end to catch a
 * run that stopped on the way.
 */
#include "RoomRunWatch.h"

#include <fmt/format.h>

#include "GameSession.h"
#include "common/ProfileKeys.h"
#include "frontend/ConnectionTexts.h"
#include "frontend/RoomLaunch.h"
#include "platform/net/RoomService.h"
#include "platform/store/ProfileStore.h"

namespace kestrel {

namespace {
// Causes without a sentence of their own leave the switch and fall back to the library's name for
// them.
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
    return net::CauseName(cause);
}
} // namespace

RoomRunWatch::RoomRunWatch(GameSession& session, bool endRun)
    : world_(session.world()), profile_(session.profile()), endRun_(endRun) {
    // Without a room service client_ stays null: no callbacks arrive, and Finish reports no
    // failure.
    if (auto* rooms = world_.GetService<net::RoomService>()) {
        client_ = &rooms->client();
        client_->AddListener(this);
    }
}

RoomRunWatch::~RoomRunWatch() {
    // The client holds a plain pointer to this listener, so it must be taken off before the object
    // goes. The client therefore has to outlive the watch.
    if (client_) client_->RemoveListener(this);
}

void RoomRunWatch::Fail(std::string reason) {
    if (failed()) return;  // the first cause is the one worth telling
    // failed() tests whether this text is empty, so a reason must never be empty.
    reason_ = std::move(reason);
    fmt::print(stderr, "kestrel: {}\n", reason_);
    std::fflush(stderr);
    if (endRun_) world_.RequestQuit();
}

std::string RoomRunWatch::RegionLabel() const {
    const int32_t server = profile_ ? profile_->GetInt(profile_keys::Server) : 0;
    const std::string_view label = RoomLaunch::RegionLabel(server);
    return label.empty() ? fmt::format("region {}", server) : std::string(label);
}

std::string RoomRunWatch::Where() const {
    const std::string code = profile_ ? profile_->GetText(profile_keys::Code) : std::string();
    // A code that begins with 0 is told as quick play; 1234 gives "room 1234 in EU".
    if (!code.empty() && code.front() == '0') return fmt::format("quick play in {}", RegionLabel());
    return fmt::format("room {} in {}", code, RegionLabel());
}

std::string RoomRunWatch::ServerAddress() const {
    if (!client_) return "?";
    const int32_t server = profile_ ? profile_->GetInt(profile_keys::Server) : 0;
    auto address = client_->config().AddressOf(std::string(RoomLaunch::RegionName(server)));
    return address ? *address : "?";
}

bool RoomRunWatch::Finish() {
    // A run that never tried to go online has neither reached a server nor is connecting, so it
    // passes.
    if (!failed() && client_ && !inRoom_ && (reachedServer_ || client_->State() == net::ClientState::Connecting))
        Fail(fmt::format("the run ended before it reached {}", Where()));
    return failed();
}

void RoomRunWatch::OnConnectedToMaster() {
    // An offline client can get this callback too, and must not count as having set out for a
    // room.
    if (client_ && !client_->OfflineMode()) reachedServer_ = true;
}

// The flag is never cleared, so a later disconnect drops the "before room ..." part of its
// message.
void RoomRunWatch::OnJoinedRoom() { inRoom_ = true; }

void RoomRunWatch::OnConnectFailed(net::DisconnectCause cause) {
    Fail(fmt::format("{}: {} at {}: {}", ConnectFailureText(cause), RegionLabel(), ServerAddress(), Explain(cause)));
}

void RoomRunWatch::OnDisconnected(net::DisconnectCause cause) {
    if (cause == net::DisconnectCause::ClientDisconnect) return;  // this run chose to leave
    Fail(fmt::format("{}{} at {}: {}", kLostBeforeRoomText, inRoom_ ? "" : fmt::format(" before {}", Where()),
                     ServerAddress(), Explain(cause)));
}

void RoomRunWatch::OnJoinRoomFailed(int16_t code, const std::string& message) {
    Fail(fmt::format("{}: {} ({})", JoinFailureText(code, false), Where(), message));
}

void RoomRunWatch::OnCreateRoomFailed(int16_t code, const std::string& message) {
    Fail(fmt::format("{}: {} ({})", JoinFailureText(code, true), Where(), message));
}

} // namespace kestrel
