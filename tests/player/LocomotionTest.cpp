#include <gtest/gtest.h>

#include "OperatorFixture.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Locomotion = OperatorWorld;

// Walking force per frame is currentSpeed x dt x 40 newtons, applied at the next physics step. Each
// step divides the speed by (1 + 0.02 d) and then adds F/m x 0.02, so from rest the first step gives
// F/m x 0.02 and the speed settles where both balance.
float FirstStep(float speed, float mass, float /*drag*/) { return speed * 0.02f * 40.0f / mass * 0.02f; }
float Settled(float speed, float mass, float drag) {
    return FirstStep(speed, mass, drag) * (1 + 0.02f * drag) / (0.02f * drag);
}

TEST_F(Locomotion, WalkSpeedPerStepFromEveryInputDevice) {
    struct Device {
        const char* name;
        void (*press)(InputState&, bool);
    };
    const Device devices[] = {
        {"keyboard", [](InputState& in, bool on) { in.SetKey(KeyCode::W, on); }},
        {"stick or touch joystick", [](InputState& in, bool on) { in.SetAxis("Vertical", on ? 1.0f : 0.0f); }},
    };
    Arena();
    const float m = rb().desc.mass, d = player().dragGround, base = player().default_speed;
    ASSERT_GT(base, 0.0f);
    for (const Device& dev : devices) {
        SCOPED_TRACE(dev.name);
        op().transform().SetPosition({0, 1, -10});
        rb().SetVelocity({});
        tw.Step();
        dev.press(tw.input(), true);
        tw.Step(2); // the force of the first frame acts at the next step
        EXPECT_NEAR(HorizontalSpeed(), FirstStep(base, m, d), 1e-3f);
        tw.RunFor(3.0f);
        EXPECT_NEAR(HorizontalSpeed(), Settled(base, m, d), 0.05f);
        EXPECT_NEAR(rb().velocity().z, Settled(base, m, d), 0.05f); // straight ahead
        // The body's own-frame velocity and its displacement over the last 0.05 s, for the gun sway.
        EXPECT_NEAR(body().relativeMovementUpdate.z, Settled(base, m, d), 0.05f);
        // The 0.05 s delay ends on the first frame at or after it: three 0.02 s frames here.
        EXPECT_NEAR(body().relativeTransform.z, Settled(base, m, d) * 0.06f, 0.005f);
        dev.press(tw.input(), false);
        tw.RunFor(1.0f);
        EXPECT_LT(HorizontalSpeed(), 0.05f);
    }
}

TEST_F(Locomotion, SlowHalvesTheSpeedForItsTimeAndARepeatRestartsIt) {
    Arena();
    const float m = rb().desc.mass, d = player().dragGround, base = player().default_speed;
    player().Slow(2);
    tw.Step();
    EXPECT_FLOAT_EQ(player().currentSpeed, base * 0.5f);
    tw.input().SetKey(KeyCode::W, true);
    tw.Step(2);
    EXPECT_NEAR(HorizontalSpeed(), FirstStep(base * 0.5f, m, d), 1e-3f);
    tw.RunFor(1.0f);
    player().Slow(2); // 1 s into the first slow: the second one lasts its full 2 s
    tw.RunFor(1.5f);
    EXPECT_TRUE(player().Slowed);
    EXPECT_NEAR(HorizontalSpeed(), Settled(base * 0.5f, m, d), 0.05f);
    tw.RunFor(0.6f);
    EXPECT_FALSE(player().Slowed);
    EXPECT_FLOAT_EQ(player().currentSpeed, base);
}

