#pragma once
// How a room client's bytes reach the server: ENet over UDP, the in-process loopback hub, or the
// offline loop. Everything is polled from the main thread; no backend runs threads of its own.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/net/Protocol.h"

namespace kestrel::net {

struct TransportEvent {
    enum class Kind : uint8_t { Connected, Disconnected, Message };
    Kind kind = Kind::Message;
    DisconnectCause cause = DisconnectCause::None;  // for Disconnected
    std::vector<uint8_t> bytes;                      // for Message
};

/// How the link to the server is doing, as the backend measures it.
struct LinkStats {
    double roundTripMs = 0.0;
    double packetLoss = 0.0; ///< fraction of packets lost, 0..1
};

class Transport {
public:
    virtual ~Transport() = default;
    /// Starts connecting to "host:port" (the loopback and offline backends ignore the address).
    /// False with `error` set when the attempt cannot even start.
    virtual bool Connect(const std::string& address, std::string& error) = 0;
    /// Leaves politely; a Disconnected event with ClientDisconnect follows.
    virtual void Disconnect() = 0;
    /// Queues one message. Reliable messages arrive once and in order; unreliable ones may not.
    virtual bool Send(std::span<const uint8_t> bytes, bool reliable) = 0;
    /// Moves what has arrived into `out` without blocking.
    virtual void Poll(std::vector<TransportEvent>& out) = 0;
    /// Takes back polled events once they are handled and empties `handled`, so a backend that
    /// keeps buffers can reuse theirs for what arrives next.
    virtual void Reclaim(std::vector<TransportEvent>& handled) { handled.clear(); }
    /// Pushes queued messages onto the wire.
    virtual void Flush() = 0;
    /// The backend's clock in milliseconds (virtual time for loopback).
    virtual uint64_t NowMs() const = 0;
    /// The link's round trip and loss; false when the backend does not measure them or is not connected.
    virtual bool GetLinkStats(LinkStats&) const { return false; }
};

/// Splits "host:port"; false when the port is missing or out of range.
bool SplitAddress(const std::string& address, std::string& host, uint16_t& port);

} // namespace kestrel::net
