// kestrel-rooms as a real process on 127.0.0.1, with ENet clients.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/net/EnetTransport.h"
#include "platform/net/RoomClient.h"
#include "LoopbackCluster.h"

// Runs the room server binary over loopback and checks what several clients observe. ServerProcess
// spawns the binary and learns its port from a pipe; each Client then pairs a RoomClient with a
// Recorder that collects its events. Pump services the clients, so a test issues requests, pumps
// until a condition on client state or recorded events holds, and only then compares results.
// Tests share no server: each one that needs a server starts its own, and the destructor stops it
// even when an ASSERT returns early.
extern char** environ;

using namespace kestrel;
using namespace kestrel::net;
using Clock = std::chrono::steady_clock;

namespace {

/// Starts kestrel-rooms on a free port and stops it with SIGINT.
class ServerProcess {
public:
    // Returns once the port is known, the child has closed its output, or five seconds have
    // passed. Failure is not thrown: port() stays 0, which is why tests assert on it first.
    explicit ServerProcess(std::vector<std::string> extra = {}) {
        const char* bin = std::getenv("KESTREL_BIN_DIR");
        // KESTREL_BIN_DIR, when set, wins over the path compiled into the test.
        std::string path = bin ? std::string(bin) + "/kestrel-rooms" : std::string(KESTREL_ROOMS_BINARY);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout becomes the write end of the pipe, which is how its first line gets
        // back here.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Port 0 leaves the choice of port to the system, so servers running side by side do not
        // collide. Extra options follow the fixed ones.
        std::vector<std::string> args{path, "--port", "0", "--log-level", "error"};
        args.insert(args.end(), extra.begin(), extra.end());
        // These pointers refer to the strings inside args, so args must not change or go away
        // before the spawn. The list has to end in a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn reports failure by its return value and then leaves the pid unspecified,
        // hence the reset to -1, which the loop below and Stop() take as nothing to wait for.
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its own copy of the write end, or read() would never report end of
        // file when the child dies early.
        close(out[1]);
        // First line: "kestrel-rooms listening on 127.0.0.1:PORT".
        std::string line;
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (pid_ > 0 && line.find('\n') == std::string::npos && Clock::now() < deadline) {
            // Waiting in slices of 100 ms lets the loop check its deadline even if the child
            // prints nothing. The line may arrive in pieces, so reads are appended until a newline
            // shows up.
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[128];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        close(out[0]);
        auto colon = line.rfind(':');
        if (colon != std::string::npos) port_ = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
    }
    ~ServerProcess() { Stop(); }
    /// SIGINT and the exit status (-1 if it had to be killed).
    int Stop() {
        // A second call, such as the destructor's after a test has stopped the server itself,
        // returns the saved status and signals nobody.
        if (pid_ <= 0) return status_;
        kill(pid_, SIGINT);
        auto deadline = Clock::now() + std::chrono::seconds(5);
        int st = 0;
        while (Clock::now() < deadline) {
            // waitpid has no timeout of its own, so it is polled with WNOHANG every 10 ms until
            // the deadline.
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                // Death by a signal also counts as -1, so a test expecting 0 accepts only a normal
                // exit.
                return status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        // SIGKILL cannot be caught, so this wait may block; it also reaps the child.
        waitpid(pid_, &st, 0);
        pid_ = -1;
        return status_ = -1;
    }
    // With WNOHANG, waitpid returns 0 only while the child exists and has not exited.
    bool Alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    // Above 0 only while there is a child to signal and reap; Stop() sets it back to -1.
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    int status_ = -1;
};

struct Client {
    std::unique_ptr<RoomClient> client = RoomClient::CreateEnet({}, 3000);
    test::Recorder rec;
    // The listener is registered by address, so a Client has to stay where it was built; tests
    // hand around pointers to it.
    Client() { client->AddListener(&rec); }
    RoomClient* operator->() { return client.get(); }
};

/// Services every client every 2 ms until `done` or the wall-clock limit.
bool Pump(std::vector<Client*> clients, const std::function<bool()>& done, int maxMs = 5000) {
    // The condition runs after each round of servicing, so it may also issue requests, as several
    // tests do. A condition that is always false services the clients for the full time; one that
    // is always true gives exactly one round.
    auto deadline = Clock::now() + std::chrono::milliseconds(maxMs);
    while (Clock::now() < deadline) {
        for (Client* c : clients) {
            (*c)->Service();
            (*c)->Flush();
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look, for a condition that came true during the final sleep.
    return done();
}

// The fixed identifier, region and version put every client built from here where they can find
// each other's rooms.
ConnectSettings Settings(const ServerProcess& s, const std::string& name) {
    return {"7c1e2f00-1111-4a4a-9b9b-000000000002", "eu", "1.11", name, s.address()};
}

} // namespace

TEST(RoomsServer, FourClientsAgreeOnRoomStateIncludingTheOneWhoJoinsLast) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0);
    Client a, b, c, d;
    std::vector<Client*> all{&a, &b, &c, &d};
    for (Client* k : all) ASSERT_TRUE((*k)->Connect(Settings(server, "p")));
    ASSERT_TRUE(Pump(all, [&] { return a.rec.connected && b.rec.connected && c.rec.connected && d.rec.connected; }));

    RoomOptions options;
    options.customProperties = {{"roomIndex", int32_t{5}}};
    a->CreateRoom("2481", options);
    ASSERT_TRUE(Pump(all, [&] { return a->InRoom(); }));
    b->JoinRoom("2481");
    c->JoinRoom("2481");
    ASSERT_TRUE(Pump(all, [&] { return b->InRoom() && c->InRoom() && a->PlayerCount() == 3; }));

    // From here each client acts without waiting for the others, so the server has to bring the
    // requests into one order.
    a->SetRoomProperties({{"night", int32_t{1}}});
    uint32_t avatarA = a->Spawn("Player", {1, 0, 0}, Quat::Euler(0, 180, 0));
    // The last argument makes this an object of the room and not of its spawner: its owner is
    // later expected to be 0, while the master counts it as its own.
    uint32_t enemy = a->Spawn("Spawnables/EnemySubPrefabs/Shotgun", {5, 0, 5}, {}, true);
    uint32_t avatarB = b->Spawn("Player", {2, 0, 0}, {});
    uint32_t grenade = b->Spawn("Gadgets/Grenade", {}, {});
    a->SendRpc(3, "DestroyObjectNewRPC", RpcTarget::AllBuffered, {int32_t{4}});
    b->SendRpc(enemy, "GetDamageRPC", RpcTarget::OthersBuffered, {25.0f});
    c->SendRpc(7, "BagTaken", RpcTarget::AllBufferedViaServer, {});
    b->SendRpc(grenade, "ExplodeRPC", RpcTarget::AllBuffered, {});
    b->Destroy(grenade);
    a->SendRpc(avatarA, "KickAnimRPC", RpcTarget::All, {});  // not buffered: the late joiner never sees it
    // The third client should see four spawns, one destroy and five calls: DestroyObjectNewRPC,
    // GetDamageRPC, its own BagTaken, ExplodeRPC and KickAnimRPC.
    ASSERT_TRUE(Pump(all, [&] { return c.rec.spawns.size() == 4 && c.rec.destroys.size() == 1 && c.rec.rpcs.size() == 5; }));

    d->JoinRoom("2481");
    // The late joiner gets three spawns, as the grenade is gone, and three calls: the five above
    // without ExplodeRPC and KickAnimRPC.
    ASSERT_TRUE(Pump(all, [&] { return d->InRoom() && d.rec.spawns.size() == 3 && d.rec.rpcs.size() == 3; }));
    // Another 100 ms of servicing gives a surplus event time to arrive, so the exact comparisons
    // below can catch it.
    Pump(all, [] { return false; }, 100);

    for (Client* k : all) {
        EXPECT_EQ((*k)->PlayerCount(), 4);
        EXPECT_EQ((*k)->MasterActor(), 1);
        EXPECT_EQ((*k)->CurrentRoom()->properties,
                  (PropertyMap{{"roomIndex", int32_t{5}}, {"night", int32_t{1}}}));
        EXPECT_EQ((*k)->OwnerOf(avatarA), 1);
        EXPECT_EQ((*k)->OwnerOf(avatarB), 2);
        EXPECT_EQ((*k)->OwnerOf(enemy), 0);
        EXPECT_FALSE((*k)->OwnerOf(grenade).has_value());
    }
    // Names of the buffered calls in order of arrival, leaving out those on the grenade, so the
    // early observer's five calls shrink to the three that the late joiner should have.
    auto buffered = [&](const test::Recorder& r) {
        std::vector<std::string> out;
        for (const RpcEvent& e : r.rpcs)
            if (IsBuffered(e.call.target) && e.call.viewId != grenade) out.push_back(e.call.method);
        return out;
    };
    // What survives reaches the late joiner in the order the early observer saw it (server order),
    // and the destroyed grenade's call does not.
    EXPECT_EQ(buffered(d.rec), buffered(c.rec));
    EXPECT_EQ(buffered(d.rec).size(), 3u);
    for (const SpawnEvent& s : d.rec.spawns)
        if (s.spawn.viewId == avatarA) {
            EXPECT_EQ(s.spawn.position, (Vec3{1, 0, 0}));
        }
    EXPECT_TRUE(d->IsMine(avatarA) == false && a->IsMine(enemy) && !d->IsMine(enemy));
    EXPECT_EQ(server.Stop(), 0);
}

TEST(RoomsServer, QuickPlayersFillTheFullestOpenRoomAndTheFifthOpensANewOne) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0);
    // Quick play as the game does it: a random join, and a room without a name when none has space.
    auto quickPlay = [&](Client& k, std::vector<Client*> others) {
        ConnectSettings s{"b271af28-f866-4073-bbeb-5c8e129ff309", "us", "1.10", "q", server.address()};
        EXPECT_TRUE(k->Connect(s));
        // The list is a copy, so adding the newcomer leaves the caller's alone. Earlier players
        // are serviced too and keep up with the room.
        others.push_back(&k);
        bool asked = false, created = false;
        return Pump(others, [&] {
            // Each flag takes the result of its request, so a request that returns false is tried
            // again next round and one that succeeds is not repeated.
            if (!asked && k->State() == ClientState::ConnectedToMaster) asked = k->JoinRandomRoom();
            if (!created && k.rec.randomFailed) created = k->CreateRoom("", RoomOptions{4, true, {}});
            return k->InRoom();
        });
    };
    Client q[5];
    std::vector<Client*> in;
    for (Client& k : q) {
        ASSERT_TRUE(quickPlay(k, in));
        in.push_back(&k);
    }
    const std::string first = q[0]->CurrentRoom()->name;
    EXPECT_FALSE(first.empty()) << "the server names a room made without a name";
    for (int i = 1; i < 4; ++i) EXPECT_EQ(q[i]->CurrentRoom()->name, first) << i;
    // The first player finds no room and makes one; the second finds that room and needs none.
    EXPECT_TRUE(q[0].rec.randomFailed && !q[1].rec.randomFailed);
    EXPECT_EQ(q[0]->PlayerCount(), 4);
    ASSERT_TRUE(q[4].rec.randomFailed.has_value());
    EXPECT_NE(q[4]->CurrentRoom()->name, first);
    EXPECT_EQ(q[4]->PlayerCount(), 1);

