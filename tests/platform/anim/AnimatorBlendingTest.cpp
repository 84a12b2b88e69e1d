// Cross-fades, layers, blend trees, and the non-transform outputs of clips.
#include <gtest/gtest.h>

#include "AnimFixture.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

json State(const std::string& name, const std::string& clip) { return {{"name", name}, {"clip", clip}}; }

struct Blending : AnimFixture {
    Blending() {
        HoldClip("A", 0.0f, 1.0f);
        HoldClip("B", 1.0f, 2.0f);
        // Only the hand: the arm is left to the rest pose while it plays.
        Clip("HandOnly", {{"length", 1}, {"tracks", {{"Arm/Hand", {{"position", {{0, {0, 0, 9}}, {1, {0, 0, 9}}}}}}}}});
        Clip("Lift", {{"length", 1},
                      {"tracks", {{"Arm", {{"position", {{0, {10, 0, 0}}, {1, {10, 0, 0}}}}}},
                                  {"Arm/Hand", {{"position", {{0, {0, 0, 1}}, {1, {0, 0, 1}}}}}}}}});
        // An additive nod: starts at rest, adds 3 along y by its end.
        Clip("Nod", {{"length", 1}, {"tracks", {{"Arm", {{"position", {{0, {0, 0, 0}}, {1, {0, 3, 0}}}}}}}}});
        Controller("Layers",
                   {{"layers",
                     {{{"name", "Base"}, {"states", {State("A", "A"), State("B", "B"), State("HandOnly", "HandOnly")}}},
                      {{"name", "Upper"}, {"weight", 0.5}, {"mask", {"Arm/Hand"}},
                       {"states", {State("Lift", "Lift"), {{"name", "Empty"}}}}},
                      {{"name", "Add"}, {"blending", "additive"}, {"weight", 1}, {"states", {State("Nod", "Nod")}}}}}});
    }
    float HandZ() const { return hand->transform().localPosition().z; }
};

TEST_F(Blending, FixedTimeCrossFadeBlendsLinearlyOverItsSeconds) {
    Animator* a = Animate("Layers");
    a->SetLayerWeight(1, 0.0f);
    a->SetLayerWeight(2, 0.0f);
    a->CrossFadeInFixedTime("B", 0.2f, 0);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetNextStateInfo(0).IsName("B"));
    for (int frame = 1; frame <= 9; ++frame) {
        tw.Step();
        EXPECT_NEAR(ArmX(), frame * 0.1f, 1e-5f) << "frame " << frame;
        EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("A"));
    }
    tw.Step();
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("B"));
    // The destination played through the fade: 10 frames of a 2 s clip.
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.1f, 1e-5f);
    EXPECT_NEAR(ArmX(), 1.0f, 1e-6f);
}

TEST_F(Blending, NormalizedCrossFadeLastsAShareOfTheSourceAndOffsetsTheDestination) {
    Animator* a = Animate("Layers");
    a->SetLayerWeight(1, 0.0f);
    a->SetLayerWeight(2, 0.0f);
    a->Play("B", 0, 0.0f);
    a->CrossFade("A", 0.1f, 0, 0.5f); // 0.1 of B's 2 s = 0.2 s, A starting halfway
    EXPECT_FLOAT_EQ(a->GetNextStateInfo(0).normalizedTime, 0.5f);
    tw.Step(5);
    EXPECT_NEAR(ArmX(), 0.5f, 1e-5f);
    // Fading to the state already being faded to keeps the fade going.
    a->CrossFade("A", 0.1f, 0);
    tw.Step(5);
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("A"));
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.7f, 1e-5f);
}

