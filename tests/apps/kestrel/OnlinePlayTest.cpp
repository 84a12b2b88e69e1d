// `kestrel play --room`: two runs meet in a room of a room server started in this process, the
// joiner plays the host's map, and a run whose room cannot be reached or joined, or whose server goes
// away, ends with the reason.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "GameSession.h"
#include "PlayCommand.h"
#include "RoomRunWatch.h"
#include "demo/autoplay/AutoplayOperator.h"
#include "mission/LevelHolder.h"
#include "mission/Manager.h"
#include "platform/core/Log.h"
#include "platform/net/EnetServerHost.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "player/Player.h"
#include "support/TempDir.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {

/// kestrel-rooms on a free port, serviced by a thread of its own as the real process would be.
struct RoomServerThread {
    std::unique_ptr<net::EnetServerHost> host;
    std::atomic<bool> stop{false};
    std::thread thread;

    RoomServerThread() {
        net::EnetServerOptions options;
        options.port = 0;
        std::string error;
        host = net::EnetServerHost::Start(options, error);
        EXPECT_TRUE(host) << error;
        if (host) thread = std::thread([this] { host->Run(stop); });
    }
    ~RoomServerThread() { Stop(); }
    /// Disconnects every peer and stops serving.
    void Stop() {
        stop = true;
        if (thread.joinable()) thread.join();
        host.reset();
    }
    int port() const { return host ? host->Port() : 0; }
};

PlayOptions RoomOptions(const test::TempDir& profile, int port, bool create, int map, bool night) {
    PlayOptions o;
    o.dataDir = std::getenv("KESTREL_DATA_DIR");
    o.headless = true;
    o.profileDir = profile.str();
    o.room = "1234";
    o.region = "EU";
    o.create = create;
    o.server = "127.0.0.1";
    o.port = port;
    o.map = map;
    o.night = night;
    return o;
}

/// One `kestrel play` run, set up as RunPlay sets it up, stepped by the test.
struct PlayRun {
    std::unique_ptr<GameSession> session;
    std::unique_ptr<RoomRunWatch> watch;

    explicit PlayRun(const PlayOptions& options) {
        session = CreatePlaySession(options);
        if (!session) return;
        int rc = 0;
        const std::string scene = PrepareScene(*session, options, rc);
        EXPECT_EQ(rc, 0);
        watch = std::make_unique<RoomRunWatch>(*session, true);
        auto loaded = session->world().LoadSceneNow(scene);
        EXPECT_TRUE(loaded.ok()) << loaded.FirstError();
    }
    World& world() { return session->world(); }
    net::RoomClient& client() { return world().GetService<net::RoomService>()->client(); }
    Manager* manager() { return world().FindObjectOfType<Manager>(); }
    /// The actors owning the player objects this peer holds.
    std::set<int32_t> playerOwners() {
        std::set<int32_t> owners;
        for (Player* p : world().FindObjectsOfType<Player>(true))
            if (auto* view = p->gameObject().GetComponent<net::NetworkView>()) owners.insert(view->ownerActor());
        return owners;
    }
};

