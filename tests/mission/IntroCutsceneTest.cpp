// The intros as the game scene ships them: each request plays its state of the set for the length of
// its map's delay, the crash's timed calls, the rope, and skipping an intro watched before.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "frontend/ManagerMenu.h"
#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "mission/IntroCutscene.h"
#include "mission/LevelHolder.h"
#include "platform/net/RoomService.h"
#include "mission/Manager.h"
#include "mission/MissionMaps.h"
#include "platform/anim/Animator.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "player/Player.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Checks the intro cutscenes inside the loaded game scene, by the animator states they enter and
// the time they take. The constructor launches level 0 and steps until the map and operator are
// there; each test confirms this with Ready before touching the pointers. Requests are then made
// straight on the intro component, by a flag it picks up on a later step or by a start method,
// without walking the operator onto the pad. Time is run to just before and just after each
// expected moment.
struct IntroScene {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{3, true}};
    Manager* m = nullptr;
    IntroCutscene* intro = nullptr;

    IntroScene() {
        RegisterGameTypes(tw.types());
        GameServiceOptions services;
        services.profile = profile.get();
        AddGameServices(tw.world(), std::move(services));
        ManagerMenu::WriteLaunchKeys(*profile, 0, 0);
        auto loaded = tw.LoadScene(std::string("Game"));
        // A constructor cannot use the fatal ASSERT macros, so a failed load is only recorded here
        // and Ready stops the test afterwards.
        EXPECT_TRUE(loaded.ok()) << loaded.FirstError();
        m = tw->FindObjectOfType<Manager>();
        // Passing true also finds the component while its object is inactive.
        intro = tw->FindObjectOfType<IntroCutscene>(true);
        for (int i = 0; i < 100 && !(m && m->levelholder && m->player); ++i) tw.Step(1);
    }
    bool Ready() const { return m && intro && m->levelholder && m->player; }
    // A missing animator gives "(none)", so a comparison fails with a readable name and does not
    // dereference null.
    std::string_view State(const Ref<Animator>& a) const { return a ? a->GetCurrentStateInfo(0).name() : "(none)"; }
    bool SetShown() const { return intro->IntroCutsceneObject && intro->IntroCutsceneObject->activeSelf(); }
    // The key is released for a frame as well, so that a second Press of the same key counts as a
    // new one.
    void Press(KeyCode key) {
        tw->input().SetKey(key, true);
        tw.Step(1);
        tw->input().SetKey(key, false);
        tw.Step(1);
    }
};

} // namespace