    // A started mission closes its room: nobody arrives at random in it, even with a seat free.
    q[3]->LeaveRoom();
    q[0]->SetRoomOpen(false);
    // Waits until another member sees both changes, so the server has handled them before the late
    // player asks. Three of four seats are then taken, and only the closed flag can keep that
    // player out.
    ASSERT_TRUE(Pump(in, [&] { return q[1]->PlayerCount() == 3 && !q[1]->CurrentRoom()->isOpen; }));
    Client late;
    ASSERT_TRUE(quickPlay(late, in));
    // The room of the fifth player is the only open one left.
    EXPECT_EQ(late->CurrentRoom()->name, q[4]->CurrentRoom()->name);
    EXPECT_EQ(server.Stop(), 0);
}

TEST(RoomsServer, AHostAndAJoinerMeetOnlyUnderTheSameIdentifierRegionAndVersion) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0);
    const std::string idOf2 = "d8f0b4ed-0569-4e76-b463-09d9fcde28f2", idOf3 = "fdad34e8-83a1-4c7e-a2a9-aa9fe8615c03";
    Client host;
    ASSERT_TRUE(host->Connect({idOf2, "eu", "1.11", "host", server.address()}));
    // The room can be requested only once the client is connected, so the request sits inside the
    // condition.
    ASSERT_TRUE(Pump({&host}, [&] {
        if (host->State() == ClientState::ConnectedToMaster) host->CreateRoom("2345", RoomOptions{4, true, {}});
        return host->InRoom();
    }));
    struct Case {
        const char* what;
        ConnectSettings settings;
        bool meets;
    };
    const Case cases[] = {
        {"another region", {idOf2, "asia", "1.11", "j", server.address()}, false},
        {"another identifier", {idOf3, "eu", "1.11", "j", server.address()}, false},
        {"the quick-play version", {idOf2, "eu", "1.10", "j", server.address()}, false},
        {"the same of all three", {idOf2, "eu", "1.11", "j", server.address()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each case, so no connection or recorded failure carries over.
        Client joiner;
        ASSERT_TRUE(joiner->Connect(c.settings));
        bool asked = false;
        ASSERT_TRUE(Pump({&host, &joiner}, [&] {
            if (!asked && joiner->State() == ClientState::ConnectedToMaster) asked = joiner->JoinRoom("2345");
            return joiner->InRoom() || joiner.rec.joinFailed.has_value();
        }));
        EXPECT_EQ(joiner->InRoom(), c.meets);
        if (!c.meets) {
            EXPECT_EQ(joiner.rec.joinFailed, static_cast<int16_t>(JoinError::RoomNotFound));
            // The code is taken only where the host is.
            joiner->CreateRoom("2345", RoomOptions{4, true, {}});
            // Creating the same code succeeds here because the host's room lies under another
            // identifier, region or version.
            EXPECT_TRUE(Pump({&host, &joiner}, [&] { return joiner->InRoom(); }));
        }
    }
    EXPECT_EQ(server.Stop(), 0);
}

TEST(RoomsServer, OneAddressCannotHoldEverySlotAndIdleConnectionsAreDropped) {
    ServerProcess server({"--max-peers-per-address", "2", "--join-deadline-ms", "1500"});
    ASSERT_NE(server.port(), 0);
    Client a, b, c;
    for (Client* k : {&a, &b}) ASSERT_TRUE((*k)->Connect(Settings(server, "p")));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a->IsConnected() && b->IsConnected(); }));
    ASSERT_TRUE(c->Connect(Settings(server, "third")));
    // The refusal may show up as a failed connection or as a drop after connecting; either will
    // do.
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] { return c.rec.connectFailed || c.rec.disconnected; }));
    EXPECT_FALSE(c->IsConnected());
    // One that enters a room stays; the one that idles at the server is let go, and its slot is free.
    a->CreateRoom("1234", RoomOptions{4, true, {}});
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.rec.disconnected.has_value(); }, 4000));
    EXPECT_TRUE(a->InRoom());
    Client d;
    ASSERT_TRUE(d->Connect(Settings(server, "later")));
    // The first client still holds one of the two slots, so this succeeds only if the idle one's
    // slot was given back.
    EXPECT_TRUE(Pump({&a, &d}, [&] { return d->IsConnected(); }));
    EXPECT_TRUE(server.Alive());
}