/// Steps the runs frame by frame until `done`, for at most `seconds` of wall time (the server is real).
bool StepUntil(std::initializer_list<PlayRun*> runs, const std::function<bool()>& done, double seconds = 20) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && Clock::now() < deadline) {
        for (PlayRun* r : runs) r->world().Frame(r->world().time().fixedDeltaTime());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace

TEST(OnlinePlay, AJoinerMeetsTheHostInItsRoomAndPlaysTheHostsMap) {
    RoomServerThread server;
    ASSERT_NE(server.port(), 0);
    test::TempDir hostProfile("kestrel-host"), joinerProfile("kestrel-joiner");
    // The host chooses Food Court at night; the joiner's own choice (another map, day) must not count.
    PlayRun host(RoomOptions(hostProfile, server.port(), true, 0, true));
    ASSERT_TRUE(host.session);
    ASSERT_TRUE(StepUntil({&host}, [&] { return host.client().InRoom(); }));
    PlayRun joiner(RoomOptions(joinerProfile, server.port(), false, 3, false));
    ASSERT_TRUE(joiner.session);

    const int32_t hostActor = host.client().LocalActor();
    auto together = [&] {
        Manager* m = joiner.manager();
        return joiner.client().InRoom() && m && m->levelholder && host.playerOwners().size() == 2 &&
               joiner.playerOwners().size() == 2;
    };
    ASSERT_TRUE(StepUntil({&host, &joiner}, together)) << "joiner in room " << joiner.client().InRoom();
    const std::set<int32_t> both{hostActor, joiner.client().LocalActor()};
    for (PlayRun* r : {&host, &joiner}) {
        ASSERT_TRUE(r->client().CurrentRoom());
        EXPECT_EQ(r->client().CurrentRoom()->name, "1234");
        EXPECT_EQ(r->client().PlayerCount(), 2);
        EXPECT_EQ(r->client().MasterActor(), hostActor);
        EXPECT_EQ(r->playerOwners(), both);
        EXPECT_FALSE(r->watch->failed()) << r->watch->reason();
    }
    Manager& m = *joiner.manager();
    EXPECT_EQ(m.levelindex, 0);
    EXPECT_EQ(m.nightmode, 1);
    EXPECT_EQ(m.levelholder->gameObject().name, "Food Court");

    // The server goes away mid-mission: both runs are told and end.
    server.Stop();
    ASSERT_TRUE(StepUntil({&host, &joiner}, [&] { return host.watch->failed() && joiner.watch->failed(); }));
    for (PlayRun* r : {&host, &joiner}) {
        EXPECT_NE(r->watch->reason().find("Lost the connection to the room server at"), std::string::npos)
            << r->watch->reason();
        EXPECT_TRUE(r->world().quitRequested());
    }
}

/// Players of the room server that hold rooms as a test needs them, serviced by a thread of their own
/// while the run under test blocks: room 1234 full with four players, room 1777 started (closed).
struct RoomHolders {
    std::vector<std::unique_ptr<net::RoomClient>> clients;
    std::atomic<bool> stop{false};
    std::thread thread;

    explicit RoomHolders(int port) {
        auto add = [&](const char* name) -> net::RoomClient& {
            clients.push_back(net::RoomClient::CreateEnet({}, 3000));
            clients.back()->Connect({"82447f18-b272-457e-ab62-b6fb738e3d97", "eu", "1.11", name,
                                     "127.0.0.1:" + std::to_string(port)});
            return *clients.back();
        };
        auto pump = [&](const std::function<bool()>& done) {
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (!done() && Clock::now() < deadline) {
                for (auto& c : clients) c->Service(), c->Flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        net::RoomClient& host = add("host");
        EXPECT_TRUE(pump([&] { return host.IsConnected(); }));
        host.CreateRoom("1234", net::RoomOptions{4, true, {}});
        EXPECT_TRUE(pump([&] { return host.InRoom(); }));
        for (const char* name : {"b", "c", "d"}) {
            net::RoomClient& p = add(name);
            EXPECT_TRUE(pump([&] { return p.IsConnected(); }));
            p.JoinRoom("1234");
            EXPECT_TRUE(pump([&] { return p.InRoom(); }));
        }
        net::RoomClient& started = add("started");
        EXPECT_TRUE(pump([&] { return started.IsConnected(); }));
        started.CreateRoom("1777", net::RoomOptions{4, true, {}});
        EXPECT_TRUE(pump([&] { return started.InRoom(); }));
        started.SetRoomOpen(false);
        pump([&] { return started.CurrentRoom() && !started.CurrentRoom()->isOpen; });
        thread = std::thread([this] {
            while (!stop) {
                for (auto& c : clients) c->Service(), c->Flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~RoomHolders() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

TEST(OnlinePlay, ARoomThatCannotBeHadEndsTheRunWithTheConnectingScreensWordsAndExitCode1) {
    RoomServerThread server;
    ASSERT_NE(server.port(), 0);
    RoomHolders holders(server.port());
    // A port nobody answers on: one the system just handed out, closed again.
    int silentPort = 0;
    {
        RoomServerThread gone;
        silentPort = gone.port();
    }
    struct Case {
        const char* what;
        const char* room;
        bool create;
        int port;
        const char* message;
    };
    const Case cases[] = {
        {"no such room", "3999", false, server.port(), "kestrel: Room not found: room 3999 in EU"},
        {"a code that is taken", "1234", true, server.port(), "kestrel: Room code taken: room 1234 in EU"},
        {"a full room", "1234", false, server.port(), "kestrel: Room is full: room 1234 in EU"},
        {"a started mission", "1777", false, server.port(), "kestrel: Mission already started: room 1777 in EU"},
        {"no server", "1234", false, silentPort, "kestrel: Cannot reach the room server: EU at 127.0.0.1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir profile("kestrel-joiner");
        PlayOptions o = RoomOptions(profile, c.port, c.create, -1, false);
        o.room = c.room;
        o.seconds = 30;
        testing::internal::CaptureStderr();
        const auto start = Clock::now();
        const int rc = RunPlay(o);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Ended at the failure, not after the run's simulated seconds.
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0);
    }

    // From the menu's own buttons, an autoplay run asked for a report writes none and exits 1.
    test::TempDir profile("kestrel-menu-joiner");
    PlayOptions o;
    o.dataDir = std::getenv("KESTREL_DATA_DIR");
    o.headless = true;
    o.profileDir = profile.str();
    o.autoplay = true;
    o.timeLimit = 60;
    o.lobby = "join:3999";
    o.region = "EU";
    o.server = "127.0.0.1";
    o.port = server.port();
    o.report = (profile.path() / "report.json").string();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int rc = RunPlay(o);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("kestrel: Room not found: room 3999 in EU"), std::string::npos) << err;
    EXPECT_NE(err.find("typing the room code 3999"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(o.report));
    // In this process the log shares standard output; the report is the object that starts a line.
    const size_t report = out.find("{\n");
    ASSERT_NE(report, std::string::npos) << out;
    auto j = nlohmann::json::parse(out.substr(report), nullptr, false);
    ASSERT_TRUE(j.is_object()) << out;
    EXPECT_EQ(j["extracted"], false);
    EXPECT_FALSE(j.contains("map")) << "nothing was played: " << out;
}

TEST(OnlinePlay, AnOnlineRunThatNeverReachesItsRoomExits1) {
    // No server to answer: the run is still connecting when its half second is over.
    RoomServerThread server;
    ASSERT_NE(server.port(), 0);
    test::TempDir profile("kestrel-stuck");
    PlayOptions o = RoomOptions(profile, server.port(), true, 0, false);
    o.seconds = 0.5f;  // over before the room's answer can matter
    server.Stop();
    testing::internal::CaptureStderr();
    const int rc = RunPlay(o);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("kestrel: the run ended before it reached room 1234 in EU"), std::string::npos) << err;
}

TEST(OnlinePlay, AnAutoplayRunWhoseServerGoesAwayStillReportsTheMapItWasPlaying) {
    RoomServerThread server;
    ASSERT_NE(server.port(), 0);
    test::TempDir profile("kestrel-autoplay-host");
    PlayRun host(RoomOptions(profile, server.port(), true, 0, false));
    ASSERT_TRUE(host.session);
    AutoplayOptions options;
    options.seed = 3;
    AutoplayOperator op(host.world(), options);
    auto stepUntil = [&](const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!done() && !op.finished() && Clock::now() < deadline) {
            op.BeforeFrame();
            host.world().Frame(host.world().time().fixedDeltaTime());
            op.AfterFrame();
        }
        return done();
    };
    ASSERT_TRUE(stepUntil([&] {
        Manager* m = host.manager();
        return m && m->gameStart && m->PlayerOnLevel;
    }));
    // The lost connection takes the run back to the menu, which has no mission of its own.
    server.Stop();
    ASSERT_TRUE(stepUntil([&] { return host.watch->failed(); }));
    auto j = nlohmann::json::parse(op.Report().ToJson());
    EXPECT_EQ(j["map"], "Food Court") << j.dump();
    EXPECT_EQ(j["map_index"], 0) << j.dump();
    EXPECT_GT(j["hostiles_needed"].get<int>(), 0) << j.dump();
    EXPECT_EQ(j["extracted"], false);
    EXPECT_FALSE(j["failure"].is_null()) << j.dump();
}
