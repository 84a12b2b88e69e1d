// A drone and a wall camera on four loopback peers: thrown by one operator, seen by all, driven and
// removed only by their owner.
#include <gtest/gtest.h>

#include <memory>

#include "../player/OperatorFixture.h"
#include "common/ProfileKeys.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkView.h"
#include "support/LoopbackRoom.h"
#include "weapons/Drone.h"
#include "weapons/MiniCam.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct Peer {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{1, true}};
    net::RoomService* rooms = nullptr;
    Ref<GameObject> mine;

    explicit Peer(net::LoopbackNetwork& hub) {
        AddOperatorTypesAndServices(tw, *profile);
        rooms = &tw->AddService<net::RoomService>(tw.world(), net::RoomClient::CreateLoopback(hub));
        auto r = tw.LoadScene(json{{"objects", {ManagerObject(), Floor()}}});
        EXPECT_TRUE(r.ok()) << r.FirstError();
    }
    Player& op() { return *mine->GetComponent<Player>(); }
    template <class T> std::vector<T*> All() { return tw->FindObjectsOfType<T>(true); }
};

struct FourPeers : ::testing::Test, LoopbackRoom<Peer> {
    using LoopbackRoom<Peer>::Run; // not the test's own Run

    FourPeers() : LoopbackRoom<Peer>(3, {15, 5, 0.0, 0.0}) {
        for (int i = 0; i < 4; ++i) {
            peers.push_back(std::make_unique<Peer>(net));
            Peer& p = *peers.back();
            const std::string name = "P" + std::to_string(i);
            p.rooms->client().Connect({"app", "eu", "1.11", name, ""});
            EnterRoom(p.rooms->client(), name, 0);
            p.mine = p.rooms->Spawn("Players/Operator", {3.0f * static_cast<float>(i), 1, 0}, Quat::Identity());
            EXPECT_TRUE(p.mine);
        }
        Run(20);
        for (auto& p : peers) p->op().IsAction = false;
    }
    template <class T> bool EachPeerHas(size_t n) {
        for (auto& p : peers)
            if (p->All<T>().size() != n) return false;
        return true;
    }
};

TEST_F(FourPeers, AThrownDroneAndWallCameraShowOnEveryPeerAndOnlyTheirOwnerRemovesThem) {
    Peer& owner = *peers[1];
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
