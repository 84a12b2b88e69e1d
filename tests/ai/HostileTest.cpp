// Hostiles from their real templates: sight, patrol, moving, hit points and counting, the shield,
// the melee swing, flashes, surrender and arrest.
#include <gtest/gtest.h>

#include <cmath>

#include "HostileFixture.h"
#include "ai/DetectObsParent.h"
#include "ai/EnemyDecoy.h"
#include "ai/EnemyNEW.h"
#include "ai/EnemyRagdoll.h"
#include "ai/NodeMovement.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "player/Player.h"
#include "player/SoundCamshakeRadius.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Each case changes one condition for a hostile at the origin facing +z. The 25 m cases are chosen
// to lie between the two sight distances, 20 m at night and 40 m by day, and the 15 m case lies
// inside both, so only the night setting can tell them apart.
TEST(Hostile, SeesAnOperatorInTheOpenNotBehindAWallNorBeyondItsReach) {
    struct Case {
        const char* what;
        Vec3 head;
        bool wall;
        int32_t night;
        bool seen;
    } cases[] = {
        {"near, in the open", {0, 1.6f, 5}, false, 0, true},
        {"near, behind a wall", {0, 1.6f, 5}, true, 0, false},
        {"far, by day", {1, 1.6f, 25}, false, 0, true},
        {"far, at night", {1, 1.6f, 25}, false, 1, false},
        {"middling, at night", {1, 1.6f, 15}, false, 1, true},
        {"behind its back", {0, 1.6f, -4}, false, 0, false},
    };
    for (const Case& c : cases) {
        HostilePeer p;
        json objects = Ground(c.night);
        objects.push_back(Hostile("H", "HostileSMG", {0, 0, 0}));
        objects.push_back(OperatorHead("Op", c.head));
        // The wall stands halfway to the head at z = 5 and spans y = 0 to 3, so it covers the line
        // to a head at 1.6 m; moving the head or raising it past the top would void the case.
        if (c.wall) objects.push_back(Block("Wall", {0, 1.5f, 2.5f}, {4, 3, 0.3f}));
        p.Load(objects);
        p.tw.RunFor(1.0f);
        EXPECT_EQ(p.AI("H").LockedOnPlayer, c.seen) << c.what;
        EXPECT_EQ(p.AI("H").SeeDistance, c.night ? 20.0f : 40.0f) << c.what;
    }
}

TEST(Hostile, HearsAShotWithinItsRadiusNotBeyondItNorThroughAWall) {
    struct Case {
        const char* what;
        float distance;
        bool wall;
        bool heard;
    } cases[] = {{"near", 6, false, true}, {"beyond the radius", 14, false, false}, {"behind a wall", 6, true, false}};
    for (const Case& c : cases) {
        HostilePeer p;
        json objects = Ground();
        // Patrol is off so that the hostile stays at the origin: the distances in the cases hold,
        // and a turn of its body can only come from the sound.
        objects.push_back(Hostile("H", "HostileSMG", {0, 0, 0}, {{"@EnemyAI/Can_Patrol", false}}));
        objects.push_back({{"name", "Shooter"}, {"transform", At({c.distance, 1.2f, 0})}, {"components", {{{"type", "SoundCamshakeRadius"}}}}});
        if (c.wall) objects.push_back(Block("Wall", {c.distance / 2, 1.5f, 0}, {0.3f, 4, 4}));
        p.Load(objects);
        p.tw.Step();
        // The alert has a radius of 10 m, so 6 m is inside it and 14 m outside. The look has to be
        // taken up within the single frame stepped afterwards.
        p.Get("Shooter").GetComponent<SoundCamshakeRadius>()->SoundAlert(10);
        p.tw.Step();
        EnemyAI& ai = p.AI("H");
        EXPECT_EQ(ai.IsLookingAt, c.heard) << c.what;
        if (c.heard) {
            EXPECT_EQ(ai.LookPos, (Vec3{c.distance, 1.2f, 0})) << c.what;
        }
        p.tw.RunFor(0.5f);
        const float yaw = p.Get("H").transform().eulerAngles().y;
        // The shooter stands along +x, a yaw of 90 degrees from the starting 0. The band from 20
        // to 120 accepts a turn still under way after half a second, but not a body left where it
        // was or one turned to the opposite side.
        EXPECT_EQ(yaw > 20.0f && yaw < 120.0f, c.heard) << c.what << ": turned to " << yaw;
    }
}

