/*
 * Carries packets between loopback clients and one room server in a single process, with a virtual
 * clock that moves only in Advance. Connects, messages, disconnects and kicks all become packets
 * in inFlight_, sorted by due time and then by sequence number. Pump takes out the due ones and
 * Deliver hands each to the server or to a client's inbox, which that client's Poll empties. Nodes
 * and byte buffers circulate: a delivered node becomes a spare, and a message's buffer returns
 * through Reclaim. The random draws depend on the order of calls, so reordering them changes a
 * seeded run.
 */
#include "platform/net/LoopbackNetwork.h"

#include <algorithm>

namespace kestrel::net {

/// One client's end of the hub; everything it does goes through the network's clock.
class LoopbackTransport final : public Transport {
public:
    explicit LoopbackTransport(LoopbackNetwork& net) : net_(net) {}
    ~LoopbackTransport() override {
        // A peer still set here means nobody called Disconnect, so the server hears of it only
        // through the timeout packet.
        if (peer_ != 0) net_.ClientCrash(peer_);
    }

    bool Connect(const std::string&, std::string&) override {
        // Reconnecting abandons the old peer as a crash and takes a new id, so late packets for
        // the old one cannot reach this connection.
        if (peer_ != 0) net_.ClientCrash(peer_);
        pendingLeave_ = false;
        peer_ = net_.Open();
        // True only means the attempt has started; the outcome arrives later from Poll as a
        // Connected or Disconnected event.
        return true;
    }
    void Disconnect() override {
        if (peer_ == 0) return;
        net_.ClientDisconnect(peer_);
        peer_ = 0;
        // The network empties the inbox of a peer that leaves, so the Disconnected event is made
        // here and handed out by the next Poll. A second Disconnect finds peer_ at 0 and adds no
        // event.
        pendingLeave_ = true;
    }
    bool Send(std::span<const uint8_t> bytes, bool reliable) override {
        if (peer_ == 0 || bytes.size() > kMaxMessageBytes) return false;
        net_.ClientSend(peer_, bytes, reliable);
        return true;
    }
    void Poll(std::vector<TransportEvent>& out) override {
        // One client's poll delivers what is due for every client and ticks the server.
        net_.Pump();
        if (pendingLeave_) {
            pendingLeave_ = false;
            out.push_back({TransportEvent::Kind::Disconnected, DisconnectCause::ClientDisconnect, {}});
        }
        if (peer_ == 0) return;
        // Once the end of the connection has been handed out the id is dropped, so later sends
        // return false and the destructor reports no crash.
        if (net_.TakeInbox(peer_, out)) peer_ = 0;
    }
    void Reclaim(std::vector<TransportEvent>& handled) override { net_.Reclaim(handled); }
    void Flush() override {}
    uint64_t NowMs() const override { return net_.NowMs(); }

private:
    LoopbackNetwork& net_;
    PeerId peer_ = 0;
    bool pendingLeave_ = false;
};

LoopbackNetwork::LoopbackNetwork(uint64_t seed, LinkConditions conditions, ServerConfig config)
    : rng_(seed ^ 0x9E3779B97F4A7C15ull), conditions_(conditions), server_(config, *this) {
    spareNodes_.reserve(kSpareNodes);
    spareBytes_.reserve(kSpareBuffers);
    InFlight fresh;
    for (std::size_t i = 0; i < kPrewarmedPackets; ++i) {
        // Only a map can make a node, so each is built in a scratch map and extracted. The dummy
        // key is replaced in Schedule.
        auto node = fresh.extract(fresh.emplace(std::make_pair(uint64_t{0}, uint64_t{0}), Packet{}).first);
        node.mapped().bytes.reserve(kBufferBytes);
        spareNodes_.push_back(std::move(node));
        // As many again for the messages out with their clients, whose nodes are reused meanwhile.
        spareBytes_.emplace_back().reserve(kBufferBytes);
    }
}

LoopbackNetwork::~LoopbackNetwork() = default;

std::unique_ptr<Transport> LoopbackNetwork::CreateTransport() { return std::make_unique<LoopbackTransport>(*this); }

double LoopbackNetwork::NextUnit() {
    // splitmix64: tiny, seedable and the same on every standard library.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift leaves 53 bits, which a double holds exactly, so the result is in [0, 1) and never
    // reaches 1.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

uint64_t LoopbackNetwork::Delay() {
    // With jitterMs 10 a draw of 0.95 gives 10.45, cut to 10, so 0 to 10 are equally likely.
    // Without jitter no number is drawn.
    uint64_t jitter = conditions_.jitterMs == 0
                          ? 0
                          : static_cast<uint64_t>(NextUnit() * static_cast<double>(conditions_.jitterMs + 1));
    return conditions_.latencyMs + std::min<uint64_t>(jitter, conditions_.jitterMs);
}

void LoopbackNetwork::Schedule(bool toServer, PeerId peer, Packet::Kind kind, DisconnectCause cause,
                               std::span<const uint8_t> bytes, bool reliable) {
    auto ep = endpoints_.find(peer);
    if (ep == endpoints_.end()) return;
    uint64_t due = now_ + Delay();
    if (reliable) {
        // Reliable traffic is ordered per direction: nothing overtakes what was sent before it.
        uint64_t& last = toServer ? ep->second.lastReliableToServer : ep->second.lastReliableToClient;
        // If the previous reliable packet is due at 160 and this one draws 155, it is raised to
        // 160; the higher sequence number then keeps it second.
        due = std::max(due, last);
        last = due;
    } else {
        // Both draws are below 1, so a rate of 0 never applies and a rate of 1 applies to every
        // packet.
        if (NextUnit() < conditions_.lossRate) return;
        // With latency 50 and jitter 10 a normal delay is at most 60. Adding 61 makes this one at
        // least 111, behind anything sent at the same moment and not held back.
        if (NextUnit() < conditions_.reorderRate) due += conditions_.latencyMs + conditions_.jitterMs + 1;
    }
    InFlight::node_type node;
    if (!spareNodes_.empty()) {
        node = std::move(spareNodes_.back());
        spareNodes_.pop_back();
    } else {
        InFlight fresh;
        node = fresh.extract(fresh.emplace(std::make_pair(uint64_t{0}, uint64_t{0}), Packet{}).first);
    }
    // The key can be changed only while the node is outside the map. The sequence number makes it
    // unique, so the insert below cannot be refused.
    node.key() = {due, seq_++};
    Packet& p = node.mapped();
    if (p.bytes.capacity() < bytes.size()) {
        // This node's buffer went out with an earlier message: take one that came back.
        if (!spareBytes_.empty()) {
            std::swap(p.bytes, spareBytes_.back());
            // A node whose buffer was given away swaps in an empty vector, which is not worth
            // keeping among the spares.
            if (spareBytes_.back().capacity() == 0) spareBytes_.pop_back();
        }
        p.bytes.reserve(std::max(bytes.size(), kBufferBytes));
    }
    // A reused node still holds its last packet, so every field is overwritten.
    p.toServer = toServer;
    p.peer = peer;
    p.kind = kind;
    p.cause = cause;
    p.bytes.assign(bytes.begin(), bytes.end());
    p.reliable = reliable;
    inFlight_.insert(std::move(node));
}

PeerId LoopbackNetwork::Open() {
    // Ids start at 1, which leaves 0 free to mean no peer in the transport.
    PeerId id = nextPeer_++;
    Endpoint& e = endpoints_[id];
    e.id = id;
    e.inbox.reserve(kPrewarmedPackets);
    Schedule(true, id, Packet::Kind::Connect, DisconnectCause::None, {}, true);
    return id;
}

void LoopbackNetwork::ClientSend(PeerId peer, std::span<const uint8_t> bytes, bool reliable) {
    auto ep = endpoints_.find(peer);
    if (ep == endpoints_.end() || ep->second.state == Endpoint::State::Closed) return;
    Schedule(true, peer, Packet::Kind::Message, DisconnectCause::None, bytes, reliable);
}

void LoopbackNetwork::ClientDisconnect(PeerId peer) {
    auto ep = endpoints_.find(peer);
    if (ep == endpoints_.end()) return;
    if (ep->second.state != Endpoint::State::Closed)
        Schedule(true, peer, Packet::Kind::Disconnect, DisconnectCause::ClientDisconnect, {}, true);
    ep->second.state = Endpoint::State::Closed;
    Reclaim(ep->second.inbox);
}

void LoopbackNetwork::ClientCrash(PeerId peer) {
    auto ep = endpoints_.find(peer);
    if (ep == endpoints_.end()) return;
    if (ep->second.state != Endpoint::State::Closed) {
        // Nothing more leaves the dead peer; the server finds out when its timeout runs out.
        Packet p{true, peer, Packet::Kind::Disconnect, DisconnectCause::Timeout, {}, true};
        // This bypasses Schedule because a timeout has no link delay: a crash at 5000 with the
        // default 1200 is noticed at 6200. Packets already in flight still arrive.
        inFlight_.emplace(std::make_pair(now_ + timeoutMs, seq_++), std::move(p));
    }
    ep->second.state = Endpoint::State::Closed;
    Reclaim(ep->second.inbox);
}

bool LoopbackNetwork::TakeInbox(PeerId peer, std::vector<TransportEvent>& out) {
    auto ep = endpoints_.find(peer);
    if (ep == endpoints_.end()) return false;
    std::vector<TransportEvent>& inbox = ep->second.inbox;  // cleared, not given away: its capacity stays
    bool ended = false;
    for (TransportEvent& e : inbox) {
        if (ended) {
            KeepBuffer(std::move(e.bytes));
            continue;
        }
        ended = e.kind == TransportEvent::Kind::Disconnected;
        out.push_back(std::move(e));
    }
    inbox.clear();
    return ended;
}

void LoopbackNetwork::Reclaim(std::vector<TransportEvent>& handled) {
    for (TransportEvent& e : handled) KeepBuffer(std::move(e.bytes));
    handled.clear();
}

void LoopbackNetwork::KeepBuffer(std::vector<uint8_t>&& bytes) {
    // Events without bytes have nothing to keep. Beyond the limit the buffer stays with its event
    // and is freed with it.
    if (bytes.capacity() > 0 && spareBytes_.size() < kSpareBuffers) spareBytes_.push_back(std::move(bytes));
}

void LoopbackNetwork::Send(std::span<const PeerId> peers, std::span<const uint8_t> bytes, bool reliable) {
    for (PeerId peer : peers)
        Schedule(false, peer, Packet::Kind::Message, DisconnectCause::None, bytes, reliable);
}

void LoopbackNetwork::Kick(PeerId peer, DisconnectCause cause) {
    Schedule(false, peer, Packet::Kind::Disconnect, cause, {}, true);
}

void LoopbackNetwork::Deliver(Packet& packet) {
    auto ep = endpoints_.find(packet.peer);
    if (ep == endpoints_.end()) return;
    Endpoint& e = ep->second;
    if (packet.toServer) {
        switch (packet.kind) {
        case Packet::Kind::Connect:
            // A client that left before its Connect arrived is not announced to the server, though
            // its Disconnect still is.
            if (e.state == Endpoint::State::Closed) break;
            if (!server_.OnPeerConnected(e.id, now_)) {
                Schedule(false, e.id, Packet::Kind::Disconnect, DisconnectCause::ServerFull, {}, true);
                break;
            }
            Schedule(false, e.id, Packet::Kind::Connect, DisconnectCause::None, {}, true);
            break;
        case Packet::Kind::Message: server_.OnPeerMessage(e.id, packet.bytes, packet.reliable, now_); break;
        case Packet::Kind::Disconnect: server_.OnPeerDisconnected(e.id, now_); break;
        }
        return;
    }
    // Packets to the server pass even after the client has closed, but nothing more enters a
    // closed client's inbox.
    if (e.state == Endpoint::State::Closed) return;
    switch (packet.kind) {
    case Packet::Kind::Connect:
        e.state = Endpoint::State::Open;
        e.inbox.push_back({TransportEvent::Kind::Connected, DisconnectCause::None, {}});
        break;
    case Packet::Kind::Message: {
        // The buffer itself moves on; the packet's node gets a kept one when it is scheduled again.
        TransportEvent& event = e.inbox.emplace_back();
        event.kind = TransportEvent::Kind::Message;
        event.bytes.swap(packet.bytes);
        break;
    }
    case Packet::Kind::Disconnect:
        e.state = Endpoint::State::Closed;
        e.inbox.push_back({TransportEvent::Kind::Disconnected, packet.cause, {}});
        break;
    }
}

void LoopbackNetwork::Pump() {
    if (pumping_) return;  // a server reply scheduled during delivery is picked up by this same loop
    pumping_ = true;
    while (!inFlight_.empty() && inFlight_.begin()->first.first <= now_) {
        // The node leaves the map before delivery, because the server may schedule replies, which
        // insert into the same map.
        auto node = inFlight_.extract(inFlight_.begin());
        Deliver(node.mapped());
        if (spareNodes_.size() < kSpareNodes) spareNodes_.push_back(std::move(node));
    }
    // The tick follows the deliveries, so whatever it sends waits for the next Pump, even at zero
    // latency.
    server_.Tick(now_);
    pumping_ = false;
}

void LoopbackNetwork::Advance(uint64_t ms) {
    // Step through due times so the server sees each message at the time it arrives.
    uint64_t target = now_ + ms;
    while (!inFlight_.empty() && inFlight_.begin()->first.first <= target) {
        // From 100, advancing 50 with packets due at 120 and 130 pumps at 120, 130 and finally
        // 150. Replies that fall due before the target are delivered on the way.
        now_ = std::max(now_, inFlight_.begin()->first.first);
        Pump();
    }
    now_ = target;
    Pump();
}

} // namespace kestrel::net
