// The host's simulation tick at full load: the largest map (Food Court) played by four peers in one
// process, each a whole game session (`kestrel play --room` as it builds one) with the autoplay
// operator and the developer kit, meeting in a room of a kestrel-rooms process on a free loopback
// port; then the same map offline, where the teammate joins the operator. Only the host's ticks are
// timed and only they count heap allocations (every malloc in the process while a host tick runs,
// from whoever: the game, the engine, ENet, the libraries); the server's process counts apart.
//
// Prints p50, p99 and the ticks over 8 ms of each part, then `ratio host_tick_p99_ms <ms>` (the
// worse part's), `ratio host_ticks_over_8ms <n>` and `ratio host_allocs_per_tick <n>` (both parts).
// With --trace-allocs it lists where the counted allocations come from, heaviest first.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PlayCommand.h"
#include "RoomRunWatch.h"
#include "common/MissionHub.h"
#include "demo/autoplay/AutoplayOperator.h"
#include "mission/MissionReport.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/diag/HeapCounter.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "rooms/RoomServerProcess.h"
#include "support/Measures.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {

using bench::Percentile;

constexpr int kPeers = 4;
/// The budget of a tick at 120 frames a second, in ms.
constexpr double kSlowMs = 8.0;

struct Args {
    int map = 0;
    uint64_t seed = 7;
    double seconds = 300.0;
    double warmup = 20.0;
    bool traceAllocs = false;
    int runs = 3;  ///< four-peer missions, seeds seed, seed+10, ...
};

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "host_bench: %s needs a value\n", k.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (k == "--map") a.map = std::atoi(next());
        else if (k == "--seed") a.seed = std::strtoull(next(), nullptr, 10);
        else if (k == "--seconds") a.seconds = std::atof(next());
        else if (k == "--warmup") a.warmup = std::atof(next());
        else if (k == "--runs") a.runs = std::max(1, std::atoi(next()));
        else if (k == "--trace-allocs") a.traceAllocs = true;
        else {
            std::fprintf(stderr, "usage: host_bench [--map N] [--seed N] [--runs N] [--seconds S] [--warmup S] [--trace-allocs]\n");
            std::exit(2);
        }
    }
    return a;
}

/// One game as `kestrel play --autoplay --kit` runs it, stepped by the bench.
struct Peer {
    std::filesystem::path profile;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<RoomRunWatch> watch;
    std::unique_ptr<AutoplayOperator> op;
    std::optional<MissionReport> mission;

    bool Start(const PlayOptions& options) {
        std::error_code ec;
        std::filesystem::create_directories(options.profileDir, ec);
        profile = options.profileDir;
        session = CreatePlaySession(options);
        if (!session) return false;
        World& w = session->world();
        w.AddSceneLoadedListener([&w](Scene&) {
            std::vector<MissionHub*> hubs;
            w.FindObjectsOfType(hubs, true);
            for (MissionHub* hub : hubs) hub->TestingAbilities = true;
        });
        int rc = 0;
        const std::string scene = PrepareScene(*session, options, rc);
        if (scene.empty()) return false;
        if (!options.room.empty()) watch = std::make_unique<RoomRunWatch>(*session, true);
        auto loaded = w.LoadSceneNow(scene);
        if (!loaded.ok()) {
            std::fprintf(stderr, "%s\n", loaded.FirstError().c_str());
            return false;
        }
        w.AddService<MissionReportService>([this](const MissionReport& r) {
            if (!mission) mission = r;
        });
        AutoplayOptions a;
        a.seed = options.seed;
        a.timeLimit = options.timeLimit;
        a.waitForPlayers = options.players;
        op = std::make_unique<AutoplayOperator>(w, a);
        return true;
    }
    World& world() { return session->world(); }
    bool done() { return !session || op->finished() || world().quitRequested(); }
    ~Peer() {
        // What refers to the world goes before it does.
        op.reset();
        watch.reset();
        if (session) session->world().Shutdown();
        session.reset();
        std::error_code ec;
        if (!profile.empty()) std::filesystem::remove_all(profile, ec);
    }
};

struct Part {
    const char* name;
    std::vector<double> ticks;
    uint64_t allocations = 0;
};

/// Steps every peer once a frame until the host's run ends; times the host's warm ticks into `part`.
void Play(std::vector<std::unique_ptr<Peer>>& peers, const Args& args, Part& part) {
    Peer& host = *peers.front();
    const float dt = host.world().time().fixedDeltaTime();
    const uint64_t before = diag::HeapAllocations();
    const size_t ticksBefore = part.ticks.size();
    while (!host.done()) {
        for (auto& p : peers) {
            if (p->done()) continue;
            p->op->BeforeFrame();
            const bool measured = p.get() == &host && p->world().time().time() >= args.warmup;
            diag::SetHeapCounting(measured);
            auto t0 = Clock::now();
            p->world().Frame(dt);
            auto t1 = Clock::now();
            diag::SetHeapCounting(false);
            if (measured) {
                const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
                part.ticks.push_back(ms);
                if (ms > kSlowMs)
                    std::printf("slow tick: %s at %.2f s simulated: %.2f ms (%s)\n", part.name,
                                p->world().time().time(), ms, p->op->phaseName());
            }
            p->op->AfterFrame();
        }
    }
    part.allocations += diag::HeapAllocations() - before;
    const AutoplayReport report = host.op->Report();
    std::printf("%s: seed %llu, %zu host ticks measured, %.1f s simulated, extracted %s", part.name,
                static_cast<unsigned long long>(args.seed), part.ticks.size() - ticksBefore,
                host.world().time().time(), report.extracted ? "yes" : "no");
    if (host.mission)
        std::printf(", hostiles %d, intel %d", host.mission->hostilesNeutralized, host.mission->intelCollected);
    if (host.watch && host.watch->failed()) std::printf(", online run failed: %s", host.watch->reason().c_str());
    std::printf("\n");
}