TEST(Hostile, PatrolsAroundTheNodeGraphWithoutTurningBack) {
    // Four nodes around a block that hides each corner from the opposite one.
    HostilePeer p;
    json objects = Ground();
    objects.push_back(Block("Block", {0, 1.5f, 0}, {6, 3, 6}));
    json nodes = json::array();
    for (auto [name, x, z] : {std::tuple{"A", 5, 5}, {"B", 5, -5}, {"C", -5, -5}, {"D", -5, 5}})
        nodes.push_back({{"name", name}, {"layer", "NodeMovement"}, {"transform", At({float(x), 0, float(z)})},
                         {"components", {{{"type", "NodeMovement"}}, {{"type", "SphereCollider"}, {"radius", 0.3}, {"isTrigger", true}}}}});
    objects.push_back({{"name", "Nodes"}, {"components", {{{"type", "NodeMovementGroup"}, {"doorwallfloorglass", {"Wall"}}}}}, {"children", nodes}});
    // It starts half a metre from A, which is why A must be the first node visited.
    objects.push_back(Hostile("H", "HostileSMG", {5, 0, 5.5f}));
    p.Load(objects);

    std::vector<std::string> visited;
    // 3000 frames of 20 ms make the minute. A name is stored only when it differs from the last
    // one stored, so standing at a node or having none adds nothing, and neighbouring letters of
    // the sequence are never equal.
    for (int i = 0; i < 60 * 50; ++i) {
        p.tw.Step();
        NodeMovement* cur = p.AI("H").curNode.get();
        if (cur && (visited.empty() || visited.back() != cur->gameObject().name)) visited.push_back(cur->gameObject().name);
    }
    ASSERT_GE(visited.size(), 5u) << "a lap in a minute";
    EXPECT_EQ(visited.front(), "A");
    // Each direction is written out twice so that a lap begun at any node is found as a substring:
    // "ADCB", the backward lap from A, starts at the fourth letter of the second string.
    const std::string ring = "ABCDABCD", back = "DCBADCBA";
    std::string seq;
    for (const std::string& n : visited) seq += n;
    EXPECT_TRUE(ring.find(seq.substr(0, 4)) != std::string::npos || back.find(seq.substr(0, 4)) != std::string::npos) << seq;
    // Equal letters two places apart, as in "ABA", mean it went to a node and straight back.
    for (size_t i = 2; i < seq.size(); ++i) EXPECT_NE(seq[i], seq[i - 2]) << "turned back: " << seq;
    // It holds the node it walks to and the one it came from, nothing else.
    int held = 0;
    for (const char* n : {"A", "B", "C", "D"}) held += p.Get(std::string("Nodes/") + n).GetComponent<NodeMovement>()->NodeOccupied;
    EXPECT_EQ(held, 2);
    Vec3 at = p.Get("H").transform().position();
    // On a side of its route, say at (5, 0), the sum is 5, while the middle of the block gives 0;
    // the block itself reaches 3 m out along each axis.
    EXPECT_GT(std::fabs(at.x) + std::fabs(at.z), 4.0f) << "walked around the block, not into it";
}

