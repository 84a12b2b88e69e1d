#include "weapons/WeaponsFixture.h"

#include "platform/audio/AudioService.h"
#include "platform/fx/CameraShake.h"
#include "common/DetectObstruction.h"
#include "ai/EnemyAI.h"
#include "player/Player.h"
#include "player/SoundCamshakeRadius.h"
#include "common/SoundManager.h"
#include "ai/AllyAI.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// An emitter at the origin, the mission controller with its opaque-walls mask, and whatever else.
struct Radius : WeaponsWorld {
    void Scene(json objects) {
        objects.push_back(
            {{"name", "Manager"},
             {"components", {{{"type", "Manager"}, {"WallFloorOpaqueOnly", {"Wall"}}}}}});
        objects.push_back({{"name", "Emitter"}, {"components", {{{"type", "SoundCamshakeRadius"}}}}});
        Load(objects);
    }
    SoundCamshakeRadius& emitter() { return Comp<SoundCamshakeRadius>("Emitter"); }

    /// An operator on the player layer with a camera (and its shake) under it, and the volume whose
    /// occupancy lets a conditional flash blind it, left empty.
    static json Operator(const std::string& name, Vec3 at, int colliders = 1) {
        json children = {{{"name", "Camera"}, {"components", {{{"type", "CameraShake"}}}}},
                         {{"id", name + "-eyes"}, {"name", "Eyes"}, {"components", {{{"type", "DetectObstruction"}}}}}};
        json comps = {{{"type", "Player"}, {"flash_detect", "#" + name + "-eyes"}}};
        for (int i = 0; i < colliders; ++i)
            comps.push_back({{"type", "SphereCollider"}, {"radius", 0.3}});
        return {{"name", name},
                {"layer", "Player"},
                {"transform", At(at)},
                {"components", comps},
                {"children", children}};
    }
    /// A teammate whose body collider is a child on the player layer and whose head is 1.6 m up.
    static json Teammate(const std::string& name, Vec3 at) {
        return {{"name", name},
                {"transform", At(at)},
                {"components", {{{"type", "AllyAI"}, {"head", "#" + name + "-head"}}}},
                {"children",
                 {{{"name", "Body"}, {"layer", "Player"}, {"components", {{{"type", "CapsuleCollider"}}}}},
                  {{"id", name + "-head"}, {"name", "Head"}, {"transform", At({0, 1.6f, 0})}}}}};
    }
    static json Wall(Vec3 at) {
        json w = Box("Wall", "Wall", at, json::array(), {0.2f, 6, 6});
        w["layer"] = "Wall";
        return w;
    }
    static json Hostile(const std::string& name, Vec3 at) {
        return {
            {"name", name},
            {"layer", "EnemyMainCol"},
            {"transform", At(at)},
            {"components", {{{"type", "EnemyAI"}}, {{"type", "SphereCollider"}, {"radius", 0.3}}}}};
    }
    /// The operator's health and whether a flash is blinding it.
    int32_t Health(const std::string& name) { return Comp<Player>(name).health; }
    bool Blinded(const std::string& name) { return Comp<Player>(name).IsInvoking("StopFlash"); }
    void LookingAt(const std::string& name, bool eyesOpen) {
        Get(name).transform().Find("Eyes")->gameObject().GetComponent<DetectObstruction>()->Obstruction = eyesOpen;
    }
};

} // namespace

TEST(CamShakeStrength, FullWithinAMetreThenFallingWithDistanceDownToTheEdge) {
    struct Case {
        float distance, radius, divisor;
    };
    for (Case c : {Case{0.0f, 10.0f, 1.0f},
                   {0.5f, 10.0f, 1.0f},
                   {1.0f, 10.0f, 1.0f},
                   {5.0f, 10.0f, 5.0f},
                   {10.0f, 10.0f, 10.0f},
                   {10.2f, 10.0f, 10.0f},
                   {0.3f, 0.5f, 1.0f},
                   {2.0f, 0.5f, 1.0f}})
        EXPECT_FLOAT_EQ(SoundCamshakeRadius::ShakeDivisor(c.distance, c.radius), c.divisor)
            << c.distance << " m, radius " << c.radius;
}

