// Relay cost of kestrel-rooms against a bare ENet relay doing the same forwarding.
// 100 rooms of 4 clients on 127.0.0.1 each send a 64-byte unreliable message to the others 60
// times a second. Reported: forwarded messages per second per core of server CPU time, and the
// p99 one-way latency kestrel-rooms adds over the bare relay. Both relays run at once and every
// client talks to both with the same code (plain ENet hosts blocking in poll), so only the server
// differs and a busy machine slows both alike.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <enet/enet.h>
#include <fmt/format.h>
#include <functional>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <time.h>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/EnetServerHost.h"
#include "support/Measures.h"

using namespace kestrel;
using namespace kestrel::net;
using Clock = std::chrono::steady_clock;

namespace {

using bench::ThreadCpuSeconds;

constexpr int kRooms = 100;
constexpr int kPerRoom = 4;
constexpr int kClients = kRooms * kPerRoom;
constexpr int kClientThreads = 8;
constexpr double kSendHz = 60.0;
constexpr std::size_t kMessageBytes = 64;
constexpr auto kPeriod = std::chrono::microseconds(static_cast<int64_t>(1e6 / kSendHz));
constexpr auto kWarmup = std::chrono::seconds(2);
constexpr auto kMeasure = std::chrono::seconds(5);
/// Whole runs, each with fresh servers; the ratios reported are the medians, which a busy machine
/// moves far less than any single run.
constexpr int kRepeats = 5;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Result {
    double forwardedPerSec = 0, serverCpu = 0, perCore = 0, p50 = 0, p99 = 0;
};

/// What differs between the two relays on the client side: the bytes.
struct Protocol {
    /// Connected: returns true when the client may start sending (the bare relay), else handshakes.
    std::function<bool(ENetPeer*, int client)> onConnect;
    /// A packet arrived. Sets `payload` when it is a relayed benchmark message; returns true once
    /// the client is in its room and may send.
    std::function<bool(ENetPeer*, int client, const uint8_t*, std::size_t, const uint8_t*& payload)> onReceive;
    /// The 64-byte message carrying the send time.
    std::function<std::vector<uint8_t>(int64_t ns)> message;
    enet_uint32 connectData = 0;  // per-room id for the bare relay
};

struct Relay {
    Protocol proto;
    ENetAddress address;
    std::thread* server = nullptr;
};

/// Drives kClients clients, each connected to every relay through one ENet host: every tick it sends
/// the same timestamp through each relay, and whatever stalls a client thread stalls all relays'
/// messages alike, so the difference between relays survives a busy machine.
std::vector<Result> RunClients(std::vector<Relay>& relays) {
    const int relayCount = static_cast<int>(relays.size());
    std::atomic<bool> measuring{false}, stop{false};
    // [thread][relay]
    std::vector<std::vector<std::vector<float>>> latency(kClientThreads, std::vector<std::vector<float>>(relayCount));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kClientThreads; ++t) {
        threads.emplace_back([&, t] {
            struct C {
                ENetHost* host;
                std::vector<ENetPeer*> peers;
                std::vector<bool> ready;
                int index;
                Clock::time_point next;
            };
            std::vector<C> mine;
            for (int i = t; i < kClients; i += kClientThreads) {
                C c{enet_host_create(nullptr, static_cast<std::size_t>(relayCount), 2, 0, 0), {}, {}, i,
                    // Clients are not in lock-step: each sends at its own phase within the period.
                    start + kPeriod * i / kClients};
                for (Relay& r : relays)
                    c.peers.push_back(enet_host_connect(c.host, &r.address, 2, static_cast<enet_uint32>(i / kPerRoom)));
                c.ready.assign(relays.size(), false);
                mine.push_back(std::move(c));
            }
            std::vector<pollfd> fds(mine.size());
            auto housekeeping = Clock::now();
            while (!stop) {
                auto now = Clock::now();
                auto wake = now + std::chrono::milliseconds(5);
                for (C& c : mine) {
                    if (now >= c.next) {
                        c.next += kPeriod;
                        int64_t ns = NowNs();
                        for (int r = 0; r < relayCount; ++r) {
                            if (!c.ready[r]) continue;
                            auto bytes = relays[r].proto.message(ns);
                            enet_peer_send(c.peers[r], 1, enet_packet_create(bytes.data(), bytes.size(), 0));
                        }
                        enet_host_flush(c.host);
                    }
                    wake = std::min(wake, c.next);
                }
                for (std::size_t i = 0; i < mine.size(); ++i) fds[i] = {mine[i].host->socket, POLLIN, 0};
                // Sleep to the exact send time. A millisecond poll would round the wait down to zero
                // whenever the next of this thread's staggered clients is under 1 ms away (always,
                // with fifty of them in a 16.7 ms period), and the client threads would spin, taking
                // the cores the relays need and measuring their own scheduling instead.
                auto waitNs = std::max<int64_t>(
                    0, std::chrono::duration_cast<std::chrono::nanoseconds>(wake - Clock::now()).count());
                timespec timeout{static_cast<time_t>(waitNs / 1000000000), static_cast<long>(waitNs % 1000000000)};
                ppoll(fds.data(), fds.size(), &timeout, nullptr);
                bool all = Clock::now() - housekeeping > std::chrono::milliseconds(10);
                if (all) housekeeping = Clock::now();
                for (std::size_t i = 0; i < mine.size(); ++i) {
                    if (!all && !(fds[i].revents & POLLIN)) continue;
                    C& c = mine[i];
                    ENetEvent ev;
                    while (enet_host_service(c.host, &ev, 0) > 0) {
                        int r = static_cast<int>(std::find(c.peers.begin(), c.peers.end(), ev.peer) - c.peers.begin());
                        if (r >= relayCount) {
                            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
                            continue;
                        }
                        const Protocol& proto = relays[r].proto;
                        if (ev.type == ENET_EVENT_TYPE_CONNECT && proto.onConnect(c.peers[r], c.index)) c.ready[r] = true;
                        if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
                        const uint8_t* payload = nullptr;
                        if (proto.onReceive(c.peers[r], c.index, ev.packet->data, ev.packet->dataLength, payload))
                            c.ready[r] = true;
                        if (payload && measuring.load(std::memory_order_relaxed)) {
                            int64_t sent;
                            std::memcpy(&sent, payload, sizeof sent);
                            latency[t][r].push_back(static_cast<float>(NowNs() - sent) * 1e-6f);
                        }
                        enet_packet_destroy(ev.packet);
                    }
                }
            }
            for (C& c : mine) enet_host_destroy(c.host);
        });
    }
    std::this_thread::sleep_for(kWarmup);
    std::vector<double> cpu0;
    for (Relay& r : relays) cpu0.push_back(ThreadCpuSeconds(*r.server));
    auto t0 = Clock::now();
    measuring = true;
    std::this_thread::sleep_for(kMeasure);
    measuring = false;
    std::vector<double> cpu;
    for (int r = 0; r < relayCount; ++r) cpu.push_back(ThreadCpuSeconds(*relays[r].server) - cpu0[r]);
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    stop = true;
    for (auto& th : threads) th.join();

