/*
 * Tests the on-screen controls without SDL, by handing touch points straight to them. Touch
 * updates which finger owns which control, Apply passes the result to an InputState, and
 * BeginFrame makes it visible to queries. The tests cover the stick's values, finger ownership,
 * hit areas after editing, saving the layout, and taps on the look area.
 */
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/InputState.h"
#include "platform/input/TouchControls.h"

using namespace kestrel;

namespace {

// The id ties together the Began, Moved and Ended points of one finger.
TouchPoint At(int64_t id, Vec2 p, TouchPhase phase) { return {id, p, phase}; }

} // namespace

// Along one direction the value is (distance / (radius * scale) - deadZone) / (1 - deadZone), held
// between 0 and 1. It therefore starts from 0 at the dead zone's edge instead of jumping. Screen y
// grows downward, while the stick's y is positive upward.
TEST(TouchJoystick, ValuesAtTheEdgesAndInTheDeadZone) {
    TouchJoystick j;
    j.position = {200, 500};
    j.radius = 100;
    j.scale = 1;
    j.deadZone = 0.2f;
    struct Case {
        Vec2 finger;
        Vec2 value;
        const char* what;
    };
    const float half = (0.6f - 0.2f) / 0.8f; // 60 px out: halfway between the dead zone and the rim
    for (Case c : {Case{{200, 500}, {0, 0}, "centre"},
                   {{215, 500}, {0, 0}, "inside the dead zone"},
                   {{220, 500}, {0, 0}, "on the dead zone's edge"},
                   {{260, 500}, {half, 0}, "halfway"},
                   {{300, 500}, {1, 0}, "right rim"},
                   {{100, 500}, {-1, 0}, "left rim"},
                   {{200, 400}, {0, 1}, "top rim is up"},
                   {{200, 600}, {0, -1}, "bottom rim is down"},
                   {{500, 500}, {1, 0}, "far outside, clamped"},
                   {{200, 100}, {0, 1}, "far above, clamped"}}) {
        Vec2 v = j.ValueAt(c.finger);
        EXPECT_NEAR(v.x, c.value.x, 1e-5f) << c.what;
        EXPECT_NEAR(v.y, c.value.y, 1e-5f) << c.what;
    }
    // Diagonal beyond the rim keeps its direction and has length 1.
    Vec2 d = j.ValueAt({400, 300});
    // The finger is 200 right and 200 up, twice the radius each way. The length is limited, not
    // each axis, so both parts are about 0.707 rather than 1.
    EXPECT_NEAR(d.Magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(d.x, d.y, 1e-5f);
    // Scale enlarges the stick: at scale 2 the old rim is only partway out.
    j.scale = 2;
    // The rim is now 200 px out. 100 px is half way, which gives (0.5 - 0.2) / 0.8 = 0.375, and
    // 200 px gives 1.
    EXPECT_NEAR(j.ValueAt({300, 500}).x, (0.5f - 0.2f) / 0.8f, 1e-5f);
    EXPECT_NEAR(j.ValueAt({400, 500}).x, 1.0f, 1e-5f);
}

TEST(TouchControls, InjectedTouchesEmitKeysButtonsAndAxes) {
    TouchControls t = TouchControls::Default(1280, 720);
    InputState in;
    // A reference into the vector, so no button may be added to `t` while it is in use.
    const TouchButton& fire = t.buttons[0];
    ASSERT_EQ(fire.button, "Fire1");
    ASSERT_EQ(fire.key, KeyCode::Mouse0);

    // A thumb on the stick pushed to its right rim, a finger on Fire.
    std::vector<TouchPoint> down = {At(1, t.joystick.position, TouchPhase::Began), At(2, fire.position, TouchPhase::Began)};
    t.Touch(down);
    TouchPoint push = At(1, t.joystick.position + Vec2{t.joystick.radius * t.joystick.scale, 0}, TouchPhase::Moved);
    // Only finger 1 is in this list. Finger 2 did not move and is left out, and must still count
    // as holding Fire.
    t.Touch({&push, 1});
    t.Apply(in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Mouse0));
    EXPECT_TRUE(in.GetButtonDown("Fire1"));
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), 0.0f);

    // The fire finger slides off the button: it still owns it until it lifts.
    TouchPoint slide = At(2, fire.position - Vec2{300, 300}, TouchPhase::Moved);
    t.Touch({&slide, 1});
    t.Apply(in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKey(KeyCode::Mouse0));
    std::vector<TouchPoint> up = {At(1, push.position, TouchPhase::Ended), At(2, slide.position, TouchPhase::Ended)};
    t.Touch(up);
    t.Apply(in);
    in.BeginFrame(0.02f);
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Mouse0));
    EXPECT_TRUE(in.GetButtonUp("Fire1"));
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 0.0f) << "lifting the thumb recentres the stick";

    // Dragging in the look area turns the view; crossing a button on the way presses nothing.
    Vec2 start{700, 300};
    TouchPoint look[] = {At(3, start, TouchPhase::Began), At(3, start + Vec2{40, -20}, TouchPhase::Moved),
                         At(3, t.buttons[2].position, TouchPhase::Moved)};
    t.Touch({look, 2});
    t.Apply(in);
    in.BeginFrame(0.02f);
    // The drag of 40 px right and 20 px up is scaled by 0.1, giving 4 and 2. Screen y fell by 20,
    // so the sign is turned round.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 40 * 0.1f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 20 * 0.1f) << "dragging up looks up";
    t.Touch({look + 2, 1});
    t.Apply(in);
    in.BeginFrame(0.02f);
    // The finger now lies on button 2, but it began in the look area. A control is claimed when
    // the finger lands, not when it passes over.
    EXPECT_FALSE(in.GetKey(t.buttons[2].key));
}

