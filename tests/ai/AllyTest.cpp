// The AI teammate from its scene prefab on a small floor with a navigation mesh and real hostiles:
// placing and following, bursts and reloads, which hostile it engages, being flashed and downed,
// revivals until its lives run out, the ragdoll, and its breach charge and throws.
#include <gtest/gtest.h>

#include <cmath>

#include "HostileFixture.h"
#include "ai/AllyAI.h"
#include "ai/EnemyRagdoll.h"
#include "platform/nav/NavMeshAgent.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// The floor and controller of the hostile tests, with the masks the teammate's shots and throws use.
json AllyGround() {
    // The masks go into the first component of the first object that Ground() returns, so this
    // relies on the controller staying in that place.
    json g = Ground();
    json& m = g[0]["components"][0];
    m["WallFloorEnemyCollider"] = {"Wall", "Floor", "EnemyCollider", "EnemyHead"};
    m["WallFloorGlassAllSolids"] = {"Wall", "Floor"};
    m["EnemyMainLayer"] = {"EnemyMainCol"};
    return g;
}

/// The player it follows: a marker the test moves.
json PlayerMarker(Vec3 at) { return {{"name", "P"}, {"transform", At(at)}}; }

// Fixture around one hostile-test peer. Setup must run first in each test, because the accessors
// dereference what they look up by name.
struct Ally : ::testing::Test {
    HostilePeer p;