TEST(Hostile, AMoveOffTheMeshKeepsTheDestinationAndWarnsOnce) {
    HostilePeer p;
    json objects = Ground();
    objects.push_back(Hostile("H", "HostileSMG", {0, 0, 0}, {{"@EnemyAI/Can_Patrol", false}}));
    p.Load(objects);
    p.tw.Step();
    EnemyAI& ai = p.AI("H");
    ai.Move({6, 0, 0}, false);
    const Vec3 dest = p.Get("H").GetComponent<NavMeshAgent>()->destination();
    EXPECT_NEAR(dest.x, 6.0f, 0.3f);
    // The capture starts after the valid move, so it counts only what the two refused moves log.
    // The floor ends 20 m from the centre, which leaves both targets far outside the 3 m search.
    LogCapture log;
    ai.Move({60, 0, 60}, false);
    ai.Move({0, 0, 80}, false);
    EXPECT_EQ(log.Count("no navigation mesh within 3 m"), 1);
    // The comparison is exact because a refused move must not touch the destination at all, not
    // even set it to the nearest edge of the floor.
    EXPECT_EQ(p.Get("H").GetComponent<NavMeshAgent>()->destination(), dest);
    p.tw.RunFor(5.0f);
    EXPECT_NEAR(p.Get("H").transform().position().x, 6.0f, 0.5f) << "walked on to the old destination";
}

TEST(Hostile, HeadAndBodyCollidersLeadToItsHealthAndTheShieldCoversItsFront) {
    HostilePeer p;
    json objects = Ground();
    objects.push_back(Hostile("S", "HostileShield", {0, 0, 0}, {{"@EnemyAI/Can_Patrol", false}}));
    p.Load(objects);
    p.tw.RunFor(0.5f);
    PhysicsService& physics = *PhysicsService::Of(p.tw.world());
    EnemyHealth* health = &p.Health("S");
    // Gives the first object on the line, or null when nothing is hit. The EnemyMainCol layer is
    // taken out of the mask, so a collider on it cannot answer in place of the head, body or
    // shield.
    auto first = [&](Vec3 from, Vec3 to) -> GameObject* {
        RaycastHit hit;
        const int enemyMain = p.tw->layers().IndexOf("EnemyMainCol");
        LayerMask mask = LayerMask::Everything();
        mask.value &= ~(1u << enemyMain);
        return physics.Linecast(from, to, hit, mask) ? &hit.collider->gameObject() : nullptr;
    };
    const Vec3 headAt = p.AI("S").head.get()->transform().position() + Vec3{0, 0.1f, 0};
    // The line comes from the front, so reaching the head also shows that the shield does not
    // cover it.
    GameObject* head = first(headAt + Vec3{0, 0, 3}, headAt);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->tag, "EnemyHeadCollider");
    EXPECT_EQ(head->GetComponentInParent<EnemyHealth>(), health);
    GameObject* back = first({0, 1.3f, -3}, {0, 1.3f, 0});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->tag, "EnemyCollider");
    EXPECT_EQ(back->GetComponentInParent<EnemyHealth>(), health);
    // This is the mirror image of the line from behind, at the same height and ending at the same
    // point; only the side differs, and here the shield must be met before the body.
    GameObject* front = first({0, 1.3f, 3}, {0, 1.3f, 0});
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->tag, "EnemyShield") << front->name;
}

/// One standing hostile "H" of `kind`.
void LoadOne(HostilePeer& p, const std::string& kind, json overrides = json::object()) {
    // Written after the caller's overrides, so it wins over a patrol setting passed in.
    overrides["@EnemyAI/Can_Patrol"] = false;
    json objects = Ground();
    objects.push_back(Hostile("H", kind, {0, 0, 0}, overrides));
    p.Load(objects);
    p.tw.Step();
}
EnemyRagdoll* RagdollOf(HostilePeer& p) {
    // There is no such object before a death, so the result can be null and callers check it
    // first.
    GameObject* r = p.tw->Find("HostileRagdoll");
    return r ? r->GetComponent<EnemyRagdoll>() : nullptr;
}
// An empty reference counts as not shown, so a false result does not prove that the object exists.
bool Shown(const Ref<GameObject>& o) { return o.get() && o.get()->activeSelf(); }