TEST_F(Locomotion, DiagonalInputIsNormalisedAndStairsDoubleOnlyTheForwardPart) {
    Arena();
    tw.input().SetKey(KeyCode::W, true);
    tw.input().SetKey(KeyCode::D, true);
    tw.Step(2);
    const float first = FirstStep(player().default_speed, rb().desc.mass, player().dragGround);
    EXPECT_NEAR(HorizontalSpeed(), first, 1e-3f);
    tw.input().ReleaseAll();
    tw.RunFor(1.0f);

    // A step in front of the feet: the forward push doubles, the sideways one does not.
    Load({ManagerObject(), Floor(), OperatorAt({}), Box("Step", {0, 0.1f, 0.65f}, {3, 0.2f, 0.3f}, "Floor")});
    tw.Step(10);
    ASSERT_TRUE(body().DetectStair->Obstruction);
    rb().SetVelocity({});
    tw.input().SetKey(KeyCode::W, true);
    tw.input().SetKey(KeyCode::D, true);
    tw.Step(2);
    const float k = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(rb().velocity().z, 2 * k * first, 2e-3f);
    EXPECT_NEAR(rb().velocity().x, k * first, 2e-3f);
}

TEST_F(Locomotion, LeanKeysToggle) {
    struct Case {
        std::vector<KeyCode> keys;
        bool left, right;
    };
    const Case cases[] = {
        {{KeyCode::E}, false, true},
        {{KeyCode::E, KeyCode::E}, false, false},
        {{KeyCode::E, KeyCode::Q}, true, false},
        {{KeyCode::Q, KeyCode::Q, KeyCode::Q}, true, false},
        {{KeyCode::Q, KeyCode::E}, false, true},
    };
    Arena();
    auto& shake = *player().camshake;
    for (const Case& c : cases) {
        player().lean_left = player().lean_right = false;
        tw.RunFor(0.5f); // the last case's shakes have faded
        ASSERT_FALSE(shake.shaker().IsShaking());
        for (KeyCode k : c.keys) {
            Tap(k);
            tw.Step();
        }
        EXPECT_EQ(player().lean_left, c.left);
        EXPECT_EQ(player().lean_right, c.right);
        // Each press starts a 0.3 s shake of the view.
        EXPECT_EQ(shake.shaker().ActiveCount(), c.keys.size());
    }
}

TEST_F(Locomotion, LeaningSlidesAndRollsTheViewAndUprightReturnsIt) {
    Arena();
    Animator& rig = *player().LeanCamera;
    Tap(KeyCode::E);
    tw.RunFor(0.2f); // one damping time: well on the way
    EXPECT_GT(rig.GetFloat("Lean"), 0.4f);
    EXPECT_LT(rig.GetFloat("Lean"), 0.9f);
    EXPECT_GT(player().LeanWeapon->GetFloat("Lean"), rig.GetFloat("Lean")); // the gun, damped faster, leads
    tw.RunFor(1.5f);
    EXPECT_NEAR(rig.GetFloat("Lean"), 1.0f, 0.02f);
    EXPECT_NEAR(leanRig().localPosition().x, 0.35f, 0.01f);
    EXPECT_LT(pivot().right().y, -0.15f); // rolled to the right
    Tap(KeyCode::Q);
    tw.RunFor(2.0f);
    EXPECT_NEAR(leanRig().localPosition().x, -0.35f, 0.01f);
    Tap(KeyCode::Q);
    tw.RunFor(2.0f);
    EXPECT_NEAR(leanRig().localPosition().x, 0.0f, 0.01f);
    EXPECT_NEAR(pivot().right().y, 0.0f, 1e-3f);
}

// A knee-high box (0.6 m) right in front of the operator: its near face touches the capsule.
json LowBox() { return Box("LowBox", {0, 0.3f, 0.57f}, {2, 0.6f, 0.4f}); }