TEST(RoomsServer, KillingTheMastersProcessMovesTheMasterWithinTwoSeconds) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The master lives in its own process so it can die without saying goodbye.
        Client m;
        m->Connect(Settings(server, "master"));
        Pump({&m}, [&] { return m.rec.connected > 0; });
        m->CreateRoom("3001");
        Pump({&m}, [] { return false; }, 15000);
        // _exit skips destructors. The child holds a copy of the ServerProcess, and destroying
        // that would send SIGINT to the server the parent is still using.
        _exit(0);
    }
    Client b, c, d;
    std::vector<Client*> rest{&b, &c, &d};
    for (Client* k : rest) (*k)->Connect(Settings(server, "p"));
    ASSERT_TRUE(Pump(rest, [&] { return b.rec.connected && c.rec.connected && d.rec.connected; }));
    // Joining one after another fixes the actor numbers: the child is 1 and these three become 2,
    // 3 and 4, so the master should pass to 2.
    for (Client* k : rest) {
        // The child may not have made the room yet: retry until it exists.
        bool in = Pump({k}, [&] {
            if ((*k)->InRoom()) return true;
            if ((*k)->State() == ClientState::ConnectedToMaster) (*k)->JoinRoom("3001");
            return false;
        });
        ASSERT_TRUE(in);
    }
    ASSERT_TRUE(Pump(rest, [&] { return d->PlayerCount() == 4; }));
    EXPECT_EQ(b->MasterActor(), 1);

    auto killedAt = Clock::now();
    // SIGKILL leaves no chance to send a disconnect, so the server must notice the silence by
    // itself.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The wait is longer than the two-second limit, so a slow handover still gets measured and
    // reported below.
    ASSERT_TRUE(Pump(rest, [&] { return b->IsMasterClient() && c->MasterActor() == 2 && d->MasterActor() == 2; }, 4000));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killedAt).count();
    EXPECT_LT(took, 2000) << "master moved after " << took << " ms";
    // Exactly one change of master, straight to actor 2.
    EXPECT_EQ(b.rec.masters, std::vector<int32_t>{2});
    EXPECT_EQ(d->PlayerCount(), 3);
}