TEST(HostileHealth, AHitOfExactlyTheRemainingHealthKillsOnceAndLeavesARagdollWithGunAndShield) {
    HostilePeer p;
    LoadOne(p, "HostileShield");
    EnemyHealth& h = p.Health("H");
    ASSERT_EQ(h.Health, 120.0f);
    // 120 - 60 leaves 60 and the next hit leaves exactly 0, which must already be death. The third
    // hit and the extra update then try to count the same kill again.
    h.GetDamage(60);
    EXPECT_FALSE(h.Dead);
    h.GetDamage(60);
    EXPECT_TRUE(h.Dead);
    h.GetDamage(60);
    h.UpdateHealth();
    EXPECT_EQ(p.manager().EnemiesKilled, 1);
    EXPECT_EQ(p.manager().EnemiesSurrenderedKilled, 0);
    EXPECT_EQ(p.daily(), std::vector<int32_t>{1});
    EXPECT_FALSE(p.tw->Find("H")) << "the living body is hidden";
    EnemyRagdoll* r = RagdollOf(p);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(Shown(r->Guns[3]));
    EXPECT_TRUE(Shown(r->Shield));
    EXPECT_FALSE(Shown(r->Guns[1]));
    p.tw.RunFor(3.5f);
    EXPECT_TRUE(r->rbs.front().get() == nullptr) << "bones frozen after 3 s";
}

TEST(HostileHealth, ASurrenderedHostileKilledByNinePelletsCountsOnce) {
    for (bool keepBody : {false, true}) {
        HostilePeer p;
        // The override is the inverse of keepBody, so the two passes cover a body that goes and
        // one that stays.
        LoadOne(p, "HostileShotgun", {{"@EnemyHealth/DisableRBs", !keepBody}});
        p.AI("H").SurrenderRPC(0);
        EnemyHealth& h = p.Health("H");
        // Nine hits of 15 add up to 135, or 270 when the body stays and is shot again. Only the
        // fatal hit may count; the pellets landing after it in the same frame must not.
        for (int pellet = 0; pellet < 9; ++pellet) h.GetDamage(15);
        if (keepBody)  // a frozen body stays and can be shot on
            for (int pellet = 0; pellet < 9; ++pellet) h.GetDamage(15);
        EXPECT_EQ(p.manager().EnemiesSurrenderedKilled, 1) << keepBody;
        // A surrendered hostile that was not arrested counts in both totals when killed, whereas
        // one that never surrendered adds to this one only.
        EXPECT_EQ(p.manager().EnemiesKilled, 1) << keepBody;
    }
}

TEST(HostileHealth, AnArrestCountsAsNeutralisedOnceAndALaterDeathAddsOnlyTheSurrenderedKill) {
    HostilePeer p;
    LoadOne(p, "HostileSMG");
    EnemyAI& ai = p.AI("H");
    ai.SurrenderRPC(0);
    EXPECT_TRUE(ai.IsSurrender);
    ai.GetFlashed(3);
    EXPECT_FALSE(ai.Flashed) << "a surrendered hostile ignores flashes";
    // Asked twice on purpose: the second call must add neither a neutralised hostile nor a daily
    // report.
    ai.SurrenderHandCuff();
    ai.SurrenderHandCuff();
    EXPECT_TRUE(ai.IsHandCuffed);
    EXPECT_EQ(p.manager().EnemiesKilled, 1);
    EXPECT_EQ(p.daily(), std::vector<int32_t>{4});
    EXPECT_FALSE(Shown(ai.SMGObjects.front()));
    // The arrest has already used up this hostile's place in EnemiesKilled, so the death raises
    // only the surrendered total and sends no report of type 1.
    p.Health("H").GetDamage(500);
    EXPECT_EQ(p.manager().EnemiesKilled, 1);
    EXPECT_EQ(p.manager().EnemiesSurrenderedKilled, 1);
    EXPECT_EQ(p.daily(), std::vector<int32_t>{4});
    EnemyRagdoll* r = RagdollOf(p);
    ASSERT_NE(r, nullptr);
    for (const Ref<GameObject>& gun : r->Guns) EXPECT_FALSE(Shown(gun)) << "an arrested hostile dropped its weapon";
}

