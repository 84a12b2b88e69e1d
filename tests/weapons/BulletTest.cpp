/*
 * Fires two kinds of projectile at small hand-built scenes and checks what each does to the thing
 * it meets. The tracers come from the effect pool and go back to it, so their tests also watch the
 * reuse of copies and the timers left over from earlier shots. The hostile bullet is an ordinary
 * scene object that is destroyed when it ends, and its tests follow damage from a collider to the
 * operator, teammate or shield bearer behind it. Tests with several cases call Fresh before each
 * Load, so that no case sees the objects of the one before.
 */
#include "PoolFixture.h"

#include "platform/fx/MeshDestroy.h"
#include "platform/physics/Rigidbody.h"
#include "world/BreakableWall.h"
#include "weapons/BulletScript.h"
#include "ai/EnemyDecoy.h"
#include "mission/Manager.h"
#include "player/Player.h"
#include "world/Props.h"
#include "ai/AllyAI.h"

namespace kestrel::test {

/// Physics has no hinge yet; the tracer finds the hinge type by name, so a test type of that name
/// stands for one.
class HingeJoint final : public Component {};

} // namespace kestrel::test

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct Tracer : WeaponsWorld {
    // The hinge type must be registered before a scene that names it is loaded. The constructor
    // does this itself because a virtual call made while the base class is being built would not
    // reach the override below.
    Tracer() { tw.Register<HingeJoint>(); }
    void RegisterExtra() override { tw.Register<HingeJoint>(); }
    /// Fires a tracer from the origin along +z, with the pool's copy.
    GameObject& Fire() {
        // The object returned belongs to the pool, so a later call may hand out the same one
        // again.
        GameObject* go = TakeAt(tw.world(), kTracer, {0, 0, 0});
        EXPECT_NE(go, nullptr);
        return *go;
    }
};

} // namespace

TEST_F(Tracer, FliesAHundredMetresASecondAndGoesBackToThePoolAtTheEndOfItsLife) {
    Load(PoolScene(1));
    tw.Step();
    GameObject& t = Fire();
    tw.Step(5);
    // Five steps of 0.02 s at 100 m/s make 10 m.
    EXPECT_NEAR(t.transform().position().z, 5 * 0.02f * 100.0f, 1e-3f);
    // That brings the flight to 0.55 s, past the 0.5 s life. The tracer is switched off rather
    // than destroyed, which is why it can still be asked for its state.
    tw.RunFor(0.45f);
    EXPECT_FALSE(t.activeSelf());
}

