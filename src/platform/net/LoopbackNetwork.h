#pragma once
// Several room clients and one room server in one process, on a virtual clock, with seeded
// latency, jitter, loss and reordering. For a given seed and call order every run delivers the
// same messages at the same times, so multi-peer tests are repeatable.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/net/RoomServer.h"
#include "platform/net/Transport.h"

namespace kestrel::net {

struct LinkConditions {
    uint32_t latencyMs = 0;    // one way
    uint32_t jitterMs = 0;     // added uniformly in [0, jitter]
    double lossRate = 0.0;     // unreliable messages only; reliable ones are retransmitted
    double reorderRate = 0.0;  // unreliable messages held back behind later ones
};

class LoopbackNetwork final : private ServerLink {
public:
    explicit LoopbackNetwork(uint64_t seed, LinkConditions conditions = {}, ServerConfig config = {});
    ~LoopbackNetwork() override;
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    /// A transport for one client. The network must outlive it. Destroying a connected transport
    /// without disconnecting is a crash: the server only notices after `timeoutMs`.
    std::unique_ptr<Transport> CreateTransport();

    void SetConditions(const LinkConditions& c) { conditions_ = c; }
    /// Moves the virtual clock forward and delivers everything that has become due.
    void Advance(uint64_t ms);
    /// Delivers what is due at the current time (clients call it when they poll).
    void Pump();
    uint64_t NowMs() const { return now_; }
    RoomServer& server() { return server_; }
    /// How long the server takes to notice a peer that went silent, in milliseconds.
    uint32_t timeoutMs = 1200;

private:
    friend class LoopbackTransport;
    struct Endpoint {
        PeerId id = 0;
        enum class State { Connecting, Open, Closed } state = State::Connecting;
        std::vector<TransportEvent> inbox;
        uint64_t lastReliableToServer = 0;
        uint64_t lastReliableToClient = 0;
    };
    struct Packet {
        bool toServer = true;
        PeerId peer = 0;
        enum class Kind { Connect, Disconnect, Message } kind = Kind::Message;
        DisconnectCause cause = DisconnectCause::None;
        std::vector<uint8_t> bytes;
        bool reliable = true;
    };

    PeerId Open();
    void ClientSend(PeerId peer, std::span<const uint8_t> bytes, bool reliable);
    void ClientDisconnect(PeerId peer);
    void ClientCrash(PeerId peer);
    /// Moves the peer's arrived events into `out`, up to and including a disconnection (which is
    /// reported by returning true; whatever followed it is dropped).
    bool TakeInbox(PeerId peer, std::vector<TransportEvent>& out);
    /// Keeps the handled events' byte buffers for the next messages and empties `handled`.
    void Reclaim(std::vector<TransportEvent>& handled);
    void KeepBuffer(std::vector<uint8_t>&& bytes);

    void Send(std::span<const PeerId> peers, std::span<const uint8_t> bytes, bool reliable) override;
    void Kick(PeerId peer, DisconnectCause cause) override;

    /// Schedules a packet (or loses it, by the link conditions). Packets in flight are nodes of
    /// inFlight_; delivered ones are kept and reused. A message's buffer travels on to its client's
    /// event and comes back through Reclaim, so steady traffic allocates nothing.
    void Schedule(bool toServer, PeerId peer, Packet::Kind kind, DisconnectCause cause,
                  std::span<const uint8_t> bytes, bool reliable);
    uint64_t Delay();
    double NextUnit();
    void Deliver(Packet& packet);

    uint64_t rng_;
    LinkConditions conditions_;
    RoomServer server_;
    uint64_t now_ = 0;
    uint64_t seq_ = 0;
    PeerId nextPeer_ = 1;
    std::map<PeerId, Endpoint> endpoints_;
    using InFlight = std::map<std::pair<uint64_t, uint64_t>, Packet>;  // (due time, sequence)
    InFlight inFlight_;
    std::vector<InFlight::node_type> spareNodes_;
    std::vector<std::vector<uint8_t>> spareBytes_;
    static constexpr std::size_t kSpareNodes = 256;
    static constexpr std::size_t kSpareBuffers = 256;
    /// Set aside at construction: a frame's worth of traffic in flight, each with room for a call,
    /// a spawn or a snapshot, so the first busy frame after joining does not allocate either.
    static constexpr std::size_t kPrewarmedPackets = 64;
    static constexpr std::size_t kBufferBytes = 256;
    bool pumping_ = false;
};

} // namespace kestrel::net
