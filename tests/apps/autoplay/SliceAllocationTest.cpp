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
#include "player/Player.h"
#include "support/TempDir.h"

using namespace kestrel;

namespace {

struct SliceCase {
    uint64_t seed;
    bool night;
};

/// Which gadgets the run's operator spent.
struct GadgetsSpent {
    bool flashbang = false, charge = false;
};

/// Plays the map to its end; returns the allocations made inside ticks after `warmup` seconds.
uint64_t AllocationsInWarmTicks(const SliceCase& c, double warmup, std::string& out, GadgetsSpent* spent = nullptr) {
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
    // The kit as the mission handed it over, then what is left of it, read between ticks.
    Ref<Player> player;
    int32_t flashes = -1, charges = -1;
    while (!op.finished() && !world.quitRequested()) {
        op.BeforeFrame();
        diag::SetHeapCounting(world.time().time() >= warmup);
        world.Frame(dt);
        diag::SetHeapCounting(false);
        op.AfterFrame();
        if (!spent) continue;
        if (!player) player = world.FindObjectOfType<Player>();
        if (const Player* p = player.get(); p && !p->IsAction) {
            if (flashes < 0) flashes = p->FlashAmount, charges = p->Breach_Amount;
            spent->flashbang |= p->FlashAmount < flashes;
            spent->charge |= p->Breach_Amount < charges;
        }
    }
    out = op.Report().ToJson();
    world.Shutdown();
    return diag::HeapAllocations() - before;
}

} // namespace

TEST(SliceAllocations, WarmTicksOfFoodCourtAllocateNothingByDayOrNightWithTheGadgetsThrownAndBlown) {
    diag::SetHeapTracing(true);
    uint64_t total = 0;
    for (const SliceCase& c : {SliceCase{1, false}, SliceCase{2, true}}) {
        std::string report;
        const uint64_t n = AllocationsInWarmTicks(c, 20.0, report);
        EXPECT_EQ(n, 0u) << "seed " << c.seed << (c.night ? " night" : " day") << ": " << report;
        total += n;
    }
    // And runs until one has thrown a flashbang into a room and blown a door in with a charge: which
    // seed does it moves as the map and the operator change, the coverage must not.
    bool covered = false;
    for (uint64_t seed = 3; seed < 12 && !covered; ++seed) {
        std::string report;
        GadgetsSpent spent;
        const uint64_t n = AllocationsInWarmTicks({seed, false}, 20.0, report, &spent);
        EXPECT_EQ(n, 0u) << "seed " << seed << " day: " << report;
        total += n;
        covered = spent.flashbang && spent.charge;
    }
    EXPECT_TRUE(covered) << "no run threw a flashbang and blew a charge";
    if (total != 0) diag::PrintHeapSites(stderr);
}
