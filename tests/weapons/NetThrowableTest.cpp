// A grenade on four loopback peers: thrown by one operator, it goes off once on every peer, and each
// peer's own operator takes its blast once.
#include <gtest/gtest.h>

#include <memory>

#include "../player/OperatorFixture.h"
#include "platform/net/LoopbackNetwork.h"
#include "support/LoopbackRoom.h"
#include "weapons/Grenade.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct ThrowingPeer {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{1, true}};
    net::RoomService* rooms = nullptr;
    Ref<GameObject> mine;

    explicit ThrowingPeer(net::LoopbackNetwork& hub) {
        AddOperatorTypesAndServices(tw, *profile);
        rooms = &tw->AddService<net::RoomService>(tw.world(), net::RoomClient::CreateLoopback(hub));
        auto r = tw.LoadScene(json{{"objects", {ManagerObject(), Floor()}}});
        EXPECT_TRUE(r.ok()) << r.FirstError();
    }
    Player& op() { return *mine->GetComponent<Player>(); }
    size_t Grenades() { return tw->FindObjectsOfType<Grenade>(true).size(); }
};

struct FourThrowingPeers : ::testing::Test, LoopbackRoom<ThrowingPeer> {
    using LoopbackRoom<ThrowingPeer>::Run;

    FourThrowingPeers() : LoopbackRoom<ThrowingPeer>(3, {15, 5, 0.0, 0.0}) {
        for (int i = 0; i < 4; ++i) {
            peers.push_back(std::make_unique<ThrowingPeer>(net));
            ThrowingPeer& p = *peers.back();
            const std::string name = "P" + std::to_string(i);
            p.rooms->client().Connect({"app", "eu", "1.11", name, ""});
            EnterRoom(p.rooms->client(), name, 0);
            p.mine = p.rooms->Spawn("Players/Operator", {3.0f * static_cast<float>(i), 1, 0}, Quat::Identity());
            EXPECT_TRUE(p.mine);
        }
        Run(20);
    }
};

TEST_F(FourThrowingPeers, AGrenadeThrownByOneGoesOffOnEveryPeerAndHurtsEachOperatorOnce) {
    ThrowingPeer& owner = *peers[2];
    GameObject* g = owner.op().SpawnGadget(owner.op().GrenadeTemplate, {4.5f, 0.3f, 3.0f}, Quat::Identity());
    ASSERT_NE(g, nullptr);
    g->GetComponent<Rigidbody>()->desc.isKinematic = true;
    g->GetComponent<Grenade>()->timer = 0.5f;
    ASSERT_TRUE(RunUntil([&] {
        for (auto& p : peers)
            if (p->Grenades() != 1) return false;
        return true;
    }));
    // In front of the row of operators, so no body shields another; every copy reaches all four and
    // throws no one off their feet (a fall would hurt too).
    for (auto& p : peers)
        for (Grenade* copy : p->tw->FindObjectsOfType<Grenade>(true)) {
            copy->kill_radius = 20.0f;
            copy->power = copy->up_power = 0.0f;
        }
    ASSERT_TRUE(RunUntil([&] {
        for (auto& p : peers)
            if (p->op().health == 100) return false;
        return true;
    }));
    Run(60);
    for (auto& p : peers) {
        EXPECT_EQ(p->op().health, 50) << "one blast, once, on each operator's own peer";
        EXPECT_EQ(p->Grenades(), 0u) << "removed everywhere by its owner";
    }
}

} // namespace
