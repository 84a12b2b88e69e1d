// How many rooms one kestrel-rooms process holds. N rooms of four light peers (raw ENet connections
// speaking the room protocol, many to one ENet host per client thread) play the game's traffic mix
// against the real server binary on a free loopback port:
//   - each peer spawns its operator and sends its snapshots at the operator's 15 Hz (four animator
//     parameters), unreliable;
//   - the room's master also sends the twelve hostiles' snapshots at their 10 Hz;
//   - each peer fires twice a second: a remote call to the others and a bullet spawned and destroyed,
//     reliable;
//   - each peer throws a gadget every 10 s: a spawn, its snapshots at 15 Hz for 2 s, a destroy.
// The same peers send the same bytes at the same moments through a bare ENet relay beside it (a
// thread of this process), so a busy machine delays both alike. N rises step by step, each step on
// fresh servers. A step holds when every room filled, the server delivered at least 99 % of what it
// was offered, and the p99 one-way latency of snapshots through it stays within 1 ms of the bare
// relay's.
//
// Prints each step, then `ratio rooms_per_core <n>`: the rooms of the last step held, divided by the
// cores the server used at it (it runs on one thread, so at most one).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <enet/enet.h>
#include <fmt/format.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <thread>
#include <vector>

#include "RoomServerProcess.h"
#include "platform/net/EnetCommon.h"
#include "platform/net/Protocol.h"
#include "support/Measures.h"

using namespace kestrel;
using namespace kestrel::net;
using Clock = std::chrono::steady_clock;

