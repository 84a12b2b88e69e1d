/*
 * Drives the operator through the states that limit it and checks what each limit does to speed,
 * kicking, vaulting, looking, drag and camera shake. A test builds a small scene, writes flags
 * straight onto the player, gun or body, and steps the world. The step matters because the results
 * under test are worked out from those flags while the world runs, not when a flag is set. Tables
 * of rows share one scene in some tests, so a flag set by one row lasts until something clears it.
 */
#include <gtest/gtest.h>

#include "OperatorFixture.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Gates = OperatorWorld;

// One factor wins and the rest are ignored: adrenaline with aiming gives 1/3, not 1.3/3 = 0.43,
// and slowed with downed gives 0.5, not 0.25. Aiming and slowing both beat adrenaline. Point aim
// is a milder form of aiming, so its row sets both flags.
TEST_F(Gates, SpeedRulesReplaceEachOtherInsteadOfMultiplying) {
    struct Row {
        const char* name;
        bool adrenaline, aiming, pointAim, slowed, downed;
        float factor;
    };
    const Row rows[] = {
        {"base", false, false, false, false, false, 1.0f},
        {"adrenaline", true, false, false, false, false, 1.3f},
        {"aiming", false, true, false, false, false, 1 / 3.0f},
        {"point aim", false, true, true, false, false, 1 / 1.7f},
        {"adrenaline and aiming", true, true, false, false, false, 1 / 3.0f},
        {"slowed", false, false, false, true, false, 0.5f},
        {"adrenaline and slowed", true, false, false, true, false, 0.5f},
        {"downed", false, false, false, false, true, 0.5f},
        {"slowed and downed", false, false, false, true, true, 0.5f},
    };
    Arena();
    const float base = player().default_speed;
    for (const Row& r : rows) {
        // Every flag is written for every row because the scene is built once; a flag left out
        // here would carry over from the row before.
        player().adrenaline_speed = r.adrenaline;
        gun().Aiming = r.aiming;
        gun().PointAim = r.pointAim;
        player().Slowed = r.slowed;
        player().Downed = r.downed;
        tw.Step();
        EXPECT_NEAR(player().currentSpeed, base * r.factor, 1e-4f) << r.name;
    }
    // A holstered (disabled) gun's aim flag does not slow.
    gun().Aiming = true;
    // The last row left Slowed and Downed set, and their 0.5 would hide whether the disabled gun's
    // aim flag still counts.
    player().Slowed = player().Downed = player().adrenaline_speed = false;
    gun().SetEnabled(false);
    tw.Step();
    EXPECT_FLOAT_EQ(player().currentSpeed, base);
}

TEST_F(Gates, IsActionBlocksTheKickAndTheGun) {
    Arena();
    player().IsAction = true;
    Tap(KeyCode::C);
    EXPECT_FALSE(player().Kicking);
    EXPECT_TRUE(player().noGunAction);
    player().IsAction = false;
    // noGunAction is refreshed by the step, so clearing IsAction does not show in it until the
    // world has run once more.
    tw.Step();
    EXPECT_FALSE(player().noGunAction);
    Tap(KeyCode::C);
    EXPECT_TRUE(player().Kicking);
    tw.Step();
    EXPECT_TRUE(player().noGunAction); // the kick is itself an action
}

// Against a knee-high box, holding forward for 1 s: whether a vault began.
struct VaultGate : OperatorWorld {
    // Releases the keys first, since an early return leaves W held for the next call. The scene is
    // rebuilt each time so that no flag survives from the previous setup, and setup runs after
    // Arena() so that it changes the new operator. The box spans y 0 to 0.6 and z 0.37 to 0.77,
    // right in front of the start position.
    bool HoldAgainstBox(const std::function<void()>& setup) {
        tw.input().ReleaseAll();
        Arena({Box("LowBox", {0, 0.3f, 0.57f}, {2, 0.6f, 0.4f})});
        setup();
        tw.input().SetKey(KeyCode::W, true);
        // 50 steps of 0.02 s make up the one second. Returning on the first vaulting step lets a
        // caller examine the vault from its beginning.
        for (int i = 0; i < 50; ++i) {
            tw.Step();
            if (player().Vaulting) return true;
        }
        return false;
    }
};

