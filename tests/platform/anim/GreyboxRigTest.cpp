// The repository's animation data: every file reads cleanly, and the greybox humanoid plays.
#include <gtest/gtest.h>

#include "platform/anim/AnimLibrary.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RegisterAnimTypes.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/RenderTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Checks animation data at two levels: as files, through CheckAnimData, and in play, through an
// Animator on the greybox humanoid. The file checks run once over the repository, where no error
// is allowed, and once over a small broken set, where the exact errors and their order are
// expected. The play test is one continuous session in which standing, walking, firing and
// reloading follow each other on the same rig, so each stage depends on the state left by the one
// before.
TEST(AnimData, EveryClipAndControllerInTheRepositoryReads) {
    ASSERT_FALSE(RepoDataDir().empty());
    // Errors are joined into one string so that a failure prints them all at once.
    std::string all;
    for (const DataError& e : CheckAnimData(RepoDataDir())) all += e.ToString() + "\n";
    EXPECT_EQ(all, "");
}

TEST(AnimData, CheckListsEveryBrokenFileOnceUnderItsOwnName) {
    TestWorld tw;
    tw.WriteData("anim/clips/Bad.json", {{"length", -1}, {"loops", true}});
    tw.WriteData("anim/clips/Good.json", {{"length", 1}});
    // State A names a clip that exists but is broken, state B one that does not exist. Each gives
    // one error at its own clip entry, and the faults inside Bad.json are not repeated here.
    tw.WriteData("anim/controllers/UsesBad.json",
                 {{"layers", {{{"name", "Base"}, {"states", {{{"name", "A"}, {"clip", "Bad"}}, {{"name", "B"}, {"clip", "Gone"}}}}}}}});
    std::vector<std::string> lines;
    // Only the file name is kept, since the folder is the test world's own.
    for (const DataError& e : CheckAnimData(tw.dataDir()))
        lines.push_back(std::filesystem::path(e.file).filename().string() + " " + e.pointer);
    EXPECT_EQ(lines, (std::vector<std::string>{"Bad.json /loops", "Bad.json /length", "UsesBad.json /layers/0/states/0/clip",
                                               "UsesBad.json /layers/0/states/1/clip"}));
}

TEST(AnimData, GreyboxHumanoidWalksFiresAndReloads) {
    TestWorld tw({.repoData = true});
    RegisterAnimTypes(tw.types());
    RegisterPhysicsTypes(tw.types()); // the rig's bones carry colliders and meshes
    RegisterRenderTypes(tw.types());
    tw->AddService<PhysicsService>(tw.world());
    tw->AddService<AnimationService>();
    LogCapture log;
    GameObject* rig = tw->InstantiateResource("Greybox/Humanoid");
    ASSERT_TRUE(rig);
    auto* anim = rig->GetComponent<Animator>();
    ASSERT_TRUE(anim && anim->runtimeController());
    Transform* leg = rig->transform().Find("Pelvis/LegL");
    GameObject& gunObject = rig->transform().Find("Pelvis/Spine/Chest/ArmR/HandR/Gun")->gameObject();
    GameObject* gun = &gunObject;
    ASSERT_FALSE(gun->activeSelf()); // hidden until a clip shows it

    tw.Step(10);
    EXPECT_LT(Quat::Angle(leg->localRotation(), Quat::Identity()), 0.5f); // standing: legs still
    // The damped SetFloat closes only part of the gap per call, so it is repeated every frame: 20
    // calls of 0.02 s give 0.4 s, four times the 0.1 s damping.
    for (int i = 0; i < 20; ++i) {
        anim->SetFloat("moveY", 1.0f, 0.1f, 0.02f);
        tw.Step();
    }
    EXPECT_GT(Quat::Angle(leg->localRotation(), Quat::Identity()), 5.0f);

    anim->SetTrigger("Fire");
    tw.Step(2); // the fade starts at weight 0, so the gun shows from the second frame
    EXPECT_TRUE(anim->IsInTransition(1));
    // During a fade the target is still the next state; it becomes the current one when the fade
    // ends.
    EXPECT_TRUE(anim->GetNextStateInfo(1).IsName("Fire"));
    EXPECT_TRUE(gun->activeSelf());
    tw.RunFor(0.6f);
    // No trigger is set for the way back: layer 1 must return to Idle by itself and hide the gun.
    EXPECT_TRUE(anim->GetCurrentStateInfo(1).IsName("Idle"));
    EXPECT_FALSE(gun->activeSelf());

    anim->SetTrigger("Reload");
    // Six steps of 0.02 s make 0.12 s, so Reload is already the current state.
    tw.Step(6); // past its 0.1 s fade in
    AnimatorStateInfo reload = anim->GetCurrentStateInfo(1);
    EXPECT_TRUE(reload.IsName("Reload"));
    EXPECT_FLOAT_EQ(reload.length, 2.0f);
    // 60 frames over the 2 s length means the clip runs at 30 frames per second.
    EXPECT_FLOAT_EQ(anim->FindClip("Greybox/Reload")->frameCount(), 60.0f);
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

} // namespace
