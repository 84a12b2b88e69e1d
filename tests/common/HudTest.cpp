/*
 * Checks the on-screen and in-world interface pieces: tagged texts, sight dots, camera-facing
 * objects, the gun camera, weapon sway and small movers. Each test loads a JSON scene, advances
 * simulated time and then reads transforms, texts or visibility. Links between objects are written
 * as "#id" strings in the scene and point to the object with that id. A frame lasts 0.02 s, and
 * the expected angles and offsets are derived from that.
 */
#include "weapons/WeaponsFixture.h"

#include "common/ProfileKeys.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"
#include "player/FirstPersonBody.h"
#include "common/CanvasHolder.h"
#include "common/FollowRotation.h"
#include "common/HudTags.h"
#include "mission/Manager.h"
#include "common/UIChange.h"
#include "common/UIMove.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// A virtual call made during base construction would not reach this override, so the constructor
// registers the interface types itself and the override covers later calls of the hook.
struct Hud : WeaponsWorld {
    Hud() { RegisterUiTypes(tw.types()); }
    void RegisterExtra() override { RegisterUiTypes(tw.types()); }

    static json Piece(const std::string& name, const std::string& tag, json components) {
        // The RectTransform goes in front of the given components. The array is taken by value, so
        // the caller's copy stays as it was.
        components.insert(components.begin(), json{{"type", "RectTransform"}});
        return {{"name", name}, {"tag", tag}, {"components", components}};
    }
    /// The heads-up canvas with the tagged pieces and the sight dots.
    static json Canvas() {
        // The "?" in the health text is a marker that shows whether anything has written to it
        // yet. The dot holder refers to its own children by id, although they are listed after it.
        return {
            {"name", "HUD"},
            {"components", {{{"type", "Canvas"}}, {{"type", "RectTransform"}}}},
            {"children",
             {Piece("Health", "canvas_hp", {{{"type", "UiText"}, {"text", "?"}}}),
              Piece("Mag", "canvas_mag", {{{"type", "UiText"}}}),
              Piece("Scope", "canvas_scope", {{{"type", "UiImage"}, {"sprite", "Scope"}}}),
              Piece("Crosshair", "canvas_crosshair", {{{"type", "UiImage"}}}),
              {{"name", "Dots"},
               {"components",
                {{{"type", "CanvasHolder"}, {"AcogDot", "#acog"}, {"RDSDot", "#rds"}, {"HoloDot", "#holo"}}}},
               {"children",
                {{{"id", "acog"}, {"name", "Acog"}},
                 {{"id", "rds"}, {"name", "Rds"}},
                 {{"id", "holo"}, {"name", "Holo"}}}}}}}};
    }
    // Find returns null for an inactive object, so being found means being visible. A misspelt
    // path therefore also reads as hidden.
    bool Shown(const std::string& path) { return tw->Find(path) != nullptr; }
};

} // namespace

TEST_F(Hud, TaggedTextsAreFoundAndShowWholeNumbers) {
    Load({Canvas()});
    UiText* hp = FindHudText(tw.world(), hud_tags::Health);
    UiText* mag = FindHudText(tw.world(), hud_tags::Magazines);
    ASSERT_NE(hp, nullptr);
    ASSERT_NE(mag, nullptr);
    EXPECT_EQ(hp->text, "?");
    EXPECT_EQ(FindHudImage(tw.world(), hud_tags::Scope)->sprite, "Scope");
    EXPECT_NE(FindHudObject(tw.world(), hud_tags::Crosshair), nullptr);
    // An image is not a text, and a tag nobody carries finds nothing.
    EXPECT_EQ(FindHudText(tw.world(), hud_tags::Scope), nullptr);
    EXPECT_EQ(FindHudText(tw.world(), hud_tags::Anim), nullptr);

    struct Case {
        int32_t value;
        const char* text;
    };
    // The smallest 32-bit value is written as a subtraction because the literal 2147483648 does
    // not fit in an int before the minus sign is applied.
    for (Case c : {Case{100, "100"},
                   {0, "0"},
                   {-3, "-3"},
                   {7, "7"},
                   {2147483647, "2147483647"},
                   {-2147483647 - 1, "-2147483648"}}) {
        ShowNumber(*hp, c.value);
        EXPECT_EQ(hp->text, c.text);
    }
    ShowNumber(*mag, 12);
    EXPECT_EQ(mag->text, "12");
}

