#include <gtest/gtest.h>

#include <vector>

#include "common/HudLayoutText.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/TouchLayout.h"
#include "platform/ui/TouchLayoutEditor.h"

using namespace kestrel;

namespace {

// The stock controls measured on the 1920 x 1080 reference; a 1280 x 720 window shows the canvas
// at 2/3 scale.
const Vec2 kReference{1920, 1080};
const Vec2 kSmall{1280, 720};

TouchLayout Stock() { return TouchLayout::Measure(TouchControls::Default(kReference.x, kReference.y), kReference); }

// The layout as the profile keeps it, and back, through the stored text.
std::string ToText(const TouchLayout& layout) {
    std::vector<HudControlLayout> controls;
    for (const TouchLayoutEntry& e : layout.Entries()) controls.push_back({e.x, e.y, e.scale});
    return FormatHudLayout(controls);
}
void FromText(TouchLayout& layout, const std::string& text) {
    std::vector<TouchLayoutEntry> entries;
    for (const HudControlLayout& c : ParseHudLayout(text)) entries.push_back({c.x, c.y, c.scale});
    layout.Apply(entries);
}

} // namespace

TEST(TouchLayout, PlacementsFollowTheirCornerOnAnyScreen) {
    TouchLayout layout = Stock();
    TouchControls touch = TouchControls::Default(kReference.x, kReference.y);
    TouchControls reference = touch;
    layout.Place(touch, kReference);
    // Measured on the reference screen, placing there changes nothing.
    EXPECT_NEAR(touch.joystick.position.x, reference.joystick.position.x, 1e-3f);
    EXPECT_NEAR(touch.joystick.position.y, reference.joystick.position.y, 1e-3f);
    EXPECT_NEAR(touch.buttons[0].scale, reference.buttons[0].scale, 1e-5f);

    // A bottom-right button keeps its distance from that corner, at 2/3 of it; the stick, bottom left,
    // from its own corner; hits land where it is drawn.
    layout.Place(touch, kSmall);
    Vec2 fromCorner = kReference - reference.buttons[0].position;
    EXPECT_NEAR(touch.buttons[0].position.x, kSmall.x - fromCorner.x * 2 / 3, 1e-3f);
    EXPECT_NEAR(touch.buttons[0].position.y, kSmall.y - fromCorner.y * 2 / 3, 1e-3f);
    EXPECT_NEAR(touch.joystick.position.x, reference.joystick.position.x * 2 / 3, 1e-3f);
    EXPECT_NEAR(kSmall.y - touch.joystick.position.y, (kReference.y - reference.joystick.position.y) * 2 / 3, 1e-3f);
    EXPECT_NEAR(touch.buttons[0].radius * touch.buttons[0].scale,
                reference.buttons[0].radius * reference.buttons[0].scale * 2 / 3, 1e-3f);
    EXPECT_TRUE(touch.buttons[0].Contains(touch.buttons[0].position));
    EXPECT_EQ(touch.look.position, (Vec2{640, 0}));
    EXPECT_EQ(touch.look.size, (Vec2{640, 720}));
}

TEST(TouchLayoutEditor, DraggingMovesTheControlInCanvasUnitsUnderTheScreensScale) {
    TouchLayout layout = Stock();
    TouchLayoutEditor editor(layout);
    const size_t attack = 1; // button 0
    Vec2 start = layout.Centre(attack, kSmall);
    Vec2 anchored = layout.placement(attack).anchoredPosition;

    EXPECT_FALSE(editor.PointerDown({5, 700}, kSmall)) << "empty screen picks nothing";
    EXPECT_EQ(editor.selected(), -1);
    ASSERT_TRUE(editor.PointerDown(start + Vec2{3, -2}, kSmall));
    EXPECT_EQ(editor.selected(), static_cast<int>(attack));
    editor.PointerMove(start + Vec2{-57, 28}, kSmall);
    editor.PointerMove(start + Vec2{-117, 58}, kSmall);
    // 120 x 60 pixels at 2/3 pixel per unit is 180 x 90 canvas units; the control stays under the pointer.
    Vec2 moved = layout.placement(attack).anchoredPosition - anchored;
    EXPECT_NEAR(moved.x, -180.0f, 1e-3f);
    EXPECT_NEAR(moved.y, 90.0f, 1e-3f);
    Vec2 now = layout.Centre(attack, kSmall);
    EXPECT_NEAR(now.x, start.x - 120, 1e-3f);
    EXPECT_NEAR(now.y, start.y + 60, 1e-3f);
    // On the reference screen the same placement sits 180 x 90 pixels from where it was designed.
    Vec2 big = layout.Centre(attack, kReference) - Stock().Centre(attack, kReference);
    EXPECT_NEAR(big.x, -180.0f, 1e-3f);
    EXPECT_NEAR(big.y, 90.0f, 1e-3f);

    // Released, the pointer's travel moves nothing; a press on empty screen keeps the selection.
    editor.PointerUp();
    editor.PointerMove(start, kSmall);
    EXPECT_NEAR((layout.placement(attack).anchoredPosition - anchored).x, -180.0f, 1e-3f);
    editor.PointerDown({5, 700}, kSmall);
    EXPECT_EQ(editor.selected(), static_cast<int>(attack));
}

