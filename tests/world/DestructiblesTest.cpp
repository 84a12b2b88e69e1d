// Walls, panes and props as the gun and the blasts leave them: glass that shatters aloud once, props
// that tumble and come back to rest, groups made into fixed decoration, merged walls made solid.
#include "../weapons/WeaponsFixture.h"
#include "ai/EnemyAI.h"
#include "platform/audio/AudioService.h"
#include "platform/fx/MeshCombiner.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "world/BlobSha.h"
#include "world/BreakableWall.h"
#include "world/Props.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Each test loads a small JSON scene into the headless world, steps it so the components start,
// then pushes on one of them, by a direct call or through the physics, and reads back what is
// left. The static builders only return JSON and touch no world; Load turns it into objects. Tests
// that loop over cases call Fresh first, which destroys the previous world, so a reference taken
// in one case must not be carried into the next. Components that remove things do so over later
// steps, which is why checks for a missing object follow a Step or RunFor.
struct Destructibles : WeaponsWorld {
    /// A hostile stand-in `at` on the hostiles' layer, facing +z.
    static json Hostile(const std::string& name, Vec3 at) {
        // No rotation is given, so a hostile placed at z 6 stands with its back to a pane at z 0
        // and has no reason of its own to look there.
        return {{"name", name},
                {"layer", "EnemyMainCol"},
                {"transform", At(at)},
                {"components", {{{"type", "EnemyAI"}}, {{"type", "CapsuleCollider"}, {"radius", 0.3}, {"height", 1.8}}}}};
    }
    static json Pane(bool glass) {
        // The shard starts inactive and is named in parts by its id, so finding it active later
        // shows that the wall switched it on. playOnAwake is off for the same reason: a playing
        // source can then only come from the break.
        return {{"name", "Pane"},
                {"tag", "Wall"},
                {"transform", At({0, 1, 0})},
                {"components",
                 {{{"type", "BoxCollider"}, {"size", {2, 2, 0.05}}},
                  {{"type", "MeshRenderer"}, {"shape", "Box"}, {"size", {2, 2, 0.05}}},
                  {{"type", "AudioSource"}, {"clip", "Glass/Break"}, {"playOnAwake", false}},
                  {{"type", "SoundCamshakeRadius"}},
                  {{"type", "BreakableWall"}, {"IsGlass", glass}, {"parts", {"#shard"}}}}},
                {"children", {{{"id", "shard"}, {"name", "Shard"}, {"active", false}}}}};
    }
    /// A prop of `flags` resting on a floor.
    static json Prop(const std::string& name, Vec3 at, json flags = json::object()) {
        // The flags are written over the component's JSON one key at a time, so each must be a
        // field name of Props. The 0.3 m box placed at y 0.15 has its underside at exactly 0.
        json prop = {{"type", "Props"}};
        for (auto& [k, v] : flags.items()) prop[k] = v;
        return {{"name", name},
                {"layer", "Props"},
                {"transform", At(at)},
                {"components", {{{"type", "Rigidbody"}, {"mass", 0.5}}, {{"type", "BoxCollider"}, {"size", {0.3, 0.3, 0.3}}}, prop}}};
    }
    // One metre thick and centred at -0.5, so its top face lies at y 0, where the props rest.
    static json Floor() { return Box("Floor", "Untagged", {0, -0.5f, 0}, json::array(), {20, 1, 20}); }
    Rigidbody& body(const std::string& name) { return *Comp<Props>(name).rb.get(); }
};

} // namespace