TEST_F(Tracer, WhatItHitsDependsOnTheSurface) {
    struct Case {
        const char* name;
        json target;
        bool staysInFlight;
    };
    // The pane here is tagged "Untagged", so it is the BreakableWall component with IsGlass set
    // that makes it break. Of the four, only the tag "Wall" ends the flight.
    const Case cases[] = {
        {"wall", Box("Target", "Wall", {0, 0, 1}), false},
        {"untagged", Box("Target", "Untagged", {0, 0, 1}), true},
        {"glass",
         Box("Target", "Untagged", {0, 0, 1}, {{{"type", "BreakableWall"}, {"IsGlass", true}}}), true},
        {"decoy", Box("Target", "Untagged", {0, 0, 1}, {{{"type", "EnemyDecoy"}}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Load(PoolScene(1, false, {c.target}));
        tw.Step();
        GameObject& t = Fire();
        // One step carries the tracer 2 m, so a target 1 m away is met within it.
        tw.Step();
        EXPECT_EQ(t.activeSelf(), c.staysInFlight);
        GameObject& target = Get("Target");
        if (auto* wall = target.GetComponent<BreakableWall>()) {
            EXPECT_TRUE(wall->Fragmented);
        }
        if (auto* decoy = target.GetComponent<EnemyDecoy>()) {
            EXPECT_TRUE(decoy->Shot);
        }
    }
}

TEST_F(Tracer, KnocksBackNearbyPropsAndPushesLooseBodiesUnlessHinged) {
    // The tracer at the origin flies +z; its ray meets the front face of whatever is at z = 0.8.
    struct Case {
        const char* name;
        int layer;
        bool hinged;
        // The flung rows are sums: the fling alone gives 5 up and 10 forward, and the ordinary
        // push adds 2 each way, making 7 and 12. A hinge takes away the ordinary push but not the
        // fling.
        Vec3 velocity; ///< after the hit and one more step
    };
    // Force 100 up and 100 forward over one 0.02 s step on 1 kg: +2 m/s each way.
    const Case cases[] = {
        {"plain body", 0, false, {0, 2, 2}},
        {"hinged door", 0, true, {0, 0, 0}},
        {"flung body", 14, false, {0, 7, 12}},
        {"flung and hinged", 14, true, {0, 5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        json extra = c.hinged ? json{{{"type", "HingeJoint"}}} : json::array();
        // The props stand off the line of flight, so the ray cannot touch them and only their
        // distance counts: 0.6 m, about 0.7 m behind, and 2.5 m.
        Load(PoolScene(
            1, false,
            {LooseBody("Body", {0, 0, 1.3f}, c.layer, extra),
             Box("NearProp", "Untagged", {0.6f, 0, 0}, {{{"type", "Props"}}}, {0.2f, 0.2f, 0.2f}),
             Box("BehindProp", "Untagged", {0, 0.5f, -0.5f}, {{{"type", "Props"}}}, {0.2f, 0.2f, 0.2f}),
             Box("FarProp", "Untagged", {2.5f, 0, 0}, {{{"type", "Props"}}}, {0.2f, 0.2f, 0.2f})}));
        tw.Step();
        GameObject& t = Fire();
        tw.Step();
        // Left in flight, the tracer could hit the body again in the next step and add a second
        // push to the measured velocity.
        SimplePool::Takeobj(t); // one hit only
        tw.Step();
        const Vec3 v = Get("Body").GetComponent<Rigidbody>()->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 0.05f);
        EXPECT_NEAR(v.y, c.velocity.y, 0.05f);
        EXPECT_NEAR(v.z, c.velocity.z, 0.05f);
        // A knocked prop is a tumbling body; one left alone stays at rest.
        EXPECT_FALSE(Comp<Props>("NearProp").rb->desc.isKinematic);
        // This prop is behind the muzzle, which shows that the knock goes out in all directions
        // and not just along the shot.
        EXPECT_FALSE(Comp<Props>("BehindProp").rb->desc.isKinematic);
        EXPECT_TRUE(Comp<Props>("FarProp").rb->desc.isKinematic);
    }
}

TEST_F(Tracer, ReturnedEarlyAtAWallItsOldTimerDoesNotCutItsNextShotShort) {
    Load(PoolScene(1, false, {Box("Wall", "Wall", {0, 0, 1})}));
    tw.Step();
    GameObject& t = Fire();
    tw.Step();
    ASSERT_FALSE(t.activeSelf());
    // With the wall out of the way the second shot can live its full time.
    Get("Wall").SetActive(false);
    tw.RunFor(0.2f);
    // The second shot starts at about 0.22 s. After 0.4 s more, the first shot's timer would have
    // run out at 0.5 s while this flight is only 0.4 s old, so a stale timer would show as a
    // tracer switched off too soon.
    GameObject& again = Fire();
    // The pool holds a single copy, so both shots must use the same object; otherwise the old
    // timer would not be put to the test.
    ASSERT_EQ(&again, &t);
    tw.RunFor(0.4f); // past the first shot's 0.5 s, short of the second's
    EXPECT_TRUE(t.activeSelf());
    tw.RunFor(0.2f);
    EXPECT_FALSE(t.activeSelf());
}

TEST_F(Tracer, WithEverySlotThreeCopyInFlightFurtherShotsShowNoTracer) {
    Load(PoolScene(2));
    tw.Step();
    Fire();
    Fire();
    // Capturing starts after the two successful shots, so the one message counted belongs to the
    // third request.
    LogCapture log;
    EXPECT_EQ(SimplePool::GiveObj(tw.world(), kTracer), nullptr);
    EXPECT_EQ(log.Count("Objects in the pool are over!"), 1);
    tw.RunFor(0.6f);
    EXPECT_NE(SimplePool::GiveObj(tw.world(), kTracer), nullptr) << "copies come back when their life ends";
}

namespace {

struct HostileBullet : WeaponsWorld {
    /// A bullet at the origin flying +z, 1 m/s so it stays put for the test's few steps.
    static json Bullet(json fields = json::object()) {
        json b = {{"type", "BulletScript"}, {"speed", 0.1}, {"destroyAfter", 2.0}, {"damage", 25}};
        // Fields passed in replace the defaults of the same name, so a test names only what it
        // changes.
        b.update(fields);
        return {{"name", "Bullet"}, {"components", {b}}};
    }
    /// An operator whose body has two colliders in the bullet's path.
    static json Operator(const std::string& tag = "Player") {
        json col = {{"type", "BoxCollider"}, {"size", {0.4, 0.4, 0.2}}};
        // The Player component sits on the root while the tagged colliders are on its children, so
        // a bullet has to find its way from the collider it meets to the operator above it.
        return {{"id", "op"},
                {"name", "Operator"},
                {"layer", "Player"},
                {"transform", At({0, 0, 1})},
                {"components", {{{"type", "Player"}}}},
                {"children",
                 {{{"name", "Chest"}, {"tag", tag}, {"layer", "Player"}, {"components", {col}}},
                  {{"name", "Back"},
                   {"tag", tag},
                   {"layer", "Player"},
                   {"transform", At({0, 0, 0.3f})},
                   {"components", {col}}}}}};
    }
};

} // namespace

TEST_F(HostileBullet, DestroysTheDroneOrWallCameraInItsWay) {
    Load({Box("Target", "Minicam", {0, 0, 1}, {{{"type", "MiniCam"}}}), Bullet()});
    tw.Step(2);
    EXPECT_EQ(tw->Find("Target"), nullptr);
    EXPECT_EQ(tw->Find("Bullet"), nullptr) << "the bullet ends there";
}

TEST_F(HostileBullet, HurtsTheOperatorOnceAndFliesOn) {
    Load({Operator(), Bullet()});
    // The bullet creeps 0.2 m in ten steps, so both colliders stay in its path the whole time.
    // Without the HasHitTarget mark, the damage could be dealt again.
    tw.Step(10);
    EXPECT_EQ(Comp<Player>("Operator").health, 75) << "one blow of 25 though two colliders were in its path";
    EXPECT_TRUE(Comp<BulletScript>("Bullet").HasHitTarget);
    EXPECT_FALSE(Get("Bullet").destroyPending());
}

TEST_F(HostileBullet, HurtsNeitherAnotherPlayersCopyNorAnyoneWithTheTeammatesBullet) {
    struct Case {
        const char* name;
        bool ally, operatorHere;
    };
    for (Case c : {Case{"teammate's bullet", true, true}, {"another player's copy", false, false}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        json op = Operator();
        // A player object owned elsewhere has its operator switched off on this peer.
        if (!c.operatorHere) op["components"][0]["enabled"] = false;
        Load({op, Bullet({{"AllyBullet", c.ally}})});
        tw.Step(10);
        EXPECT_EQ(Comp<Player>("Operator").health, 100);
    }
}

TEST_F(HostileBullet, HurtsTheAITeammateFromTwoMetresBehindTheBullet) {
    json ally = {{"name", "Ally"},
                 {"transform", At({0, 0, 1})},
                 {"components", {{{"type", "AllyAI"}}}},
                 {"children", {Box("Body", "Player", {0, 0, 0}, json::array(), {0.4f, 0.4f, 0.2f})}}};
    Load({ally, Bullet()});
    tw.Step();
    auto& t = Comp<AllyAI>("Ally");
    EXPECT_EQ(t.hits, 1);
    EXPECT_EQ(t.damageTaken, 25);
    // The reported origin lies 2 m back along the line of flight from a bullet still near z = 0.
    // The tolerance covers the 0.02 m it moves in one step.
    EXPECT_NEAR(t.lastDamageFrom.z, -2.0f, 0.05f);
}

TEST_F(HostileBullet, SurfacesByTag) {
    struct Case {
        const char* tag;
        json components;
        bool ends;
    };
    // The tag decides whether the bullet ends, and IsGlass decides how a "Wall" breaks. The first
    // row is broken by its tag "Glass" alone, as IsGlass is not set there.
    const Case cases[] = {
        {"Glass", {{{"type", "BreakableWall"}}}, false},
        {"Wall", {{{"type", "BreakableWall"}, {"IsGlass", true}}, {{"type", "MeshDestroy"}}}, true},
        {"Wall", {{{"type", "BreakableWall"}, {"IsGlass", false}}, {{"type", "MeshDestroy"}}}, true},
        {"Fragments", {{{"type", "Rigidbody"}, {"useGravity", false}}}, false},
        {"Untagged", json::array(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Fresh();
        Load({Box("Target", c.tag, {0, 0, 1}, c.components), Bullet()});
        tw.Step();
        EXPECT_EQ(tw->Find("Bullet") == nullptr, c.ends);
        GameObject& target = Get("Target");
        if (auto* wall = target.GetComponent<BreakableWall>()) {
            // A bullet lingering in a pane breaks it again each step; the wall ignores all but the first.
            EXPECT_EQ(wall->Fragmented, std::string(c.tag) == "Glass" || wall->IsGlass);
        }
        if (auto* mesh = target.GetComponent<MeshDestroy>()) {
            const BreakableWall* wall = target.GetComponent<BreakableWall>();
            if (wall && wall->IsGlass) EXPECT_TRUE(mesh->broken()) << "a pane bursts its own mesh";
            else EXPECT_FLOAT_EQ(mesh->hitPoints, 70.0f) << "one hit of 30; the bullet ends there";
        }
        if (auto* body = target.GetComponent<Rigidbody>()) {
            EXPECT_TRUE(body->desc.isKinematic);
        }
    }
}

TEST_F(HostileBullet, ARiotShieldTakesTheHitForItsBearerAndEndsTheBullet) {
    json shield = {{"name", "Avatar"},
                   {"components", {{{"type", "PlayerGFX"}, {"player", "#op"}}}},
                   {"children", {Box("Shield", "RiotShield", {0, 0, 1}, json::array(), {1, 1, 0.1f})}}};
    // The operator stands 20 m behind the bullet, out of its path, so any effect on them can only
    // have come through the shield on the avatar, which names them as its player.
    json op = {{"id", "op"},
               {"name", "Operator"},
               {"transform", At({0, 0, -20})},
               {"components", {{{"type", "Player"}}}}};
    Load({{{"name", "Manager"}, {"components", {{{"type", "Manager"}, {"GameStarted", true}}}}}, op, shield, Bullet()});
    // Read before the step, so the check holds whatever strength a shield starts with. The hit
    // costs it 1 point, not the bullet's damage of 25.
    const float shieldHp = Comp<Player>("Operator").ShieldHp;
    tw.Step();
    EXPECT_FLOAT_EQ(Comp<Player>("Operator").ShieldHp, shieldHp - 1.0f);
    EXPECT_EQ(Comp<Player>("Operator").health, 100);
    EXPECT_EQ(tw->Find("Bullet"), nullptr);
}

TEST_F(HostileBullet, EndsAtTheEndOfItsLife) {
    Load({Bullet()});
    // The life is 2.0 s, so the checks at 1.9 and 2.1 s bracket its end.
    tw.RunFor(1.9f);
    EXPECT_NE(tw->Find("Bullet"), nullptr);
    tw.RunFor(0.2f);
    EXPECT_EQ(tw->Find("Bullet"), nullptr);
}
