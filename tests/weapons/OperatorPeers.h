#pragma once
// Four loopback peers in room "1234", each with an operator of its own spawned in a row 3 m apart on a
// bare floor: the setting of the gadget tests that check one peer's gadget on every peer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../player/OperatorFixture.h"
#include "platform/net/LoopbackNetwork.h"
#include "support/LoopbackRoom.h"

namespace kestrel::test {

struct OperatorPeer {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{1, true}};
    net::RoomService* rooms = nullptr;
    /// This peer's own operator.
    Ref<GameObject> mine;

    explicit OperatorPeer(net::LoopbackNetwork& hub) {
        AddOperatorTypesAndServices(tw, *profile);
        rooms = &tw->AddService<net::RoomService>(tw.world(), net::RoomClient::CreateLoopback(hub));
        auto r = tw.LoadScene(json{{"objects", {ManagerObject(), Floor()}}});
        EXPECT_TRUE(r.ok()) << r.FirstError();
    }
    Player& op() { return *mine->GetComponent<Player>(); }
    template <class T> std::vector<T*> All() { return tw->FindObjectsOfType<T>(true); }
};

struct FourOperatorPeers : ::testing::Test, LoopbackRoom<OperatorPeer> {
    using LoopbackRoom<OperatorPeer>::Run; // not the test's own Run

    FourOperatorPeers() : LoopbackRoom<OperatorPeer>(3, {15, 5, 0.0, 0.0}) {
        for (int i = 0; i < 4; ++i) {
            peers.push_back(std::make_unique<OperatorPeer>(net));
            OperatorPeer& p = *peers.back();
            const std::string name = "P" + std::to_string(i);
            p.rooms->client().Connect({"app", "eu", "1.11", name, ""});
            EnterRoom(p.rooms->client(), name, 0);
            p.mine = p.rooms->Spawn("Players/Operator", {3.0f * static_cast<float>(i), 1, 0}, Quat::Identity());
            EXPECT_TRUE(p.mine);
        }
        Run(20);
    }
    /// Every peer holds `n` copies of T.
    template <class T> bool EachPeerHas(size_t n) {
        for (auto& p : peers)
            if (p->All<T>().size() != n) return false;
        return true;
    }
};

} // namespace kestrel::test
