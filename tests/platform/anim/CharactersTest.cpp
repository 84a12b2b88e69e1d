// The greybox characters: visible, hittable variants of the humanoid rig, every clip playing on the
// rig it was made for, and the ragdoll that replaces a rig when it dies.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"
#include "platform/anim/RegisterAnimTypes.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Drives the repository's character prefabs in a live world and checks them through their
// transforms, raycasts, the animator and the ragdoll. The tests share this list of thirteen bone
// paths, resolved from a rig's root, and a fixture that registers component types and services
// before a prefab is spawned. Pose tests spawn a rig, give it a controller, call Play and then
// step the world so that the bones take the pose. Ragdoll tests copy such a pose onto a second
// object and freeze or free its bones before stepping on.
const char* const kBones[] = {"Pelvis", "Pelvis/Spine", "Pelvis/Spine/Chest", "Pelvis/Spine/Chest/Neck",
                              "Pelvis/Spine/Chest/Neck/Head", "Pelvis/Spine/Chest/ArmL",
                              "Pelvis/Spine/Chest/ArmL/HandL", "Pelvis/Spine/Chest/ArmR",
                              "Pelvis/Spine/Chest/ArmR/HandR", "Pelvis/LegL", "Pelvis/LegL/FootL", "Pelvis/LegR",
                              "Pelvis/LegR/FootR"};

struct CharacterWorld {
    TestWorld tw{{.repoData = true}};
    // The order matters: prefabs name components from all three type sets, so the types must be
    // registered before anything is spawned.
    CharacterWorld() {
        RegisterAnimTypes(tw.types());
        RegisterPhysicsTypes(tw.types());
        RegisterRenderTypes(tw.types());
        tw->AddService<PhysicsService>(tw.world());
        tw->AddService<AnimationService>();
    }
    // Uses EXPECT because gtest's ASSERT macros return void and cannot stand in a function with a
    // result. A failed load still returns null, so a caller that must stop there needs its own
    // ASSERT.
    GameObject* Spawn(const char* prefab, Vec3 at = {}) {
        GameObject* go = tw->InstantiateResource(prefab, at);
        EXPECT_TRUE(go) << prefab;
        return go;
    }
    // The box is 1 m thick and centred at y = -0.5, so its top face lies at y = 0, the level the
    // ragdoll height limits are measured from. It reaches 20 m from the origin along x and z.
    void Floor() {
        tw.LoadScene(nlohmann::json::parse(R"({"objects": [{"name": "Floor", "layer": "Floor",
            "transform": {"position": [0, -0.5, 0]}, "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]}]})"));
    }
};