TEST(TouchLayoutEditor, ScalingStepsStayInsideTheAllowedRangeAndChangeWhatIsHit) {
    TouchLayout layout = Stock();
    TouchLayoutEditor editor(layout);
    editor.Scale(3); // nothing selected: nothing changes
    EXPECT_FLOAT_EQ(layout.placement(0).scale, 1.0f);
    Vec2 stick = layout.Centre(0, kSmall);
    float r = layout.Radius(0, kSmall);
    ASSERT_TRUE(editor.PointerDown(stick, kSmall));
    EXPECT_EQ(editor.selected(), 0);
    struct Case {
        float steps;
        float scale;
    };
    for (Case c : {Case{2, 1.2f}, {-4, 0.8f}, {-100, TouchLayout::kMinScale}, {1, TouchLayout::kMinScale + 0.1f},
                   {100, TouchLayout::kMaxScale}}) {
        editor.Scale(c.steps);
        EXPECT_NEAR(layout.placement(0).scale, c.scale, 1e-5f) << c.steps;
    }
    // At the largest size a point well outside the old rim is on the stick.
    EXPECT_EQ(layout.ControlAt(stick + Vec2{r * 1.5f, 0}, kSmall), 0);

    // The handle on the rim (for fingers, which have no wheel): pulled out to 1.2 times its distance
    // from the centre the control grows by 1.2, pushed far in it stops at the smallest size.
    editor.PointerUp();
    editor.Scale(-100);
    editor.Scale(10); // 1.5
    float big = layout.Radius(0, kSmall);
    Vec2 handle = stick + ScaleHandleOffset(big);
    ASSERT_TRUE(editor.PointerDown(handle + Vec2{2, 1}, kSmall));
    EXPECT_TRUE(editor.scaling());
    Vec2 grab = handle + Vec2{2, 1} - stick;
    editor.PointerMove(stick + grab * 1.2f, kSmall);
    EXPECT_NEAR(layout.placement(0).scale, 1.8f, 1e-4f);
    EXPECT_EQ(layout.Centre(0, kSmall), stick) << "scaling does not move it";
    editor.PointerMove(stick + grab * 0.01f, kSmall);
    EXPECT_FLOAT_EQ(layout.placement(0).scale, TouchLayout::kMinScale);
}

TEST(TouchLayout, TheEditedLayoutRoundTripsThroughTheProfileText) {
    TouchLayout edited = Stock();
    edited.placement(0).anchoredPosition = {310.5f, 240.25f};
    edited.placement(0).scale = 1.3f;
    edited.placement(3).anchoredPosition = {-700, 95};
    edited.placement(3).scale = 0.6f;
    std::string text = ToText(edited);
    EXPECT_EQ(text.substr(0, 16), "310.5I240.25I1.3") << text;

    TouchLayout loaded = Stock();
    FromText(loaded, text);
    EXPECT_EQ(loaded.placements(), edited.placements());

    // A layout stored before controls were added moves only the ones it has; reset brings the
    // design back.
    TouchLayout shortText = Stock();
    FromText(shortText, "12I34I1.5I");
    EXPECT_EQ(shortText.placement(0).anchoredPosition, (Vec2{12, 34}));
    EXPECT_EQ(shortText.placement(1), Stock().placement(1));
    shortText.Reset();
    EXPECT_EQ(shortText.placements(), Stock().placements());

    // Unreadable numbers read as 0: the control goes to its corner, and its size to the smallest
    // the editor allows instead of nothing, so it can still be found and fixed.
    TouchLayout damaged = Stock();
    FromText(damaged, "xIyIzI");
    EXPECT_EQ(damaged.placement(0).anchoredPosition, (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(damaged.placement(0).scale, TouchLayout::kMinScale);
}
