// Food Court's hostiles as the map ships them: every kind present, all on the navigation mesh, all
// listed for the start-of-mission thinning, and the patrols walking their nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "HostileFixture.h"
#include "ai/NodeMovement.h"
#include "mission/LevelHolder.h"
#include "mission/NetObjectDestroy.h"
#include "platform/nav/NavMeshAgent.h"

using namespace kestrel;
using namespace kestrel::test;

// Loads a game scene holding only the controller, adds the real map on top, checks every hostile
// once, and then watches the patrols walk.
TEST(FoodCourt, HostilesOfEveryKindStandOnTheMeshAreListedForThinningAndPatrol) {
    HostilePeer p;
    json controller = Ground().at(0);
    controller["components"].erase(1);  // the map brings its own navigation settings
    auto game = p.tw.LoadScene(json{{"objects", {controller}}}, "Game");
    ASSERT_TRUE(game.ok()) << game.FirstError();
    auto map = p.tw.LoadScene("Food Court", LoadSceneMode::Additive);
    ASSERT_TRUE(map.ok()) << map.FirstError();
    p.tw.Step();

    std::vector<EnemyAI*> hostiles = p.tw->FindObjectsOfType<EnemyAI>();
    ASSERT_GE(hostiles.size(), 12u);
    std::set<int32_t> kinds;
    // Holds the objects behind the level's non-empty Enemies entries, so each hostile can be
    // checked for membership by address.
    std::set<const GameObject*> listed;
    for (const Ref<NetObjectDestroy>& e : p.tw->FindObjectOfType<LevelHolder>()->Enemies)
        if (e.get()) listed.insert(&e.get()->gameObject());
    std::vector<std::pair<EnemyAI*, Vec3>> patrols;
    for (EnemyAI* ai : hostiles) {
        kinds.insert(ai->KindIndex());
        EXPECT_TRUE(listed.count(&ai->gameObject())) << ai->gameObject().name;
        EXPECT_TRUE(ai->navmesh.get() && ai->navmesh.get()->isOnNavMesh()) << ai->gameObject().name;
        if (ai->Can_Patrol) {
            EXPECT_NE(ai->startingNode.get(), nullptr) << ai->gameObject().name;
            // The position is kept as the start from which the patrol's travel is measured below.
            patrols.emplace_back(ai, ai->transform().position());
        }
    }
    // Comparing whole sets fails both on a missing kind and on an unexpected one.
    EXPECT_EQ(kinds, (std::set<int32_t>{0, 1, 2, 3, 4}));
    for (EnemyAI* ai : hostiles) EXPECT_LT(ai->transform().position().y, 0.2f) << ai->gameObject().name << " stands on the floor";
    ASSERT_GE(patrols.size(), 4u);

    // Keeps the greatest distance from the start over 1000 steps. A patrol may come back to where
    // it began, so its final position alone could look as if it had never moved.
    std::vector<float> farthest(patrols.size(), 0.0f);
    for (int frame = 0; frame < 20 * 50; ++frame) {
        p.tw.Step();
        for (size_t i = 0; i < patrols.size(); ++i)
            farthest[i] = std::max(farthest[i], Vec3::Distance(patrols[i].first->transform().position(), patrols[i].second));
    }
    for (size_t i = 0; i < patrols.size(); ++i) {
        EnemyAI* ai = patrols[i].first;
        EXPECT_GT(farthest[i], 3.0f) << ai->gameObject().name << " patrols";
        // A previous node shows that the hostile moved on along its nodes and did not merely drift
        // 3 m.
        EXPECT_NE(ai->prevNode.get(), nullptr) << ai->gameObject().name;
    }
}