TEST_F(Hud, SightDotsStartHiddenAndAreShownOneByOneUntilCleared) {
    Load({Canvas()});
    auto& dots = Comp<CanvasHolder>("Dots");
    EXPECT_FALSE(Shown("HUD/Dots/Acog") || Shown("HUD/Dots/Rds") || Shown("HUD/Dots/Holo"));
    // Dots are numbered from 1: Acog, Rds, Holo. Enabling one leaves the others on, so a switch of
    // sights needs DisableDot() first.
    dots.EnableDot(1);
    dots.EnableDot(2);
    EXPECT_TRUE(Shown("HUD/Dots/Acog"));
    EXPECT_TRUE(Shown("HUD/Dots/Rds"));
    EXPECT_FALSE(Shown("HUD/Dots/Holo"));
    // Numbers outside 1 to 3 name no dot; 4 in particular must not fall through to the last one.
    for (int32_t other : {0, 4, -1})
        dots.EnableDot(other);
    EXPECT_FALSE(Shown("HUD/Dots/Holo"));
    dots.DisableDot();
    EXPECT_FALSE(Shown("HUD/Dots/Acog") || Shown("HUD/Dots/Rds"));
    dots.EnableDot(3);
    EXPECT_TRUE(Shown("HUD/Dots/Holo"));
}

TEST_F(Hud, ANameTagTurnsToTheCameraOnlyAfterItsFirstSecond) {
    // The camera stands on the x axis and the tag at the origin, so facing the camera means a
    // forward vector of +x, clearly different from the initial +z.
    Load({{{"name", "Camera"}, {"tag", "MainCamera"}, {"transform", At({10, 0, 0})}},
          {{"name", "Tag"}, {"components", {{{"type", "NameTag"}}}}}});
    Transform& t = Get("Tag").transform();
    // The two runs add up: 0.9 s is just before the first second ends and 1.1 s just after it,
    // which brackets the delay without depending on the exact frame.
    tw.RunFor(0.9f);
    EXPECT_NEAR(t.forward().z, 1.0f, 1e-4f) << "still as placed";
    tw.RunFor(0.2f);
    EXPECT_NEAR(t.forward().x, 1.0f, 1e-4f);
}

TEST_F(Hud, InWorldInterfaceFacesTheCameraMirroredAndKeepsItsWorldRotation) {
    Load({{{"name", "Camera"}, {"tag", "MainCamera"}, {"transform", At({0, 0, -5})}},
          {{"name", "Prompt"}, {"components", {{{"type", "LookAtCamera"}}}}},
          {{"name", "Gun"},
           {"children", {{{"name", "Level"}, {"components", {{{"type", "KeepGlobalRotation"}}}}}}}}});
    tw.Step();
    Transform& prompt = Get("Prompt").transform();
    EXPECT_EQ(prompt.localScale(), Vec3(-1, 1, 1));
    EXPECT_NEAR(prompt.forward().z, -1.0f, 1e-4f);

    // Turning the parent would carry the child along. The child must cancel both the 90 and the 30
    // degree turn to stay at identity in the world.
    Get("Gun").transform().SetRotation(Quat::Euler(0, 90, 30));
    tw.Step();
    const Quat r = tw->Find("Gun/Level")->transform().rotation();
    // A quaternion and its negative are the same rotation, so the dot product may come out near 1
    // or near -1. The absolute value accepts both.
    EXPECT_NEAR(std::abs(Quat::Dot(r, Quat::Identity())), 1.0f, 1e-5f);
}

TEST_F(Hud, TheGunCameraFollowsOnlyOnceTheMissionRuns) {
    Load({{{"name", "Manager"}, {"components", {{{"type", "Manager"}}}}},
          {{"id", "cam0"}, {"name", "Cam0"}, {"transform", {{"rotation", {0, 0, 0, 1}}}}},
          {{"id", "cam1"}, {"name", "Cam1"}},
          {{"name", "GunCam"},
           {"components",
            {{{"type", "FollowRotation"}, {"FollowCams", {"#cam0", "#cam1"}}, {"followObject", "#cam0"}}}}}});
    // Both cameras get a rotation other than identity, so an unmoved gun camera can be told from
    // one that follows too early.
    Get("Cam0").transform().SetLocalRotation(Quat::Euler(10, 0, 0));
    Get("Cam1").transform().SetLocalRotation(Quat::Euler(0, 45, 0));
    Transform& gunCam = Get("GunCam").transform();
    tw.Step(3);
    EXPECT_NEAR(std::abs(Quat::Dot(gunCam.localRotation(), Quat::Identity())), 1.0f, 1e-5f);

    Comp<Manager>("Manager").gameStart = true;
    tw.Step();
    EXPECT_NEAR(std::abs(Quat::Dot(gunCam.localRotation(), Quat::Euler(10, 0, 0))), 1.0f, 1e-5f);
    auto& follow = Comp<FollowRotation>("GunCam");
    // The argument is an index into FollowCams, so 1 selects cam1. The 45 degree check below also
    // shows that the later call with 5 left this choice alone.
    follow.SwitchCam(1);
    follow.SwitchCam(5); // no such gun: keeps the last
    tw.Step();
    EXPECT_NEAR(std::abs(Quat::Dot(gunCam.localRotation(), Quat::Euler(0, 45, 0))), 1.0f, 1e-5f);
}