TEST_F(VaultGate, RefusedWhileAimingHolsteredOrOnARope) {
    struct Row {
        const char* name;
        std::function<void(VaultGate&)> setup;
        bool vaults;
    };
    // The last row is the odd one out: IsAction blocks the kick and the gun but must not block a
    // vault.
    const Row rows[] = {
        {"free", [](VaultGate&) {}, true},
        {"aiming", [](VaultGate& g) { g.gun().Aiming = true; }, false},
        {"gun holstered", [](VaultGate& g) { g.player().currentGun->SetActive(false); }, false},
        {"on a rope", [](VaultGate& g) { g.player().OnRappel = true; }, false},
        {"busy with an action", [](VaultGate& g) { g.player().IsAction = true; }, true},
    };
    for (const Row& r : rows) EXPECT_EQ(HoldAgainstBox([&] { r.setup(*this); }), r.vaults) << r.name;
}

TEST_F(VaultGate, VaultingMakesTheBodyKinematicShortAndBlocksTheGun) {
    ASSERT_TRUE(HoldAgainstBox([] {}));
    // The helper returns on the very step that sets Vaulting; the body, capsule and gun flag are
    // checked one step later.
    tw.Step();
    EXPECT_TRUE(rb().desc.isKinematic);
    EXPECT_FLOAT_EQ(player().cc->height, 0.5f);
    EXPECT_TRUE(player().noGunAction);
    EXPECT_FLOAT_EQ(player().fallDamageTimer, 0.0f);
    tw.RunFor(player().vault_time);
    EXPECT_FALSE(player().Vaulting);
    // The end of the vault clears Vaulting first; the body and the gun are checked after one
    // further step.
    tw.Step();
    EXPECT_FALSE(rb().desc.isKinematic);
    EXPECT_FALSE(player().noGunAction);
    // The capsule grows back at 5 m a second.
    float h = player().cc->height;
    // One step is 0.02 s, so growth at 5 m a second adds 0.1 m.
    tw.Step();
    EXPECT_NEAR(player().cc->height - h, 0.1f, 1e-4f);
}

