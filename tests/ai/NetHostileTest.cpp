// A hostile on two peers of a loopback room: the host decides, the guest follows the remote calls, and
// hits, surrender, arrest and death end the same on both, each counted once.
#include <gtest/gtest.h>

#include "HostileFixture.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshAgent.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct TwoPeers : ::testing::Test {
    HostileRoom room;
    HostilePeer* host = nullptr;
    HostilePeer* guest = nullptr;

    void SetUp() override {
        host = &room.Join("host");
        guest = &room.Join("guest");
        ASSERT_TRUE(host->rooms->client().IsMasterClient());
        for (HostilePeer* p : {host, guest}) {
            json objects = Ground();
            objects.push_back(Hostile("H", "HostileSMG", {0, 0, 0}, {{"@EnemyAI/Can_Patrol", false}}, 50));
            objects.push_back(OperatorHead("Op", {0, 1.6f, -20}));  // behind it, unseen
            p->Load(objects);
        }
        room.Run(2);
    }
    void OperatorAt(Vec3 at) {
        for (HostilePeer* p : {host, guest}) p->Get("Op").transform().SetPosition(at);
    }
};

TEST_F(TwoPeers, OnlyTheHostLocksOnAndMovesWhileLooksAndFlashesFromTheGuestReachIt) {
    EnemyAI& mine = host->AI("H");
    EnemyAI& theirs = guest->AI("H");
    OperatorAt({0, 1.6f, 6});
    room.Run(50);
    EXPECT_TRUE(mine.LockedOnPlayer);
    EXPECT_FALSE(theirs.LockedOnPlayer) << "the guest decides nothing";
    EXPECT_FALSE(guest->Get("H").GetComponent<NavMeshAgent>()->enabled());
    theirs.Move({5, 0, 0}, false);
    EXPECT_FALSE(theirs.Moving);
    // The host's walk reaches the guest with the pose: its body walks and its footsteps play there too.
    OperatorAt({60, 1.6f, -60});  // far out of sight
    ASSERT_TRUE(room.RunUntil([&] { return !mine.LockedOnPlayer; }, 100));
    mine.Move({6, 0, 6}, false);
    Animator& guestBody = *theirs.anim.get();
    ASSERT_TRUE(room.RunUntil([&] { return guestBody.GetBool("Walk"); }, 50));
    ASSERT_TRUE(room.RunUntil([&] { return guest->Get("H").transform().position().x > 1.0f; }, 150));
    ASSERT_TRUE(room.RunUntil([&] { return !guestBody.GetBool("Walk"); }, 300)) << "stops walking when the host's does";
    OperatorAt({0, 1.6f, 6});
    room.Run(50);

    // The guest's flash reaches both copies; when it ends the host finds the operator again.
    theirs.GetFlashed(1.0f);
    ASSERT_TRUE(room.RunUntil([&] { return mine.Flashed; }, 10));
    EXPECT_TRUE(theirs.Flashed);
    EXPECT_FALSE(mine.LockedOnPlayer);
    ASSERT_TRUE(room.RunUntil([&] { return !mine.Flashed && !theirs.Flashed; }, 70));

    // A look request from the guest is decided by the host (it is not locked on now: the operator hid).
    OperatorAt({0, 1.6f, -20});
    ASSERT_TRUE(room.RunUntil([&] { return !mine.LockedOnPlayer && !mine.IsLookingAround; }, 300));
    theirs.LookAt({4, 1.5f, 4}, 2);
    ASSERT_TRUE(room.RunUntil([&] { return mine.IsLookingAt; }, 10));
    EXPECT_FALSE(theirs.IsLookingAt);
    EXPECT_EQ(mine.LookPos, (Vec3{4, 1.5f, 4}));
}

TEST_F(TwoPeers, SurrenderArrestAndDeathEndAlikeOnBothAndCountOnce) {
    EnemyAI& mine = host->AI("H");
    EnemyAI& theirs = guest->AI("H");
    for (EnemyAI* ai : {&mine, &theirs}) ai->UpdateLevel(0);
    mine.surrenderLikelihood = 1.0f;
    OperatorAt({0, 1.6f, 6});
    ASSERT_TRUE(room.RunUntil([&] { return mine.IsSurrender && theirs.IsSurrender; }, 100));

    // The guest arrests it; both count one neutralised hostile, however often the arrest is asked.
    theirs.SurrenderHandCuff();
    theirs.SurrenderHandCuff();
    ASSERT_TRUE(room.RunUntil([&] { return mine.IsHandCuffed; }, 10));
    room.Run(5);
    EXPECT_TRUE(theirs.IsHandCuffed);
    for (HostilePeer* p : {host, guest}) EXPECT_EQ(p->manager().EnemiesKilled, 1);

    // The guest then shoots it with a shotgun: dead on both, counted as a surrendered kill by the
    // shooter only, and not again as a kill.
    EnemyHealth& hostHealth = host->Health("H");
    EnemyHealth& guestHealth = guest->Health("H");
    for (int pellet = 0; pellet < 9; ++pellet) guestHealth.GetDamage(15);
    ASSERT_TRUE(room.RunUntil([&] { return hostHealth.Dead; }, 10));
    EXPECT_TRUE(guestHealth.Dead);
    EXPECT_EQ(hostHealth.Health, guestHealth.Health);
    EXPECT_EQ(guest->manager().EnemiesSurrenderedKilled, 1);
    EXPECT_EQ(host->manager().EnemiesSurrenderedKilled, 0);
    for (HostilePeer* p : {host, guest}) {
        EXPECT_EQ(p->manager().EnemiesKilled, 1);
        EXPECT_EQ(p->Count("HostileRagdoll"), 1);
    }
}

TEST_F(TwoPeers, AHeadAndABodyHitFromEitherPeerKillOnBothAndCountOneKillEach) {
    EnemyHealth& hostHealth = host->Health("H");
    EnemyHealth& guestHealth = guest->Health("H");
    guestHealth.GetDamage(30);  // a body hit on the guest
    room.Run(3);
    EXPECT_EQ(hostHealth.Health, 70.0f);
    hostHealth.GetDamage(450);  // a head hit on the host
    room.Run(3);
    for (HostilePeer* p : {host, guest}) {
        EXPECT_EQ(p->manager().EnemiesKilled, 1);
        EXPECT_EQ(p->manager().EnemiesSurrenderedKilled, 0);
        EXPECT_EQ(p->daily(), std::vector<int32_t>{1});
    }
    EXPECT_TRUE(guestHealth.Dead);
}

} // namespace

TEST_F(TwoPeers, AHostileTakenOverWhenTheHostLeavesWalksOnForTheNewHost) {
    EnemyAI& theirs = guest->AI("H");
    NavMeshAgent& agent = *guest->Get("H").GetComponent<NavMeshAgent>();
    ASSERT_FALSE(agent.enabled());
    LogCapture log;
    host->rooms->client().LeaveRoom();
    ASSERT_TRUE(room.RunUntil([&] { return guest->rooms->client().IsMasterClient(); }, 50));
    room.Run(5);
    EXPECT_TRUE(agent.enabled()) << "the new host moves it";
    theirs.Move({6, 0, 6}, false);
    EXPECT_TRUE(room.RunUntil([&] { return guest->Get("H").transform().position().x > 1.0f; }, 200))
        << "it walks for the new host";
    EXPECT_EQ(log.Count("while the agent is disabled"), 0);
}
