// A drone and a wall camera on four loopback peers: thrown by one operator, seen by all, driven and
// removed only by their owner.
#include <gtest/gtest.h>

#include <memory>

#include "common/ProfileKeys.h"
#include "platform/net/NetworkView.h"
#include "weapons/Drone.h"
#include "weapons/MiniCam.h"
#include "OperatorPeers.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct FourPeers : FourOperatorPeers {
    FourPeers() {
        for (auto& p : peers) p->op().IsAction = false;
    }
};

TEST_F(FourPeers, AThrownDroneAndWallCameraShowOnEveryPeerAndOnlyTheirOwnerRemovesThem) {
    OperatorPeer& owner = *peers[1];
    // As after the throwing gesture, which holds the operator busy while the gadget flies off.
    owner.op().IsAction = true;
    owner.op().ThrowDrone();
    owner.op().ThrowMinicam();
    ASSERT_TRUE(RunUntil([&] { return EachPeerHas<Drone>(1) && EachPeerHas<MiniCam>(1); }));
    Run(10);
    EXPECT_TRUE(owner.op().DroneActive);
    EXPECT_TRUE(owner.op().MinicamActive);
    for (auto& p : peers) {
        if (p.get() == &owner) continue;
        EXPECT_TRUE(p->All<Drone>()[0]->rb->desc.isKinematic) << "others' copies follow the owner's";
        EXPECT_TRUE(p->All<MiniCam>()[0]->rb->desc.isKinematic);
        // Another peer's shot or hold reaches only its own copy, which ignores it.
        p->All<Drone>()[0]->Remove();
        p->All<MiniCam>()[0]->Remove();
    }
    Run(20);
    EXPECT_TRUE(EachPeerHas<Drone>(1));
    EXPECT_TRUE(EachPeerHas<MiniCam>(1));
    EXPECT_TRUE(owner.op().DroneActive);

    owner.All<Drone>()[0]->Remove();
    owner.All<MiniCam>()[0]->Remove();
    EXPECT_TRUE(RunUntil([&] { return EachPeerHas<Drone>(0) && EachPeerHas<MiniCam>(0); }));
    EXPECT_FALSE(owner.op().DroneActive);
    EXPECT_FALSE(owner.op().MinicamActive);
}

} // namespace
