#include <gtest/gtest.h>

#include <cmath>

#include "OperatorFixture.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiService.h"
#include "platform/math/MathUtil.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct Look : OperatorWorld {
    /// Degrees the look pitches the camera up, apart from what the lean rig's animations add.
    float Elevation() {
        Vec3 f = pivot().localRotation() * Vec3::Forward();
        return std::asin(Clamp(f.y, -1.0f, 1.0f)) * kRad2Deg;
    }
    /// One frame of pointer movement, in device counts (the "Mouse" axes scale them by 0.1).
    void Turn(float x, float y) {
        if (x != 0) tw.input().AddAxisDelta("Mouse X", x);
        if (y != 0) tw.input().AddAxisDelta("Mouse Y", y);
        tw.Step();
    }
};

class FakeGyro final : public GyroSource {
public:
    bool present = true;
    bool on = false;
    Vec3 rate;
    bool available() const override { return present; }
    bool SetEnabled(bool v) override { return on = v && present; }
    bool enabled() const override { return on; }
    Vec3 rotationRate() const override { return on ? rate : Vec3{}; }
};

TEST_F(Look, StoredSensitivitiesScaleTheLookAndAimingHalvesThem) {
    store->SetFloat(profile_keys::SensX, 4.0f);
    store->SetFloat(profile_keys::SensY, 2.0f);
    Arena();
    EXPECT_FLOAT_EQ(body().def_sensX, 0.4f);
    EXPECT_FLOAT_EQ(body().def_sensY, 0.2f);
    Turn(100, 50); // axes 10 and 5: 4 degrees of yaw, 1 degree up
    EXPECT_NEAR(Yaw(), 4.0f, 1e-3f);
    EXPECT_NEAR(Elevation(), 1.0f, 1e-3f);
    gun().Aiming = true;
    Turn(100, 50);
    EXPECT_NEAR(Yaw(), 6.0f, 1e-3f);
    EXPECT_NEAR(Elevation(), 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(body().mouseLook.XSensitivity, 0.2f);
}

TEST_F(Look, AStoredSensitivityThatCannotTurnTheViewTurnsItAtTheDefault) {
    // 0 is what the settings store for text that is not a number; the look must not freeze or flip.
    const float unusable[] = {0.0f, -2.0f, std::nanf(""), INFINITY};
    for (float v : unusable) {
        store->SetFloat(profile_keys::SensX, v);
        store->SetFloat(profile_keys::SensY, 2.0f);
        Arena(); // a fresh operator each time, facing straight ahead
        EXPECT_FLOAT_EQ(body().def_sensX, 0.3f) << v;
        EXPECT_FLOAT_EQ(body().def_sensY, 0.2f) << v;
        Turn(100, 0); // axis 10 at 0.3: 3 degrees
        EXPECT_NEAR(Yaw(), 3.0f, 1e-3f) << v;
    }
}

TEST_F(Look, PitchStopsAtStraightUpAndStraightDown) {
    Arena();
    for (int i = 0; i < 10; ++i) Turn(0, 1000); // 300 degrees asked for, upward
    EXPECT_NEAR(Elevation(), 90.0f, 0.05f);
    Turn(0, -1000); // comes straight back down from the limit, not from the surplus
    EXPECT_NEAR(Elevation(), 60.0f, 0.05f);
    for (int i = 0; i < 10; ++i) Turn(0, -1000);
    EXPECT_NEAR(Elevation(), -90.0f, 0.05f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f); // the pitch never leaks into the body
}

TEST_F(Look, ChangeRotationIgnoresLookFor100msThenContinuesFromTheNewFacing) {
    Arena();
    Turn(0, 1000); // look up 30 degrees first
    body().ChangeRotation(Quat::Euler(0, 90, 0));
    EXPECT_FALSE(body().canrotate);
    EXPECT_NEAR(Elevation(), 0.0f, 1e-3f); // camera reset to level
    for (int i = 0; i < 4; ++i) {
        Turn(100, 0);
        EXPECT_NEAR(Yaw(), 90.0f, 1e-3f);
    }
    tw.Step(2);
    EXPECT_TRUE(body().canrotate);
    Turn(100, 0);
    EXPECT_NEAR(Yaw(), 93.0f, 1e-3f);
    EXPECT_NEAR(Elevation(), 0.0f, 1e-3f);
}

TEST_F(Look, GyroscopeTurnsTheViewOnlyWhenSwitchedOn) {
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        store->SetInt(profile_keys::Gyro, stored);
        FakeGyro gyro;
        gyro.rate = {0.5f, 1.0f, 0.0f}; // rad/s: pitching down and yawing right
        auto r = tw.LoadScene(json{{"objects", {ManagerObject(), Floor(), OperatorAt({})}}});
        ASSERT_TRUE(r.ok()) << r.FirstError();
        body().UseGyro(&gyro);
        tw.Step(); // Start: reads "Gyro"
        EXPECT_EQ(gyro.on, stored == 1);
        const float yaw0 = Yaw(), elevation0 = Elevation();
        tw.Step(10);
        // 0.2 s at 1 rad/s is 11.46 degrees of device turn, scaled by the 0.3 sensitivity.
        float expectYaw = stored ? 1.0f * kRad2Deg * 0.2f * 0.3f : 0.0f;
        EXPECT_NEAR(Yaw() - yaw0, expectYaw, 0.01f);
        EXPECT_NEAR(Elevation() - elevation0, stored ? -0.5f * kRad2Deg * 0.2f * 0.3f : 0.0f, 0.01f);
        // The look axes add on top of the gyroscope.
        Turn(100, 0);
        EXPECT_NEAR(Yaw() - yaw0, expectYaw * 1.1f + 3.0f, 0.01f);
    }
}

