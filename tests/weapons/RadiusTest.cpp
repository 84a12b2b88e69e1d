#include "WeaponsFixture.h"

#include "platform/audio/AudioService.h"
#include "platform/fx/CameraShake.h"
#include "weapons/HostileStandIn.h"
#include "weapons/OperatorStandIn.h"
#include "weapons/SoundCamshakeRadius.h"
#include "weapons/SoundManager.h"
#include "weapons/TeammateStandIn.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// An emitter at the origin, the mission controller with its opaque-walls mask, and whatever else.
struct Radius : WeaponsWorld {
    // Adds the manager, whose mask names the layer that counts as opaque, and the emitter to the
    // caller's objects. Without the manager's mask the wall tests would have nothing to tell them
    // what blocks.
    void Scene(json objects) {
        objects.push_back(
            {{"name", "Manager"},
             {"components", {{{"type", "Manager"}, {"WallFloorOpaqueOnly", {"Wall"}}}}}});
        objects.push_back({{"name", "Emitter"}, {"components", {{{"type", "SoundCamshakeRadius"}}}}});
        Load(objects);
    }
    SoundCamshakeRadius& emitter() { return Comp<SoundCamshakeRadius>("Emitter"); }

    /// An operator on the player layer with a camera (and its shake) under it.
    static json Operator(const std::string& name, Vec3 at, int colliders = 1) {
        json children = {{{"name", "Camera"}, {"components", {{{"type", "CameraShake"}}}}}};
        json comps = {{{"type", "OperatorStandIn"}}};
        // Several colliders on one object let a test show whether an effect counts objects or
        // colliders.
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
        // The head is linked by an id made from the name, so teammates in one scene need different
        // names. The collider sits on a child, so an effect that finds it has to look further up
        // for the teammate itself.
        return {{"name", name},
                {"transform", At(at)},
                {"components", {{{"type", "TeammateStandIn"}, {"head", "#" + name + "-head"}}}},
                {"children",
                 {{{"name", "Body"}, {"layer", "Player"}, {"components", {{{"type", "CapsuleCollider"}}}}},
                  {{"id", name + "-head"}, {"name", "Head"}, {"transform", At({0, 1.6f, 0})}}}}};
    }
    // Thin along x and 6 m across in y and z: at x = 3 it covers z from -3 to 3. Its layer must be
    // the one named in the manager's mask, or it would block nothing.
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
            {"components", {{{"type", "HostileStandIn"}}, {{"type", "SphereCollider"}, {"radius", 0.3}}}}};
    }
};

} // namespace

// The divisor is the distance held between 1 and the radius, and it never drops below 1 even when
// the radius does: 10.2 m at radius 10 gives 10, while 2 m at radius 0.5 gives 1.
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
    // The sphere at 10.2 m reaches in to 9.9 m, inside the radius of 10; the one at 10.5 m reaches
    // only to 10.2 m and is missed.
    for (Case c : {Case{0.0f, true}, {5.0f, true}, {10.2f, true}, {10.5f, false}}) {
        SCOPED_TRACE(c.x);
        // Each row starts from a fresh world, so shakes from the row before cannot add to the
        // count.
        Fresh();
        Scene({Operator("Op", {c.x, 0, 0}), Hostile("NotAPlayer", {1, 0, 0})});
        tw.Step();
        emitter().CamShake(4.0f, 8.0f, 0.1f, 2.0f, 10.0f);
        auto& shake = *Get("Op").GetComponentInChildren<CameraShake>();
        EXPECT_EQ(shake.shaker().ActiveCount(), c.reached ? 1u : 0u);
    }
}

