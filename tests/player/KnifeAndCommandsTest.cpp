// The knife, arrests, the weapon switch and the teammate commands, driven through the operator's keys
// on the operator prefab with real hostiles, a trap and the teammate.
#include <gtest/gtest.h>

#include "OperatorFixture.h"
#include "ai/AllyAI.h"
#include "ai/EnemyAI.h"
#include "ai/EnemyHealth.h"
#include "support/DailyMissions.h"
#include "weapons/WireTrap.h"
#include "player/WeaponManager.h"
#include "platform/render/Camera.h"
#include "platform/nav/Navigation.h"
#include "platform/nav/StaticColliderSource.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Picks the daily mission placed in the scene by Scene(), whose reports Arrests() counts.
constexpr int kArrest = 4;

// The name is how ai() and hp() find the hostile again, so it has to be unique within a scene.
json HostileAt(const std::string& name, Vec3 at) {
    return {{"name", name}, {"prefab", "Enemies/HostileSMG"}, {"transform", {{"position", {at.x, at.y, at.z}}}}};
}

// Scene() has to run before the accessors are used: ai() and hp() look the hostile up by name and
// dereference the result without a null check, so the name must exist in the current world.
struct Knife : OperatorWorld {
    // The list is taken by value, so the added daily mission object never reaches the caller's
    // copy. Scene({}) passes a null value, which push_back turns into an array.
    void Scene(json extra) {
        extra.push_back(DailyMissions({kArrest}));
        Arena(extra);
        player().ReadyGun();
        tw.RunFor(1.0f); // the gun comes out
    }
    EnemyAI& ai(const std::string& name) { return *tw->Find(name)->GetComponent<EnemyAI>(); }
    EnemyHealth& hp(const std::string& name) { return *tw->Find(name)->GetComponent<EnemyHealth>(); }
    size_t Arrests() { return DailyReports(tw.world()).size(); }
};

