// A peer whose connection is lost: its operator goes with the room, and nothing drives the body that
// went first (the operator, its look and its gun all read or push it in that last frame).
#include <gtest/gtest.h>

#include "OperatorPeers.h"

using namespace kestrel;
using namespace kestrel::test;

TEST_F(FourOperatorPeers, ALostConnectionTakesTheOperatorWithoutTouchingItsDestroyedBody) {
    LogCapture log;
    peers[1]->rooms->client().Disconnect();
    Run(20);
    EXPECT_EQ(log.Count("after it was destroyed"), 0);
    EXPECT_FALSE(peers[1]->mine) << "its own operator went with the room";
}
