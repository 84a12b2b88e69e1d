// A grenade on four loopback peers: thrown by one operator, it goes off once on every peer, and each
// peer's own operator takes its blast once.
#include <gtest/gtest.h>

#include <memory>

#include "weapons/Grenade.h"
#include "OperatorPeers.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using FourThrowingPeers = FourOperatorPeers;

TEST_F(FourThrowingPeers, AGrenadeThrownByOneGoesOffOnEveryPeerAndHurtsEachOperatorOnce) {
    OperatorPeer& owner = *peers[2];
    GameObject* g = owner.op().SpawnGadget(owner.op().GrenadeTemplate, {4.5f, 0.3f, 3.0f}, Quat::Identity());
    ASSERT_NE(g, nullptr);
    g->GetComponent<Rigidbody>()->desc.isKinematic = true;
    g->GetComponent<Grenade>()->timer = 0.5f;
    ASSERT_TRUE(RunUntil([&] {
        for (auto& p : peers)
            if (p->All<Grenade>().size() != 1) return false;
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
        EXPECT_EQ(p->All<Grenade>().size(), 0u) << "removed everywhere by its owner";
    }
}

} // namespace
