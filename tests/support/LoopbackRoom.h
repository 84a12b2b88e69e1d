#pragma once
// Peers of one loopback hub stepped together in 20 ms frames, and the way each enters room "1234": the
// first creates it, the others join. `Peer` is a test's own world holder with a `tw` (TestWorld); how
// it builds its world and its room client is the test's affair. Header only, so tests/support itself
// needs no network library.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/LoopbackNetwork.h"
#include "platform/net/RoomClient.h"

namespace kestrel::test {

template <class Peer> struct LoopbackRoom {
    net::LoopbackNetwork net;
    std::vector<std::unique_ptr<Peer>> peers;

    LoopbackRoom(uint64_t seed, net::LinkConditions link) : net(seed, link) {}

    void Frame() {
        net.Advance(20);
        for (auto& p : peers) p->tw.Step(1);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 300) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
        return done();
    }
    /// Waits for `client` (already connecting) to connect, then creates room "1234" when it is the first
    /// peer or joins it, and lets `settle` frames pass once inside.
    void EnterRoom(net::RoomClient& client, const std::string& name, int settle) {
        EXPECT_TRUE(RunUntil([&] { return client.IsConnected(); })) << name;
        if (peers.size() == 1) client.CreateRoom("1234");
        else client.JoinRoom("1234");
        EXPECT_TRUE(RunUntil([&] { return client.InRoom(); })) << name;
        Run(settle);
    }
};

} // namespace kestrel::test
