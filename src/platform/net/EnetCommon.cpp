/*
 * Holds set-up steps for the ENet server and client: starting the library, resolving addresses,
 * limiting packet sizes and splitting host:port text. Failures return false.
 */
#include "platform/net/EnetCommon.h"

#include <fmt/format.h>

#include "platform/net/Protocol.h"

namespace kestrel::net {

bool EnetReady(std::string& error) {
    // Initialising again is harmless on the platforms we ship, so no process-wide flag is kept.
    if (enet_initialize() == 0) return true;
    error = "ENet failed to initialise";
    return false;
}

bool ResolveEnetAddress(const std::string& host, uint16_t port, ENetAddress& out, std::string& error) {
    out.port = port;
    if (host == "0.0.0.0" || host == "*" || host.empty()) {
        out.host = ENET_HOST_ANY;
        return true;
    }
    // A numeric address is tried first, so it needs no name lookup.
    if (enet_address_set_host_ip(&out, host.c_str()) == 0) return true;
    if (enet_address_set_host(&out, host.c_str()) == 0) return true;
    error = fmt::format("cannot resolve host \"{}\"", host);
    return false;
}

void ConfigureEnetHost(ENetHost* host) {
    host->maximumPacketSize = kMaxMessageBytes;
    host->maximumWaitingData = 4 * kMaxMessageBytes;
}

bool SplitAddress(const std::string& address, std::string& host, uint16_t& port) {
    // The last colon separates the port, so "a:b:80" yields host "a:b" and port 80.
    auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size()) return false;
    unsigned long value = 0;
    for (std::size_t i = colon + 1; i < address.size(); ++i) {
        char c = address[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        // Checked after every digit, so the value never passes 655359 and cannot overflow on long
        // input. The outputs stay untouched until the whole port is valid.
        if (value > 65535) return false;
    }
    host = address.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace kestrel::net