TEST(Hostile, SurrenderIsRolledAtLockOnOnlyWhereTheMapAllowsAndOnlyOnce) {
    struct Case {
        const char* kind;
        int32_t level;
        bool canSurrender;
    } cases[] = {{"HostileSMG", 0, true}, {"HostileShotgun", 1, true}, {"HostileSMG", 3, false},
                 {"HostileShotgun", 9, false}, {"HostileAMG", 0, false}, {"HostileMelee", 0, false}};
    for (const Case& c : cases) {
        HostilePeer p;
        json objects = Ground();
        objects.push_back(Hostile("H", c.kind, {0, 0, 0}, {{"@EnemyAI/Can_Patrol", false}}));
        p.Load(objects);
        EnemyAI& ai = p.AI("H");
        // Levels 0 and 1 allow surrender and 3 and 9 do not, while the AMG and melee kinds refuse
        // it even on level 0.
        ai.UpdateLevel(c.level);
        EXPECT_EQ(ai.Can_Surrender, c.canSurrender) << c.kind << " on " << c.level;
    }
    // Sure to surrender when it spots an operator; back to fighting later, never again.
    HostilePeer p;
    json objects = Ground();
    objects.push_back(Hostile("H", "HostileSMG", {0, 0, 0}, {{"@EnemyAI/Can_Patrol", false}}));
    objects.push_back(OperatorHead("Op", {0, 1.6f, 6}));
    p.Load(objects);
    EnemyAI& ai = p.AI("H");
    ai.UpdateLevel(0);
    // A likelihood of 1 makes the roll certain whatever the random seed. It has to be set before
    // time runs, since the roll is made at the moment of locking on.
    ai.surrenderLikelihood = 1.0f;
    p.tw.RunFor(1.0f);
    ASSERT_TRUE(ai.IsSurrender);
    EXPECT_FALSE(ai.LockedOnPlayer);
    ai.StopSurrender();
    EXPECT_FALSE(ai.IsSurrender);
    // The operator is still in plain view 6 m ahead, so the hostile locks on again, and this
    // second lock-on must not bring another surrender.
    p.tw.RunFor(2.0f);
    EXPECT_TRUE(ai.LockedOnPlayer);
    EXPECT_FALSE(ai.IsSurrender) << "it surrenders at most once";
}

/// Hostile "H" of `kind` at the origin facing the operator "Operator", with its feet at `op`.
void LoadFacing(HostilePeer& p, const std::string& kind, Vec3 op, json overrides = json::object()) {
    overrides["@EnemyAI/Can_Patrol"] = false;
    // The range is marked as running by position in this array, so Ground must keep the Manager
    // object first and its Manager component first within it.
    json objects = Ground();
    // A range already running: the operator joins it instead of choosing a map.
    objects[0]["components"][0]["GameStarted"] = true;
    objects.push_back(Hostile("H", kind, {0, 0, 0}, overrides));
    // The operator's origin sits 1 m above its feet, hence the offset added to `op`.
    objects.push_back({{"name", "Operator"}, {"prefab", "Players/Operator"}, {"transform", At(op + Vec3{0, 1, 0})}});
    p.Load(objects);
}
Player& Op(HostilePeer& p) { return *p.Get("Operator").GetComponent<Player>(); }

