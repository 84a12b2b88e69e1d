// kestrel-rooms: the room server. Membership, master choice, buffered-call order and view ids are
// decided here; game logic never runs here.
#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/net/EnetServerHost.h"

namespace {
// Signal handlers can only reach a plain flag; the loop polls it between service calls.
volatile std::sig_atomic_t gStopRequested = 0;
void OnSignal(int) { gStopRequested = 1; }
} // namespace

int main(int argc, char** argv) {
    using namespace kestrel;
    CLI::App app{"Kestrel room server"};
    net::EnetServerOptions options;
    std::string level = "info";
    app.add_option("--bind", options.bindAddress, "address to listen on (0.0.0.0 for every interface)");
    app.add_option("--port", options.port, "UDP port; 0 picks a free one")->check(CLI::Range(0, 65535));
    app.add_option("--max-rooms", options.server.maxRooms, "rooms open at once")->check(CLI::PositiveNumber);
    app.add_option("--max-peers", options.maxPeers, "connections at once")->check(CLI::Range(1, 4095));
    app.add_option("--peer-timeout-ms", options.peerTimeoutMs, "silence after which a peer is dropped")
        ->check(CLI::Range(200, 60000));
    app.add_option("--max-peers-per-address", options.maxPeersPerAddress, "connections one address may hold at once")
        ->check(CLI::Range(1, 4095));
    app.add_option("--join-deadline-ms", options.server.joinDeadlineMs,
                   "a connection that has entered no room this long after connecting is dropped (0: never)");
    app.add_option("--log-level", level, "debug, info, warning or error");
    // Standard output carries only the "listening on" line a parent reads; the log goes to stderr.
    log::WriteToStderr();
    CLI11_PARSE(app, argc, argv);
    if (!log::SetLevel(level)) {
        std::fprintf(stderr, "unknown log level \"%s\"\n", level.c_str());
        return 2;
    }

    std::string error;
    auto host = net::EnetServerHost::Start(options, error);
    if (!host) {
        log::Error("kestrel-rooms: {}", error);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The first stdout line names the bound port, so a parent started with --port 0 can read it.
    std::printf("kestrel-rooms listening on %s:%u\n", options.bindAddress.c_str(), host->Port());
    std::fflush(stdout);
    log::Info("kestrel-rooms: listening on {}:{} ({} rooms, {} peers at most)", options.bindAddress, host->Port(),
              options.server.maxRooms, options.maxPeers);

    std::atomic<bool> stop{false};
    while (!gStopRequested) host->Service(50);
    stop = true;
    host->Run(stop);  // disconnects everyone and flushes
    log::Info("kestrel-rooms: stopped ({} messages in, {} deliveries, {} peers disconnected, {} connections refused)",
              host->server().stats().messagesIn, host->server().stats().messagesForwarded,
              host->server().stats().kicked, host->RefusedConnections());
    return 0;
}
