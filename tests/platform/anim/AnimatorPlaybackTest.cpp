// State timing, parameters, transitions, events and the service's place in the frame.
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "platform/core/Reflect.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

json State(const std::string& name, const std::string& clip, json extra = json::object()) {
    json s = {{"name", name}, {"clip", clip}};
    s.update(extra);
    return s;
}

struct Playback : AnimFixture {
    Playback() {
        // Arm x runs 0 -> 2 over the 2 s "Walk"; "Idle" and "Fire" hold it still.
        Clip("Walk", {{"length", 2}, {"loop", true}, {"tracks", {{"Arm", {{"position", {{0, {0, 0, 0}}, {2, {2, 0, 0}}}}}}}}});
        HoldClip("Idle", 0.0f, 1.0f, true);
        HoldClip("Fire", 5.0f, 0.5f, false);
        Controller("Gun", {{"parameters",
                            {{{"name", "Shoot"}, {"type", "trigger"}},
                             {{"name", "Walk"}, {"type", "bool"}},
                             {{"name", "ammo"}, {"type", "int"}, {"default", 3}},
                             {{"name", "moveY"}, {"type", "float"}},
                             {{"name", "rate"}, {"type", "float"}, {"default", 1}}}},
                           {"layers",
                            {{{"name", "Base"},
                              {"states",
                               {State("Idle", "Idle",
                                      {{"transitions",
                                        {{{"to", "Fire"},
                                          {"conditions", {{{"parameter", "Shoot"}}, {{"parameter", "ammo"}, {"mode", "greater"}, {"threshold", 0}}}}},
                                         {{"to", "Walk"}, {"conditions", {{{"parameter", "Walk"}}}}}}}}),
                                State("Fire", "Fire", {{"transitions", {{{"to", "Idle"}, {"exitTime", 1}}}}}),
                                State("Walk", "Walk",
                                      {{"speedParameter", "rate"},
                                       {"transitions", {{{"to", "Idle"}, {"exitTime", 0.5}, {"conditions", {{{"parameter", "Walk"}, {"mode", "ifNot"}}}}}}}})}}}}}});
    }
};

TEST_F(Playback, PlayStartsAtTheGivenTimeAndAdvancesByFrameTime) {
    Animator* a = Animate("Gun");
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
    a->SetBool("Walk", true); // else Walk leaves for Idle halfway
    a->Play("Walk", 0, 0.01f);
    AnimatorStateInfo info = a->GetCurrentStateInfo(0);
    EXPECT_TRUE(info.IsName("Walk"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.01f);
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    EXPECT_TRUE(info.loop);

    tw.Step(10); // 0.2 s of a 2 s clip
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.11f, 1e-5f);
    EXPECT_NEAR(ArmX(), 0.22f, 1e-4f);

    // Looping states count passes; the pose wraps.
    tw.Step(100);
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 1.11f, 1e-4f);
    EXPECT_NEAR(ArmX(), 0.22f, 1e-3f);

    // Animator speed and the state's speed parameter both scale time.
    a->speed = 2.0f;
    a->SetFloat("rate", 0.5f);
    tw.Step(10);
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 1.21f, 1e-4f);
}