TEST(HostileCombat, TheMeleeSwingReachesAnOperatorWithinItsStrikeDistanceOnly) {
    for (float distance : {2.4f, 5.0f}) {
        HostilePeer p;
        // Without chasing, the hostile cannot walk up to the operator 5 m away, so the gap stays
        // as set. It locks on in both cases, which shows that the miss comes from reach and not
        // from sight.
        LoadFacing(p, "HostileMelee", {0, 0, distance}, {{"@EnemyAI/CanChase", false}});
        p.tw.RunFor(4.0f);
        EXPECT_TRUE(p.AI("H").LockedOnPlayer) << distance;
        if (distance < 3.0f) EXPECT_LT(Op(p).health, 100) << distance;
        else EXPECT_EQ(Op(p).health, 100) << distance;
    }
}

TEST(HostileCombat, AFlashStopsABurstAndBlindsForItsTime) {
    HostilePeer p;
    LoadFacing(p, "HostileAMG", {0, 0, 8});
    EnemyAI& ai = p.AI("H");
    for (int i = 0; i < 200 && !ai.IsShooting; ++i) p.tw.Step();
    ASSERT_TRUE(ai.IsShooting) << "a burst within 4 s";
    const float ammo = ai.currentAmmo;
    // The checks follow the 3 s flash: 0.5 s and 2.5 s fall inside it, and 3.1 s just after it,
    // when the likelihood of surrender stands at 0.3. At 5.2 s that has dropped back to 0.1 and
    // the operator is found again.
    ai.GetFlashed(3);
    EXPECT_TRUE(ai.Flashed);
    EXPECT_FALSE(ai.LockedOnPlayer);
    p.tw.RunFor(0.5f);
    EXPECT_EQ(ai.currentAmmo, ammo) << "no shot after the flash";
    p.tw.RunFor(2.0f);
    EXPECT_TRUE(ai.Flashed);
    EXPECT_FALSE(ai.SeePlayer);
    p.tw.RunFor(0.6f);
    EXPECT_FALSE(ai.Flashed);
    EXPECT_EQ(ai.surrenderLikelihood, 0.3f);
    p.tw.RunFor(2.1f);
    EXPECT_EQ(ai.surrenderLikelihood, 0.1f);
    EXPECT_TRUE(ai.LockedOnPlayer) << "sees the operator again";
}

TEST(HostileCombat, ABurstFiresAllItsShotsPastAnEmptyMagazineThenReloadsFull) {
    HostilePeer p;
    LoadFacing(p, "HostileSMG", {0, 0, 8});
    EnemyAI& ai = p.AI("H");
    // Two rounds against a burst of six leave 2 - 6 = -4, since a burst is not cut short at zero.
    ai.currentAmmo = 2;
    ai.shots = 6;
    for (int i = 0; i < 250 && ai.currentAmmo > 0; ++i) p.tw.Step();
    // The first loop ends when the count reaches zero, with four shots of the burst still to come,
    // so a second wait is needed before the reload begins.
    for (int i = 0; i < 150 && !ai.IsReload; ++i) p.tw.Step();
    EXPECT_EQ(ai.currentAmmo, -4.0f);
    EXPECT_TRUE(ai.IsReload);
    Player& op = Op(p);
    op.gameObject().SetActive(false);  // gone from sight, so nothing is fired after
    p.tw.RunFor(ai.ReloadTime + 0.1f);
    // The reload sets the count to the full magazine; the four rounds overdrawn are not taken off
    // it.
    EXPECT_EQ(ai.currentAmmo, ai.MagSize);
    // Either a bullet has already struck or one is still in flight, as the moment of impact is not
    // fixed here.
    EXPECT_TRUE(op.health < 100 || p.Count("EnemyBullet") > 0) << "its bullets fly at the operator";
}

TEST(HostileCombat, TheFightingStopsWhenTheMissionEndsEvenMidBurst) {
    HostilePeer p;
    LoadFacing(p, "HostileSMG", {0, 0, 8});
    EnemyAI& ai = p.AI("H");
    ai.shots = 6;
    for (int i = 0; i < 200 && !ai.IsShooting; ++i) p.tw.Step();
    ASSERT_TRUE(ai.IsShooting) << "a burst within 4 s";
    // The mission ends as soon as the burst is seen to start, with no frame stepped before the
    // ammunition is noted, so any later shot of the six would show.
    p.manager().GameEnd = true;
    const float ammo = ai.currentAmmo;
    p.tw.RunFor(3.0f);
    EXPECT_EQ(ai.currentAmmo, ammo) << "no shot once the mission is over, the burst's rest included";
}

