// The baked sun shadow is rendered again only past its thresholds: 20 m of camera travel from the
// last centre or 0.1 degrees of sun turn, and only once the mission has started.
#include "../weapons/WeaponsFixture.h"
#include "mission/Manager.h"
#include "platform/render/Light.h"
#include "world/MobileShadowBaker.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Scene loads a manager, a sun, a camera and the baker, and lets one step pass, in which the baker
// may render its first map. The tests then move the camera or turn the sun, step the world, and
// compare the baker's count of renders. Scene must run before the other helpers, because they look
// up the objects it loads.
struct Baker : WeaponsWorld {
    void Scene(bool bakeOnStart = true) {
        Load({{{"name", "Manager"}, {"components", {{{"type", "Manager"}}}}},
              {{"id", "sun"}, {"name", "Sun"}, {"transform", {{"rotation", {50, 0, 0}}}},
               {"components", {{{"type", "Light"}, {"lightType", "Directional"}}}}},
              {{"id", "cam"}, {"name", "View"}, {"components", {{{"type", "Camera"}}}}},
              {{"name", "Baker"},
               {"components", {{{"type", "MobileShadowBaker"}, {"directionalLight", "#sun"}, {"currentCamera", "#cam"},
                                {"bakeOnStart", bakeOnStart}}}}}});
        tw.Step();
        // Set only after the first step, so the render at start does not depend on the mission
        // having started.
        Comp<Manager>("Manager").GameStarted = true;
    }
    MobileShadowBaker& baker() { return Comp<MobileShadowBaker>("Baker"); }
    void CameraTo(Vec3 p) {
        Get("View").transform().SetPosition(p);
        tw.Step();
    }
};

} // namespace

TEST_F(Baker, CirclingWithinTwentyMetresNeverRendersAgainAndCrossingItRendersOnceRecentred) {
    Scene();
    ASSERT_EQ(baker().bakes, 1) << "rendered when the map starts";
    // The first re-render comes once the camera is 20 m from the origin, where the bookkeeping starts.
    CameraTo({25, 0, 0});
    ASSERT_EQ(baker().bakes, 2);
    for (int i = 0; i < 36; ++i) {
        const float a = static_cast<float>(i) * 10.0f * kDeg2Rad;
        // The circle adds up to more than 60 m of travel but stays 10 m from the last centre at x
        // 25, so the threshold must be measured from that centre and not summed along the path.
        CameraTo(Vec3{25, 0, 0} + Vec3{std::cos(a), 0, std::sin(a)} * 10.0f);
    }
    EXPECT_EQ(baker().bakes, 2);
    // This is 21 m from the centre at x 25, though only about 11 m from the camera's last
    // position.
    CameraTo({46, 0, 0});
    EXPECT_EQ(baker().bakes, 3);
    EXPECT_FLOAT_EQ(baker().sceneCenter.x, 46.0f) << "the shadowed square is centred on the camera again";
    tw.Step(5);
    EXPECT_EQ(baker().bakes, 3);
}

TEST_F(Baker, ASunTurnOfAFewHundredthsOfADegreeIsIgnoredAndOneOfAFifthIsNot) {
    Scene();
    CameraTo({25, 0, 0}); // settles the bookkeeping on this sun
    const int before = baker().bakes;
    Transform& sun = Get("Sun").transform();
    sun.SetEulerAngles({50.05f, 0, 0});
    tw.Step(3);
    EXPECT_EQ(baker().bakes, before);
    // The turn is 0.25 degrees from the last rendered sun and 0.2 from the previous one, past the
    // 0.1 threshold by either measure.
    sun.SetEulerAngles({50.25f, 0, 0});
    tw.Step();
    EXPECT_EQ(baker().bakes, before + 1);
}

TEST_F(Baker, WithoutBakeOnStartAndACameraNearTheOriginNothingIsEverRendered) {
    Scene(false);
    // That is 13 m from the origin, short of the 20 m that would cause a render.
    CameraTo({12, 0, 5});
    tw.Step(30);
    EXPECT_EQ(baker().bakes, 0);
}

TEST_F(Baker, NothingIsRenderedAgainBeforeTheMissionStartsOrWithoutALight) {
    Scene();
    Comp<Manager>("Manager").GameStarted = false;
    // 40 m is past the threshold, so only the mission flag holds the render back.
    CameraTo({40, 0, 0});
    EXPECT_EQ(baker().bakes, 1);
    LogCapture errors(log::Level::Error);
    baker().directionalLight.Reset();
    // Called directly, the bake gets as far as its light check even though the mission flag is
    // off; it then logs the error and leaves the count alone.
    baker().BakeShadowMap();
    EXPECT_EQ(errors.Count("No directional light assigned!"), 1);
    EXPECT_EQ(baker().bakes, 1);
}

TEST_F(Baker, DestroyingTheBakerTakesItsShadowCameraWithIt) {
    Scene();
    ASSERT_NE(tw->Find("Baker/PermanentShadowCamera"), nullptr);
    tw->Destroy(&Get("Baker"));
    tw.Step();
    // Searched by its bare name this time, so a camera left behind at the top level would be found
    // too.
    EXPECT_EQ(tw->Find("PermanentShadowCamera"), nullptr);
}

TEST(BakerSettings, TheShadowsSettingAndALowPresetChooseTheBakedMapAndAHigherPresetLeavesItToTheRenderer) {
    struct World : Baker {
        // The test base class leaves TestBody pure virtual, so a fixture created by hand has to
        // define it.
        void TestBody() override {}
    } w;
    // The profile is in place before Scene loads the baker, so its settings already apply at the
    // first step.
    ProfileStore& profile = w.UseProfile();
    profile.SetInt("Shadows", 1);
    profile.SetInt("GFXSetting", 2);
    w.Scene();
    EXPECT_EQ(w.baker().bakes, 0) << "a high preset draws its shadows every frame instead";
    profile.SetInt("GFXSetting", 0);
    // Just over a second, because the baker picks up a changed setting within a second and not at
    // once.
    w.tw.RunFor(1.1f);
    EXPECT_EQ(w.baker().bakes, 1) << "the Low preset bakes, within a second of the change";
    profile.SetInt("Shadows", 0);
    w.tw.RunFor(1.1f);
    // A 60 m move would pass the distance threshold, so the unchanged count comes from the setting
    // alone.
    w.CameraTo({60, 0, 0});
    w.tw.Step(3);
    EXPECT_EQ(w.baker().bakes, 1) << "with shadows off nothing is rendered again";
}
