// The shipped operator's kick and footsteps are noise that hostiles hear (the prefab's radius effects).
#include <gtest/gtest.h>

#include "OperatorFixture.h"
#include "ai/EnemyAI.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct Noise : OperatorWorld {
    static json Hostile(const std::string& name, Vec3 at) {
        return {{"name", name},
                {"tag", "enemy"},
                {"layer", "EnemyMainCol"},
                {"transform", {{"position", {at.x, at.y, at.z}}}},
                {"components", {{{"type", "EnemyAI"}}, {{"type", "SphereCollider"}, {"radius", 0.3}}}}};
    }
    EnemyAI& hostile(const std::string& name) { return *tw->Find(name)->GetComponent<EnemyAI>(); }
};

TEST_F(Noise, AKickedCrateTurnsTheHeadsOfUnawareHostilesWithinEightMetresOfIt) {
    // The crate lies just ahead of the operator; one hostile stands 6 m past it, one 12 m.
    Arena({Box("Crate", {0, 0.3f, 1.0f}, {0.6f, 0.6f, 0.6f}, "Props", json::array({{{"type", "Rigidbody"}, {"mass", 8.0}}})),
           Hostile("Near", {3, 0, 6.5f}), Hostile("Far", {0, 0, 13})});
    const Vec3 crate = tw->Find("Crate")->transform().position();
    ASSERT_FALSE(hostile("Near").IsLookingAt);

    Tap(KeyCode::C);
    tw.RunFor(0.5f);
    EXPECT_GT(tw->Find("Crate")->transform().position().z, crate.z + 0.5f) << "the kick pushed the crate";
    EnemyAI& near = hostile("Near");
    EXPECT_TRUE(near.IsLookingAt) << "the kick was heard";
    EXPECT_LT(Vec3::Distance(near.LookPos, crate), 0.5f) << "it looks where the crate was kicked";
    EXPECT_TRUE(near.IsInvoking("StopLookAt"));
    EXPECT_FALSE(hostile("Far").IsLookingAt);
}

TEST_F(Noise, FootstepsTurnTheHeadOfAHostileTheOperatorWalksPastOnly) {
    // The walk along +z passes 1.5 m from one hostile's feet and 6 m from the other's.
    Arena({Hostile("Passed", {1.5f, 0, 4}), Hostile("Aside", {6, 0, 4})});
    tw.input().SetKey(KeyCode::W, true);
    while (op().transform().position().z < 6.0f && tw->time().time() < 8.0) tw.Step();
    tw.input().SetKey(KeyCode::W, false);
    ASSERT_GE(op().transform().position().z, 6.0f) << "the operator did not walk";
    ASSERT_GT(avatar().footsteps, 0);
    EXPECT_TRUE(hostile("Passed").IsLookingAt || hostile("Passed").IsInvoking("LookAround"))
        << "a footstep 1.5 m away went unheard";
    EXPECT_FALSE(hostile("Aside").IsLookingAt);
    EXPECT_FALSE(hostile("Aside").IsInvoking("LookAround"));
}

} // namespace