TEST(Decoy, FallsInAThirdOfASecondKeepsFallingWhenHitAgainAndRisesFromWhereItIs) {
    HostilePeer p;
    p.Load({{{"name", "Target"}, {"components", {{{"type", "EnemyDecoy"}}}}}});
    EnemyDecoy& d = *p.Get("Target").GetComponent<EnemyDecoy>();
    d.GetShotFrom({0, 1, -5});
    EXPECT_TRUE(d.Shot);
    p.tw.Step(8);  // 0.16 s: halfway
    d.GetShotFrom({0, 1, -5});
    // The fall takes a third of a second, so `t` gains 0.06 a frame and 8 frames give 0.48.
    EXPECT_NEAR(d.t, 0.48f, 0.01f);
    // Ten more frames would reach 1.08, which is held at 1, or 90 degrees. Had the second hit
    // restarted the fall, they would give only 0.6.
    p.tw.Step(10);
    EXPECT_EQ(d.rotation, 90.0f);
    EXPECT_NEAR(p.Get("Target").transform().localEulerAngles().x, 90.0f, 0.5f);
    p.tw.Step(8);  // down for good
    d.Shot = false;
    p.tw.Step(8);
    // 1 - 0.48 = 0.52 holds only if `t` stayed at 1 during the extra frames on the ground; the
    // next ten frames would pass zero, and it stops there.
    EXPECT_NEAR(d.t, 0.52f, 0.01f) << "rises from where it lay";
    p.tw.Step(10);
    EXPECT_EQ(d.t, 0.0f);
}

TEST(Watcher, TurnsTowardAHeadSeenForAFifthOfASecondAndForgetsItBehindAWall) {
    HostilePeer p;
    json objects = Ground();
    objects.push_back({{"id", "w"}, {"name", "Watcher"},
                       {"components", {{{"type", "DetectObsParent"}}, {{"type", "EnemyNEW"}, {"PlayerDetect", "#w"}, {"WallFloorMask", {"Wall"}}}}}});
    objects.push_back(OperatorHead("Op", {5, 1.6f, 5}));
    p.Load(objects);
    EnemyNEW& w = *p.Get("Watcher").GetComponent<EnemyNEW>();
    p.Get("Watcher").GetComponent<DetectObsParent>()->Object = &p.Get("Op");  // as a cast would leave it
    // Nine frames are 0.18 s, just short of the fifth of a second needed, so it must neither
    // report the head nor have begun to turn.
    p.tw.Step(9);
    EXPECT_FALSE(w.SeePlayer);
    EXPECT_NEAR(p.Get("Watcher").transform().eulerAngles().y, 0.0f, 0.01f);
    p.tw.RunFor(2.0f);
    EXPECT_TRUE(w.SeePlayer);
    EXPECT_NEAR(p.Get("Watcher").transform().eulerAngles().y, 45.0f, 1.0f);
    // The wall is centred on the midpoint of the line from the watcher to the head at (5, 5). It
    // is loaded additively so that both stay in the world.
    json wall = json::array({Block("Wall", {2.5f, 1.5f, 2.5f}, {3, 3, 0.2f})});
    auto r = p.tw.LoadScene(json{{"objects", wall}}, "Wall", LoadSceneMode::Additive);
    ASSERT_TRUE(r.ok()) << r.FirstError();
    p.tw.Step(2);
    EXPECT_FALSE(w.SeePlayer);
    // The timer returns to zero rather than pausing, so a head that reappears must be seen for the
    // full time again.
    EXPECT_EQ(w.SeeTimer, 0.0f);
}

} // namespace
