// The vertical slice in-process, as the slice benchmark plays it: once the mission is under way, a
// simulation tick makes no heap allocation at all, by anyone in the process. The allocation that
// creeps back in (a string built for a log line, a list that grows on a first death) fails here
// with the call stacks that made it, instead of waiting for someone to run the benchmark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GameSession.h"
#include "demo/autoplay/AutoplayOperator.h"
#include "frontend/ManagerMenu.h"
#include "platform/diag/HeapCounter.h"
#include "support/TempDir.h"

using namespace kestrel;

namespace {

struct SliceCase {
    uint64_t seed;
    bool night;
};

/// Plays the map to its end; returns the allocations made inside ticks after `warmup` seconds.
uint64_t AllocationsInWarmTicks(const SliceCase& c, double warmup, std::string& out) {
    test::TempDir profile("kestrel-slice-allocs");
    const char* data = std::getenv("KESTREL_DATA_DIR");
    auto session = GameSession::Create({data ? data : "data", c.seed, true, profile.path().string(), {}});
    if (!session || !session->profile()) {
        out = "no session";
        return ~0ull;
    }
    World& world = session->world();
    ManagerMenu::WriteLaunchKeys(*session->profile(), 0, c.night ? 1 : 0);
    auto loaded = world.LoadSceneNow(world.sceneList().at(size_t(ManagerMenu::kGameScene)));
    if (!loaded.ok()) {
        out = loaded.FirstError();
        return ~0ull;
    }
    AutoplayOptions options;
    options.seed = c.seed;
    options.timeLimit = 90.0;
    AutoplayOperator op(world, options);
    const uint64_t before = diag::HeapAllocations();
    const float dt = world.time().fixedDeltaTime();
    while (!op.finished() && !world.quitRequested()) {
        op.BeforeFrame();
        diag::SetHeapCounting(world.time().time() >= warmup);
        world.Frame(dt);
        diag::SetHeapCounting(false);
        op.AfterFrame();
    }
    out = op.Report().ToJson();
    world.Shutdown();
    return diag::HeapAllocations() - before;
}

} // namespace

TEST(SliceAllocations, WarmTicksOfFoodCourtAllocateNothingByDayOrNightWithTheGadgetsThrownAndBlown) {
    diag::SetHeapTracing(true);
    uint64_t total = 0;
    // Seed 3 throws a flashbang into a room and blows a door in with a charge before 40 s.
    for (const SliceCase& c : {SliceCase{1, false}, SliceCase{2, true}, SliceCase{3, false}}) {
        std::string report;
        const uint64_t n = AllocationsInWarmTicks(c, 20.0, report);
        EXPECT_EQ(n, 0u) << "seed " << c.seed << (c.night ? " night" : " day") << ": " << report;
        total += n;
    }
    if (total != 0) diag::PrintHeapSites(stderr);
}
