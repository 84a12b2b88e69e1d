/*
 * Client end of the ENet link: one host with a single peer. Connect only starts the handshake;
 * Poll has to be called regularly, as it drives the socket and reports connection, messages and
 * disconnection as events. Sending works from the connected event until a disconnect is requested.
 * Close returns the object to its initial state, so Connect can be called again.
 */
#include "platform/net/EnetTransport.h"

#include <chrono>
#include <fmt/format.h>

#include "platform/net/EnetCommon.h"

namespace kestrel::net {

EnetTransport::EnetTransport(uint32_t timeoutMs) : timeoutMs_(timeoutMs) {}

EnetTransport::~EnetTransport() {
    // No Poll will follow, so the notice is sent at once and no acknowledgement is awaited.
    if (peer_ && connected_) {
        enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectCause::ClientDisconnect));
    }
    Close();
}

// Destroying the host frees its peer as well, so both pointers are cleared together. Calling this
// with nothing open does no harm.
void EnetTransport::Close() {
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
    connected_ = false;
    leaving_ = false;
}

bool EnetTransport::Connect(const std::string& address, std::string& error) {
    Close();
    std::string hostName;
    uint16_t port = 0;
    // SplitAddress accepts port 0, which suits binding but cannot be a destination.
    if (!SplitAddress(address, hostName, port) || port == 0) {
        error = fmt::format("\"{}\" is not a host:port address", address);
        return false;
    }
    if (!EnetReady(error)) return false;
    ENetAddress target{};
    if (!ResolveEnetAddress(hostName, port, target, error)) return false;
    host_ = enet_host_create(nullptr, 1, kEnetChannels, 0, 0);
    if (!host_) {
        error = "cannot open a UDP socket";
        return false;
    }
    ConfigureEnetHost(host_);
    peer_ = enet_host_connect(host_, &target, kEnetChannels, 0);
    if (!peer_) {
        error = "cannot start the connection";
        Close();
        return false;
    }
    // Set before the request leaves, so the limit also covers a server that never answers. A
    // timeoutMs_ of 3000 gives 2000 and 3000 ms.
    enet_peer_timeout(peer_, 0, timeoutMs_ * 2 / 3, timeoutMs_);
    enet_host_flush(host_);
    return true;
}

void EnetTransport::Disconnect() {
    if (!peer_) return;
    // An open link keeps its host until Poll sees the disconnect event and closes it. An
    // unfinished attempt is dropped at once, with no event.
    if (connected_) {
        enet_peer_disconnect(peer_, static_cast<enet_uint32>(DisconnectCause::ClientDisconnect));
        leaving_ = true;
        enet_host_flush(host_);
    } else {
        Close();
    }
}

bool EnetTransport::Send(std::span<const uint8_t> bytes, bool reliable) {
    if (!peer_ || !connected_ || leaving_) return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    if (enet_peer_send(peer_, reliable ? kReliableChannel : kUnreliableChannel, packet) != 0) {
        // ENet takes ownership only when the send succeeds; after a failure the packet is still
        // ours to free.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void EnetTransport::Poll(std::vector<TransportEvent>& out) {
    if (!host_) return;
    ENetEvent ev;
    // The host is tested on every pass because the disconnect case calls Close, which clears it.
    while (host_ && enet_host_service(host_, &ev, 0) > 0) {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            connected_ = true;
            enet_peer_ping_interval(peer_, timeoutMs_ / 4);
            out.push_back({TransportEvent::Kind::Connected, DisconnectCause::None, {}});
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            // The bytes are copied because the packet is freed right after, while the event
            // outlives this call.
            out.push_back({TransportEvent::Kind::Message, DisconnectCause::None,
                           std::vector<uint8_t>(ev.packet->data, ev.packet->data + ev.packet->dataLength)});
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT: {
            DisconnectCause cause = DisconnectCause::Timeout;
            // The order matters: our own request to leave wins, then a handshake that never
            // finished, and only then the code sent by the server. Zero or a code above
            // InvalidAddress is reported as a timeout, so no unknown number is cast to the enum.
            if (leaving_) cause = DisconnectCause::ClientDisconnect;
            else if (!connected_) cause = DisconnectCause::ServerUnreachable;
            else if (ev.data != 0 && ev.data <= static_cast<enet_uint32>(DisconnectCause::InvalidAddress))
                cause = static_cast<DisconnectCause>(ev.data);
            out.push_back({TransportEvent::Kind::Disconnected, cause, {}});
            Close();
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

void EnetTransport::Flush() {
    if (host_) enet_host_flush(host_);
}

// This is the raw steady clock, not time since a start as in EnetServerHost, so the two readings
// cannot be compared.
uint64_t EnetTransport::NowMs() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

bool EnetTransport::GetLinkStats(LinkStats& out) const {
    if (!peer_ || !connected_) return false;
    out.roundTripMs = static_cast<double>(peer_->roundTripTime);
    // ENet keeps loss as a fixed-point ratio with a scale of 65536, so a raw 16384 becomes 0.25.
    out.packetLoss = static_cast<double>(peer_->packetLoss) / static_cast<double>(ENET_PEER_PACKET_LOSS_SCALE);
    return true;
}

} // namespace kestrel::net
