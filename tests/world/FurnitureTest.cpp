// Furniture the player opens and closes by touching it, as the player would: the interact press with
// the crosshair on it, from near enough; and the curtain, the fan and the door's data.
#include "../weapons/WeaponsFixture.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/core/InputState.h"
#include "world/Curtain.h"
#include "world/FurnitureToggles.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// The closet and drawer tests build a scene with Room, send the interact press through the world's
// input with Press, and read the result from the toggle's open_ flag and its animator state. Room
// has to come before Press, piece or Playing, since those look up the object it loads. The curtain
// and fan tests load scenes of their own and use neither the eye nor the button.
struct Furniture : WeaponsWorld {
    // The base constructor has already built the world at this point. Fresh repeats only Build,
    // not this line, so a test that calls Fresh must add the animation service again before
    // loading.
    Furniture() { tw->AddService<AnimationService>(); }
    /// The player's eye at the origin looking along +z, and `piece` of furniture `z` metres ahead.
    void Room(const std::string& prefab, float z, bool withPlayer = true, float x = 0.0f) {
        // An override key names the component type and then the field. With findLocalPlayer off,
        // the piece gets its player only from the Player_ override below, so leaving that out
        // gives a piece without one.
        json piece = {{"name", "Piece"}, {"prefab", "Furniture/" + prefab}, {"transform", At({x, 0, z})},
                      {"overrides", {{"@" + TypeOf(prefab) + "/findLocalPlayer", false}}}};
        if (withPlayer) piece["overrides"]["@" + TypeOf(prefab) + "/Player_"] = "#eye";
        Load({{{"id", "eye"}, {"name", "Eye"}, {"tag", "MainCamera"}, {"transform", At({0, 0.9f, 0})},
               {"components", {{{"type", "Camera"}}}}},
              piece});
        tw.Step();
    }
    static std::string TypeOf(const std::string& prefab) {
        // Any name other than Drawer or Closet ends up as the security box type, so a new prefab
        // needs its own case here or its overrides will address the wrong component.
        return prefab == "Drawer" ? "Drawer_Pull_Zopp" : prefab == "Closet" ? "ClosetopencloseDoor" : "openclosesecuritybox";
    }
    void Press() {
        // The button is down for one step and up for the next, so each call counts as a separate
        // press.
        tw.input().SetButton("Interact", true);
        tw.Step();
        tw.input().SetButton("Interact", false);
        tw.Step();
    }
    // Looked up by the common base, so the same helper serves the closet and the drawer.
    FurnitureToggle& piece() { return *Get("Piece").GetComponent<FurnitureToggle>(); }
    bool Playing(const char* state) { return piece().anim->GetCurrentStateInfo(0).IsName(state); }
};

} // namespace

TEST_F(Furniture, APressWithTheCrosshairOnAClosetOpensItAndTheNextClosesIt) {
    Room("Closet", 3.0f);
    EXPECT_FALSE(piece().open_);
    Press();
    EXPECT_TRUE(piece().open_);
    EXPECT_TRUE(Playing("ClosetOpening"));
    // One second outlasts the 0.5 s swing, so the second press finds the closet fully open.
    tw.RunFor(1.0f);
    Press();
    EXPECT_FALSE(piece().open_);
    EXPECT_TRUE(Playing("ClosetClosing"));
}

TEST_F(Furniture, TwoQuickPressesTurnTheOpeningStraightBack) {
    Room("Closet", 3.0f);
    Press();
    Press(); // 0.04 s later, well inside the 0.5 s swing
    EXPECT_FALSE(piece().open_);
    EXPECT_TRUE(Playing("ClosetClosing"));
}

TEST_F(Furniture, APressReachesOnlyFromNearEnoughAndOnlyAPieceWithItsPlayerSet) {
    struct Row {
        const char* prefab;
        float z;
        bool player;
        bool opens;
    };
    // The first four rows lie half a metre either side of each reach, 15 m for the closet and 10 m
    // for the drawer. The last is well within reach and fails only for want of a player.
    for (const Row& r : {Row{"Closet", 14.5f, true, true}, Row{"Closet", 15.5f, true, false},
                         Row{"Drawer", 9.5f, true, true}, Row{"Drawer", 10.5f, true, false},
                         Row{"Closet", 3.0f, false, false}}) {
        SCOPED_TRACE(std::string(r.prefab) + " at " + std::to_string(r.z) + (r.player ? "" : " without a player"));
        Fresh();
        tw->AddService<AnimationService>();
        Room(r.prefab, r.z, r.player);
        // The drawer's front is small: look straight at it.
        Get("Eye").transform().LookAt(Get("Piece").transform().position() + Vec3{0, 0, -0.1f});
        Press();
        EXPECT_EQ(piece().open_, r.opens);
    }
}

TEST_F(Furniture, APressWithTheCrosshairElsewhereLeavesItAlone) {
    Room("Closet", 3.0f, true, 3.0f); // ahead and to the right: the crosshair is on nothing
    Press();
    // The closet is about 4.3 m from the eye, well within its reach, so only the aim keeps it
    // shut.
    EXPECT_FALSE(piece().open_);
}

TEST_F(Furniture, TheCurtainGathersTheFirstTimeAPlayerWalksThroughAndStaysOpen) {
    Load({{{"name", "Curtain"}, {"prefab", "Furniture/Curtain"}},
          {{"name", "Walker"}, {"tag", "Player"}, {"layer", "Player"}, {"transform", At({1.2f, 1, 3})},
           {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}}, {{"type", "CapsuleCollider"}}}}}});
    tw.Step(3);
    Curtain& curtain = *Get("Curtain").GetComponent<Curtain>();
    EXPECT_FALSE(curtain.open_);
    // The walker is kinematic and is placed by hand in front of the curtain, in it and then beyond
    // it; the steps after each move let the physics notice the change.
    Get("Walker").transform().SetPosition({1.2f, 1, 0});
    tw.Step(3);
    EXPECT_TRUE(curtain.open_);
    Get("Walker").transform().SetPosition({1.2f, 1, -3});
    tw.Step(3);
    EXPECT_TRUE(curtain.open_);
    EXPECT_TRUE(curtain.anim->GetCurrentStateInfo(0).IsName("Open"));
}

TEST_F(Furniture, AFanTurnsItsSpinSpeedInDegreesEveryFrameWhateverTheFrameLasts) {
    Load({{{"name", "Fan"}, {"prefab", "Furniture/CeilingFan"}}});
    Transform& blades = *Get("Fan").transform().Find("Blades");
    // Three frames turn the blades 30 degrees, 10 for each frame. A speed scaled by the 0.05 s
    // frame time would give only 1.5 degrees.
    tw.Frames(3, 0.05f);
    EXPECT_NEAR(blades.localEulerAngles().y, 30.0f, 0.01f);
}