TEST(TouchControls, MovedAndResizedButtonsAreHitWhereTheyNowAre) {
    TouchControls t;
    TouchButton b;
    b.position = {100, 100};
    b.radius = 20;
    b.key = KeyCode::R;
    t.buttons.push_back(b);
    InputState in;
    auto tap = [&](Vec2 p) {
        TouchPoint d = At(9, p, TouchPhase::Began);
        t.Touch({&d, 1});
        // Read before the finger lifts, because the Ended point below gives the button up again.
        bool held = t.held(0);
        t.Apply(in);
        TouchPoint u = At(9, p, TouchPhase::Ended);
        t.Touch({&u, 1});
        t.Apply(in);
        return held;
    };
    // 10 px from the centre is within the radius of 20, and 30 px is not until scale 2 makes the
    // radius 40. After the move, the old place misses and a point 20 px from the new centre hits.
    EXPECT_TRUE(tap({110, 100}));
    EXPECT_FALSE(tap({130, 100}));
    t.buttons[0].scale = 2; // radius 40
    EXPECT_TRUE(tap({130, 100}));
    t.buttons[0].position = {400, 400};
    EXPECT_FALSE(tap({110, 100}));
    EXPECT_TRUE(tap({420, 400}));
    // Overlapping buttons: the later one (drawn on top) takes the finger.
    TouchButton top = t.buttons[0];
    // The copy keeps position and scale, so both buttons lie under the finger, and only the key
    // differs.
    top.key = KeyCode::E;
    t.buttons.push_back(top);
    TouchPoint d = At(5, {400, 400}, TouchPhase::Began);
    t.Touch({&d, 1});
    EXPECT_FALSE(t.held(0));
    EXPECT_TRUE(t.held(1));
}

TEST(TouchControls, TheEditedLayoutSurvivesASaveAndLoad) {
    TouchControls edited = TouchControls::Default(1280, 720);
    edited.joystick.position = {220, 480};
    edited.joystick.scale = 1.5f;
    edited.buttons[0].position = {1000, 300};
    edited.buttons[0].scale = 0.75f;
    nlohmann::json saved = edited.SaveLayout();
    // Damage that must not break loading: a vanished button, a bad scale, a malformed position.
    saved["buttons"]["Grenade"] = {{"position", {1, 2}}, {"scale", 1}};
    saved["buttons"]["Aim"] = {{"position", "left"}, {"scale", -2}};

    TouchControls loaded = TouchControls::Default(1280, 720);
    Vec2 aim = loaded.buttons[1].position;
    // Dumping and parsing again sends the layout through text, as a real file would.
    loaded.LoadLayout(nlohmann::json::parse(saved.dump()));
    EXPECT_EQ(loaded.joystick.position, (Vec2{220, 480}));
    EXPECT_EQ(loaded.joystick.scale, 1.5f);
    EXPECT_EQ(loaded.buttons[0].position, (Vec2{1000, 300}));
    EXPECT_EQ(loaded.buttons[0].scale, 0.75f);
    // The bad "Aim" entry has to leave both the default position and the default scale alone.
    EXPECT_EQ(loaded.buttons[1].position, aim);
    EXPECT_EQ(loaded.buttons[1].scale, 1.0f);
    // The saved "Grenade" matches no button and must not create one.
    EXPECT_EQ(loaded.buttons.size(), edited.buttons.size());
    loaded.LoadLayout(nlohmann::json::array()); // not a layout at all
    EXPECT_EQ(loaded.joystick.scale, 1.5f);
}

TEST(TouchControls, ATapOnTheLookAreaPressesInteractOnceWhereItLandedAndADragDoesNot) {
    struct Row {
        const char* what;
        Vec2 liftAt;
        bool taps;
    };
    // The tap lifts about 5 px from where it landed, the drag about 102 px, so the distance moved
    // is what tells them apart.
    for (const Row& r : {Row{"a tap", {905, 402}, true}, Row{"a drag across the view", {1000, 420}, false}}) {
        SCOPED_TRACE(r.what);
        TouchControls t = TouchControls::Default(1280, 720);
        InputState input;
        const std::vector<TouchPoint> down = {At(1, {900, 400}, TouchPhase::Began)};
        const std::vector<TouchPoint> moved = {At(1, r.liftAt, TouchPhase::Moved)};
        const std::vector<TouchPoint> up = {At(1, r.liftAt, TouchPhase::Ended)};
        t.Touch(down);
        t.Touch(moved);
        t.Touch(up);
        // The finger came and went before a single Apply. The tap has to be remembered until then
        // or quick taps would be lost.
        t.Apply(input);
        input.BeginFrame(0.016f);
        EXPECT_EQ(input.GetButtonDown("Interact"), r.taps);
        if (r.taps) {
            // The pointer is put where the finger lifted, 905, not at 900 where it came down, so
            // Interact acts on that spot.
            EXPECT_FLOAT_EQ(input.mousePosition().x, 905.0f);
        }
        t.Apply(input);
        input.BeginFrame(0.016f);
        EXPECT_FALSE(input.GetButton("Interact")) << "held for one frame only";
    }
}