// Cuffing counts as neutralising just like killing, so EnemiesKilled rises by one in both cases. A
// hostile that was dead already must not be counted a second time.
TEST_F(Knife, AStabCuffsASurrenderedHostileKillsAFightingOneAndLeavesADeadOneAlone) {
    struct Row {
        const char* what;
        std::function<void(EnemyAI&)> before;
        bool cuffed, dead;
        int32_t neutralised; ///< by the stab
    } rows[] = {
        {"surrendering", [](EnemyAI& a) { a.SurrenderRPC(-1); }, true, false, 1},
        {"fighting", [](EnemyAI&) {}, false, true, 1},
        {"dead", [](EnemyAI& a) { a.hp->GetDamage(200.0f); }, false, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene({HostileAt("H", {0, 0, 1.0f})});
        // Held through Ref rather than plain references because the hostile may be destroyed while
        // the world runs; get() is checked before either is read again.
        Ref<EnemyAI> a(&ai("H"));
        Ref<EnemyHealth> h(&hp("H"));
        row.before(*a.get());
        // Both baselines are taken after the row's preparation. The dead row has by then lost its
        // 200 health and been counted, so only what the stab itself adds is measured.
        const float healthBefore = h->Health;
        const int32_t killedBefore = manager().EnemiesKilled;
        // Tapped at once, before the half-second arrest check can find it.
        Tap(KeyCode::V);
        tw.RunFor(0.3f);
        ASSERT_TRUE(a.get() && h.get()) << "the body stays for its ragdoll's moment";
        EXPECT_EQ(a->IsHandCuffed, row.cuffed);
        EXPECT_EQ(h->Dead, row.dead);
        // A stab takes 150 from a fighting hostile and nothing from a cuffed or dead one. Health
        // is not floored at zero: this hostile starts at 100 and ends at -50.
        const float stab = row.cuffed || row.neutralised == 0 ? 0.0f : 150.0f;
        EXPECT_FLOAT_EQ(h->Health, healthBefore - stab);
        EXPECT_EQ(manager().EnemiesKilled - killedBefore, row.neutralised);
    }
}

TEST_F(Knife, RefusedWhileAiming) {
    Scene({HostileAt("H", {0, 0, 1.0f})});
    // Set after Scene() because the gun belongs to the newly built operator.
    gun().Aiming = true;
    Tap(KeyCode::V);
    tw.RunFor(0.3f);
    EXPECT_FLOAT_EQ(hp("H").Health, 100.0f);
}

TEST_F(Knife, ASurrenderedHostileInReachIsArrestedWithoutAKeyAndCountedOnce) {
    Scene({HostileAt("H", {0, 0, 1.0f})});
    ai("H").SurrenderRPC(-1);
    // Just longer than the half-second check interval, so at least one check falls inside it
    // whatever its phase.
    tw.RunFor(0.6f);
    EXPECT_TRUE(ai("H").IsHandCuffed) << "within half a second";
    // Later checks and a stab on the cuffed hostile add nothing.
    tw.RunFor(2.0f);
    // An arrest also raises EnemiesKilled, so both counters read 1. The 2 s before this cover
    // several more checks, any of which would push a count or a report past one if cuffed hostiles
    // were not skipped.
    EXPECT_EQ(manager().EnemiesArrested, 1);
    EXPECT_EQ(manager().EnemiesKilled, 1);
    EXPECT_EQ(Arrests(), 1u);
}

TEST_F(Knife, AStabDisarmsATrapStringAheadOrOnlyWithinItsReachInClearView) {
    // Adding the wire's own position to the offsets, the first string runs from x -0.7 to 0.7 at
    // eye height, 0.8 m ahead, so it crosses the line of sight. The second starts at (0.3, -0.7,
    // 1.0), about 1.26 m from the eye, and runs away to the right, so looking straight ahead
    // misses it.
    struct Row {
        const char* what;
        Vec3 offset; ///< of the trap's charge from the eye; its wire runs 1.4 m along +x, 0.15 m up
    } rows[] = {
        {"the string straight ahead", {-0.7f, -0.15f, 0.8f}},
        {"the string off the view, within the stab's sphere", {0.3f, -0.85f, 1.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scene({});
        const Vec3 eye = player().cam->transform().position();
        tw->InstantiateResource("Level/WireTrap", eye + row.offset);
        tw.Step();
        Tap(KeyCode::V);
        tw.RunFor(0.3f);
        WireTrap* trap = nullptr;
        for (WireTrap* t : tw->FindObjectsOfType<WireTrap>(true)) trap = t;
        ASSERT_NE(trap, nullptr);
        // Both flags are checked because a trap that went off would not count as disarmed.
        EXPECT_TRUE(trap->disabled);
        EXPECT_FALSE(trap->exploded);
    }
}

TEST_F(Knife, TheSwitchWaitsForTheMissionAndDuringAReloadBringsOutTheOtherGunUnloaded) {
    // Written before Scene() so that the operator is loaded with this gun as its second weapon.
    store->SetInt(profile_keys::CurrentSecondaryGun, 12);
    Scene({});
    manager().GameStarted = false;
    Tap(KeyCode::F);
    tw.RunFor(1.0f);
    EXPECT_EQ(player().wep->shownIndex, 0) << "refused before the mission starts";

    manager().GameStarted = true;
    gun().currentammo = 5;
    Tap(KeyCode::R);
    tw.RunFor(0.3f);
    ASSERT_TRUE(gun().Reloading);
    // Kept as a reference to the first gun so that the checks after the switch still read it,
    // whichever gun is current by then.
    GunScript& first = gun();
    Tap(KeyCode::F);
    tw.RunFor(1.5f);
    EXPECT_EQ(player().wep->shownIndex, 12);
    EXPECT_FALSE(first.Reloading) << "the reload went away with the gun";
    // Still the 5 rounds set before the reload: putting the gun away must cancel the refill, not
    // just hide it.
    EXPECT_FLOAT_EQ(first.currentammo, 5.0f) << "and did not fill the magazine";
    EXPECT_TRUE(player().currentGun->activeInHierarchy()) << "the other gun is out";
    EXPECT_FALSE(player().IsAction);
}

TEST_F(Knife, TheCommandKeysOrderThePlacedTeammate) {
    Scene({{{"name", "Ally"}, {"prefab", "Teammate"}, {"transform", {{"position", {2, 0, -2}}}}},
           Box("Wall", {0, 1.5f, 6}, {8, 3, 0.3f})});
    // Places the teammate and gives the operator its Ally reference, which the command keys act
    // on.
    player().TeleportAI({2, 0, -2});
    AllyAI* ally = player().Ally.get();
    ASSERT_NE(ally, nullptr);
    EXPECT_EQ(ally->player.get(), &op());
    struct Row {
        KeyCode key;
        std::function<bool(const AllyAI&)> obeyed;
        const char* what;
    } rows[] = {
        {KeyCode::U, [](const AllyAI& a) { return a.currentState == AllyState::IsMove; }, "move"},
        {KeyCode::I, [](const AllyAI& a) { return a.IsWatch && a.currentState == AllyState::IsIdle; }, "watch"},
        {KeyCode::O, [](const AllyAI& a) { return a.currentState == AllyState::IsFollow; }, "follow"},
        {KeyCode::K, [](const AllyAI& a) { return !a.IsWatch && a.currentState == AllyState::IsIdle; }, "stop"},
        // The first teammate's gadgets: a flashbang, then a grenade, thrown at the wall ahead.
        {KeyCode::P, [](const AllyAI& a) { return a.ThrowingFlash || a.MovingToFlash; }, "gadget 1"},
    };
    // The orders run in sequence on one teammate, so each must override the one before. Watch and
    // stop both end in IsIdle and differ only in IsWatch, which is why stop also checks that it
    // was cleared.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Tap(row.key);
        tw.RunFor(0.3f);
        EXPECT_TRUE(row.obeyed(*ally));
        // The order is checked early, while it is still under way; this longer run lets it play
        // out before the next key, and lets the flashbang leave the teammate's stock in the last
        // row.
        tw.RunFor(3.0f);
    }
    EXPECT_EQ(ally->allystats.gadgetAmount1, 0) << "one flashbang spent";
}

TEST_F(Knife, MoveAimedAtADoorSendsTheTeammateBelowTheDoorPointNotOutFromIt) {
    // Navigation for the teammate's walk; the source outlives every world of the test binary.
    static StaticColliderSource statics;
    tw->AddService<Navigation>().AddGeometrySource(statics);
    Scene({{{"name", "Ally"}, {"prefab", "Teammate"}, {"transform", {{"position", {2, 0, -2}}}}},
           {{"name", "Nav"}, {"components", {{{"type", "NavMeshSettings"}, {"layers", {"Floor"}}}}}},
           Box("Door", {0, 1.0f, 4.0f}, {1.2f, 2.0f, 0.1f}, "Door")});
    player().TeleportAI({2, 0, -2});
    Tap(KeyCode::U);
    // The straight path from (2, -2) to (0, 3.95) is about 6.3 m, so the teammate has to average
    // slightly over 1 m a second to arrive in time.
    tw.RunFor(6.0f);
    const Vec3 at = player().Ally->transform().position();
    // The door's face is at z 3.95: below it, not a metre out from it as for a wall.
    EXPECT_NEAR(at.z, 3.95f, 0.4f);
    // The 0.4 m tolerance is tighter than the metre of stand-off used for a wall, so stopping at z
    // 2.95 would fail.
    EXPECT_NEAR(at.x, 0.0f, 0.4f);
}

TEST_F(Knife, TheScriptedGesturesPutTheGunAwayForTheirTimeAndPlayTheirSign) {
    struct Row {
        const char* method;
        const char* state;
        float seconds; ///< until the gun is back
    } rows[] = {{"CoverEyes", "HandCovereyes", 2.3f}, {"HandFly", "HandFly", 10.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        Scene({});
        // The mission and the level events ask for them by name.
        ASSERT_TRUE(player().CallMethod(row.method));
        tw.RunFor(0.1f);
        EXPECT_TRUE(player().IsAction);
        EXPECT_TRUE(player().GadgetsAnim->GetCurrentStateInfo(0).IsName(row.state));
        // The two waits bracket the return of the gun by 0.2 s on either side: for 2.3 s, the
        // operator must still be busy at 2.1 s and free at 2.5 s.
        tw.RunFor(row.seconds - 0.3f);
        EXPECT_TRUE(player().IsAction) << "still signing";
        tw.RunFor(0.4f);
        EXPECT_FALSE(player().IsAction) << "the gun is back";
    }
}

} // namespace