TEST_F(Playback, PlayWithoutATimeRestartsOnlyAnotherState) {
    Animator* a = Animate("Gun");
    a->Play("Walk", 0, 0.0f);
    tw.Step(5);
    a->Play("Walk");
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.05f, 1e-5f);
    a->Play("Walk", -1, 0.5f); // -1 finds the layer
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo(0).normalizedTime, 0.5f);
    a->Play("Idle");
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(Playback, TriggersAreConsumedByOneTransition) {
    Animator* a = Animate("Gun");
    a->SetInteger("ammo", 1);
    a->SetTrigger("Shoot");
    tw.Step();
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Fire"));
    EXPECT_NEAR(ArmX(), 5.0f, 1e-5f);
    tw.Step(30); // Fire ends after 0.5 s and returns to Idle; the trigger is gone, so it stays there
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
    tw.Step(30);
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));

    // A trigger whose other conditions fail waits, set, until they hold.
    a->SetInteger("ammo", 0);
    a->SetTrigger("Shoot");
    tw.Step(5);
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
    a->SetInteger("ammo", 2);
    tw.Step();
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Fire"));

    // Reset before the animator runs cancels it.
    a->Play("Idle", 0, 0.0f);
    a->SetTrigger("Shoot");
    a->ResetTrigger("Shoot");
    tw.Step(3);
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(Playback, ExitTimeBelowOneOnALoopWaitsForTheNextCrossing) {
    Animator* a = Animate("Gun");
    a->SetBool("Walk", true);
    tw.Step();
    ASSERT_TRUE(a->GetCurrentStateInfo(0).IsName("Walk"));
    tw.Step(60); // 0.6 passes: past the 0.5 exit time with "Walk" still set
    a->SetBool("Walk", false);
    tw.Step(40); // 0.6 -> 1.0: no crossing of x.5 yet
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Walk"));
    tw.Step(51); // crosses 1.5
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(Playback, DampedFloatsFollowACriticallyDampedSpring) {
    Animator* a = Animate("Gun");
    float expected = 0.0f, velocity = 0.0f;
    for (int i = 0; i < 10; ++i) {
        a->SetFloat("moveY", 1.0f, 0.1f, 0.02f);
        expected = SmoothDamp(expected, 1.0f, velocity, 0.1f, 0.02f);
        EXPECT_FLOAT_EQ(a->GetFloat("moveY"), expected);
    }
    EXPECT_GT(expected, 0.5f);
    EXPECT_LT(expected, 1.0f);
    for (int i = 0; i < 200; ++i) a->SetFloat("moveY", 1.0f, 0.1f, 0.02f);
    EXPECT_NEAR(a->GetFloat("moveY"), 1.0f, 1e-4f);
    a->SetFloat("moveY", -2.0f); // undamped is immediate
    EXPECT_FLOAT_EQ(a->GetFloat("moveY"), -2.0f);
    a->SetFloat("moveY", 0.0f, 0.1f, 0.0f); // no time passed, no change
    EXPECT_FLOAT_EQ(a->GetFloat("moveY"), -2.0f);
}

TEST_F(Playback, UnknownNamesWarnOncePerNameAndChangeNothing) {
    Animator* a = Animate("Gun");
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        a->Play("Dance", 0, 0.01f);
        a->CrossFadeInFixedTime("Dance", 0.2f, 0);
        a->SetFloat("speedy", 1.0f);
        a->SetBool("Shoot", true); // a trigger, not a bool
        a->Play("Idle", 7, 0.0f);
    }
    EXPECT_EQ(log.Count("\"Dance\""), 1);
    EXPECT_EQ(log.Count("\"speedy\""), 1);
    EXPECT_EQ(log.Count("is a trigger"), 1);
    EXPECT_EQ(log.Count("layer 7"), 1);
    EXPECT_EQ(log.messages().size(), 4u);
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_FALSE(a->GetBool("Walk"));
}

// Events: a looping 1 s clip with a step at 0 and at 0.5, and a one-shot with arguments.
struct Events : AnimFixture {
    EventProbe* probe = nullptr;
    Events() {
        Clip("Steps", {{"length", 1}, {"loop", true},
                       {"events", {{{"time", 0}, {"function", "Step"}}, {{"time", 0.5}, {"function", "Step"}}}}});
        Clip("Once", {{"length", 0.2},
                      {"events", {{{"time", 0.1}, {"function", "Say"}, {"string", "hi"}},
                                  {{"time", 0.2}, {"function", "Count"}, {"int", 7}},
                                  {{"time", 0.2}, {"function", "Nobody"}}}}});
        Controller("E", {{"layers", {{{"name", "Base"}, {"states", {State("Steps", "Steps"), State("Once", "Once")}}}}}});
    }
};

