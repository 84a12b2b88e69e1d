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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <cxxabi.h>
#include <execinfo.h>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "GameSession.h"
#include "demo/autoplay/AutoplayOperator.h"
#include "mission/OfflineMenu.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace kestrel;

// --- Counting allocations (this binary only) ---
// Every heap allocation goes through malloc and its kin, whoever makes it: operator new (replaced
// below), Bullet's aligned allocator, SQLite, SDL. They are interposed here and handed to glibc's own.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gAllocations{0};

constexpr int kTraceDepth = 16;
constexpr int kTraceSamples = 1 << 16;
struct Trace {
    void* frames[kTraceDepth];
    int depth;
};
bool gTracing = false;
thread_local bool gInTrace = false;
Trace gTraces[kTraceSamples];
int gTraceCount = 0;

void Count() {
    if (!gCounting.load(std::memory_order_relaxed) || gInTrace) return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (gTracing && gTraceCount < kTraceSamples) {
        gInTrace = true; // backtrace may allocate on its first call
        Trace& t = gTraces[gTraceCount++];
        t.depth = backtrace(t.frames, kTraceDepth);
        gInTrace = false;
    }
}
} // namespace

extern "C" {
void* malloc(std::size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t align, std::size_t n) {
    Count();
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
    Count();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    Count();
    void* p = __libc_memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {
void* Allocate(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a) {
    if (void* p = memalign(static_cast<std::size_t>(a), n ? n : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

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

/// A frame backtrace_symbols could not name (a local or inlined function): "binary(+0x12) [0x...]".
/// addr2line names it from the debug or symbol tables, once per address.
std::string NameByAddr2line(const std::string& s) {
    static std::map<std::string, std::string> cache;
    auto open = s.find("(+"), close = s.find(')', open);
    if (open == std::string::npos || close == std::string::npos) return s;
    std::string binary = s.substr(0, open), offset = s.substr(open + 2, close - open - 2);
    auto [it, fresh] = cache.try_emplace(binary + offset, s);
    if (!fresh) return it->second;
    if (binary.find_first_of("'\"$`") != std::string::npos || offset.find_first_not_of("0123456789abcdefx") != std::string::npos)
        return s;
    std::string command = "addr2line -Cf -e '" + binary + "' " + offset + " 2>/dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[512];
        if (std::fgets(line, sizeof line, pipe) && line[0] != '?') {
            std::string name = line;
            name.erase(name.find_last_not_of("\n") + 1);
            it->second = name + " [local]";
        }
        ::pclose(pipe);
    }
    return it->second;
}

std::string Demangle(const char* symbol) {
    // "binary(mangled+0x12) [0x...]" -> the demangled name.
    std::string s = symbol;
    auto open = s.find('('), plus = s.find('+', open);
    if (open != std::string::npos && plus == open + 1) return NameByAddr2line(s);
    if (open == std::string::npos || plus == std::string::npos) return s;
    std::string mangled = s.substr(open + 1, plus - open - 1);
    int status = 0;
    char* d = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : mangled;
    std::free(d);
    return out;
}

void PrintTraces() {
    gTracing = false;
    std::map<std::string, int> sites;
    for (int i = 0; i < gTraceCount; ++i) {
        const Trace& t = gTraces[i];
        char** names = backtrace_symbols(t.frames, t.depth);
        std::string key;
        // Skip the counting frames and the allocators; keep the first few game and engine frames.
        int kept = 0;
        for (int f = 2; f < t.depth && kept < 7; ++f) {
            std::string n = Demangle(names[f]);
            // Judged by the function's own name, not its template arguments (std::allocator is everywhere).
            std::string fn = n.substr(0, n.find('('));
            if (fn.rfind("operator new", 0) == 0 || fn.find("allocat") != std::string::npos || fn.find("malloc") != std::string::npos ||
                fn.find("Alloc") != std::string::npos)
                continue;
            key += (kept ? "\n      <- " : "") + n.substr(0, 160);
            ++kept;
        }
        // Nothing but allocator frames: show the raw frames so the site can still be found.
        for (int f = 2; key.empty() && f < t.depth; ++f) key += (f > 2 ? "\n      <- " : "") + Demangle(names[f]).substr(0, 160);
        std::free(names);
        ++sites[key];
    }
    std::vector<std::pair<int, std::string>> sorted;
    for (auto& [k, n] : sites) sorted.push_back({n, k});
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("allocation sites (%d traced):\n", gTraceCount);
    for (size_t i = 0; i < sorted.size(); ++i) std::printf("  %5d  %s\n", sorted[i].first, sorted[i].second.c_str());
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

/// One run: a fresh session on the map, played to the end; appends its warm ticks.
bool PlayOnce(const Args& args, uint64_t seed, const std::filesystem::path& profile, std::vector<double>& ticks) {
    auto session = GameSession::Create({KESTREL_BENCH_DATA_DIR, seed, true, profile.string(), {}});
    if (!session) return false;
    World& world = session->world();
    std::string scene = args.scene;
    if (args.map >= 0) {
        // As `kestrel play --map` starts it: the launch keys, then the game scene loads the map.
        if (!session->profile() || world.sceneList().size() <= size_t(OfflineMenu::kGameScene)) {
            std::fprintf(stderr, "slice_bench: no profile or no game scene to play map %d in\n", args.map);
            return false;
        }
        OfflineMenu::WriteLaunchKeys(*session->profile(), args.map, args.night ? 1 : 0);
        scene = world.sceneList()[size_t(OfflineMenu::kGameScene)];
    }
    auto loaded = world.LoadSceneNow(scene);
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.FirstError().c_str());
        return false;
    }
    AutoplayOptions options;
    options.seed = seed;
    options.timeLimit = args.seconds;
    AutoplayOperator op(world, options);

    const float dt = world.time().fixedDeltaTime();
    const size_t before = ticks.size();
    while (!op.finished() && !world.quitRequested()) {
        op.BeforeFrame();
        const bool warm = world.time().time() >= args.warmup;
        gCounting.store(warm, std::memory_order_relaxed);
        auto t0 = std::chrono::steady_clock::now();
        world.Frame(dt);
        auto t1 = std::chrono::steady_clock::now();
        gCounting.store(false, std::memory_order_relaxed);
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
    AutoplayReport report = op.Report();
    world.Shutdown();
    std::printf("run: %s seed %llu, %zu ticks measured, %.1f s simulated, extracted %s, hostiles %d, intel %d\n",
                report.map.c_str(), static_cast<unsigned long long>(seed), ticks.size() - before,
                report.simulatedSeconds, report.extracted ? "yes" : "no", report.hostilesNeutralised, report.bags);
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
    gTracing = args.traceAllocs;
    int rc = 0;
    for (int r = 0; r < args.runs && rc == 0; ++r)
        if (!PlayOnce(args, args.seed + static_cast<uint64_t>(r), profile, ticks)) rc = 1;
    std::filesystem::remove_all(profile, ec);
    if (rc != 0 || ticks.empty()) {
        std::fprintf(stderr, "slice_bench: nothing was measured\n");
        return 1;
    }

    size_t over = static_cast<size_t>(std::count_if(ticks.begin(), ticks.end(), [](double ms) { return ms > 8.3; }));
    double allocsPerTick = static_cast<double>(gAllocations.load()) / static_cast<double>(ticks.size());
    std::printf("slice: %d run(s), %zu ticks after %.0f s of warm-up each\n", args.runs, ticks.size(), args.warmup);
    std::printf("slice_tick_p50_ms %.3f\n", Percentile(ticks, 0.50));
    std::printf("slice_tick_p99_ms %.3f\n", Percentile(ticks, 0.99));
    std::printf("slice_tick_max_ms %.3f\n", *std::max_element(ticks.begin(), ticks.end()));
    std::printf("slice_ticks_over_8_3ms %zu\n", over);
    std::printf("slice_allocations %llu\n", static_cast<unsigned long long>(gAllocations.load()));
    std::printf("ratio slice_tick_p99_ms %.3f\n", Percentile(ticks, 0.99));
    std::printf("ratio slice_allocs_per_tick %.3f\n", allocsPerTick);
    if (args.traceAllocs) PrintTraces();
    return 0;
}
