// Its own executable: the heap counter replaces malloc for the whole process. The developer kit holds
// a hundred of every gadget, far more than any pool keeps ready: using them over and over in play
// must still build nothing once the mission is under way.
#include <gtest/gtest.h>

#include <cstdio>

#include "OperatorFixture.h"
#include "platform/diag/HeapCounter.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct GadgetAllocations : OperatorWorld {
    /// The operator with the developer kit, free, and a wall 1.5 m ahead when `facingWall`.
    void KitArena(bool facingWall = false) {
        json m = ManagerObject();
        m["components"][0]["TestingAbilities"] = true;
        json objects = {m, Floor(), OperatorAt({}), {{"name", "Effect Pool"}, {"prefab", "Guns/EffectPool"}}};
        if (facingWall) {
            json wall = Box("Wall", {0, 1.5f, 1.6f}, {8, 3, 0.2f}, "Wall");
            wall["tag"] = "Wall";
            objects.push_back(wall);
        }
        Load(objects);
        tw.Step(10);
        player().IsAction = false;
        tw.RunFor(1.0f);
    }
    void Throw(KeyCode key) {
        Tap(key);
        tw.RunFor(1.05f);
        tw.input().SetButton("Fire1", true);
        tw.Step();
        tw.input().SetButton("Fire1", false);
        tw.RunFor(1.3f);
    }
    /// Places a charge on the wall ahead and sets it off once the gun is back.
    void Breach(KeyCode key) {
        Tap(key);
        tw.RunFor(2.0f);
        Tap(key);
        tw.RunFor(2.5f);
    }
    /// Throws a drone or wall camera, lets it settle, then holds the key until it is gone.
    void ThrowAndRecall(KeyCode key) {
        Tap(key);
        tw.RunFor(2.5f);
        tw.input().SetKey(key, true);
        tw.RunFor(1.1f);
        tw.input().SetKey(key, false);
        tw.RunFor(1.5f);
    }
    /// Heap allocations made while `use` runs, with where they came from printed when there are any.
    template <class F> uint64_t Counted(F&& use) {
        diag::SetHeapTracing(true);
        diag::SetHeapCounting(true);
        const uint64_t before = diag::HeapAllocations();
        use();
        const uint64_t n = diag::HeapAllocations() - before;
        diag::SetHeapCounting(false);
        if (n != 0) diag::PrintHeapSites(stderr);
        diag::SetHeapTracing(false);
        return n;
    }
};

TEST_F(GadgetAllocations, ThrowingEachThrowableAgainAndAgainBuildsNothing) {
    for (KeyCode key : {KeyCode::Alpha5, KeyCode::Alpha2, KeyCode::T, KeyCode::N}) {
        SCOPED_TRACE(KeyName(key));
        KitArena();
        Throw(key); // the first one wakes what every later throw shares
        tw.RunFor(10.0f);
        EXPECT_EQ(Counted([&] {
                      for (int i = 0; i < 8; ++i) Throw(key);
                      tw.RunFor(10.0f);
                  }),
                  0u);
    }
}

TEST_F(GadgetAllocations, ChargesDronesWallCamerasAndAmmoBagsUsedAgainAndAgainBuildNothing) {
    struct Use {
        const char* what;
        bool facingWall;
        void (GadgetAllocations::*use)(KeyCode);
        KeyCode key;
    };
    auto drop = &GadgetAllocations::Tap;
    for (const Use& u : {Use{"door charge", true, &GadgetAllocations::Breach, KeyCode::Alpha1},
                         Use{"wall charge", true, &GadgetAllocations::Breach, KeyCode::Alpha6},
                         Use{"drone", false, &GadgetAllocations::ThrowAndRecall, KeyCode::Alpha3},
                         Use{"wall camera", true, &GadgetAllocations::ThrowAndRecall, KeyCode::Alpha4},
                         Use{"ammo bag", false, drop, KeyCode::Alpha0}}) {
        SCOPED_TRACE(u.what);
        KitArena(u.facingWall);
        (this->*u.use)(u.key);
        tw.RunFor(3.0f);
        EXPECT_EQ(Counted([&] {
                      for (int i = 0; i < 6; ++i) {
                          (this->*u.use)(u.key);
                          tw.RunFor(1.0f);
                      }
                      tw.RunFor(5.0f);
                  }),
                  0u);
    }
    EXPECT_LT(player().ammoBag_amount, 100) << "the last row really dropped bags";
}

TEST_F(GadgetAllocations, BlowingInABreakableWallBuildsNothing) {
    // Two thin walls apart: the first is blown while everything wakes, the second is counted.
    json m = ManagerObject();
    m["components"][0]["TestingAbilities"] = true;
    json objects = {m, Floor(), OperatorAt({-3, 0, 0}), {{"name", "Effect Pool"}, {"prefab", "Guns/EffectPool"}}};
    for (float x : {-3.0f, 3.0f}) {
        json panel = Box(x < 0 ? "First" : "Second", {x, 1.3f, 1.6f}, {2.4f, 2.6f, 0.2f}, "Wall",
                         {{{"type", "MeshRenderer"}, {"shape", "Box"}, {"size", {2.4, 2.6, 0.2}}},
                          {{"type", "MeshDestroy"}, {"hitPoints", 100000}, {"pieces", 14}},
                          {{"type", "BreakableWall"}}});
        panel["tag"] = "Wall";
        objects.push_back(panel);
    }
    Load(objects);
    tw.Step(10);
    player().IsAction = false;
    tw.RunFor(1.0f);
    Breach(KeyCode::Alpha6);
    tw.RunFor(3.0f);
    ASSERT_EQ(tw->Find("First"), nullptr) << "the first wall went";
    op().transform().SetPosition({3, 1, 0});
    rb().SetVelocity({});
    tw.RunFor(1.0f);
    GameObject* second = tw->Find("Second");
    ASSERT_NE(second, nullptr);
    Ref<GameObject> secondRef(second);
    EXPECT_EQ(Counted([&] {
                  Breach(KeyCode::Alpha6);
                  tw.RunFor(3.0f);
              }),
              0u);
    EXPECT_FALSE(secondRef) << "the second wall went too";
}

} // namespace