PlayOptions BaseOptions(const Args& args, const std::filesystem::path& profile) {
    PlayOptions o;
    o.dataDir = KESTREL_BENCH_DATA_DIR;
    o.headless = true;
    o.autoplay = true;
    o.kit = true;
    o.seed = args.seed;
    o.timeLimit = static_cast<float>(args.seconds);
    o.profileDir = profile.string();
    o.map = args.map;
    return o;
}

bool PlayOnline(const Args& args, const std::filesystem::path& dir, Part& part) {
    bench::RoomServerProcess server(KESTREL_ROOMS_BIN, {"--log-level", "error"});
    if (server.port() == 0) return false;
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < kPeers; ++i) {
        PlayOptions o = BaseOptions(args, dir / ("peer" + std::to_string(i)));
        o.seed = args.seed + static_cast<uint64_t>(i);
        o.room = "4321";
        o.region = "EU";
        o.create = i == 0;
        o.server = "127.0.0.1";
        o.port = server.port();
        o.players = kPeers;
        if (i > 0) o.map = -1;
        peers.push_back(std::make_unique<Peer>());
        if (!peers.back()->Start(o)) return false;
        // The host's room first, so the others find it to join.
        if (i == 0) {
            auto* rooms = peers[0]->world().GetService<net::RoomService>();
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (rooms && !rooms->client().InRoom() && Clock::now() < deadline) {
                peers[0]->op->BeforeFrame();
                peers[0]->world().Frame(peers[0]->world().time().fixedDeltaTime());
                peers[0]->op->AfterFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!rooms || !rooms->client().InRoom()) {
                std::fprintf(stderr, "host_bench: the host never got into its room\n");
                return false;
            }
        }
    }
    Play(peers, args, part);
    const long serverKb = server.ResidentKb();
    peers.clear();
    std::printf("%s: room server %.2f s of CPU, %ld kB resident\n", part.name, server.CpuSeconds(), serverKb);
    return true;
}

bool PlayOffline(const Args& args, const std::filesystem::path& dir, Part& part) {
    std::vector<std::unique_ptr<Peer>> peers;
    peers.push_back(std::make_unique<Peer>());
    if (!peers.back()->Start(BaseOptions(args, dir / "offline"))) return false;
    Play(peers, args, part);
    return true;
}

void Print(const Part& p) {
    std::printf("%s: p50 %.3f ms, p99 %.3f ms, max %.3f ms, %zu over %.0f ms, %.3f allocations per tick\n", p.name,
                Percentile(p.ticks, 0.50), Percentile(p.ticks, 0.99),
                p.ticks.empty() ? 0.0 : *std::max_element(p.ticks.begin(), p.ticks.end()),
                static_cast<size_t>(std::count_if(p.ticks.begin(), p.ticks.end(), [](double ms) { return ms > kSlowMs; })),
                kSlowMs, p.ticks.empty() ? 0.0 : static_cast<double>(p.allocations) / static_cast<double>(p.ticks.size()));
}

} // namespace

int main(int argc, char** argv) {
    Args args = Parse(argc, argv);
    log::SetLevel("error");
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec) / ("kestrel-host-bench-" + std::to_string(::getpid()));
    diag::SetHeapTracing(args.traceAllocs);
    Part online{"four peers", {}, 0}, offline{"offline with teammate", {}, 0};
    bool ok = true;
    // A mission of four ends quickly, so several seeds give the percentile enough ticks.
    for (int r = 0; r < args.runs && ok; ++r) {
        Args run = args;
        run.seed = args.seed + 10 * static_cast<uint64_t>(r);
        ok = PlayOnline(run, dir, online);
    }
    ok = ok && PlayOffline(args, dir, offline);
    std::filesystem::remove_all(dir, ec);
    if (!ok || online.ticks.empty() || offline.ticks.empty()) {
        std::fprintf(stderr, "host_bench: nothing was measured\n");
        return 1;
    }
    Print(online);
    Print(offline);
    size_t over = 0, ticks = 0;
    for (const Part* p : {&online, &offline}) {
        over += static_cast<size_t>(std::count_if(p->ticks.begin(), p->ticks.end(), [](double ms) { return ms > kSlowMs; }));
        ticks += p->ticks.size();
    }
    std::printf("ratio host_tick_p99_ms %.3f\n", std::max(Percentile(online.ticks, 0.99), Percentile(offline.ticks, 0.99)));
    std::printf("ratio host_ticks_over_8ms %zu\n", over);
    std::printf("ratio host_allocs_per_tick %.3f\n",
                static_cast<double>(online.allocations + offline.allocations) / static_cast<double>(ticks));
    if (args.traceAllocs) diag::PrintHeapSites(stdout);
    return 0;
}