TEST(IntroCutscene, EachRequestPlaysItsSceneOfTheSetForItsMapsDelay) {
    // One row per intro: the level whose delay applies, how it is requested, the state expected on
    // the set's animator, and whether the set object is shown. The subway and tutorial intros play
    // without it.
    struct Case {
        int32_t level;
        std::function<void(IntroCutscene&)> request;
        const char* state;
        bool setShown;
    } cases[] = {
        {0, [](IntroCutscene& i) { i.Play = true; }, "Cutscene", true},
        {3, [](IntroCutscene& i) { i.PlayPlaneCutscene = true; }, "CutscenePlane", true},
        {4, [](IntroCutscene& i) { i.PlayShipCutscene = true; }, "CutsceneShip", true},
        {5, [](IntroCutscene& i) { i.PlayCrashCutscene = true; }, "CutsceneCrash", true},
        {6, [](IntroCutscene& i) { i.StartClinicCutscene(); }, "CutsceneClinic", true},
        {7, [](IntroCutscene& i) { i.StartRestoCutscene(); }, "CutsceneRestaurant", true},
        {9, [](IntroCutscene& i) { i.StartSubwayCutscene(); }, "CutsceneSubway", false},
        {kTutorialLevel, [](IntroCutscene& i) { i.StartTutorialCutscene(); }, "IntroTutorial", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each row gets a fresh scene, so nothing from the previous intro can affect the next.
        IntroScene s;
        ASSERT_TRUE(s.Ready());
        // The scene was launched on level 0, so the level is set by hand before the request; the
        // delay expected below is looked up for the same level.
        s.m->levelindex = c.level;
        const float delay = FindMissionMap(c.level)->introDelay;
        c.request(*s.intro);
        s.tw.Step(2);
        EXPECT_EQ(s.State(s.intro->Cutscene), c.state);
        EXPECT_EQ(s.SetShown(), c.setShown);
        // A request is used up when served; a flag left set would start the intro again.
        EXPECT_FALSE(s.intro->Play || s.intro->PlayPlaneCutscene || s.intro->PlayShipCutscene || s.intro->PlayCrashCutscene)
            << "a served request stays set";
        // Brackets the end: for a 10 s delay, the intro must still play after 9.85 s and be over
        // after 10.05 s, each plus the two frames already stepped.
        s.tw.RunFor(delay - 0.15f);
        EXPECT_FALSE(s.intro->playing.empty()) << "ended before its delay";
        s.tw.RunFor(0.2f);
        EXPECT_TRUE(s.intro->playing.empty()) << "still playing after its delay";
        EXPECT_FALSE(s.SetShown());
        EXPECT_EQ(s.State(s.intro->Cutscene), "Idle");
    }
}

TEST(IntroCutscene, TheHelicopterSeatsTheSquadAndTheArmsTakeTheRope) {
    IntroScene s;
    ASSERT_TRUE(s.Ready());
    s.intro->Play = true;
    s.tw.Step(2);
    EXPECT_EQ(s.State(s.intro->Player2), "Sitting");
    EXPECT_EQ(s.State(s.intro->Player3), "Sitting2");
    EXPECT_EQ(s.State(s.intro->Player4), "Sitting3");
    EXPECT_EQ(s.State(s.intro->PlayerArm), "Idle");
    // Together these two waits place the rope event between 6.0 and 6.5 s into the intro.
    s.tw.RunFor(6.0f);
    EXPECT_EQ(s.State(s.intro->PlayerArm), "Idle");
    s.tw.RunFor(0.5f);
    EXPECT_EQ(s.State(s.intro->PlayerArm), "RappelDown") << "the set's rope event did not reach the arms";
}

TEST(IntroCutscene, TheCrashCoversTheEyesThenFlashesThePlacedOperator) {
    IntroScene s;
    ASSERT_TRUE(s.Ready());
    s.m->levelindex = 5;
    s.intro->PlayCrashCutscene = true;
    s.tw.Step(1);
    EXPECT_EQ(s.State(s.intro->enemyRPG), "Bazooka");
    // Both timed calls are scheduled as soon as the crash begins, before either is due.
    EXPECT_TRUE(s.intro->IsInvoking("CoverEyes"));
    EXPECT_TRUE(s.intro->IsInvoking("PlayerFlash"));
    // The eyes must be covered between 5.0 and 5.1 s, so a call that comes early fails as well as
    // one that comes late.
    s.tw.RunFor(5.0f);
    EXPECT_NE(s.State(s.intro->PlayerArm), "CoverEyes");
    s.tw.RunFor(0.1f);
    EXPECT_EQ(s.State(s.intro->PlayerArm), "CoverEyes");
    Player& op = dynamic_cast<Player&>(*s.m->player);
    // Brings the total to about 8.3 s, by which time the flash call is no longer pending; the
    // animator flag then shows that it reached the operator.
    s.tw.RunFor(3.2f);
    EXPECT_FALSE(s.intro->IsInvoking("PlayerFlash"));
    ASSERT_TRUE(op.canvasAnims);
    EXPECT_TRUE(op.canvasAnims->GetBool("Flashed")) << "the crash's flash missed the operator";
}

TEST(IntroCutscene, AnIntroWatchedOnceMaySkipToTheCardWhileTheMissionsDelayRuns) {
    IntroScene s;
    ASSERT_TRUE(s.Ready());
    s.intro->Play = true;
    s.tw.Step(2);
    EXPECT_FALSE(s.intro->skipHint->gameObject().activeSelf());
    s.Press(KeyCode::Space);
    EXPECT_TRUE(s.SetShown()) << "the first showing was skipped";
    // Lets the first showing run to its end, after which the intro must be recorded as seen.
    s.tw.RunFor(10.0f);
    // IntrosSeen packs the kinds into bits, so the mask looks at the helicopter's alone and
    // ignores the others.
    EXPECT_NE(s.profile->GetInt("IntrosSeen") & IntroCutscene::SeenBit(IntroKind::Helicopter), 0);

    // The mission's second showing of the same intro: skippable, but the operator waits out the delay.
    s.m->PlayerOnLevel = false;
    s.intro->Play = true;
    s.tw.Step(2);
    EXPECT_TRUE(s.intro->skipHint->gameObject().activeSelf());
    s.Press(KeyCode::Space);
    // Skipping takes away the set and puts the title card in its place; it does not shorten the
    // wait.
    EXPECT_FALSE(s.SetShown());
    EXPECT_TRUE(s.intro->fadePanel->gameObject().activeSelf());
    EXPECT_EQ(s.intro->titleText->text, "Food Court");
    // Counted from the request, the card must still be up after 9.8 s and gone after 10.0 s, plus
    // the four frames stepped one by one, so the skipped intro keeps its full delay.
    s.tw.RunFor(9.8f);
    EXPECT_TRUE(s.intro->fadePanel->gameObject().activeSelf()) << "the card left before the delay ran out";
    s.tw.RunFor(0.2f);
    EXPECT_FALSE(s.intro->fadePanel->gameObject().activeSelf());
}
