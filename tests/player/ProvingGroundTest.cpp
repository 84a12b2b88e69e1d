#include <gtest/gtest.h>

#include "OperatorFixture.h"
#include "ai/NodeMovement.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using ProvingGround = OperatorWorld;

std::vector<std::string> Links(GameObject& node) {
    std::vector<std::string> out;
    for (const auto& r : node.GetComponent<NodeMovement>()->nodesCanGoTo) out.push_back(r->gameObject().name);
    return out;
}

TEST_F(ProvingGround, WalkTheCorridorKickTheDoorAndEnterTheRoom) {
    auto r = tw.LoadScene(std::string("Proving Ground"));
    ASSERT_TRUE(r.ok()) << r.FirstError();
    tw.Step(10);
    ASSERT_TRUE(body().m_IsGrounded);
    EXPECT_FALSE(player().IsAction); // a range without a mission flow: the operator starts free

    // The pillar hides the far corner from the centre and from the opposite corner.
    GameObject& corner = *tw->Find("Room Nodes/Node 2");
    EXPECT_EQ(Links(corner), (std::vector<std::string>{"Node 1", "Node 2", "Node 3"}));

    tw.input().SetKey(KeyCode::W, true);
    while (!player().hasPickup && tw->time().time() < 8.0) tw.Step();
    ASSERT_TRUE(player().hasPickup) << "no kick prompt on the way to the door";
    EXPECT_EQ(player().curPickup->gameObject().name, "Room Door");
    EXPECT_TRUE(body().m_IsGrounded);
    EXPECT_LT(std::abs(op().transform().position().x), 1.2f); // the corridor kept the operator straight
    tw.input().SetKey(KeyCode::W, false);
    tw.RunFor(0.5f);
    Tap(KeyCode::C);
    tw.RunFor(1.0f);
    EXPECT_GT(tw->Find("Room Door")->transform().position().z, 21.0f);

    tw.input().SetKey(KeyCode::W, true);
    tw.RunFor(2.0f);
    EXPECT_GT(op().transform().position().z, 21.0f); // through the doorway
    EXPECT_EQ(player().health, 100);
}

TEST_F(ProvingGround, TheLedgeDropHurts) {
    auto r = tw.LoadScene(std::string("Proving Ground"));
    ASSERT_TRUE(r.ok()) << r.FirstError();
    // Stand on the ledge near its far edge and walk off it.
    op().transform().SetPosition({-10, 7.05f, 16.5f});
    tw.Step(20);
    ASSERT_TRUE(body().m_IsGrounded);
    tw.input().SetKey(KeyCode::W, true);
    tw.RunFor(3.0f);
    EXPECT_LT(op().transform().position().y, 1.5f);
    EXPECT_LT(player().health, 100);
    EXPECT_GT(player().health, 0);
}

} // namespace