TEST(Characters, EveryBoneOfEveryVariantIsDrawnAndCollides) {
    CharacterWorld cw;
    // Capture starts before the first spawn, so a message logged while a prefab loads also fails
    // the test.
    LogCapture log;
    for (const char* prefab : {"Greybox/Humanoid", "Greybox/Ragdoll", "Greybox/Characters/Hostile",
                               "Greybox/Characters/HostileShotgun", "Greybox/Characters/HostileSMG",
                               "Greybox/Characters/HostileMelee", "Greybox/Characters/HostileShield",
                               "Greybox/Characters/HostileAMG", "Greybox/Characters/Operator",
                               "Greybox/Characters/OperatorMasked"}) {
        GameObject* rig = cw.Spawn(prefab);
        ASSERT_TRUE(rig);
        for (const char* bone : kBones) {
            Transform* t = rig->transform().Find(bone);
            ASSERT_TRUE(t) << prefab << " " << bone;
            EXPECT_TRUE(t->gameObject().GetComponent<Collider>()) << prefab << " " << bone;
            // The collider must sit on the bone itself, but the renderer on a child named Mesh.
            Transform* mesh = t->Find("Mesh");
            EXPECT_TRUE(mesh && mesh->gameObject().GetComponent<MeshRenderer>()) << prefab << " " << bone;
        }
    }
    // gtest evaluates the streamed part only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

// A rig standing at the origin facing +z, shot from 5 m in front: what the bullet meets says whether
// hit detection will tell a head shot from a body shot, and whether a shield covers its carrier.
TEST(Characters, HostilesAreHitOnTaggedBodyAndHeadColliders) {
    struct Case {
        const char* prefab;
        const char* chest; ///< tag met at chest height
        const char* head;
    };
    // The shield row differs only at chest height: the head stays exposed and still counts as a
    // head hit.
    const Case cases[] = {
        {"Greybox/Characters/Hostile", "EnemyCollider", "EnemyHeadCollider"},
        {"Greybox/Characters/HostileShotgun", "EnemyCollider", "EnemyHeadCollider"},
        {"Greybox/Characters/HostileSMG", "EnemyCollider", "EnemyHeadCollider"},
        {"Greybox/Characters/HostileMelee", "EnemyCollider", "EnemyHeadCollider"},
        {"Greybox/Characters/HostileAMG", "EnemyCollider", "EnemyHeadCollider"},
        {"Greybox/Characters/HostileShield", "Shield", "EnemyHeadCollider"},
        {"Greybox/Characters/Operator", "Untagged", "Untagged"},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the previous rig, which stood on the same spot, out of
        // the ray's way.
        CharacterWorld cw;
        GameObject* rig = cw.Spawn(c.prefab);
        ASSERT_TRUE(rig);
        cw.tw.Step(2);
        // The ray starts at z = 5 and covers 10 m towards -z, so it passes the rig at z = 0 and
        // ends at z = -5. Returning std::string makes the checks below compare text, not pointers.
        auto tagAt = [&](float height, float x = 0.0f) -> std::string {
            RaycastHit hit;
            if (!PhysicsService::Of(cw.tw.world())->Raycast({x, height, 5}, {0, 0, -1}, hit, 10.0f)) return "miss";
            return hit.collider->gameObject().tag;
        };
        EXPECT_EQ(tagAt(1.38f), c.chest) << c.prefab;
        EXPECT_EQ(tagAt(1.71f), c.head) << c.prefab;
        // The 0.1 m offset in x aims at one leg instead of the middle of the body. The shield row
        // expects EnemyCollider here, so its shield must not reach down to 0.5 m. Wrapping
        // "Untagged" in std::string makes == compare characters.
        EXPECT_EQ(tagAt(0.5f, 0.1f), c.chest == std::string("Untagged") ? "Untagged" : "EnemyCollider") << c.prefab << " legs";
    }
}

TEST(Characters, AttachmentPointsAreWhereTheirBodyPartsAre) {
    CharacterWorld cw;
    GameObject* rig = cw.Spawn("Greybox/Humanoid", {3, 0, 0});
    ASSERT_TRUE(rig);
    struct Case {
        const char* point;
        const char* bone;
    };
    for (Case c : {Case{"Pelvis/Spine/Chest/ArmR/HandR/Attach_WeaponR", "Pelvis/Spine/Chest/ArmR/HandR"},
                   Case{"Pelvis/Spine/Chest/ArmL/HandL/Attach_HandL", "Pelvis/Spine/Chest/ArmL/HandL"},
                   Case{"Pelvis/Spine/Chest/Neck/Head/Attach_Head", "Pelvis/Spine/Chest/Neck/Head"},
                   Case{"Pelvis/Spine/Chest/Attach_Chest", "Pelvis/Spine/Chest"}}) {
        Transform* point = rig->transform().Find(c.point);
        ASSERT_TRUE(point) << c.point;
        // Both positions are in world space, so the limit holds in any direction from the bone: an
        // offset of 0.15 m passes, 0.25 m fails.
        EXPECT_LT(Vec3::Distance(point->position(), rig->transform().Find(c.bone)->position()), 0.2f) << c.point;
    }
}

// Plays every state of a rig's pose controller and checks that its clip moves only what the rig has
// and that it moves something.
void PlayEveryState(const char* prefab, const char* controller, const std::vector<std::string>& states) {
    CharacterWorld cw;
    LogCapture log;
    GameObject* rig = cw.Spawn(prefab);
    ASSERT_TRUE(rig);
    auto* anim = rig->GetComponent<Animator>();
    ASSERT_TRUE(anim && anim->SetController(controller));
    std::vector<Transform*> all;
    // A lambda cannot name itself, so it receives itself as a parameter to recurse. Parents are
    // stored before their children, and this order fixes the index that pairs a bone across
    // snapshots.
    auto gather = [&](auto& self, Transform& t) -> void {
        all.push_back(&t);
        for (Transform* c : t.children()) self(self, *c);
    };
    gather(gather, rig->transform());
    auto snapshot = [&] {
        std::vector<std::pair<Vec3, Quat>> s;
        for (Transform* t : all) s.emplace_back(t->localPosition(), t->localRotation());
        return s;
    };
    // Taken before the first step, so no clip has moved a bone yet; every state is measured
    // against this one pose.
    const auto bind = snapshot();
    for (const std::string& state : states) {
        ASSERT_TRUE(anim->HasState(0, state)) << controller << " " << state;
        anim->Play(state, 0, 0.0f);
        cw.tw.Step();
        AnimatorStateInfo info = anim->GetCurrentStateInfo(0);
        ASSERT_TRUE(info.IsName(state)) << state;
        // Exactly one motion is required, as only motions[0] is examined below; a state blending
        // several clips would be checked in part.
        ASSERT_EQ(info.state->motion.motions.size(), 1u) << state;
        const AnimationClip* played = info.state->motion.motions[0].clip.get();
        ASSERT_TRUE(played) << state;
        // An empty path skips the lookup and is accepted. Any other path must lead to a transform
        // under the rig, or its track would have nothing to move.
        auto resolves = [&](const std::string& path) {
            EXPECT_TRUE(path.empty() || rig->transform().Find(path)) << played->name << ": no " << path;
        };
        for (const auto& t : played->positions) resolves(t.path);
        for (const auto& t : played->rotations) resolves(t.path);
        for (const auto& t : played->actives) resolves(t.path);
        // Sample the pass at a few points: a clip that never leaves the bind pose has lost its tracks.
        float moved = 0.0f;
        // Eight advances of a tenth of the length stop near 80% of one pass: a 2 s clip is sampled
        // about every 0.2 s up to 1.6 s. Sampling along the way catches a clip that returns to its
        // starting pose.
        for (int i = 0; i < 8; ++i) {
            cw.tw.RunFor(played->length * 0.1f);
            auto now = snapshot();
            // Metres times 100 gives centimetres, so shifts and turns in degrees can share one
            // maximum. The 0.5 limit then means a bone moved over 5 mm or turned over half a
            // degree.
            for (size_t k = 0; k < now.size(); ++k)
                moved = std::max({moved, Vec3::Distance(now[k].first, bind[k].first) * 100.0f,
                                  Quat::Angle(now[k].second, bind[k].second)});
        }
        EXPECT_GT(moved, 0.5f) << state << " moves nothing";
        // A NaN or infinity in one coordinate makes the sum non-finite, so a single test covers
        // all three.
        for (const auto& pose : snapshot())
            EXPECT_TRUE(std::isfinite(pose.first.x + pose.first.y + pose.first.z)) << state;
    }
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

TEST(Characters, EveryHumanoidClipPlaysOnTheRig) {
    // States are tested by name from this list, so one added to the controller stays unchecked
    // until it is added here.
    PlayEveryState("Greybox/Characters/Hostile", "Greybox/HumanoidPoses",
                   {"Idle", "Walk", "Run", "StrafeLeft", "StrafeRight", "Aim", "Fire", "Reload", "Throw", "Kick",
                    "Vault", "LeanLeft", "LeanRight", "Downed", "Revive", "Surrender", "Kneel", "Handcuffed",
                    "CoverEyes", "Flashed", "MeleeSwing", "ShieldCarry", "Death"});
}

TEST(Characters, EveryFirstPersonClipPlaysOnTheArms) {
    PlayEveryState("Greybox/FirstPersonArms", "Greybox/FirstPersonArms",
                   {"Draw", "Holster", "Idle", "Fire", "FireAim", "Reload", "ReloadReverse", "MagCheck", "Kick",
                    "Vault", "LeanLeft", "LeanRight", "Throw"});
}

TEST(Characters, RagdollTakesTheRigsPoseFallsAndComesToRest) {
    CharacterWorld cw;
    cw.Floor();
    LogCapture log;
    GameObject* rig = cw.Spawn("Greybox/Humanoid", {0, 0, 0});
    auto* anim = rig->GetComponent<Animator>();
    ASSERT_TRUE(anim->SetController("Greybox/HumanoidPoses"));
    anim->Play("Aim", 0, 0.0f);
    cw.tw.Step(3);
    // Spawned 5 m from the rig, so the bones can only coincide if PoseFrom carries the whole doll
    // over, not just its joint angles.
    GameObject* doll = cw.Spawn("Greybox/Ragdoll", {5, 0, 0});
    auto* ragdoll = doll->GetComponent<Ragdoll>();
    ASSERT_TRUE(ragdoll);
    ASSERT_EQ(ragdoll->bonePaths().size(), std::size(kBones));
    // Freezing comes before posing so that the copied pose can be held through the steps below.
    ragdoll->SetAllFrozen(true);
    // The result counts the bones that were posed; all 13 must find their match in the rig.
    EXPECT_EQ(ragdoll->PoseFrom(rig->transform()), static_cast<int>(std::size(kBones)));
    for (const char* bone : kBones)
        EXPECT_LT(Vec3::Distance(doll->transform().Find(bone)->position(), rig->transform().Find(bone)->position()),
                  1e-4f)
            << bone;
    rig->SetActive(false); // the ragdoll takes its place
    Vec3 head = ragdoll->Bone("Pelvis/Spine/Chest/Neck/Head")->transform().position();
    // At 0.02 s a step this is half a second, in which a free body would fall about 1.2 m; the
    // limit is 1 mm.
    cw.tw.Step(25);
    EXPECT_LT(Vec3::Distance(ragdoll->Bone("Pelvis/Spine/Chest/Neck/Head")->transform().position(), head), 1e-3f)
        << "frozen bones hold";
    EXPECT_TRUE(ragdoll->IsFrozen("Pelvis"));
    // A path that names no bone is refused with false.
    EXPECT_FALSE(ragdoll->SetFrozen("Pelvis/Tail", false));

    ragdoll->Drop({0, 0, 1.5f});
    EXPECT_FALSE(ragdoll->IsFrozen("Pelvis"));
    // At rest means still to the eye: contacts leave a few cm/s of jitter on the small bones, far from
    // the metres per second of a ragdoll that explodes or keeps sliding.
    float lastSpeed = 0.0f; ///< fastest bone over the last half second, m/s
    std::vector<Vec3> settled;
    for (int frame = 0; frame < 500; ++frame) {
        cw.tw.Step();
        // The last reset happens in frame 474, so the maximum covers frames 474 to 499, about half
        // a second. Earlier speeds from the fall are dropped.
        if (frame < 475) lastSpeed = 0.0f;
        for (const std::string& path : ragdoll->bonePaths()) {
            Rigidbody* bone = ragdoll->Bone(path);
            Vec3 p = bone->transform().position();
            ASSERT_TRUE(std::isfinite(p.x + p.y + p.z)) << path << " frame " << frame;
            ASSERT_GT(p.y, -0.1f) << path << " fell through the floor, frame " << frame;
            ASSERT_LT(p.y, 2.0f) << path << " flew up, frame " << frame;
            // Height is zeroed to measure sideways travel only, from the origin where the rig
            // stood.
            ASSERT_LT(Vec3::Distance({p.x, 0, p.z}, {0, 0, 0}), 3.0f) << path << " flew off, frame " << frame;
            lastSpeed = std::max(lastSpeed, bone->velocity().Magnitude());
            // Stored in bonePaths() order, which the index loop below relies on. From frame 449 to
            // 499 is 50 steps, or one second.
            if (frame == 449) settled.push_back(p);
        }
    }
    EXPECT_LT(lastSpeed, 0.1f) << "still moving after 10 s";
    for (size_t i = 0; i < settled.size(); ++i)
        EXPECT_LT(Vec3::Distance(ragdoll->Bone(ragdoll->bonePaths()[i])->transform().position(), settled[i]), 0.02f)
            << ragdoll->bonePaths()[i] << " crept in the last second";
    // Being at rest is not enough: a doll propped upright would pass the speed checks too.
    EXPECT_LT(ragdoll->Bone("Pelvis")->transform().position().y, 0.4f) << "lying down";
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

// A ragdoll held up by its frozen pelvis (a body hanging off a ledge, a hostile being handcuffed):
// the pelvis stays, and the aiming arms, freed, drop.
TEST(Characters, FrozenRagdollBonesHoldWhileFreedOnesFall) {
    CharacterWorld cw;
    cw.Floor();
    // Raised half a metre, which leaves the limbs room to hang above the floor.
    GameObject* rig = cw.Spawn("Greybox/Humanoid", {0, 0.5f, 0});
    auto* anim = rig->GetComponent<Animator>();
    ASSERT_TRUE(anim->SetController("Greybox/HumanoidPoses"));
    anim->Play("Aim", 0, 0.0f);
    cw.tw.Step(3);
    auto* ragdoll = cw.Spawn("Greybox/Ragdoll", {0, 0.5f, 0})->GetComponent<Ragdoll>();
    ragdoll->PoseFrom(rig->transform());
    rig->SetActive(false);
    ragdoll->SetAllFrozen(false);
    // Must follow the call that frees every bone, which would otherwise release the pelvis again.
    ASSERT_TRUE(ragdoll->SetFrozen("Pelvis", true));
    Transform& pelvis = ragdoll->Bone("Pelvis")->transform();
    Transform& hand = ragdoll->Bone("Pelvis/Spine/Chest/ArmR/HandR")->transform();
    // Copies of the starting positions; the two references above keep following the moving bones.
    const Vec3 pelvisAt = pelvis.position(), handAt = hand.position();
    cw.tw.RunFor(2.0f);
    EXPECT_LT(Vec3::Distance(pelvis.position(), pelvisAt), 1e-3f);
    EXPECT_LT(hand.position().y, handAt.y - 0.25f) << "the freed arm hangs down";
    EXPECT_GT(hand.position().y, 0.0f);
}

TEST(Characters, ARagdollInASceneTakesThePoseOfTheRigItNames) {
    CharacterWorld cw;
    LogCapture log;
    // Body has no transform of its own here and finds its rig through the id in "#rig". Starting
    // frozen keeps it from falling during the step.
    cw.tw.LoadScene(nlohmann::json::parse(R"({"objects": [
        {"id": "rig", "prefab": "Greybox/Humanoid", "transform": {"position": [4, 0, 1], "rotation": [0, 90, 0]}},
        {"name": "Body", "prefab": "Greybox/Ragdoll", "overrides": {"@Ragdoll/source": "#rig", "@Ragdoll/startFrozen": true}}
    ]})"));
    cw.tw.Step();
    GameObject* body = cw.tw->Find("Body");
    ASSERT_TRUE(body);
    Transform* head = body->transform().Find("Pelvis/Spine/Chest/Neck/Head");
    // The rig stands at x = 4, z = 1, so the head can only be there if the pose was taken from it.
    // Turning the rig about y leaves an upright head above the same point.
    EXPECT_LT(Vec3::Distance(head->position(), {4, 1.61f, 1}), 0.05f);
    EXPECT_TRUE(body->GetComponent<Ragdoll>()->IsFrozen("Pelvis/Spine/Chest/Neck/Head"));
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

} // namespace