TEST_F(Locomotion, VaultCarriesOverALowBoxAndEndsBeyondIt) {
    Arena({LowBox()});
    gun().Reloading = true; // the vault cuts a reload short
    tw.input().SetKey(KeyCode::W, true);
    int frames = 0;
    while (!player().Vaulting && frames < 200) {
        tw.Step();
        ++frames;
    }
    ASSERT_TRUE(player().Vaulting) << "no vault after holding forward against the box";
    tw.Step(); // from the next frame on the body is kinematic and the capsule short
    EXPECT_TRUE(rb().desc.isKinematic);
    EXPECT_FLOAT_EQ(player().cc->height, 0.5f);
    EXPECT_EQ(player().playerGFX->vaults, 1);
    EXPECT_FALSE(gun().Reloading);
    const Vec3 end = player().currentposref;
    tw.input().SetKey(KeyCode::W, false);
    tw.RunFor(player().vault_time + 0.1f);
    EXPECT_FALSE(player().Vaulting);
    // Beyond the box's far face (z = 0.77) with the capsule clear of it, and standing again.
    EXPECT_GT(op().transform().position().z - 0.35f, 0.77f);
    EXPECT_NEAR(op().transform().position().z, end.z, 0.2f);
    tw.RunFor(1.0f);
    EXPECT_TRUE(body().m_IsGrounded);
    EXPECT_FLOAT_EQ(player().cc->height, 2.0f);
    EXPECT_EQ(player().health, 100);
}

TEST_F(Locomotion, VaultRefusedUnderALowCeiling) {
    Arena({LowBox(), Box("Ceiling", {0, 1.3f, 1.6f}, {2, 0.2f, 2.0f})});
    tw.input().SetKey(KeyCode::W, true);
    tw.RunFor(2.0f);
    EXPECT_TRUE(player().vaultLow->Obstruction);
    EXPECT_TRUE(player().vaultUp->Obstruction);
    EXPECT_EQ(player().playerGFX->vaults, 0);
    EXPECT_LT(op().transform().position().z, 0.1f);
}

TEST_F(Locomotion, VaultStartsJustOverAFifthOfASecondIntoAStandstillHold) {
    Arena({LowBox()});
    const double pressed = tw->time().time();
    tw.input().SetKey(KeyCode::W, true);
    while (!player().Vaulting && tw->time().time() < pressed + 3.0) tw.Step();
    ASSERT_TRUE(player().Vaulting);
    const double held = tw->time().time() - pressed;
    EXPECT_GT(held, 0.2);
    EXPECT_LT(held, 0.25);
    EXPECT_FLOAT_EQ(player().vaulInputTimer, -1.0f);
    EXPECT_FLOAT_EQ(player().vaultcooldown, 1.0f);
}

TEST_F(Locomotion, NoVaultWhileMovingFast) {
    // Running at the box: above 1 m/s the hold never accumulates.
    Arena({Box("LowBox", {0, 0.3f, 5.0f}, {2, 0.6f, 0.4f})}, {0, 0, 0});
    tw.input().SetKey(KeyCode::W, true);
    float topTimer = 0;
    bool fast = false;
    const double until = tw->time().time() + 3.0;
    while (tw->time().time() < until && !player().vaultLow->Obstruction) {
        tw.Step();
        if (HorizontalSpeed() > 1.0f) {
            fast = true;
            topTimer = std::max(topTimer, player().vaulInputTimer);
        }
    }
    ASSERT_TRUE(fast);
    ASSERT_TRUE(player().vaultLow->Obstruction);
    EXPECT_EQ(topTimer, 0.0f);
    EXPECT_FALSE(player().Vaulting);
}

json KickDoor() {
    return Box("Door", {0, 1.1f, 1.0f}, {1.0f, 2.2f, 0.2f}, "Door",
               {{{"type", "Rigidbody"}, {"mass", 20.0}}, {{"type", "PickUpColliders"}, {"KickCollider", true}}});
}