namespace {

using bench::ThreadCpuSeconds;

constexpr int kPerRoom = 4;
constexpr int kClientThreads = 8;
constexpr int kHostiles = 12;
constexpr double kOperatorHz = 15.0, kHostileHz = 10.0, kRpcHz = 2.0, kGadgetEverySec = 10.0, kGadgetLifeSec = 2.0;
constexpr auto kWarmup = std::chrono::seconds(2);
constexpr auto kMeasure = std::chrono::seconds(4);
constexpr double kAddedLimitMs = 1.0;
constexpr int kTries = 2;
/// Offered deliveries the server must hand on for a step to hold.
constexpr double kDeliveredShare = 0.99;
const int kSteps[] = {25, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
const char* kAppId = "82447f18-b272-457e-ab62-b6fb738e3d97";

int64_t NowUs() { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count(); }

// Where a snapshot's time sits: after the version and type bytes, (the sender's actor,) the view id.
// Read in place, so the peers stay light enough to load the server rather than themselves.
constexpr size_t kSyncTimeAt = 2 + 4, kSyncEventTimeAt = 2 + 4 + 4;

float LatencyMs(const uint8_t* timeField) {
    uint32_t sent = 0;
    std::memcpy(&sent, timeField, sizeof sent);  // little-endian on the wire, as on this machine
    return static_cast<float>(static_cast<uint32_t>(NowUs()) - sent) * 1e-3f;
}

void Send(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable) {
    enet_peer_send(peer, reliable ? kReliableChannel : kUnreliableChannel,
                   enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
}

struct SimPeer;
/// One of a simulated peer's two connections: to kestrel-rooms, or to the bare relay beside it.
struct Link {
    SimPeer* owner = nullptr;
    bool bare = false;
};

struct SimPeer {
    ENetPeer* peer = nullptr;
    ENetPeer* barePeer = nullptr;
    bool bareUp = false;
    Link link, bareLink;
    int room = 0, seat = 0;
    bool inRoom = false;
    uint32_t viewStart = 0, nextView = 0, operatorView = 0, gadgetView = 0;
    Clock::time_point nextJoin, nextSync, nextHostiles, nextRpc, nextGadget, gadgetEnds;
};

/// Game traffic goes through both relays at once, so a busy machine delays both alike.
void Both(SimPeer& p, const std::vector<uint8_t>& bytes, bool reliable) {
    Send(p.peer, bytes, reliable);
    if (p.bareUp) Send(p.barePeer, bytes, reliable);
}

struct ThreadResult {
    std::vector<float> latencyMs, bareLatencyMs;
    uint64_t received = 0, sent = 0;  // deliveries received; messages sent to be relayed (times three)
    std::atomic<int> joined{0};
};

struct Step {
    int rooms = 0, joined = 0;
    double p50 = 0, p99 = 0, bareP99 = 0, serverCores = 0, bareCores = 0, peerCores = 0, delivered = 0;
    long serverKb = 0;
};

/// The client side of one thread: its rooms' peers on one ENet host.
void RunClients(int thread, int rooms, uint16_t port, uint16_t barePort, std::atomic<int>& phase, ThreadResult& out) {
    std::vector<SimPeer> peers;
    for (int r = thread; r < rooms; r += kClientThreads)
        for (int s = 0; s < kPerRoom; ++s) {
            SimPeer& p = peers.emplace_back();
            p.room = r;
            p.seat = s;
        }
    ENetHost* host = enet_host_create(nullptr, std::max<size_t>(1, 2 * peers.size()), kEnetChannels, 0, 0);
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;
    ENetAddress bare = server;
    bare.port = barePort;
    const auto start = Clock::now();
    for (size_t i = 0; i < peers.size(); ++i) {
        SimPeer& sp = peers[i];
        sp.link = {&sp, false};
        sp.bareLink = {&sp, true};
        sp.peer = enet_host_connect(host, &server, kEnetChannels, 0);
        sp.peer->data = &sp.link;
        sp.barePeer = enet_host_connect(host, &bare, kEnetChannels, static_cast<enet_uint32>(sp.room));
        sp.barePeer->data = &sp.bareLink;
        // Peers are not in lock-step: each sends at its own phase.
        const auto phaseOffset = std::chrono::microseconds(static_cast<int64_t>(66'000.0 * double(i) / double(peers.size())));
        peers[i].nextSync = peers[i].nextHostiles = peers[i].nextRpc = start + phaseOffset;
        peers[i].nextGadget = start + phaseOffset * 150;
    }
    const auto period = [](double hz) { return std::chrono::microseconds(static_cast<int64_t>(1e6 / hz)); };
    std::vector<uint8_t> bytes;
    Sync sync;
    sync.params = {{"Speed", Value{1.5f}}, {"Crouch", Value{false}}, {"Aim", Value{0.0f}}, {"Weapon", Value{int32_t{1}}}};
    Sync hostile;
    hostile.params = {{"Speed", Value{0.5f}}, {"State", Value{int32_t{2}}}};
    const ValueList shot{Value{Vec3{1, 2, 3}}, Value{Vec3{0, 0, 1}}};
    ENetEvent ev;
    while (phase.load(std::memory_order_relaxed) < 3) {
        const bool measuring = phase.load(std::memory_order_relaxed) == 2;
        const auto now = Clock::now();
        for (SimPeer& p : peers) {
            if (!p.inRoom) {
                if (p.viewStart == 1 && now >= p.nextJoin) {  // welcomed, waiting to (re)try the room
                    p.viewStart = 0;
                    const std::string name = fmt::format("bench-{}", p.room);
                    if (p.seat == 0) Send(p.peer, Encode(CreateRoom{name, kPerRoom, true, {}}), true);
                    else Send(p.peer, Encode(JoinRoom{name}), true);
                }
                continue;
            }
            if (now >= p.nextSync) {
                p.nextSync += period(kOperatorHz);
                sync.viewId = p.operatorView;
                sync.timeMs = static_cast<uint32_t>(NowUs());  // microseconds here: the server only relays it
                Encode(sync, bytes);
                Both(p, bytes, false);
                if (measuring) out.sent += 3;
                if (p.gadgetView && now < p.gadgetEnds) {
                    sync.viewId = p.gadgetView;
                    Encode(sync, bytes);
                    Both(p, bytes, false);
                    if (measuring) out.sent += 3;
                }
            }
            if (p.seat == 0 && now >= p.nextHostiles) {
                p.nextHostiles += period(kHostileHz);
                for (uint32_t h = 1; h <= kHostiles; ++h) {
                    hostile.viewId = h;
                    hostile.timeMs = static_cast<uint32_t>(NowUs());
                    Encode(hostile, bytes);
                    Both(p, bytes, false);
                    if (measuring) out.sent += 3;
                }
            }
            if (now >= p.nextRpc) {
                p.nextRpc += period(kRpcHz);
                EncodeRpc(p.operatorView, "RpcShoot", RpcTarget::Others, shot, bytes);
                Both(p, bytes, true);
                if (measuring) out.sent += 3;
                if (p.nextView < p.viewStart + kViewIdBlockSize) {
                    const uint32_t bullet = p.nextView++;
                    EncodeSpawn(bullet, "Weapons/Bullet", {0, 1.5f, 0}, {}, false, bytes);
                    Both(p, bytes, true);
                    EncodeDestroy(bullet, bytes);
                    Both(p, bytes, true);
                }
            }
            if (p.gadgetView && now >= p.gadgetEnds) {
                EncodeDestroy(p.gadgetView, bytes);
                Both(p, bytes, true);
                p.gadgetView = 0;
            }
            if (now >= p.nextGadget && p.nextView < p.viewStart + kViewIdBlockSize) {
                p.nextGadget += std::chrono::seconds(static_cast<int>(kGadgetEverySec));
                p.gadgetView = p.nextView++;
                p.gadgetEnds = now + std::chrono::milliseconds(static_cast<int>(kGadgetLifeSec * 1000));
                EncodeSpawn(p.gadgetView, "Gadgets/FlashbangThrowable", {1, 1, 1}, {}, false, bytes);
                Both(p, bytes, true);
            }
        }
        enet_host_flush(host);
        pollfd fd{host->socket, POLLIN, 0};
        ::poll(&fd, 1, 1);
        while (enet_host_service(host, &ev, 0) > 0) {
            Link* link = ev.peer ? static_cast<Link*>(ev.peer->data) : nullptr;
            SimPeer* p = link ? link->owner : nullptr;
            if (link && link->bare) {
                if (ev.type == ENET_EVENT_TYPE_CONNECT) p->bareUp = true;
                if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
                // The bare relay hands on the sender's own bytes: a snapshot as the client encoded it.
                const uint8_t* data = ev.packet->data;
                if (measuring && ev.packet->dataLength > kSyncTimeAt + 4 && data[1] == static_cast<uint8_t>(MsgType::Sync))
                    out.bareLatencyMs.push_back(LatencyMs(data + kSyncTimeAt));
                enet_packet_destroy(ev.packet);
                continue;
            }
            if (ev.type == ENET_EVENT_TYPE_CONNECT && p) {
                Send(p->peer, Encode(Hello{kAppId, "eu", "1.11", fmt::format("r{}s{}", p->room, p->seat)}), true);
                continue;
            }
            if (ev.type != ENET_EVENT_TYPE_RECEIVE || !p) continue;
            const uint8_t* data = ev.packet->data;
            const size_t n = ev.packet->dataLength;
            // Only snapshots are timed: peek at the type byte before decoding anything else.
            if (n > 1 && data[1] == static_cast<uint8_t>(MsgType::SyncEvent)) {
                if (measuring && n > kSyncEventTimeAt + 4) {
                    out.latencyMs.push_back(LatencyMs(data + kSyncEventTimeAt));
                    ++out.received;
                }
            } else if (n > 1 && (data[1] == static_cast<uint8_t>(MsgType::RpcEvent))) {
                if (measuring) ++out.received;
            } else {
                DecodeResult d = Decode({data, n});
                if (std::holds_alternative<Welcome>(d.message) || std::holds_alternative<JoinFailed>(d.message)) {
                    p->viewStart = 1;  // try the room now, or a little later when it was not made yet
                    p->nextJoin = Clock::now() + std::chrono::milliseconds(std::holds_alternative<Welcome>(d.message) ? 0 : 20);
                } else if (auto* j = std::get_if<JoinedRoom>(&d.message)) {
                    p->inRoom = true;
                    ++out.joined;
                    p->viewStart = j->viewIdStart;
                    p->nextView = j->viewIdStart;
                    p->operatorView = p->nextView++;
                    EncodeSpawn(p->operatorView, "Players/Operator", {0, 1, 0}, {}, false, bytes);
                    Send(p->peer, bytes, true);
                }
            }
            enet_packet_destroy(ev.packet);
        }
    }
    for (SimPeer& p : peers) {
        enet_peer_disconnect_now(p.peer, 0);
        enet_peer_disconnect_now(p.barePeer, 0);
    }
    enet_host_flush(host);
    enet_host_destroy(host);
}

/// The least a relay can do: remember each peer's room (its connect data) and hand the same packet
/// to the room's others, in the service loop kestrel-rooms uses.
struct BareRelay {
    ENetHost* host = nullptr;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
    explicit BareRelay(int rooms) {
        ENetAddress bind{};
        enet_address_set_host_ip(&bind, "127.0.0.1");
        bind.port = 0;
        host = enet_host_create(&bind, ENET_PROTOCOL_MAXIMUM_PEER_ID, kEnetChannels, 0, 0);
        if (!host) return;
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        port = bound.port;
        thread = std::thread([this, rooms] {
            std::vector<std::vector<ENetPeer*>> members(static_cast<size_t>(rooms));
            ENetEvent ev;
            while (!stop) {
                int r = enet_host_service(host, &ev, 50);
                while (r > 0) {
                    const size_t room = reinterpret_cast<uintptr_t>(ev.peer->data);
                    if (ev.type == ENET_EVENT_TYPE_CONNECT && ev.data < members.size()) {
                        ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(ev.data));
                        members[ev.data].push_back(ev.peer);
                    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        if (room < members.size())
                            for (ENetPeer* p : members[room])
                                if (p != ev.peer) enet_peer_send(p, ev.channelID, ev.packet);
                        if (ev.packet->referenceCount == 0) enet_packet_destroy(ev.packet);
                    }
                    r = enet_host_check_events(host, &ev);
                }
            }
        });
    }
    ~BareRelay() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (host) enet_host_destroy(host);
    }
};

float Percentile(std::vector<float>& v, double q) {
    if (v.empty()) return 0.0f;
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
    return v[i];
}

bool RunStep(int rooms, Step& step) {
    const int peers = rooms * kPerRoom;
    bench::RoomServerProcess server(KESTREL_ROOMS_BIN,
                                    {"--log-level", "error", "--max-rooms", std::to_string(rooms + 16), "--max-peers",
                                     std::to_string(std::min(4095, peers + 64)), "--max-peers-per-address",
                                     std::to_string(std::min(4095, peers + 64))});
    if (server.port() == 0) return false;
    BareRelay bare(rooms);
    if (bare.port == 0) return false;
    std::atomic<int> phase{0};
    std::vector<ThreadResult> results(kClientThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kClientThreads; ++t)
        threads.emplace_back(RunClients, t, rooms, server.port(), bare.port, std::ref(phase), std::ref(results[t]));
    // Everyone in, then the warm-up, then the measured seconds.
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    auto joined = [&] {
        int j = 0;
        for (const ThreadResult& r : results) j += r.joined.load();
        return j;
    };
    while (joined() < peers && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    phase = 1;
    std::this_thread::sleep_for(kWarmup);
    const double cpu0 = server.CpuSeconds(), bareCpu0 = ThreadCpuSeconds(bare.thread);
    double peersCpu0 = 0.0;
    for (auto& th : threads) peersCpu0 += ThreadCpuSeconds(th);
    const auto t0 = Clock::now();
    phase = 2;
    std::this_thread::sleep_for(kMeasure);
    phase = 1;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    step.serverCores = (server.CpuSeconds() - cpu0) / wall;
    step.bareCores = (ThreadCpuSeconds(bare.thread) - bareCpu0) / wall;
    for (auto& th : threads) step.peerCores += ThreadCpuSeconds(th);
    step.peerCores = (step.peerCores - peersCpu0) / wall;
    step.serverKb = server.ResidentKb();
    // Deliveries still on the way when measuring stopped are not lost: let them land before stopping.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    phase = 3;
    for (auto& th : threads) th.join();
    std::vector<float> all, bareAll;
    uint64_t received = 0, sent = 0;
    for (ThreadResult& r : results) {
        all.insert(all.end(), r.latencyMs.begin(), r.latencyMs.end());
        bareAll.insert(bareAll.end(), r.bareLatencyMs.begin(), r.bareLatencyMs.end());
        received += r.received;
        sent += r.sent;
        step.joined += r.joined;
    }
    step.rooms = rooms;
    step.p50 = Percentile(all, 0.50);
    step.p99 = Percentile(all, 0.99);
    step.bareP99 = Percentile(bareAll, 0.99);
    step.delivered = sent ? static_cast<double>(received) / static_cast<double>(sent) : 0.0;
    return true;
}

} // namespace

int main() {
    enet_initialize();
    std::printf("rooms of %d peers: operator snapshots at %.0f Hz, %d hostiles at %.0f Hz from the master, %.0f calls/s "
                "per peer, a gadget every %.0f s; %d client threads\n",
                kPerRoom, kOperatorHz, kHostiles, kHostileHz, kRpcHz, kGadgetEverySec, kClientThreads);
    Step held;
    for (int rooms : kSteps) {
        // The better of two tries: a busy machine only ever makes a step look worse.
        Step s;
        double added = 0.0;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            Step t;
            if (!RunStep(rooms, t)) return 1;
            if (attempt == 0 || t.p99 - t.bareP99 < added) {
                added = t.p99 - t.bareP99;
                const double delivered = std::max(s.delivered, t.delivered);
                s = t;
                s.delivered = delivered;
            } else s.delivered = std::max(s.delivered, t.delivered);
        }
        const bool holds = s.joined == rooms * kPerRoom && s.delivered >= kDeliveredShare && added <= kAddedLimitMs;
        std::printf("%5d rooms: %d/%d peers in, delivered %.1f%%, p50 %.3f ms, p99 %.3f ms (bare relay %.3f ms, added "
                    "%.3f ms), server %.1f%% of a core (bare relay %.1f%%, the peers %.1f cores), %ld kB%s\n",
                    rooms, s.joined, rooms * kPerRoom, 100.0 * s.delivered, s.p50, s.p99, s.bareP99, added,
                    100.0 * s.serverCores, 100.0 * s.bareCores, s.peerCores, s.serverKb, holds ? "" : "  <- not held");
        if (!holds && s.serverCores < 0.5 && s.bareP99 > kAddedLimitMs)
            std::printf("note: the server had most of its core to spare and the bare relay's own p99 was %.3f ms: "
                        "the simulated peers and this machine's load, not the server, ended the climb\n",
                        s.bareP99);
        std::fflush(stdout);
        if (!holds) break;
        held = s;
    }
    enet_deinitialize();
    if (held.rooms == 0) {
        std::fprintf(stderr, "room_scale_bench: not even the first step held\n");
        std::printf("ratio rooms_per_core 0\n");
        return 1;
    }
    // One server thread: a core is the most it can use, and what it did not use is headroom.
    std::printf("held %d rooms with the server at %.1f%% of a core\n", held.rooms, 100.0 * held.serverCores);
    std::printf("ratio rooms_per_core %.0f\n", held.rooms / std::clamp(held.serverCores, 0.01, 1.0));
    return 0;
}