TEST_F(Events, FireOncePerPassIncludingLoopsAndLongFrames) {
    probe = body->AddComponent<EventProbe>();
    Animator* a = Animate("E");
    a->Play("Steps", 0, 0.0f);
    tw.Step(1); // an event at the start time fires on the first frame
    EXPECT_EQ(probe->calls.size(), 1u);
    tw.Step(100); // to 2.02 s: events at 0.5, 1, 1.5 and 2
    EXPECT_EQ(probe->calls.size(), 5u);
    probe->calls.clear();
    a->Evaluate(1.25f); // 2.02 -> 3.27 in one pass crosses 2.5 and 3 (the world caps its frames at 0.1 s)
    EXPECT_EQ(probe->calls.size(), 2u);
    // Played from 0.01, the event at 0 is skipped until the next loop.
    probe->calls.clear();
    a->Play("Steps", 0, 0.01f);
    tw.Step(2);
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(Events, ReachHandlersOnParentsWithTheirArgumentAndWarnForMissingOnes) {
    probe = body->AddComponent<EventProbe>();
    auto* child = arm->AddComponent<Animator>();
    ASSERT_TRUE(child->SetController("E"));
    LogCapture log;
    child->Play("Once", 0, 0.0f);
    tw.Step(20); // a one-shot fires its events once, then holds its end
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Say:hi", "Count:7"}));
    EXPECT_EQ(log.Count("\"Nobody\""), 1);
}

TEST_F(Events, ADisabledAnimatorNeitherAdvancesNorFiresAndResetsUnlessKept) {
    probe = body->AddComponent<EventProbe>();
    Animator* a = Animate("E");
    a->Play("Once", 0, 0.0f);
    a->SetEnabled(false);
    tw.Step(20);
    EXPECT_TRUE(probe->calls.empty());
    a->SetEnabled(true);
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Steps")); // back to the default state

    a->keepStateOnDisable = true;
    a->Play("Once", 0, 0.25f);
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Once"));
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo(0).normalizedTime, 0.25f);
}

/// Notes the arm's x in Update and LateUpdate.
class PoseProbe : public Component {
public:
    Transform* target = nullptr;
    float inUpdate = -1, inLate = -1;
    void Update() override { inUpdate = target->localPosition().x; }
    void LateUpdate() override { inLate = target->localPosition().x; }
};

TEST_F(Playback, TheServicePosesAfterUpdateAndBeforeLateUpdate) {
    tw.Register<PoseProbe>();
    auto* probe = tw->CreateGameObject("Probe")->AddComponent<PoseProbe>();
    probe->target = &arm->transform();
    Animator* a = Animate("Gun");
    a->Play("Fire", 0, 0.0f);
    tw.Step();
    EXPECT_FLOAT_EQ(probe->inUpdate, 0.0f);
    EXPECT_FLOAT_EQ(probe->inLate, 5.0f);
}

TEST_F(Events, AnimatorsRunInCreationOrderAndSkipInactiveObjects) {
    // Components are made Y's first; a walk of the hierarchy would visit X first.
    GameObject* x = tw->CreateGameObject("X");
    GameObject* y = tw->CreateGameObject("Y");
    std::vector<std::string> order;
    auto* ya = y->AddComponent<Animator>();
    auto* xa = x->AddComponent<Animator>();
    for (auto [go, a] : {std::pair{x, xa}, std::pair{y, ya}}) {
        ASSERT_TRUE(a->SetController("E"));
        auto* p = go->AddComponent<EventProbe>();
        p->label = go->name;
        p->sink = &order;
    }
    tw.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"Y", "X"}));

    order.clear();
    y->SetActive(false);
    tw.Step(30);
    EXPECT_EQ(order, (std::vector<std::string>{"X"}));
    EXPECT_FLOAT_EQ(ya->GetCurrentStateInfo(0).normalizedTime, 0.0f); // reset when switched off
}

} // namespace