TEST_F(Radius, CameraShakeReachesPlayerCamerasInsideTheRadiusOnly) {
    // Radius 10; the operators' colliders are 0.3 m spheres, so one at 10.2 m still reaches in.
    struct Case {
        float x;
        bool reached;
    };
    for (Case c : {Case{0.0f, true}, {5.0f, true}, {10.2f, true}, {10.5f, false}}) {
        SCOPED_TRACE(c.x);
        Fresh();
        Scene({Operator("Op", {c.x, 0, 0}), Hostile("NotAPlayer", {1, 0, 0})});
        tw.Step();
        emitter().CamShake(4.0f, 8.0f, 0.1f, 2.0f, 10.0f);
        auto& shake = *Get("Op").GetComponentInChildren<CameraShake>();
        EXPECT_EQ(shake.shaker().ActiveCount(), c.reached ? 1u : 0u);
    }
}

TEST_F(Radius, BlastsHurtByRangeAndWallsUnlessThroughWalls) {
    // The wall stands at x = 3 between the emitter and "Behind".
    Scene({Operator("Open", {0, 0, 3}), Operator("Behind", {5, 0, 0}), Operator("Far", {0, 0, -12}),
           Operator("TwoColliders", {0, 0, -3}, 2), Teammate("Ally", {-4, 0, 0}),
           Teammate("AllyBehind", {6, 0, 1}), Wall({3, 0, 0})});
    tw.Step();
    emitter().PlayerDamage(37.9f, 10.0f, false);
    EXPECT_EQ(Health("Open"), 63) << "whole points";
    EXPECT_EQ(Health("Behind"), 100);
    EXPECT_EQ(Health("Far"), 100);
    EXPECT_EQ(Health("TwoColliders"), 63) << "once per body, however many of its colliders are in range";
    EXPECT_EQ(Comp<AllyAI>("Ally").damageTaken, 37);
    EXPECT_EQ(Comp<AllyAI>("Ally").lastDamageFrom, Vec3(0, 0, 0));
    EXPECT_EQ(Comp<AllyAI>("AllyBehind").hits, 0);

    emitter().PlayerDamage(20.0f, 10.0f, true);
    EXPECT_EQ(Health("Open"), 43);
    EXPECT_EQ(Health("Behind"), 80);
    EXPECT_EQ(Comp<AllyAI>("AllyBehind").damageTaken, 20);
    EXPECT_EQ(Health("Far"), 100);

    // Another player's object is shown here with its operator switched off: its own peer's copy of
    // the blast hurts it there, so this one must not.
    Comp<Player>("Open").SetEnabled(false);
    emitter().PlayerDamage(20.0f, 10.0f, true);
    EXPECT_EQ(Health("Open"), 43);
}

TEST_F(Radius, FlashesBlindNobodyBehindAWallUnlessThroughWalls) {
    Scene({Operator("Open", {0, 0, 3}),
           Operator("Behind", {5, 0, 0}),
           Teammate("Ally", {-4, 0, 0}),
           Teammate("AllyBehind", {6, 0, 1}),
           Wall({3, 0, 0}),
           {{"name", "Buddy"},
            {"layer", "Player"},
            {"transform", At({0, 0, -4})},
            {"components", {{{"type", "AllyAI"}}, {{"type", "CapsuleCollider"}}}}}});
    tw.Step();
    auto& ally = Comp<AllyAI>("Ally");
    auto& allyBehind = Comp<AllyAI>("AllyBehind");

    // The mine's form: unconditional for operators, teammates found above their body collider.
    emitter().PlayerFlash(10.0f, 3.0f, false);
    EXPECT_TRUE(Blinded("Open"));
    EXPECT_FALSE(Blinded("Behind"));
    EXPECT_EQ(ally.flashes, 1);
    EXPECT_FLOAT_EQ(ally.lastFlashTime, 3.0f);
    EXPECT_EQ(allyBehind.flashes, 0);
    emitter().PlayerFlash(10.0f, 3.0f, true);
    EXPECT_TRUE(Blinded("Behind"));
    EXPECT_EQ(allyBehind.flashes, 1);
    tw.RunFor(3.1f);
    EXPECT_FALSE(Blinded("Open")) << "for its time";

    // The flashbang's form: the operator's own check decides (it blinds only one looking at it), and
    // only a teammate whose collider is on its own object counts: "Buddy" is flashed, the others'
    // colliders are children.
    const int allyBefore = ally.flashes;
    emitter().PlayerFlash(10.0f, 5.0f);
    EXPECT_FALSE(Blinded("Open")) << "not looking";
    LookingAt("Open", true);
    LookingAt("Behind", true);
    emitter().PlayerFlash(10.0f, 5.0f);
    EXPECT_TRUE(Blinded("Open"));
    EXPECT_FALSE(Blinded("Behind"));
    EXPECT_EQ(ally.flashes, allyBefore);
    EXPECT_EQ(Comp<AllyAI>("Buddy").flashes, 4);
}

