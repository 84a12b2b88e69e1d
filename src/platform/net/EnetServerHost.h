#pragma once
// Runs a RoomServer on an ENet host: what kestrel-rooms is, also usable in-process by tests.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/net/RoomServer.h"

struct _ENetHost;
struct _ENetPeer;

namespace kestrel::net {

struct EnetServerOptions {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 27015;  // 0 picks a free port
    std::size_t maxPeers = 1024;
    /// A silent peer is dropped after this long, which bounds how fast a dead master is replaced.
    uint32_t peerTimeoutMs = 1200;
    /// Connections one address may hold at once, so one machine cannot take every slot; four
    /// players behind one home router fit many times over.
    std::size_t maxPeersPerAddress = 32;
    ServerConfig server;
};

class EnetServerHost final : public ServerLink {
public:
    /// Null with `error` set when the address cannot be bound.
    static std::unique_ptr<EnetServerHost> Start(const EnetServerOptions& options, std::string& error);
    ~EnetServerHost() override;

    /// The bound port (the chosen one when started with port 0).
    uint16_t Port() const { return port_; }
    /// Waits up to `timeoutMs` for traffic, then handles everything that arrived.
    void Service(uint32_t timeoutMs);
    /// Services until `stop` becomes true, then disconnects every peer.
    void Run(const std::atomic<bool>& stop);
    RoomServer& server() { return *server_; }

    void Send(std::span<const PeerId> peers, std::span<const uint8_t> bytes, bool reliable) override;
    void Kick(PeerId peer, DisconnectCause cause) override;

    /// Connections turned away at the door (the address's cap, the server's peer limit).
    uint64_t RefusedConnections() const { return refused_; }

private:
    EnetServerHost() = default;
    uint64_t NowMs() const;
    /// Turns a new connection away and logs it, at most one line a second however many come.
    void Refuse(_ENetPeer* peer, DisconnectCause cause, const char* why, uint64_t nowMs);
    void Forget(_ENetPeer* peer);

    _ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    EnetServerOptions options_;
    std::unique_ptr<RoomServer> server_;
    std::unordered_map<PeerId, _ENetPeer*> peers_;
    std::unordered_map<uint32_t, std::size_t> perAddress_;  // IPv4 host -> connections it holds
    uint64_t refused_ = 0;
    uint64_t refusedLogged_ = 0;
    uint64_t lastRefusalLogMs_ = 0;
    PeerId nextPeer_ = 1;
    uint64_t startMs_ = 0;
    uint64_t lastTickMs_ = 0;
};

} // namespace kestrel::net