TEST(RoomsServer, GarbageDatagramsAndMalformedMessagesNeverBringTheServerDown) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0);
    Client a, b;
    a->Connect(Settings(server, "a"));
    b->Connect(Settings(server, "b"));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.rec.connected && b.rec.connected; }));
    a->CreateRoom("4000");
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a->InRoom(); }));
    b->JoinRoom("4000");
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b->InRoom(); }));

    // Raw UDP noise, some of it shaped like ENet headers.
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A fixed start value makes the noise the same on every run.
    uint64_t rng = 99;
    for (int i = 0; i < 3000; ++i) {
        rng = rng * 6364136223846793005ull + 1442695040888963407ull;
        uint8_t buf[1500];
        // The length comes from the high bits, as the low bits of such a generator repeat quickly.
        // It ranges from 0 to 1499, so empty datagrams occur too.
        std::size_t n = (rng >> 33) % sizeof buf;
        for (std::size_t j = 0; j < n; ++j) buf[j] = static_cast<uint8_t>(rng >> (j % 7 * 8));
        if (i % 3 == 0 && n > 4) buf[0] = buf[1] = 0xFF;  // "no peer" id: the connect path
        sendto(sock, buf, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    close(sock);

    // A real ENet connection that speaks nonsense once greeted.
    EnetTransport bad(2000);
    std::string error;
    ASSERT_TRUE(bad.Connect(server.address(), error)) << error;
    std::vector<TransportEvent> events;
    bool disconnected = false;
    bool sent = false;
    auto deadline = Clock::now() + std::chrono::seconds(4);
    while (!disconnected && Clock::now() < deadline) {
        bad.Poll(events);
        for (auto& e : events) {
            if (e.kind == TransportEvent::Kind::Connected && !sent) {
                // The greeting goes first, so the broken message comes from a peer the server
                // already knows. It has a valid header for an Rpc but only three bytes of body.
                bad.Send(Encode(Hello{"x", "eu", "1.11", "bad"}), true);
                std::vector<uint8_t> junk{kWireVersion, static_cast<uint8_t>(MsgType::Rpc), 1, 2, 3};
                bad.Send(junk, true);
                sent = true;
            }
            disconnected |= e.kind == TransportEvent::Kind::Disconnected;
        }
        events.clear();
        // One round per pass keeps the two good clients serviced while the bad one is watched.
        Pump({&a, &b}, [] { return true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(disconnected);
    EXPECT_TRUE(server.Alive());

    // The room goes on, and newcomers still get in.
    a->SendRpc(3, "PingRPC", RpcTarget::Others, {});
    Client c;
    c->Connect(Settings(server, "c"));
    ASSERT_TRUE(Pump({&a, &b, &c}, [&] {
        if (c->State() == ClientState::ConnectedToMaster) c->JoinRoom("4000");
        // The ping is not buffered, so only the second client is expected to record it, and just
        // once.
        return c->InRoom() && b.rec.rpcs.size() == 1 && a->PlayerCount() == 3;
    }));
    EXPECT_EQ(a->PlayerCount(), 3);
    EXPECT_EQ(server.Stop(), 0);
}

TEST(RoomsServer, AClientWithNoServerToReachIsToldTheConnectionFailed) {
    // A port nobody listens on: bind one, close it, and aim there.
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    // The bind left the port at 0, so the system picked one; getsockname tells which.
    getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    close(sock);
    Client a;
    a.client = RoomClient::CreateEnet({}, 600);
    // The replacement client knows nothing of the listener the constructor gave to the old one, so
    // it is registered again.
    a->AddListener(&a.rec);
    a->Connect({"app", "eu", "1.11", "a", "127.0.0.1:" + std::to_string(ntohs(addr.sin_port))});
    ASSERT_TRUE(Pump({&a}, [&] { return a.rec.connectFailed.has_value(); }, 4000));
    EXPECT_EQ(*a.rec.connectFailed, DisconnectCause::ServerUnreachable);
    EXPECT_FALSE(a->IsConnected());
}