TEST_F(Radius, NoiseTurnsOnlyHostilesInRange) {
    Scene({Hostile("Near", {1.5f, 0, 0}), Hostile("Far", {6, 0, 0}), Hostile("NearOrigin", {20, 0, 1})});
    tw.Step();
    Get("Emitter").transform().SetPosition({0, 0, 0});
    emitter().SoundAlert(2.0f);
    auto& near = Comp<EnemyAI>("Near");
    EXPECT_TRUE(near.IsLookingAt);
    EXPECT_EQ(near.LookPos, Vec3(0, 0, 0));
    EXPECT_TRUE(near.IsInvoking("LookAround")) << "then it looks around";
    EXPECT_FALSE(Comp<EnemyAI>("Far").IsLookingAt);

    near.StopLookAt();
    emitter().SoundAlertPosition(2.0f, {9, 9, 9});
    EXPECT_EQ(near.LookPos, Vec3(9, 9, 9));
    near.StopLookAt();
    near.CancelInvoke();

    // The kick's form is centred on the origin it names, not on the emitter, and looks without
    // looking around after.
    emitter().SoundAlertOrigin(2.0f, {20, 0, 0}, 2.5f);
    auto& byOrigin = Comp<EnemyAI>("NearOrigin");
    EXPECT_TRUE(byOrigin.IsLookingAt);
    EXPECT_EQ(byOrigin.LookPos, Vec3(20, 0, 0));
    EXPECT_FALSE(byOrigin.IsInvoking("LookAround"));
    EXPECT_FALSE(near.IsLookingAt);
}

TEST_F(Radius, AFootstepAlertsHostilesWithinItsSoundRangeOfTheSource) {
    Load({Hostile("Near", {1.8f, 0, 0}),
          Hostile("Far", {2.6f, 0, 0}),
          {{"name", "Feet"},
           {"components",
            {{{"type", "AudioSource"}},
             {{"type", "SoundCamshakeRadius"}},
             {{"type", "SoundManager"}, {"clips", {"Step/Concrete", "Step/Metal"}}, {"soundRange", 2.0}}}}},
          {{"name", "Quiet"},
           {"transform", At({2, 0, 0})},
           {"components",
            {{{"type", "AudioSource"}}, {{"type", "SoundManager"}, {"clips", {"Step/Metal"}}}}}}});
    tw.Step();
    Comp<SoundManager>("Feet").PlaySound();
    const std::string clip = Comp<AudioSource>("Feet").clip;
    EXPECT_TRUE(clip == "Step/Concrete" || clip == "Step/Metal") << clip;
    EXPECT_TRUE(Comp<EnemyAI>("Near").IsLookingAt);
    EXPECT_FALSE(Comp<EnemyAI>("Far").IsLookingAt);

    // Without radius effects on its object the sound plays and alerts nobody.
    Comp<EnemyAI>("Near").StopLookAt();
    Comp<SoundManager>("Quiet").PlaySound();
    EXPECT_EQ(Comp<AudioSource>("Quiet").clip, "Step/Metal");
    EXPECT_FALSE(Comp<EnemyAI>("Near").IsLookingAt);
}

TEST_F(Radius, TheProximitySoundPlaysOnceWhenTheOperatorComesNear) {
    AudioOptions quiet;
    quiet.device = false;
    AudioService& audio = AttachAudio(tw.world(), quiet);
    Load({{{"id", "op"},
           {"name", "Operator"},
           {"transform", At({10, 0, 0})},
           {"components", {{{"type", "Player"}}}}},
          {{"name", "Radio"},
           {"components",
            {{{"type", "AudioSource"}, {"clip", "Alarm"}},
             {{"type", "SoundManager"}, {"PlayNearPlayer", true}, {"player", "#op"}}}}}});
    tw.Step(3);
    auto& radio = Comp<SoundManager>("Radio");
    EXPECT_FALSE(radio.soundPlayed);
    Get("Operator").transform().SetPosition({3.9f, 0, 0});
    tw.Step();
    EXPECT_TRUE(radio.soundPlayed);
    EXPECT_TRUE(Comp<AudioSource>("Radio").isPlaying());
    (void)audio;
}