    std::vector<Result> results;
    for (int r = 0; r < relayCount; ++r) {
        std::vector<float> all;
        for (int t = 0; t < kClientThreads; ++t) all.insert(all.end(), latency[t][r].begin(), latency[t][r].end());
        std::sort(all.begin(), all.end());
        Result res;
        res.forwardedPerSec = static_cast<double>(all.size()) / wall;
        res.serverCpu = cpu[r] / wall;
        res.perCore = static_cast<double>(all.size()) / std::max(cpu[r], 1e-9);
        if (!all.empty()) {
            res.p50 = all[all.size() / 2];
            res.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        }
        results.push_back(res);
    }
    return results;
}

ENetAddress Loopback(uint16_t port) {
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    return a;
}

/// The least a relay can do: remember each peer's room and hand the same packet to the others.
struct BareRelay {
    ENetHost* host = nullptr;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
    void Start() {
        ENetAddress bind = Loopback(0);
        host = enet_host_create(&bind, 1024, 2, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        port = bound.port;
        thread = std::thread([this] { Run(); });
    }
    void Stop() {
        stop = true;
        thread.join();
        enet_host_destroy(host);
    }
    void Run() {
        std::vector<std::vector<ENetPeer*>> rooms(kRooms);
        ENetEvent ev;
        while (!stop) {
            int r = enet_host_service(host, &ev, 50);
            while (r > 0) {
                if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                    ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(ev.data % kRooms));
                    rooms[ev.data % kRooms].push_back(ev.peer);
                } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    for (ENetPeer* p : rooms[reinterpret_cast<uintptr_t>(ev.peer->data)])
                        if (p != ev.peer) enet_peer_send(p, 1, ev.packet);
                    if (ev.packet->referenceCount == 0) enet_packet_destroy(ev.packet);
                }
                r = enet_host_check_events(host, &ev);  // the same loop shape as kestrel-rooms
            }
        }
    }
};

Protocol BareProtocol() {
    Protocol proto;
    proto.onConnect = [](ENetPeer*, int) { return true; };
    proto.onReceive = [](ENetPeer*, int, const uint8_t* data, std::size_t n, const uint8_t*& payload) {
        if (n == kMessageBytes) payload = data;
        return false;
    };
    proto.message = [](int64_t ns) {
        std::vector<uint8_t> m(kMessageBytes);
        std::memcpy(m.data(), &ns, sizeof ns);
        return m;
    };
    return proto;
}

