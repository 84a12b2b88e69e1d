/*
 * Checks UI component fields that change over simulated time, driven by the field tracks of
 * animation clips or by a touch button's fade. The fixture builds a badge with an icon child and
 * writes the clips and a controller as JSON data. Each test then adds the component it is about,
 * steps the world and compares the live fields. The step counts rest on a frame of 0.02 s, so 25
 * steps are 0.5 s; a different frame time would change the expected numbers.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RegisterAnimTypes.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TouchButtonAnimator.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

// Owns the world and keeps plain pointers to two of its objects. Neither object has an animating
// component yet, since each test adds its own.
struct UiAnimation : ::testing::Test {
    TestWorld tw;
    GameObject* badge = nullptr;
    GameObject* icon = nullptr;

    UiAnimation() {
        RegisterUiTypes(tw.types());
        RegisterAnimTypes(tw.types());
        tw->AddService<AnimationService>();
        badge = tw->CreateGameObject("Badge");
        badge->AddComponent<RectTransform>()->anchoredPosition = {10, 20};
        icon = tw->CreateGameObject("Icon");
        // The track path "Icon/@UiImage/color" is resolved from the badge down, so the icon has to
        // be its child under this name.
        icon->transform().SetParent(&badge->transform(), false);
        icon->AddComponent<RectTransform>();
        icon->AddComponent<UiImage>()->color = {1, 1, 1, 1};
        // Idle leaves everything alone; Pulse grows the badge, slides it and reddens its icon over 1 s.
        tw.WriteData("anim/clips/Idle.json", {{"length", 1}, {"loop", true}});
        // A track name is an object path, then "@" with the component, then the field; without an
        // object path it means the animator's own object. Each key is a time followed by the
        // value. Scale ends at 2 in x but 3 in y, so swapped components would show.
        tw.WriteData("anim/clips/Pulse.json",
                     {{"length", 1},
                      {"fields",
                       {{"@RectTransform/scale", {{0, {1, 1}}, {1, {2, 3}}}},
                        {"@RectTransform/anchoredPosition", {{0, {10, 20}}, {1, {110, 20}}}},
                        {"Icon/@UiImage/color", {{0, {1, 1, 1, 1}}, {1, {1, 0, 0, 0.5}}}}}}});
        // The way into Pulse gives no duration and the way back takes 0.5 s, so only the return is
        // a blend. A condition without a mode holds when the bool is true, "ifNot" when it is
        // false.
        tw.WriteData("anim/controllers/Badge.json", json::parse(R"({
            "parameters": [{"name": "Hot", "type": "bool"}],
            "layers": [{"name": "Base", "states": [
                {"name": "Idle", "clip": "Idle", "transitions": [{"to": "Pulse", "conditions": [{"parameter": "Hot"}]}]},
                {"name": "Pulse", "clip": "Pulse", "transitions": [
                    {"to": "Idle", "duration": 0.5, "conditions": [{"parameter": "Hot", "mode": "ifNot"}]}]}]}]})"));
    }
    // Returns the live component, whereas iconColor returns a copy and has to be called again
    // after each step.
    RectTransform& rect() { return *badge->GetComponent<RectTransform>(); }
    Color iconColor() { return icon->GetComponent<UiImage>()->color; }
};

} // namespace

TEST_F(UiAnimation, AStateTweensTheFieldsOfUiComponentsAndHandsThemBackWhenLeft) {
    auto* a = badge->AddComponent<Animator>();
    ASSERT_TRUE(a->SetController("Badge"));
    tw.Step(10);
    EXPECT_EQ(rect().scale, (Vec2{1, 1})) << "a state without field tracks leaves the fields alone";

    a->SetBool("Hot", true);
    tw.Step(1);  // the transition fires this frame; Pulse starts at 0
    tw.Step(25); // 0.5 s into Pulse
    // Halfway between the keys: scale x is 1 + 0.5 * 1 = 1.5 and y is 1 + 0.5 * 2 = 2, the
    // position is 10 + 0.5 * 100 = 60, and alpha falls from 1 to 0.75.
    EXPECT_NEAR(rect().scale.x, 1.5f, 1e-3f);
    EXPECT_NEAR(rect().scale.y, 2.0f, 1e-3f);
    EXPECT_NEAR(rect().anchoredPosition.x, 60.0f, 1e-2f);
    EXPECT_NEAR(iconColor().g, 0.5f, 1e-3f);
    EXPECT_NEAR(iconColor().a, 0.75f, 1e-3f);
    tw.Step(40); // past the end of the one-shot clip: it holds its last key
    EXPECT_NEAR(rect().scale.y, 3.0f, 1e-4f);
    EXPECT_NEAR(iconColor().g, 0.0f, 1e-4f);

    // Fading back to Idle over 0.5 s blends toward the values the fields had when bound.
    a->SetBool("Hot", false);
    tw.Step(1);
    tw.Step(12); // about halfway through the fade
    // After 0.24 s of the 0.5 s fade, scale y has gone from 3 to roughly 3 - 0.48 * 2 = 2.04. The
    // bounds are wide so that a frame more or less does not matter.
    EXPECT_GT(rect().scale.y, 1.5f);
    EXPECT_LT(rect().scale.y, 2.5f);
    // Another 0.4 s takes the fade past its end, where the fields must equal their bound values
    // exactly and not just come near them.
    tw.Step(20);
    EXPECT_EQ(rect().scale, (Vec2{1, 1}));
    EXPECT_EQ(rect().anchoredPosition, (Vec2{10, 20}));
    EXPECT_FLOAT_EQ(iconColor().g, 1.0f);
}

// Two of the three tracks cannot be bound: the badge has no UiText, and an image's sprite is a
// string. Neither may stop the scale track from reaching its last key.
TEST_F(UiAnimation, AFieldThatCannotBeAnimatedWarnsOnceAndTheRestStillPlays) {
    tw.WriteData("anim/clips/Odd.json", {{"length", 1},
                                         {"fields",
                                          {{"@UiText/color", {{0, {1, 1, 1, 1}}, {1, {0, 0, 0, 1}}}},
                                           {"Icon/@UiImage/sprite", {{0, 1}, {1, 2}}},
                                           {"@RectTransform/scale", {{0, {1, 1}}, {1, {3, 3}}}}}}});
    tw.WriteData("anim/controllers/Odd.json", {{"layers", {{{"name", "Base"}, {"states", {{{"name", "Odd"}, {"clip", "Odd"}}}}}}}});
    // Capturing starts before the animator exists, so a warning counts whether it comes from
    // binding the clip or from a later frame. Over 60 frames, a warning repeated per frame would
    // push the counts far above 1.
    LogCapture log;
    auto* a = badge->AddComponent<Animator>();
    ASSERT_TRUE(a->SetController("Odd"));
    tw.Step(60);
    EXPECT_NEAR(rect().scale.x, 3.0f, 1e-4f);
    EXPECT_EQ(log.Count("has no UiText"), 1);
    EXPECT_EQ(log.Count("UiImage.sprite is not a number"), 1);
}

TEST_F(UiAnimation, TouchButtonAnimatorFadesToPressedAndShowsTheNeutralSpriteTheGameSets) {
    auto* b = icon->AddComponent<TouchButtonAnimator>();
    b->key = "V";
    b->neutralSprite = "Grenade";
    b->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    b->fadeDuration = 0.1f;
    tw.Step(1);
    UiImage& img = *icon->GetComponent<UiImage>();
    EXPECT_EQ(img.sprite, "Grenade");

    // The game swaps the slot's gadget and recolours it: shown from the next frame.
    b->neutralSprite = "Flashbang";
    b->neutralColor = {0, 1, 0, 1};
    tw.Step(1);
    EXPECT_EQ(img.sprite, "Flashbang");
    EXPECT_EQ(img.color, (Color{0, 1, 0, 1}));

    // Held, it fades to the pressed colour over 0.1 s (5 frames) and shrinks; without a pressed
    // sprite the neutral one stays.
    tw.input().SetKey(KeyCode::V, true);
    tw.Step(2);
    // Two frames of 0.02 s out of 0.1 s give 0.4. Red goes from the neutral 0 toward 0.5, so it
    // reads 0.2; multiplying the two colours would have left it at 0.
    EXPECT_NEAR(b->pressedAmount(), 0.4f, 1e-4f);
    EXPECT_NEAR(img.color.r, 0.2f, 1e-4f);
    // Seven frames held in all, more than the five the fade needs, so the amount must stop at 1.
    tw.Step(5);
    EXPECT_FLOAT_EQ(b->pressedAmount(), 1.0f);
    EXPECT_EQ(img.color, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_NEAR(b->scale(), b->pressedScale, 1e-6f);
    EXPECT_EQ(img.sprite, "Flashbang");
    // Set while the key is still down, so the sprite is chosen anew on the next frame and not only
    // at the moment of the press.
    b->pressedSprite = "Flashbang Lit";
    tw.Step(1);
    EXPECT_EQ(img.sprite, "Flashbang Lit");

    tw.input().SetKey(KeyCode::V, false);
    tw.Step(10);
    EXPECT_FLOAT_EQ(b->pressedAmount(), 0.0f);
    EXPECT_EQ(img.sprite, "Flashbang");
    EXPECT_EQ(img.color, (Color{0, 1, 0, 1}));
}