// "AllyBehind" is off the x axis but still covered: the line from the emitter to (6, 0, 1) crosses
// x = 3 at z = 0.5, well within the wall's width. "Far" is 12 m away, out of reach of the 10 m
// radius with or without walls.
TEST_F(Radius, BlastsHurtByRangeAndWallsUnlessThroughWalls) {
    // The wall stands at x = 3 between the emitter and "Behind".
    Scene({Operator("Open", {0, 0, 3}), Operator("Behind", {5, 0, 0}), Operator("Far", {0, 0, -12}),
           Operator("TwoColliders", {0, 0, -3}, 2), Teammate("Ally", {-4, 0, 0}),
           Teammate("AllyBehind", {6, 0, 1}), Wall({3, 0, 0})});
    tw.Step();
    emitter().PlayerDamage(37.9f, 10.0f, false);
    // The fraction is dropped, not rounded: 37.9 becomes 37, where rounding would give 38.
    EXPECT_EQ(Comp<OperatorStandIn>("Open").damageTaken, 37) << "whole points";
    EXPECT_EQ(Comp<OperatorStandIn>("Behind").hits, 0);
    EXPECT_EQ(Comp<OperatorStandIn>("Far").hits, 0);
    EXPECT_EQ(Comp<OperatorStandIn>("TwoColliders").hits, 2) << "once per collider in range";
    EXPECT_EQ(Comp<TeammateStandIn>("Ally").damageTaken, 37);
    EXPECT_EQ(Comp<TeammateStandIn>("Ally").lastDamageFrom, Vec3(0, 0, 0));
    EXPECT_EQ(Comp<TeammateStandIn>("AllyBehind").hits, 0);

    // The two behind the wall took nothing from the first blast, so their totals are exactly this
    // one's 20 points. Going through walls does not lengthen the range, so "Far" is still unhurt.
    emitter().PlayerDamage(20.0f, 10.0f, true);
    EXPECT_EQ(Comp<OperatorStandIn>("Behind").damageTaken, 20);
    EXPECT_EQ(Comp<TeammateStandIn>("AllyBehind").damageTaken, 20);
    EXPECT_EQ(Comp<OperatorStandIn>("Far").hits, 0);
}

TEST_F(Radius, FlashesBlindNobodyBehindAWallUnlessThroughWalls) {
    // "Buddy" differs from the other teammates in having its collider on the same object as its
    // script, which is what the last part of the test depends on.
    Scene({Operator("Open", {0, 0, 3}),
           Operator("Behind", {5, 0, 0}),
           Teammate("Ally", {-4, 0, 0}),
           Teammate("AllyBehind", {6, 0, 1}),
           Wall({3, 0, 0}),
           {{"name", "Buddy"},
            {"layer", "Player"},
            {"transform", At({0, 0, -4})},
            {"components", {{{"type", "TeammateStandIn"}}, {{"type", "CapsuleCollider"}}}}}});
    tw.Step();
    auto& open = Comp<OperatorStandIn>("Open");
    auto& behind = Comp<OperatorStandIn>("Behind");
    auto& ally = Comp<TeammateStandIn>("Ally");
    auto& allyBehind = Comp<TeammateStandIn>("AllyBehind");

    // The mine's form: unconditional for operators, teammates found above their body collider.
    emitter().PlayerFlash(10.0f, 3.0f, false);
    EXPECT_EQ(open.unconditionalFlashes, 1);
    EXPECT_FLOAT_EQ(open.lastFlashTime, 3.0f);
    EXPECT_EQ(behind.unconditionalFlashes, 0);
    EXPECT_EQ(ally.flashes, 1);
    EXPECT_EQ(allyBehind.flashes, 0);
    // This call flashes the ones in the open a second time as well, which is why the ally's count
    // is read again before the next part.
    emitter().PlayerFlash(10.0f, 3.0f, true);
    EXPECT_EQ(behind.unconditionalFlashes, 1);
    EXPECT_EQ(allyBehind.flashes, 1);

    // The flashbang's form: the operator's own check decides, and only a teammate whose collider is on
    // its own object counts: "Buddy" is flashed, the others' colliders are children.
    const int allyBefore = ally.flashes;
    // Leaving out the last argument picks the other form, which counts an operator's flashes in a
    // separate counter; that is why one is expected for "Open" after two earlier flashes.
    emitter().PlayerFlash(10.0f, 5.0f);
    EXPECT_EQ(open.flashes, 1);
    EXPECT_FLOAT_EQ(open.lastFlashTime, 5.0f);
    EXPECT_EQ(behind.flashes, 0);
    EXPECT_EQ(ally.flashes, allyBefore);
    // One flash from each of the three calls: both of the mine's form and this one.
    EXPECT_EQ(Comp<TeammateStandIn>("Buddy").flashes, 3);
}