void Send(ENetPeer* peer, const Message& m) {
    auto bytes = Encode(m);
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
}

Protocol RoomProtocol() {
    auto room = [](int client) { return fmt::format("bench-{}", client / kPerRoom); };
    Protocol proto;
    proto.onConnect = [](ENetPeer* peer, int client) {
        Send(peer, Hello{"bench", "eu", "1", fmt::format("c{}", client)});
        return false;
    };
    proto.onReceive = [room](ENetPeer* peer, int client, const uint8_t* data, std::size_t n, const uint8_t*& payload) {
        DecodeResult d = Decode({data, n});
        if (!d.ok) return false;
        if (auto* e = std::get_if<CustomEvent>(&d.message)) {
            // Point into the packet itself: the payload is the message's tail.
            if (e->payload.size() >= 8) payload = data + n - e->payload.size();
            return false;
        }
        if (std::holds_alternative<Welcome>(d.message) || std::holds_alternative<JoinFailed>(d.message)) {
            // The first of each four opens the room; the others join, again if it did not exist yet.
            if (client % kPerRoom == 0) Send(peer, CreateRoom{room(client), kPerRoom, true, {}});
            else Send(peer, JoinRoom{room(client)});
            if (std::holds_alternative<JoinFailed>(d.message)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::holds_alternative<JoinedRoom>(d.message);
    };
    const std::size_t payloadBytes = kMessageBytes - Encode(Custom{}).size();
    proto.message = [payloadBytes](int64_t ns) {
        Custom c{1, EventTarget::Others, std::vector<uint8_t>(payloadBytes)};
        std::memcpy(c.payload.data(), &ns, sizeof ns);
        return Encode(c);
    };
    return proto;
}

void Print(const char* name, const Result& r) {
    std::printf("%-14s %8.0f forwarded/s  server cpu %5.1f%%  %8.0f forwarded/s per core  p50 %.3f ms  p99 %.3f ms\n",
                name, r.forwardedPerSec, r.serverCpu * 100.0, r.perCore, r.p50, r.p99);
}

/// Both relays side by side under the same clients; returns {bare, rooms}.
std::vector<Result> RunOnce() {
    BareRelay bare;
    bare.Start();
    EnetServerOptions options;
    options.port = 0;
    // Every simulated client comes from 127.0.0.1: the per-address cap meant for the open internet
    // would refuse all but the first few and leave the server idle.
    options.maxPeersPerAddress = options.maxPeers;
    std::string error;
    auto rooms = EnetServerHost::Start(options, error);
    if (!rooms) {
        std::fprintf(stderr, "cannot start the room server: %s\n", error.c_str());
        bare.Stop();
        return {};
    }
    std::atomic<bool> stopRooms{false};
    std::thread roomsThread([&] { rooms->Run(stopRooms); });
    std::vector<Relay> relays{{BareProtocol(), Loopback(bare.port), &bare.thread},
                              {RoomProtocol(), Loopback(rooms->Port()), &roomsThread}};
    std::vector<Result> results = RunClients(relays);
    stopRooms = true;
    roomsThread.join();
    bare.Stop();
    return results;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main() {
    log::SetLevel(log::Level::Error);
    enet_initialize();
    std::printf("%d rooms x %d clients, %zu-byte unreliable messages at %.0f Hz to the others, %d runs\n", kRooms,
                kPerRoom, kMessageBytes, kSendHz, kRepeats);
    std::vector<double> throughput, added;
    for (int run = 0; run < kRepeats; ++run) {
        std::vector<Result> r = RunOnce();
        if (r.size() != 2) return 1;
        Print("bare relay", r[0]);
        Print("kestrel-rooms", r[1]);
        // Relays that cannot keep up queue and drop whatever they do, so their latencies then measure
        // the machine's load rather than the relays. The bare relay alone decides, so the verdict
        // does not depend on the server being measured.
        constexpr double kOffered = kClients * (kPerRoom - 1) * kSendHz;
        if (r[0].forwardedPerSec < 0.95 * kOffered)
            std::printf("note: the bare relay delivered %.0f%% of the offered load; the machine is too busy for "
                        "these latencies to describe the relays\n",
                        100.0 * r[0].forwardedPerSec / kOffered);
        throughput.push_back(r[0].perCore > 0 ? r[1].perCore / r[0].perCore : 0.0);
        added.push_back(r[1].p99 - r[0].p99);
    }
    std::printf("ratio relay_throughput %.3f\n", Median(throughput));
    std::printf("ratio relay_p99_added_ms %.3f\n", Median(added));
    return 0;
}