TEST_F(Destructibles, AGlassPaneShattersAloudOnceAlertingNearHostilesAndIsGoneTwoSecondsLater) {
    for (bool glass : {true, false}) {
        SCOPED_TRACE(glass ? "glass" : "drywall");
        Fresh();
        AudioOptions quiet;
        quiet.device = false;
        // Attached after Fresh, since Fresh replaces the world and everything that was attached to
        // the old one.
        AttachAudio(tw.world(), quiet);
        // From the pane at height 1, Near is about 6.1 m away and Far about 14.0 m, one on each
        // side of the 10 m alert radius.
        Load({Pane(glass), Hostile("Near", {0, 0, 6}), Hostile("Far", {0, 0, 14})});
        tw.Step();
        BreakableWall& wall = Comp<BreakableWall>("Pane");
        wall.FragmentNow();
        EXPECT_TRUE(wall.Fragmented);
        // Comparing with glass checks both cases in one line: drywall must break just the same,
        // but silently and without turning anyone.
        EXPECT_EQ(Comp<AudioSource>("Pane").isPlaying(), glass);
        EXPECT_EQ(Comp<EnemyAI>("Near").IsLookingAt, glass) << "within 10 m";
        EXPECT_FALSE(Comp<EnemyAI>("Far").IsLookingAt);
        EXPECT_TRUE(Get("Pane/Shard").activeSelf()) << "the fragments come out";

        // A second blow changes nothing: the hostile that looked is not sent to look again.
        Comp<AudioSource>("Pane").Stop();
        // The source was stopped first because the sound of the first blow could still be running,
        // and isPlaying would then be true whether or not this call played it again.
        wall.FragmentNow();
        EXPECT_FALSE(Comp<AudioSource>("Pane").isPlaying());

        // The object must still exist here, with only its collider off; the next run brings the
        // total to 2.3 s, past the two seconds after which it is removed.
        tw.RunFor(0.3f);
        EXPECT_FALSE(Comp<BoxCollider>("Pane").enabled()) << "its collider stays only a moment";
        tw.RunFor(2.0f);
        EXPECT_EQ(tw->Find("Pane"), nullptr);
    }
}

TEST_F(Destructibles, AKnockedPropTumblesAndComesBackToRestOnceSettled) {
    Load({Floor(), Prop("Can", {0, 0.15f, 0})});
    tw.Step();
    Rigidbody& can = body("Can");
    // The scene's JSON does not mention isKinematic, so the resting state seen here is the prop's
    // own doing.
    EXPECT_TRUE(can.desc.isKinematic) << "at rest it is no body to the physics";
    Comp<Props>("Can").KnockBack();
    tw.Step();
    EXPECT_FALSE(can.desc.isKinematic);
    // The velocity is given only after KnockBack has made the body dynamic, because a kinematic
    // body does not respond to forces or gravity.
    can.SetVelocity({2, 3, 0});
    tw.RunFor(1.2f);
    EXPECT_FALSE(can.desc.isKinematic) << "still tumbling at the first check";
    // This makes 4.2 s since the throw, long enough for a later check to find the can at rest and
    // make it kinematic again.
    tw.RunFor(3.0f);
    EXPECT_TRUE(can.desc.isKinematic) << "settled on the floor";
    EXPECT_NE(tw->Find("Can"), nullptr);
}

TEST_F(Destructibles, APropMarkedNoInfluenceIsNotWokenByABumpButIsByAShot) {
    Load({Floor(), Prop("Bumped", {0, 0.15f, 0}), Prop("Steady", {2, 0.15f, 0}, {{"NoInfluence", true}}),
          LooseBody("Ball", {1, 0.15f, 0}, 0)});
    tw.Step();
    // The ball rolls into both.
    Get("Ball").GetComponent<Rigidbody>()->SetVelocity({-3, 0, 0});
    // The ball's near face starts at x 0.5 and the prop's side is at 0.15, so at 3 m/s the 0.35 m
    // gap closes in about 0.12 s.
    tw.RunFor(0.5f);
    Get("Ball").transform().SetPosition({1.2f, 0.15f, 0});
    // Now the ball's face is at x 1.7 and Steady's side at 1.85, so the same speed reaches it in
    // about 0.05 s.
    Get("Ball").GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    tw.RunFor(0.5f);
    EXPECT_FALSE(body("Bumped").desc.isKinematic);
    EXPECT_TRUE(body("Steady").desc.isKinematic);
    // There is no step between this call and the check, so the damage has to free the body at
    // once. It also shows that NoInfluence blocks bumps only and does not freeze the prop for
    // good.
    Comp<Props>("Steady").GetDamage(10.0f);
    EXPECT_FALSE(body("Steady").desc.isKinematic);
}