TEST_F(Blending, ChannelsTheDestinationLeavesAloneFadeToTheRestPose) {
    Animator* a = Animate("Layers");
    a->SetLayerWeight(1, 0.0f);
    a->SetLayerWeight(2, 0.0f);
    a->Play("B", 0, 0.0f);
    tw.Step();
    a->CrossFadeInFixedTime("HandOnly", 0.2f, 0);
    tw.Step(5);
    EXPECT_NEAR(ArmX(), 0.5f, 1e-5f); // B's 1 halfway back to the rest 0
    EXPECT_NEAR(HandZ(), 7.0f, 1e-5f); // the rest 5 halfway to HandOnly's 9
    tw.Step(5);
    EXPECT_NEAR(ArmX(), 0.0f, 1e-6f);
    EXPECT_NEAR(HandZ(), 9.0f, 1e-5f);
}

TEST_F(Blending, OverrideLayersBlendByWeightInsideTheirMask) {
    Animator* a = Animate("Layers");
    a->SetLayerWeight(2, 0.0f);
    tw.Step();
    // Base layer: hand at rest z 5; "Upper" (mask Arm/Hand, weight 0.5) pulls it halfway to 1. Its arm
    // track is outside the mask.
    EXPECT_NEAR(HandZ(), 3.0f, 1e-5f);
    EXPECT_NEAR(ArmX(), 0.0f, 1e-6f);
    a->SetLayerWeight(1, 1.0f);
    tw.Step();
    EXPECT_NEAR(HandZ(), 1.0f, 1e-5f);
    a->SetLayerWeight(1, 0.0f);
    tw.Step();
    EXPECT_NEAR(HandZ(), 5.0f, 1e-5f);
    a->SetLayerWeight(0, 0.0f); // the base layer always plays in full
    EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
}

TEST_F(Blending, AnUpperLayerFadingIntoAnEmptyStateHandsBackToTheLayersBelow) {
    Animator* a = Animate("Layers");
    a->SetLayerWeight(1, 1.0f);
    a->SetLayerWeight(2, 0.0f);
    a->Play("HandOnly", 0, 0.0f); // the base puts the hand at z 9; its rest is 5
    tw.Step();
    EXPECT_NEAR(HandZ(), 1.0f, 1e-5f); // "Lift" overrides it
    a->CrossFadeInFixedTime("Empty", 0.2f, 1);
    tw.Step(5);
    EXPECT_NEAR(HandZ(), 5.0f, 1e-5f); // halfway from 1 to the base's 9, not to the rest pose
    tw.Step(5);
    EXPECT_TRUE(a->GetCurrentStateInfo(1).IsName("Empty"));
    EXPECT_NEAR(HandZ(), 9.0f, 1e-5f);
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo(1).length, 1.0f); // empty states keep time by a 1 s pass
}

TEST_F(Blending, AdditiveLayersAddTheirChangeFromTheFirstFrame) {
    Animator* a = Animate("Layers");
    a->SetLayerWeight(1, 0.0f);
    a->Play("B", 0, 0.0f);
    a->Play("Nod", 2, 0.5f);
    tw.Step();
    Vec3 p = arm->transform().localPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.56f, 1e-5f); // 3 x 0.52
    a->SetLayerWeight(2, 0.5f);
    tw.Step();
    EXPECT_NEAR(arm->transform().localPosition().y, 0.81f, 1e-5f); // half of 3 x 0.54
}

struct Trees : AnimFixture {
    Trees() {
        HoldClip("Back", -1.0f, 1.0f);
        HoldClip("Still", 0.0f, 1.0f);
        HoldClip("Fwd", 1.0f, 3.0f);
        HoldClip("Left", -10.0f, 1.0f);
        HoldClip("Right", 10.0f, 1.0f);
        Controller("T", json::parse(R"({
            "parameters": [{"name": "moveX", "type": "float"}, {"name": "moveY", "type": "float"}],
            "layers": [{"name": "Base", "states": [
                {"name": "Walk", "blend": {"type": "1d", "parameter": "moveY", "motions": [
                    {"clip": "Fwd", "threshold": 1}, {"clip": "Back", "threshold": -1}, {"clip": "Still", "threshold": 0}]}},
                {"name": "Movement", "blend": {"type": "2d", "parameters": ["moveX", "moveY"], "motions": [
                    {"clip": "Still", "position": [0, 0]}, {"clip": "Fwd", "position": [0, 1]},
                    {"clip": "Back", "position": [0, -1]}, {"clip": "Left", "position": [-1, 0]},
                    {"clip": "Right", "position": [1, 0]}]}}]}]})"));
    }
};

