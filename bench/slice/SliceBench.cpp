// The playable slice headless: the game's session (the same services as `kestrel play`), a map
// (Food Court by default, started as `kestrel play --map 0` starts it), and the autoplay operator
// playing it to the end, for a few seeds. Times each simulation tick (one World::Frame of one fixed step;
// the operator's own thinking happens outside it, as a person's does) and counts the heap
// allocations made inside ticks (by anyone: the game, the engine, the libraries below) once the run
// has warmed up (the map loaded, the mission under way).
//
// Prints p50, p99 and the ticks over 8.3 ms, then `ratio slice_tick_p99_ms <ms>` and
// `ratio slice_allocs_per_tick <n>`. With --trace-allocs it lists where the counted allocations
// come from, heaviest first.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "GameSession.h"
#include "demo/autoplay/AutoplayOperator.h"
#include "frontend/ManagerMenu.h"
#include "mission/MissionReport.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/diag/HeapCounter.h"
#include "support/Measures.h"

using namespace kestrel;

namespace {

using bench::Percentile;

struct Args {
    std::string scene;
    int map = 0;
    bool night = false;
    uint64_t seed = 1;
    double seconds = 300.0;
    double warmup = 20.0;
    bool traceAllocs = false;
    int runs = 3; ///< seeds seed, seed+1, ...
};

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "slice_bench: %s needs a value\n", k.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (k == "--scene") {
            a.scene = next();
            a.map = -1;
        }
        else if (k == "--map") a.map = std::atoi(next());
        else if (k == "--night") a.night = true;
        else if (k == "--seed") a.seed = std::strtoull(next(), nullptr, 10);
        else if (k == "--seconds") a.seconds = std::atof(next());
        else if (k == "--warmup") a.warmup = std::atof(next());
        else if (k == "--runs") a.runs = std::max(1, std::atoi(next()));
        else if (k == "--trace-allocs") a.traceAllocs = true;
        else {
            std::fprintf(stderr, "usage: slice_bench [--map N [--night] | --scene NAME] [--seed N] [--runs N] [--seconds S] [--warmup S] [--trace-allocs]\n");
            std::exit(2);
        }
    }
    return a;
}

/// One run: a fresh session on the map, played to the end; appends its warm ticks.
bool PlayOnce(const Args& args, uint64_t seed, const std::filesystem::path& profile, std::vector<double>& ticks) {
    auto session = GameSession::Create({KESTREL_BENCH_DATA_DIR, seed, true, profile.string(), {}});
    if (!session) return false;
    World& world = session->world();
    std::string scene = args.scene;
    if (args.map >= 0) {
        // As `kestrel play --map` starts it: the launch keys, then the game scene loads the map.
        if (!session->profile() || world.sceneList().size() <= size_t(ManagerMenu::kGameScene)) {
            std::fprintf(stderr, "slice_bench: no profile or no game scene to play map %d in\n", args.map);
            return false;
        }
        ManagerMenu::WriteLaunchKeys(*session->profile(), args.map, args.night ? 1 : 0);
        scene = world.sceneList()[size_t(ManagerMenu::kGameScene)];
    }
    auto loaded = world.LoadSceneNow(scene);
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.FirstError().c_str());
        return false;
    }
    // As `kestrel play --autoplay` does, the run keeps the mission's report for its own.
    std::optional<MissionReport> mission;
    world.AddService<MissionReportService>([&mission](const MissionReport& r) {
        if (!mission) mission = r;
    });
    AutoplayOptions options;
    options.seed = seed;
    options.timeLimit = args.seconds;
    AutoplayOperator op(world, options);

    const float dt = world.time().fixedDeltaTime();
    const size_t before = ticks.size();
    while (!op.finished() && !world.quitRequested()) {
        op.BeforeFrame();
        const bool warm = world.time().time() >= args.warmup;
        diag::SetHeapCounting(warm);
        auto t0 = std::chrono::steady_clock::now();
        world.Frame(dt);
        auto t1 = std::chrono::steady_clock::now();
        diag::SetHeapCounting(false);
        if (warm) {
            double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
            ticks.push_back(ms);
            // Over budget: say when, so the spike can be found in the run.
            if (ms > 8.3)
                std::printf("slow tick: seed %llu at %.2f s simulated: %.2f ms (%s)\n",
                            static_cast<unsigned long long>(seed), world.time().time(), ms, op.phaseName());
        }
        op.AfterFrame();
    }
    const AutoplayReport report = op.Report();
    const double simulated = world.time().time();
    world.Shutdown();
    std::printf("run: %s seed %llu, %zu ticks measured, %.1f s simulated, extracted %s",
                mission ? mission->map.c_str() : scene.c_str(),
                static_cast<unsigned long long>(seed), ticks.size() - before, simulated,
                report.extracted ? "yes" : "no");
    if (mission) std::printf(", hostiles %d, intel %d\n", mission->hostilesNeutralized, mission->intelCollected);
    else std::printf(", no mission report\n");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Args args = Parse(argc, argv);
    log::SetLevel("warning");
    std::error_code ec;
    auto profile = std::filesystem::temp_directory_path(ec) / ("kestrel-slice-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(profile, ec);

    std::vector<double> ticks;
    ticks.reserve(static_cast<size_t>(args.runs * args.seconds / 0.02) + 16);
    diag::SetHeapTracing(args.traceAllocs);
    int rc = 0;
    for (int r = 0; r < args.runs && rc == 0; ++r)
        if (!PlayOnce(args, args.seed + static_cast<uint64_t>(r), profile, ticks)) rc = 1;
    std::filesystem::remove_all(profile, ec);
    if (rc != 0 || ticks.empty()) {
        std::fprintf(stderr, "slice_bench: nothing was measured\n");
        return 1;
    }

    size_t over = static_cast<size_t>(std::count_if(ticks.begin(), ticks.end(), [](double ms) { return ms > 8.3; }));
    double allocsPerTick = static_cast<double>(diag::HeapAllocations()) / static_cast<double>(ticks.size());
    std::printf("slice: %d run(s), %zu ticks after %.0f s of warm-up each\n", args.runs, ticks.size(), args.warmup);
    std::printf("slice_tick_p50_ms %.3f\n", Percentile(ticks, 0.50));
    std::printf("slice_tick_p99_ms %.3f\n", Percentile(ticks, 0.99));
    std::printf("slice_tick_max_ms %.3f\n", *std::max_element(ticks.begin(), ticks.end()));
    std::printf("slice_ticks_over_8_3ms %zu\n", over);
    std::printf("slice_allocations %llu\n", static_cast<unsigned long long>(diag::HeapAllocations()));
    std::printf("ratio slice_tick_p99_ms %.3f\n", Percentile(ticks, 0.99));
    std::printf("ratio slice_allocs_per_tick %.3f\n", allocsPerTick);
    if (args.traceAllocs) diag::PrintHeapSites(stdout);
    return 0;
}