TEST_F(Destructibles, DebrisPropsVanishASecondAfterTheyAppear) {
    Load({Floor(), Prop("Debris", {0, 0.15f, 0}, {{"DestroyOnceActive", true}, {"NotKinematicWhenActive", true}})});
    tw.Step();
    EXPECT_FALSE(body("Debris").desc.isKinematic);
    // The two runs bracket the one-second life: still there after about 0.9 s, gone after about
    // 1.1 s.
    tw.RunFor(0.9f);
    EXPECT_NE(tw->Find("Debris"), nullptr);
    tw.RunFor(0.2f);
    EXPECT_EQ(tw->Find("Debris"), nullptr);
}

TEST_F(Destructibles, APropsDisablerTurnsItsGroupIntoFixedDecoration) {
    for (bool disable : {true, false}) {
        SCOPED_TRACE(disable);
        Fresh();
        // Tin sits one level deeper than Box, under a plain Row object, so the disabler has to
        // reach all its descendants and not just its direct children.
        Load({{{"name", "Shelf"},
               {"components", {{{"type", "PropsDisabler"}, {"DisableProps", disable}}}},
               {"children", {Prop("Box", {0, 1, 0}), {{"name", "Row"}, {"children", {Prop("Tin", {1, 1, 0})}}}}}}});
        tw.Step(2);
        for (const char* path : {"Shelf/Box", "Shelf/Row/Tin"}) {
            // With DisableProps false the same line demands that the components are still there,
            // which rules out a disabler that ignores its flag.
            EXPECT_EQ(Get(path).GetComponent<Props>() == nullptr, disable) << path;
            EXPECT_EQ(Get(path).GetComponent<Rigidbody>() == nullptr, disable) << path;
        }
    }
}

TEST_F(Destructibles, MergedWallMeshesBelowAMeshCombineTagAreSolidWalls) {
    // The piece has a renderer but no collider, so whatever the ray hits below must have been
    // added after loading.
    json piece = {{"name", "Piece"}, {"components", {{{"type", "MeshRenderer"}, {"shape", "Box"}, {"size", {4, 3, 0.3}}}}}};
    Load({{{"name", "Walls"},
           {"components", {{{"type", "MeshCombineTag"}}}},
           {"children", {{{"name", "Merged"}, {"transform", At({0, 1.5f, 5})},
                          {"components", {{{"type", "MeshCombiner"}, {"combineOnAwake", true}}}},
                          {"children", {piece}}}}}}});
    tw.Step(2);
    GameObject& merged = Get("Walls/Merged");
    EXPECT_TRUE(merged.CompareTag("Wall"));
    EXPECT_EQ(merged.layer(), tw->layers().IndexOf("Wall"));
    RaycastHit hit;
    // The merged wall is centred at z 5 and 0.3 m thick, so the ray meets its front face at 4.85
    // m, within the 10 m limit.
    ASSERT_TRUE(PhysicsService::Of(tw.world())->Raycast({0, 1.5f, 0}, {0, 0, 1}, hit, 10.0f));
    // Comparing addresses makes sure the collider sits on the merged object itself and not on the
    // piece below it.
    EXPECT_EQ(&hit.collider->gameObject(), &merged);
}

TEST_F(Destructibles, ABlobShadowFollowsAlongTheFloorAtItsOwnHeight) {
    Load({{{"id", "runner"}, {"name", "Runner"}, {"transform", At({0, 1, 0})}},
          {{"name", "Shadow"}, {"transform", At({0, 0.02f, 0})}, {"components", {{{"type", "BlobSha"}, {"followObject", "#runner"}}}}}});
    tw.Step();
    // The runner moves on all three axes, so the rise from 1 to 2.5 would show in the shadow's y
    // if the height were copied too.
    Get("Runner").transform().SetPosition({3, 2.5f, -4});
    tw.Step();
    const Vec3 p = Get("Shadow").transform().position();
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 0.02f);
    EXPECT_FLOAT_EQ(p.z, -4);
}
