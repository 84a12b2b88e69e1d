#pragma once
// Settings shared by both ends of the ENet backend. Private to platform/net.
#include <cstdint>
#include <string>

#include <enet/enet.h>

namespace kestrel::net {

inline constexpr std::size_t kEnetChannels = 2;
inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kUnreliableChannel = 1;

/// Initialises ENet; safe to call before every host is made.
bool EnetReady(std::string& error);
/// Fills `out` from a dotted address or host name; "0.0.0.0" and "*" mean every interface.
bool ResolveEnetAddress(const std::string& host, uint16_t port, ENetAddress& out, std::string& error);
/// Caps packet sizes so oversize input dies in ENet before it is reassembled.
void ConfigureEnetHost(ENetHost* host);

} // namespace kestrel::net