TEST_F(Trees, OneFloatBlendsTheTwoNeighbouringThresholds) {
    Animator* a = Animate("T");
    struct Case {
        float moveY, armX;
    };
    for (Case c : {Case{-2.0f, -1.0f}, Case{-0.5f, -0.5f}, Case{0.0f, 0.0f}, Case{0.25f, 0.25f}, Case{3.0f, 1.0f}}) {
        a->SetFloat("moveY", c.moveY);
        tw.Step();
        EXPECT_NEAR(ArmX(), c.armX, 1e-5f) << "moveY " << c.moveY;
    }
    // The length of a blend is its clips' lengths by weight: 1 s and 3 s at 0.25.
    a->SetFloat("moveY", 0.25f);
    EXPECT_NEAR(a->GetCurrentStateInfo(0).length, 0.75f * 1.0f + 0.25f * 3.0f, 1e-5f);
}

TEST_F(Trees, TwoFloatsReachEachMotionAtItsPositionAndBlendBetween) {
    Animator* a = Animate("T");
    a->Play("Movement", 0, 0.0f);
    struct Case {
        float x, y, armX;
    };
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 10}, Case{-1, 0, -10}, Case{0, 1, 1}, Case{0, -1, -1}, Case{0.5f, 0, 5}}) {
        a->SetFloat("moveX", c.x);
        a->SetFloat("moveY", c.y);
        tw.Step();
        EXPECT_NEAR(ArmX(), c.armX, 1e-4f) << c.x << ", " << c.y;
    }
    // Between forward and right, both contribute and the weights stay normalised.
    a->SetFloat("moveX", 0.5f);
    a->SetFloat("moveY", 0.5f);
    tw.Step();
    EXPECT_GT(ArmX(), 1.0f);
    EXPECT_LT(ArmX(), 10.0f);
}

TEST_F(AnimFixture, ActiveTracksSwitchObjectsAndCurvesDriveFloats) {
    Clip("Show", {{"length", 1},
                  {"tracks", {{"Arm/Hand", {{"active", {{0, false}, {0.5, true}}}}}}},
                  {"curves", {{"grip", {{0, 0}, {1, 1}}}}}});
    Controller("S", {{"parameters", {{{"name", "grip"}, {"type", "float"}}}},
                     {"layers", {{{"name", "Base"}, {"states", {State("Show", "Show")}}}}}});
    Animator* a = Animate("S");
    tw.Step();
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_NEAR(a->GetFloat("grip"), 0.02f, 1e-5f);
    tw.Step(25);
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_NEAR(a->GetFloat("grip"), 0.52f, 1e-5f);
}

} // namespace

namespace {

TEST_F(AnimFixture, MissingChildrenWarnOnceAndRebindPicksUpLateOnes) {
    Clip("Reach", {{"length", 1}, {"tracks", {{"Arm/Tool", {{"position", {{0, {0, 2, 0}}, {1, {0, 2, 0}}}}}}}}});
    Controller("R", {{"layers", {{{"name", "Base"}, {"states", {{{"name", "Reach"}, {"clip", "Reach"}}}}}}}});
    LogCapture log;
    Animator* a = Animate("R");
    body->AddComponent<Animator>()->SetController("R"); // a second user of the controller: no second warning
    EXPECT_EQ(log.Count("\"Arm/Tool\""), 1);
    tw.Step();
    GameObject* tool = tw->CreateGameObject("Tool");
    tool->transform().SetParent(&arm->transform(), false);
    tool->transform().SetLocalPosition({0, 7, 0});
    tw.Step();
    EXPECT_FLOAT_EQ(tool->transform().localPosition().y, 7.0f);
    a->Rebind();
    tw.Step();
    EXPECT_FLOAT_EQ(tool->transform().localPosition().y, 2.0f);
}

} // namespace