TEST_F(Locomotion, KickPromptAndCooldown) {
    Arena({KickDoor()});
    GameObject& door = *tw->Find("Door");
    tw.RunFor(1.0f); // the probe runs every 0.5 s from 1 s
    EXPECT_TRUE(player().hasPickup);
    EXPECT_EQ(player().curPickup.get(), door.GetComponent<PickUpColliders>());
    EXPECT_TRUE(manager().Kick->activeSelf());
    EXPECT_NEAR((player().kickAnchor - door.transform().position()).Magnitude(), 0.0f, 1e-3f);

    player().lean_right = true;
    Tap(KeyCode::C);
    EXPECT_TRUE(player().Kicking);
    EXPECT_TRUE(player().IsAction);
    EXPECT_FALSE(body().canrotate);
    EXPECT_FALSE(player().lean_right);
    EXPECT_EQ(player().playerGFX->kicks, 1);
    tw.RunFor(0.3f); // the push lands 0.25 s in
    EXPECT_GT(door.GetComponent<Rigidbody>()->velocity().z, 10.0f);
    EXPECT_EQ(player().playerGFX->doorBangs, 1);

    tw.RunFor(0.66f); // 0.96 s after the press: free again
    EXPECT_FALSE(player().Kicking);
    EXPECT_FALSE(player().IsAction);
    EXPECT_TRUE(body().canrotate);
    Tap(KeyCode::C); // about 1 s after the first: still cooling down
    EXPECT_FALSE(player().Kicking);
    EXPECT_EQ(player().playerGFX->kicks, 1);
    tw.RunFor(0.3f);
    Tap(KeyCode::C); // past 1.2 s
    EXPECT_TRUE(player().Kicking);
    EXPECT_EQ(player().playerGFX->kicks, 2);

    // With the door gone the next probe hides the prompt.
    tw->Destroy(&door);
    tw.RunFor(0.6f);
    EXPECT_FALSE(player().hasPickup);
    EXPECT_FALSE(manager().Kick->activeSelf());
}

TEST_F(Locomotion, FallDamageCountsAirTime) {
    struct Case {
        float height;
        bool hurts;
    };
    for (Case c : {Case{1.0f, false}, Case{12.0f, true}}) {
        SCOPED_TRACE(c.height);
        Load({ManagerObject(), Floor(), OperatorAt({0, c.height, 0})});
        int lastHealth = player().health;
        float airborne = 0;
        const double until = tw->time().time() + 6.0;
        while (tw->time().time() < until) {
            airborne = player().fallDamageTimer;
            tw.Step();
            if (player().health != lastHealth) break;
        }
        if (!c.hurts) {
            EXPECT_EQ(player().health, 100);
            continue;
        }
        float timer = airborne;
        timer += 0.02f;
        EXPECT_GT(timer, 0.8f);
        EXPECT_EQ(100 - player().health, int(timer * 70.0f));
        EXPECT_FLOAT_EQ(player().fallDamageTimer, 0.0f);
    }
}

TEST_F(Locomotion, SafePositionIsTheLastGroundedSampleAndOutOfBoundsReturnsThere) {
    // A ledge 4 m up; the operator starts on it, stands 2.5 s, then is thrown off.
    Load({ManagerObject(), Floor(), Box("Ledge", {0, 2.0f, 0}, {4, 4, 4}, "Floor"), OperatorAt({0, 4.0f, 0})});
    tw.RunFor(2.5f);
    const Vec3 safe = player().lastGroundedPos;
    EXPECT_NEAR(safe.y, 5.0f, 0.1f);
    op().transform().SetPosition({0, 30.0f, 30.0f});
    rb().SetVelocity({0, -5, 0});
    tw.RunFor(1.0f);
    EXPECT_EQ(player().lastGroundedPos, safe); // never sampled in the air
    player().DieOutOfBounds();
    tw.Step();
    EXPECT_NEAR((op().transform().position() - safe).Magnitude(), 0.0f, 0.05f);
    EXPECT_LT(rb().velocity().Magnitude(), 0.5f);
    EXPECT_EQ(player().health, 0);
}

TEST_F(Locomotion, OutOfBoundsBeforeAnyGroundedSampleReturnsToTheStart) {
    Load({ManagerObject(), OperatorAt({3, 50, 4})}); // no floor at all
    tw.RunFor(0.5f);
    player().DieOutOfBounds();
    tw.Step();
    EXPECT_NEAR(op().transform().position().x, 3.0f, 0.05f);
    EXPECT_NEAR(op().transform().position().z, 4.0f, 0.05f);
    EXPECT_GT(op().transform().position().y, 45.0f);
}

} // namespace