TEST_F(Hud, WithEffectsOffTheVignetteGoesAndTheGunStillSways) {
    // Set before Load, so the setting is already there when the components start.
    UseProfile().SetInt(profile_keys::Effects, 0);
    // The body is switched off so that the test sets its movement itself.
    Load({{{"name", "Body"}, {"components", {{{"type", "FirstPersonBody"}, {"enabled", false}}}}},
          {{"name", "Vignette"}, {"components", {{{"type", "WDragRotation"}, {"BodyCamVignette", true}}}}},
          {{"name", "Gun"},
           {"transform", At({0.2f, -0.1f, 0.4f})},
           {"components", {{{"type", "WDragRotation"}}}}}});
    tw.Step();
    EXPECT_EQ(tw->Find("Vignette"), nullptr);

    // Walking forward at 5 m/s pulls the gun back by 5 × 0.02 m; each frame covers 0.02 × 3 of the way.
    Comp<FirstPersonBody>("Body").relativeMovementUpdate = {0, 0, 5};
    Transform& gun = Get("Gun").transform();
    tw.Step();
    // The full pull is 0.1 m and one frame covers 6 % of it, which makes 0.006 m and puts the gun
    // at z = 0.394.
    EXPECT_NEAR(gun.localPosition().z, 0.4f - 0.1f * 0.06f, 1e-5f);
    // Five seconds are 250 frames, each leaving 94 % of the remaining distance. That is
    // practically nothing, so the gun rests at 0.4 - 0.1 = 0.3.
    tw.RunFor(5.0f);
    EXPECT_NEAR(gun.localPosition().z, 0.3f, 1e-3f);
    EXPECT_NEAR(gun.localPosition().x, 0.2f, 1e-5f);

    // Stopping lets it settle back to where it rests.
    Comp<FirstPersonBody>("Body").relativeMovementUpdate = {};
    tw.RunFor(5.0f);
    EXPECT_NEAR(gun.localPosition().z, 0.4f, 1e-3f);

    // Looking right trails it to the left.
    tw.input().AddAxisDelta("Mouse X", 5.0f);
    tw.Step();
    EXPECT_LT(gun.localPosition().x, 0.2f);
}

TEST_F(Hud, BobsSwapsPanelsAndDrawsFixedLines) {
    Load(
        {{{"name", "Arrow"},
          {"transform", At({0, 2, 0})},
          {"components", {{{"type", "UIMove"}, {"YMove", 0.5}, {"Speed", 2.0}}}}},
         {{"id", "old"}, {"name", "Old"}},
         {{"id", "new"}, {"name", "New"}, {"active", false}},
         {{"name", "Button"}, {"components", {{{"type", "UIChange"}, {"OldUI", "#old"}, {"NewUI", "#new"}}}}},
         {{"id", "end"}, {"name", "End"}, {"transform", At({4, 0, 0})}},
         {{"id", "wire"},
          {"name", "Wire"},
          {"transform", At({1, 1, 1})},
          {"components",
           {{{"type", "LineRenderer"}},
            {{"type", "Line"}, {"linerend1", "#wire"}, {"linerend2", "#end"}}}}}});
    tw.Step(10);
    auto& bob = Comp<UIMove>("Arrow");
    // Ten frames of 0.02 s at speed 2 give an angle of 0.4 radians. The height is then 2 +
    // sin(0.4) × 0.5, about 2.195, measured from the starting height.
    EXPECT_NEAR(bob.angle, 10 * 0.02f * 2.0f, 1e-5f);
    EXPECT_NEAR(Get("Arrow").transform().localPosition().y, 2.0f + std::sin(bob.angle) * 0.5f, 1e-5f);

    // The handler is called by its string name, which is spelt "UIchange" and not like the type.
    // True means that the name was found.
    EXPECT_TRUE(Get("Button").GetComponent<UIChange>()->CallMethod("UIchange"));
    EXPECT_EQ(tw->Find("Old"), nullptr);
    EXPECT_NE(tw->Find("New"), nullptr);

    // The points are the world positions of the two linked objects, in the order linerend1,
    // linerend2. The first link names the line's own object.
    const auto& points = Comp<LineRenderer>("Wire").positions;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], Vec3(1, 1, 1));
    EXPECT_EQ(points[1], Vec3(4, 0, 0));
}