    /// Loads the floor, the player marker at `player`, the teammate and `extra`, places the teammate
    /// at `at` under the player's command and lets it settle.
    void Setup(Vec3 at, Vec3 player, json extra = json::array()) {
        json objects = AllyGround();
        objects.push_back(PlayerMarker(player));
        objects.push_back({{"name", "Ally"}, {"prefab", "Teammate"}, {"transform", At(at)}});
        for (const json& e : extra) objects.push_back(e);
        p.Load(objects);
        // One step runs before the teammate is touched, and another after the placing, so a test
        // starts from a teammate that has already had a frame at its spot.
        p.tw.Step();
        ally().player = &p.Get("P");
        ally().Teleport(at);
        p.tw.Step();
    }
    AllyAI& ally() { return *p.Get("Ally").GetComponent<AllyAI>(); }
    Vec3 pos() { return p.Get("Ally").transform().position(); }
    // Distance on the floor plane; height is left out, so a marker raised off the floor does not
    // count as farther away.
    float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(Ally, FollowsThePlayerOnTheMeshAndHoldsOrMovesOnCommand) {
    Setup({0, 0, -10}, {0, 0, -10});
    ASSERT_NE(ally().agent.get(), nullptr) << "placed, it walks with an agent";
    EXPECT_EQ(ally().currentState, AllyState::IsFollow);
    // The player jumps from (0, -10) to (8, 5), 17 m away, so the teammate has to walk there and
    // cannot pass by standing still.
    p.Get("P").transform().SetPosition({8, 0, 5});
    p.tw.RunFor(8.0f);
    const float d = Flat(pos(), {8, 0, 5});
    EXPECT_LT(d, 3.0f) << "it keeps close";
    EXPECT_GT(d, 1.0f) << "without standing on the player";

    ally().Stop();
    const Vec3 held = pos();
    // The marker goes about 20 m off; a teammate still following would leave its spot well within
    // the 3 s.
    p.Get("P").transform().SetPosition({-8, 0, -8});
    p.tw.RunFor(3.0f);
    EXPECT_LT(Flat(pos(), held), 0.5f) << "stopped, it stays";
    EXPECT_EQ(ally().currentState, AllyState::IsIdle);

    ally().Move({5, 0, -5});
    EXPECT_EQ(ally().currentState, AllyState::IsMove);
    p.tw.RunFor(6.0f);
    EXPECT_LT(Flat(pos(), {5, 0, -5}), 0.6f);
    EXPECT_EQ(ally().currentState, AllyState::IsIdle) << "arrived";
}

// The teammate may step to either side, so the check takes the absolute value of x.
TEST_F(Ally, StepsOutOfThePlayersLineOfFire) {
    // Standing still 4 m straight ahead of the player, in its aim.
    Setup({0, 0, 4}, {0, 0, 0});
    // Stopping first and then ordering a follow makes the sidestep come from a fresh order given
    // while it stands in the way.
    ally().Stop();
    ally().currentState = AllyState::IsIdle;
    ally().Follow();
    p.tw.RunFor(2.0f);
    EXPECT_GT(std::fabs(pos().x), 0.9f) << "off the aim line, at x " << pos().x;
}

// From (0, -12) the hostile H1 is about 8.2 m away and H2 about 16.1 m, so the choice is clear.
// Both are invincible, so neither dies and ends the fight before the reload.
TEST_F(Ally, EngagesTheFartherOfTwoVisibleHostilesWithBurstsAndReloadsAnEmptyMagazine) {
    Setup({0, 0, -12}, {0, 0, -14},
          {Hostile("H1", "HostileSMG", {-2, 0, -4}, {{"@EnemyHealth/Invincible", true}}),
           Hostile("H2", "HostileSMG", {2, 0, 4}, {{"@EnemyHealth/Invincible", true}})});
    // Facing +z, both stand in its box.
    p.tw.RunFor(0.5f);
    ASSERT_TRUE(ally().InCombat);
    EXPECT_EQ(ally().currentEnemy.get(), &p.AI("H2")) << "the farther";

    // Two rounds run out early in the 3 s. A count above 2 afterwards can then only come from a
    // refill.
    ally().ammo = 2;
    p.tw.RunFor(3.0f);
    EXPECT_GE(ally().bursts, 1);
    EXPECT_GE(ally().reloads, 1) << "an empty magazine is reloaded in the fight";
    EXPECT_GT(ally().ammo, 2) << "refilled";
}

TEST_F(Ally, NeverTargetsNorHurtsASurrenderedHostile) {
    Setup({0, 0, -6}, {0, 0, -8}, {Hostile("H", "HostileSMG", {0, 0, 2})});
    // It gives up straight after the setup, before the 2 s in which the teammate would otherwise
    // engage it, 8 m straight ahead.
    p.AI("H").SurrenderRPC(-1);
    p.tw.RunFor(2.0f);
    EXPECT_FALSE(ally().InCombat);
    EXPECT_FLOAT_EQ(p.Health("H").Health, 100.0f);
}

TEST_F(Ally, ABurstHoldsFireWhileThePlayerStandsInTheWay) {
    Setup({0, 0, -6}, {0, 0, -3}, {Hostile("H", "HostileSMG", {0, 0, 6}, {{"@EnemyHealth/Invincible", true}})});
    // Setup put the marker at floor height. Raised to 1.4 m at the same x and z, it stands between
    // the teammate at z -6 and the hostile at z 6.
    p.Get("P").transform().SetPosition({0, 1.4f, -3});
    p.tw.RunFor(2.0f);
    // Being in combat with no shot fired shows that it sees the hostile and holds back, rather
    // than having found no target.
    EXPECT_TRUE(ally().InCombat);
    EXPECT_EQ(ally().shotsFired, 0);
    p.Get("P").transform().SetPosition({4, 1.0f, -6});
    p.tw.RunFor(2.0f);
    EXPECT_GT(ally().shotsFired, 0);
}

// Each downing costs one life and each revival restores 75 health. With two lives, for example,
// the teammate is downed and revived twice, and the third hit removes it.
TEST_F(Ally, IsDownedAndRevivedUntilItsLivesRunOutAndThenLeavesARagdoll) {
    Setup({0, 0, -6}, {0, 0, -8});
    const int lives = ally().Lives;
    ASSERT_GT(lives, 0);
    for (int i = 0; i < lives; ++i) {
        ally().TakeDamage(1000, {0, 1, 0});
        EXPECT_TRUE(ally().Downed) << i;
        EXPECT_TRUE(ally().reviveVolume->activeSelf()) << "a reviver can find it";
        // The order is given while it is down and must leave the state alone; the revival follows
        // in the same frame, so no time passes in between.
        ally().Move({5, 0, 5});
        EXPECT_NE(ally().currentState, AllyState::IsMove) << "no orders while down";
        ally().Revive();
        EXPECT_FALSE(ally().Downed);
        EXPECT_EQ(ally().AllyHealth, 75);
        EXPECT_FALSE(ally().reviveVolume->activeSelf());
    }
    EXPECT_EQ(ally().Lives, 0);
    ally().TakeDamage(1000, {0, 1, 0});
    p.tw.Step();
    // Looked up with Find, since ally() would dereference an object that is expected to be gone.
    EXPECT_EQ(p.tw->Find("Ally"), nullptr) << "gone after its last life";
    EXPECT_EQ(p.Count("TeammateRagdoll"), 1);
}

// Being flashed and being downed share the flag IsDownedOrFlashed, so the end of a flash must not
// clear it for a teammate that went down in the meantime.
TEST_F(Ally, AFlashBlindsItForItsTimeButATeammateDownedWhileBlindedStaysDownAndCanBeRevived) {
    Setup({0, 0, -6}, {0, 0, -8});
    ally().GetFlashed(1.0f);
    EXPECT_TRUE(ally().IsDownedOrFlashed);
    p.tw.RunFor(1.1f);
    EXPECT_FALSE(ally().IsDownedOrFlashed) << "the flash wears off";

    const int lives = ally().Lives;
    ally().GetFlashed(1.0f);
    ally().TakeDamage(1000, {0, 1, 0});
    EXPECT_TRUE(ally().Downed) << "down, not left merely blinded";
    EXPECT_EQ(ally().Lives, lives - 1);
    // The flash lasts 1 s, so 1.5 s carries the test past its end while the teammate is still
    // down.
    p.tw.RunFor(1.5f);
    EXPECT_TRUE(ally().IsDownedOrFlashed) << "the flash's end does not stand it up";
    ally().Revive();
    EXPECT_FALSE(ally().IsDownedOrFlashed);
}

TEST_F(Ally, TheBreachOrderPlacesAChargeAndASecondOrderDetonatesItEvenAimedAtNothing) {
    Setup({0, 0, -4}, {0, 0, -6}, {Block("Wall", {0, 1.5f, 0}, {6, 3, 0.3f})});
    ally().allystats.Gadget2 = AllyStats::Gadgets::Breach;
    ally().allystats.gadgetAmount2 = 1;
    // The wall is 0.3 m thick around z 0, so its near face is at z -0.15. The point at -0.17 lies
    // 2 cm in front of it, with the normal facing the teammate.
    ally().PlaceBreach({0, 1.0f, -0.17f}, {0, 0, -1}, 2);
    EXPECT_TRUE(ally().PlacingBreach);
    p.tw.RunFor(5.0f);
    ASSERT_TRUE(ally().BreachPlaced);
    EXPECT_EQ(ally().allystats.gadgetAmount2, 0);
    GameObject* charge = ally().currentBreach.get();
    ASSERT_NE(charge, nullptr);

    // The same call with a zero point and normal now detonates. The gadget count is already 0, so
    // the second order must not depend on a use being left.
    ally().PlaceBreach({}, {}, 2);
    // The charge must still exist 0.7 s after the order and be gone by 2.2 s, which brackets the
    // delay without pinning the exact frame.
    p.tw.RunFor(0.7f);
    EXPECT_TRUE(ally().currentBreach.get()) << "0.8 s after the order";
    p.tw.RunFor(1.5f);
    EXPECT_FALSE(ally().BreachPlaced);
    EXPECT_FALSE(ally().currentBreach.get());
}

// The wall spans x -2 to 2 and blocks the straight line from the teammate to the target. From the
// player's spot at (6, -4) the line to (0, 4) crosses z 0 at x 3, past the wall's end, so the
// throw is clear there.
TEST_F(Ally, AThrowAtAPointItCannotSeeWalksToThePlayerFirstAndSpendsOneUse) {
    Setup({0, 0, -4}, {6, 0, -4}, {Block("Wall", {0, 1.5f, 0}, {4, 3, 0.3f})});
    ally().allystats.gadgetAmount1 = 1;
    ally().ThrowFlash({0, 0, 4}, {0, 1, 0}, static_cast<int32_t>(AllyThrowable::Flashbang), 1);
    EXPECT_TRUE(ally().MovingToFlash);
    p.tw.RunFor(2.2f);
    EXPECT_LT(Flat(pos(), {6, 0, -4}), 0.5f) << "at the player's spot";
    EXPECT_TRUE(ally().ThrowingFlash) << "then it throws";
    p.tw.RunFor(1.0f);
    EXPECT_EQ(ally().allystats.gadgetAmount1, 0) << "thrown";

    // With no use left the order is refused at once, before any walking starts.
    ally().ThrowFlash({0, 0, 4}, {0, 1, 0}, static_cast<int32_t>(AllyThrowable::Flashbang), 1);
    EXPECT_FALSE(ally().MovingToFlash) << "out of that gadget";
}

} // namespace
