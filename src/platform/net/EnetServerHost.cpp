/*
 * Carries a RoomServer's traffic over ENet: Service turns socket events into calls on the room
 * server, which answers through Send and Kick. An admitted peer's id is stored in its ENet peer's
 * data pointer, and peers_ maps the id back to the peer. Data of 0 marks a peer that was refused
 * or already let go, whose packets and disconnect event the room server never hears about.
 * perAddress_ counts admitted peers by address, so each admission must be matched by one Forget.
 */
#include "platform/net/EnetServerHost.h"

#include <chrono>
#include <enet/enet.h>

#include "platform/core/Log.h"
#include "platform/net/EnetCommon.h"

namespace kestrel::net {

std::unique_ptr<EnetServerHost> EnetServerHost::Start(const EnetServerOptions& options, std::string& error) {
    if (!EnetReady(error)) return nullptr;
    ENetAddress address{};
    if (!ResolveEnetAddress(options.bindAddress, options.port, address, error)) return nullptr;
    std::unique_ptr<EnetServerHost> self(new EnetServerHost());
    self->options_ = options;
    self->host_ = enet_host_create(&address, options.maxPeers, kEnetChannels, 0, 0);
    // On this failure `self` is destroyed on return, and the destructor skips the null host_.
    if (!self->host_) {
        error = fmt::format("cannot bind {}:{}", options.bindAddress, options.port);
        return nullptr;
    }
    ConfigureEnetHost(self->host_);
    // The port is read back from the socket because binding to port 0 lets the system pick one.
    ENetAddress bound{};
    enet_socket_get_address(self->host_->socket, &bound);
    self->port_ = bound.port;
    // The room server is given this object to send through, so its address must not change; it
    // lives on the heap, and returning the unique_ptr does not move it.
    self->server_ = std::make_unique<RoomServer>(options.server, *self);
    self->startMs_ = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    return self;
}

// Destroying the host does not notify connected peers; Run does that before it returns.
EnetServerHost::~EnetServerHost() {
    if (host_) enet_host_destroy(host_);
}

uint64_t EnetServerHost::NowMs() const {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    return static_cast<uint64_t>(now) - startMs_;
}

void EnetServerHost::Service(uint32_t timeoutMs) {
    ENetEvent ev;
    // Waits up to timeoutMs for the first event. Zero (nothing came) and a negative result (an
    // error) both skip the loop, but the tick check below still runs.
    int r = enet_host_service(host_, &ev, timeoutMs);
    while (r > 0) {
        uint64_t now = NowMs();
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            std::size_t& fromAddress = perAddress_[ev.peer->address.host];
            if (fromAddress >= options_.maxPeersPerAddress) {
                Refuse(ev.peer, DisconnectCause::ServerFull, "its address holds the most connections allowed", now);
                break;
            }
            PeerId id = nextPeer_++;
            if (!server_->OnPeerConnected(id, now)) {
                Refuse(ev.peer, DisconnectCause::ServerFull, "the server holds the most peers allowed", now);
                break;
            }
            // Counted only once both limits have passed, so a refused connection takes none of its
            // address's allowance.
            ++fromAddress;
            ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            // The 0 keeps ENet's default retry limit. With peerTimeoutMs = 9000 an unresponsive
            // peer is dropped between 6000 and 9000 ms, and pings go out every 2250 ms, several
            // within that window.
            enet_peer_timeout(ev.peer, 0, options_.peerTimeoutMs * 2 / 3, options_.peerTimeoutMs);
            enet_peer_ping_interval(ev.peer, options_.peerTimeoutMs / 4);
            peers_[id] = ev.peer;
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            auto id = static_cast<PeerId>(reinterpret_cast<uintptr_t>(ev.peer->data));
            if (id != 0) {
                bool reliable = (ev.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
                // The span views the packet's own memory, which is freed right after the call, so
                // anything kept for later has to be copied.
                server_->OnPeerMessage(id, std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength),
                                       reliable, now);
            }
            enet_packet_destroy(ev.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            auto id = static_cast<PeerId>(reinterpret_cast<uintptr_t>(ev.peer->data));
            // ENet reuses peer slots, so a stale id left here would carry over to the next
            // connection in this slot.
            ev.peer->data = nullptr;
            if (id != 0) {
                // The peer is dropped from both maps before the room server hears of it, so
                // anything it sends in response no longer reaches this peer.
                Forget(ev.peer);
                peers_.erase(id);
                server_->OnPeerDisconnected(id, now);
            }
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
        // Drain what that one pass received without more socket work; the sends queued here go
        // out at the start of the next service call. Each service call walks every peer slot, so
        // calling it per event would cost more than the forwarding itself.
        r = enet_host_check_events(host_, &ev);
    }
    uint64_t now = NowMs();
    // Ticks are at least 100 ms apart however often Service runs: after one at 1000, a pass at
    // 1099 skips and one at 1100 ticks.
    if (now - lastTickMs_ >= 100) {
        lastTickMs_ = now;
        server_->Tick(now);
    }
}

void EnetServerHost::Run(const std::atomic<bool>& stop) {
    while (!stop.load(std::memory_order_relaxed)) Service(50);
    for (auto& [id, peer] : peers_) enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectCause::ServerShutdown));
    // No service call follows to send the queued disconnects, so they are flushed here, without
    // waiting for the peers to acknowledge them.
    enet_host_flush(host_);
}

// Queues one shared packet for all listed peers, skipping ids that are no longer connected.
void EnetServerHost::Send(std::span<const PeerId> peers, std::span<const uint8_t> bytes, bool reliable) {
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    for (PeerId id : peers) {
        auto it = peers_.find(id);
        if (it != peers_.end()) enet_peer_send(it->second, reliable ? kReliableChannel : kUnreliableChannel, packet);
    }
    // Each successful enet_peer_send adds a reference, and ENet frees the packet when the last is
    // released. At zero no peer took it, so it must be freed here.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetServerHost::Refuse(_ENetPeer* peer, DisconnectCause cause, const char* why, uint64_t nowMs) {
    ++refused_;
    enet_peer_disconnect(peer, static_cast<enet_uint32>(cause));
    // Limits the log to about one line a second under a flood. After a first logged refusal, four
    // silent ones and a sixth a second later, the new line reports 6 - 1 = 5.
    if (refusedLogged_ != 0 && nowMs - lastRefusalLogMs_ < 1000) return;
    char host[64] = "?";
    enet_address_get_host_ip(&peer->address, host, sizeof host);
    log::Warning("rooms: refused a connection from {}: {} ({} refused since the last such line)", host, why,
                 refused_ - refusedLogged_);
    refusedLogged_ = refused_;
    lastRefusalLogMs_ = nowMs;
}

// Gives back the place an admitted peer held for its address, and drops the entry when the count
// reaches zero.
void EnetServerHost::Forget(_ENetPeer* peer) {
    auto it = perAddress_.find(peer->address.host);
    if (it == perAddress_.end()) return;
    if (--it->second == 0) perAddress_.erase(it);
}

// Frees the address's place at once, while ENet delivers packets already queued before
// disconnecting. With the data cleared, the later disconnect event neither runs Forget a second
// time nor calls OnPeerDisconnected.
void EnetServerHost::Kick(PeerId id, DisconnectCause cause) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    Forget(it->second);
    it->second->data = nullptr;  // whatever it still sends is ignored
    enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(cause));
    peers_.erase(it);
}

} // namespace kestrel::net