TEST_F(Gates, WithoutTheViewThereIsNoLookNoWalkAndNoFallCount) {
    Arena();
    // Clearing canrotate is what takes the view away; CanMove follows it on the next steps, in
    // both directions.
    body().canrotate = false;
    const Vec3 start = op().transform().position();
    tw.input().SetKey(KeyCode::W, true);
    tw.input().AddAxisDelta("Mouse X", 1000);
    tw.Step(20);
    EXPECT_FALSE(body().CanMove);
    EXPECT_LT((op().transform().position() - start).Magnitude(), 0.01f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
    // Airborne without the view: the fall timer stays at zero.
    op().transform().SetPosition({0, 10, 0});
    tw.Step(20);
    EXPECT_FALSE(body().m_IsGrounded);
    EXPECT_FLOAT_EQ(player().fallDamageTimer, 0.0f);
    body().canrotate = true;
    tw.Step();
    EXPECT_TRUE(body().CanMove);
    // Flying the drone keeps the view where it is though the operator may still walk.
    player().IsDroning = true;
    tw.input().AddAxisDelta("Mouse X", 1000);
    tw.Step();
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
}

TEST_F(Gates, NoWalkingForceInTheAirOrOnARope) {
    Arena();
    for (int row = 0; row < 2; ++row) {
        // The first row leaves the body falling, so its velocity is cleared before the rope row
        // begins.
        rb().SetVelocity({});
        if (row == 0) op().transform().SetPosition({0, 20, 0});
        else player().OnRappel = true;
        // These steps run before W is pressed so that the new state has taken hold when the key
        // first counts.
        tw.Step(2);
        tw.input().SetKey(KeyCode::W, true);
        tw.Step(5);
        EXPECT_NEAR(rb().velocity().z, 0.0f, 1e-4f) << (row == 0 ? "in the air" : "on a rope");
        tw.input().SetKey(KeyCode::W, false);
        player().OnRappel = false;
    }
}

TEST_F(Gates, DragFollowsTheGround) {
    Arena();
    EXPECT_FLOAT_EQ(rb().desc.drag, player().dragGround);
    op().transform().SetPosition({0, 20, 0});
    tw.Step(4);
    EXPECT_FLOAT_EQ(rb().desc.drag, player().dragAir);
    // The operator is still in the air here, so the rope's drag has to take precedence over
    // dragAir.
    player().OnRappel = true;
    tw.Step();
    EXPECT_FLOAT_EQ(rb().desc.drag, 0.2f); // hanging free of a wall
}

// Aiming alone decides the position influence, firing or not. Firing raises only the last rotation
// component, from 1 to 30 from the hip and to 50 when aimed.
TEST_F(Gates, CamshakeInfluencesFollowTheGun) {
    struct Row {
        bool shooting, aiming;
        Vec3 pos, rot;
    };
    const Row rows[] = {
        {false, false, {0.15f, 0.15f, 0.15f}, {1, 1, 1}},
        {true, false, {0.1f, 0.1f, 0.1f}, {1, 1, 30}},
        {true, true, {0.05f, 0.05f, 0.3f}, {1, 1, 50}},
        {false, true, {0.05f, 0.05f, 0.3f}, {1, 1, 1}},
    };
    Arena();
    for (const Row& r : rows) {
        gun().IsShootingLocal = r.shooting;
        gun().Aiming = r.aiming;
        tw.Step();
        EXPECT_EQ(player().camshake->defaultPositionInfluence, r.pos) << r.shooting << r.aiming;
        EXPECT_EQ(player().camshake->defaultRotationInfluence, r.rot) << r.shooting << r.aiming;
    }
}

TEST_F(Gates, StartRegistersWithTheMissionControllerAndWaitsForIt) {
    json commands = {{"name", "Command"}};
    json m = ManagerObject();
    m["components"][0]["GameStarted"] = false;
    m["children"].push_back({{"id", "cmd"}, {"name", "Command"}});
    m["components"][0]["Commands"] = {"#cmd"};
    // The manager's fields are edited before loading because Start reads GameStarted once to
    // choose whether the operator begins idle.
    Load({m, Floor(), OperatorAt({})});
    EXPECT_TRUE(player().IsAction);
    EXPECT_EQ(manager().player.get(), &player());
    EXPECT_EQ(player().AllSolids, manager().WallFloorGlassAllSolids);
    EXPECT_FLOAT_EQ(player().default_speed, 25.0f);
    EXPECT_FALSE(tw->Find("Manager")->transform().Find("Command")->gameObject().activeSelf());
    EXPECT_TRUE(player().IsInvoking("KnifeCheck"));

    // Created after the mission started: nothing would clear the idle flag, so it starts free.
    m["components"][0]["GameStarted"] = true;
    Load({m, Floor(), OperatorAt({})});
    EXPECT_FALSE(player().IsAction);
}

TEST_F(Gates, KnifeButtonTurnsGreenAtATrapString) {
    json wire = Box("Wire", {0, 1.7f, 1.0f}, {2, 0.05f, 0.05f}, "Trap",
                    json::array());
    wire["tag"] = "MineString";
    // The wire is a trigger, so the knife check has to find trigger colliders as well as solid
    // ones.
    wire["components"][0]["isTrigger"] = true;
    Arena({wire});
    tw.RunFor(1.0f);
    EXPECT_EQ(player().knifeColor, (Color{0, 1, 0, 1}));
    tw->Destroy(tw->Find("Wire"));
    // The colour is not reset by the wire's removal itself; the repeating check has to run again
    // and find nothing.
    tw.RunFor(0.5f);
    EXPECT_EQ(player().knifeColor, (Color{1, 1, 1, 1}));
}

} // namespace