TEST_F(Radius, NoiseTurnsOnlyHostilesInRange) {
    // "NearOrigin" is 20 m from the emitter but 1 m from the point given to the last call, so only
    // an alert centred on that point can reach it.
    Scene({Hostile("Near", {1.5f, 0, 0}), Hostile("Far", {6, 0, 0}), Hostile("NearOrigin", {20, 0, 1})});
    tw.Step();
    Get("Emitter").transform().SetPosition({0, 0, 0});
    emitter().SoundAlert(2.0f);
    auto& near = Comp<HostileStandIn>("Near");
    EXPECT_EQ(near.lookArounds, 1);
    EXPECT_EQ(near.lookTarget, Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(near.lookTime, 1.0f);
    EXPECT_EQ(Comp<HostileStandIn>("Far").lookArounds, 0);

    // The position only says where to look; the search stays around the emitter. "Near" is about
    // 15 m from (9, 9, 9) and still turns.
    emitter().SoundAlertPosition(2.0f, {9, 9, 9});
    EXPECT_EQ(near.lookTarget, Vec3(9, 9, 9));

    // The kick's form is centred on the origin it names, not on the emitter.
    emitter().SoundAlertOrigin(2.0f, {20, 0, 0}, 2.5f);
    auto& byOrigin = Comp<HostileStandIn>("NearOrigin");
    EXPECT_EQ(byOrigin.looks, 1);
    EXPECT_EQ(byOrigin.lookTarget, Vec3(20, 0, 0));
    EXPECT_FLOAT_EQ(byOrigin.lookTime, 2.5f);
    // Looks and look-arounds are counted apart, so the two earlier alerts do not show here, and
    // "Near" is 18.5 m from the named origin.
    EXPECT_EQ(near.looks, 0);
}

TEST_F(Radius, AFootstepAlertsHostilesWithinItsSoundRangeOfTheSource) {
    // With a sound range of 2 m, "Near" at 1.8 m is inside, while "Far" at 2.6 m with its 0.3 m
    // sphere comes no closer than 2.3 m.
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
    // The sound may be either of the two clips, so the test accepts both.
    const std::string clip = Comp<AudioSource>("Feet").clip;
    EXPECT_TRUE(clip == "Step/Concrete" || clip == "Step/Metal") << clip;
    EXPECT_EQ(Comp<HostileStandIn>("Near").lookArounds, 1);
    EXPECT_EQ(Comp<HostileStandIn>("Far").lookArounds, 0);

    // Without radius effects on its object the sound plays and alerts nobody.
    Comp<SoundManager>("Quiet").PlaySound();
    EXPECT_EQ(Comp<AudioSource>("Quiet").clip, "Step/Metal");
    // "Quiet" stands 0.2 m from "Near", so distance cannot be why the count is unchanged.
    EXPECT_EQ(Comp<HostileStandIn>("Near").lookArounds, 1);
}

TEST_F(Radius, TheProximitySoundPlaysOnceWhenTheOperatorComesNear) {
    AudioOptions quiet;
    // Playback runs without an output device, so the test does not depend on the machine's sound
    // hardware.
    quiet.device = false;
    AudioService& audio = AttachAudio(tw.world(), quiet);
    Load({{{"id", "op"},
           {"name", "Operator"},
           {"transform", At({10, 0, 0})},
           {"components", {{{"type", "OperatorStandIn"}}}}},
          {{"name", "Radio"},
           {"components",
            {{{"type", "AudioSource"}, {"clip", "Alarm"}},
             {{"type", "SoundManager"}, {"PlayNearPlayer", true}, {"player", "#op"}}}}}});
    // Several steps at 10 m show that time alone does not set the sound off; a single step after
    // the move to 3.9 m does.
    tw.Step(3);
    auto& radio = Comp<SoundManager>("Radio");
    EXPECT_FALSE(radio.soundPlayed);
    Get("Operator").transform().SetPosition({3.9f, 0, 0});
    tw.Step();
    EXPECT_TRUE(radio.soundPlayed);
    EXPECT_TRUE(Comp<AudioSource>("Radio").isPlaying());
    (void)audio;
}