TEST_F(Look, KickEasesTheViewBackToLevel) {
    Arena();
    Turn(0, 1000);
    ASSERT_NEAR(Elevation(), 30.0f, 1e-2f);
    Tap(KeyCode::C);
    tw.Step(4); // a little under half-way
    EXPECT_GT(Elevation(), 8.0f);
    EXPECT_LT(Elevation(), 25.0f);
    Turn(0, 1000); // look input is ignored during the kick
    tw.Step(6);
    EXPECT_NEAR(Elevation(), 0.0f, 0.05f);
    tw.RunFor(1.0f);
    EXPECT_TRUE(body().canrotate);
    Turn(0, 1000); // and resumes from level
    EXPECT_NEAR(Elevation(), 30.0f, 0.05f);
}

TEST_F(Look, TurningOnTheGroundTurnsTheVelocityWithIt) {
    Arena();
    rb().SetVelocity({0, 0, 3});
    Turn(3000, 0); // 90 degrees to the right
    EXPECT_NEAR(Yaw(), 90.0f, 1e-3f);
    EXPECT_NEAR(rb().velocity().x, 3.0f * 0.9f, 0.4f); // after a step of ground drag
    EXPECT_NEAR(rb().velocity().z, 0.0f, 0.05f);
}

TEST_F(Look, SmoothingEasesTowardTheTarget) {
    Arena();
    body().mouseLook.smooth = true;
    body().mouseLook.smoothTime = 5.0f;
    Turn(100, 0);
    EXPECT_GT(Yaw(), 0.0f);
    EXPECT_LT(Yaw(), 1.0f);
    tw.RunFor(2.0f);
    EXPECT_NEAR(Yaw(), 3.0f, 0.01f);
}

TEST_F(Look, EscapeFreesThePointerAndAClickTakesItBack) {
    Arena();
    MouseLook& look = body().mouseLook;
    EXPECT_TRUE(look.m_cursorIsLocked);
    tw.input().SetKey(KeyCode::Escape, true);
    tw.Step();
    tw.input().SetKey(KeyCode::Escape, false);
    tw.Step();
    EXPECT_FALSE(look.m_cursorIsLocked);
    tw.input().SetKey(KeyCode::Mouse0, true);
    tw.Step();
    tw.input().SetKey(KeyCode::Mouse0, false);
    tw.Step();
    EXPECT_TRUE(look.m_cursorIsLocked);
    look.SetCursorLock(false);
    EXPECT_FALSE(look.m_cursorIsLocked);
}

TEST_F(Look, AClickAfterEscapePressesTheButtonItLandsOnAndOnlyAClickInTheViewTakesThePointerBack) {
    UiEventSystem& ui = AttachUi(tw.world()).events();
    ui.SetScreenSize({800, 600});
    // A button in the middle of the screen, as the report's and EXTRACT are.
    json button = {{"name", "Extract"},
                   {"components", {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {0, 0}},
                                    {"pivot", {0, 0}}, {"anchoredPosition", {300, 250}}, {"sizeDelta", {200, 100}}},
                                   {{"type", "Button"}}}}};
    json canvas = {{"name", "Hud"},
                   {"components", {{{"type", "Canvas"}, {"referenceResolution", {800, 600}}}}},
                   {"children", {button}}};
    Arena(json::array({canvas}));
    MouseLook& look = body().mouseLook;
    ASSERT_EQ(look.ui, &ui) << "the body finds the interface";
    auto click = [&](Vec2 at) {
        tw.input().SetMousePosition(at);
        tw.input().SetKey(KeyCode::Mouse0, true);
        tw.Step();
        tw.input().SetKey(KeyCode::Mouse0, false);
        tw.Step();
    };
    tw.input().SetKey(KeyCode::Escape, true);
    tw.Step();
    tw.input().SetKey(KeyCode::Escape, false);
    tw.Step();
    ASSERT_FALSE(look.m_cursorIsLocked);
    click({400, 300});
    EXPECT_FALSE(look.m_cursorIsLocked) << "a click on the button is the button's";
    click({100, 100});
    EXPECT_TRUE(look.m_cursorIsLocked) << "a click in the game view takes the pointer back";
}

} // namespace
