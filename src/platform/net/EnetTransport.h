#pragma once
// The client end of the ENet backend: one connection to kestrel-rooms.
#include "platform/net/Transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace kestrel::net {

class EnetTransport final : public Transport {
public:
    /// `timeoutMs` bounds both the connection attempt and how long a silent server is trusted.
    explicit EnetTransport(uint32_t timeoutMs = 3000);
    ~EnetTransport() override;
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    bool Connect(const std::string& address, std::string& error) override;
    void Disconnect() override;
    bool Send(std::span<const uint8_t> bytes, bool reliable) override;
    void Poll(std::vector<TransportEvent>& out) override;
    void Flush() override;
    uint64_t NowMs() const override;
    bool GetLinkStats(LinkStats& out) const override;

private:
    void Close();

    uint32_t timeoutMs_;
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool leaving_ = false;
};

} // namespace kestrel::net
