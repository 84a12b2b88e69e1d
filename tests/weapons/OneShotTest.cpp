/*
 * Checks effects that change as time passes: a blast whose audible radius shrinks until it is
 * destroyed or switched off, and a camera glitch that fades while the gun is quiet. Each test
 * loads a small scene from JSON, runs the world for a set time and compares live component values
 * with the expected straight-line change. The camera tests write the effects setting to the
 * profile before loading, so the scene starts with it in place.
 */
#include "game/GameTypes.h"
#include "PoolFixture.h"

#include "common/ProfileKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/PostEffects.h"
#include "common/DestroyIn.h"
#include "weapons/FXController.h"
#include "weapons/GunScript.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct OneShot : WeaponsWorld {
    // A blast with a 40 m audible radius and a 2 s life; the flag chooses whether it ends switched
    // off, ready for reuse, or destroyed.
    static json Blast(bool deactivateInstead) {
        return {{"name", "Blast"},
                {"components",
                 {{{"type", "AudioSource"}, {"maxDistance", 40.0}},
                  {{"type", "DestroyIn"}, {"Timer_", 2.0}, {"DeactivateInstead", deactivateInstead}}}}};
    }
};

} // namespace

TEST_F(OneShot, ABlastsAudibleRadiusShrinksToNothingOverItsLife) {
    Load({Blast(false)});
    auto& source = Comp<AudioSource>("Blast");
    // Half of the 2 s life is left, so the radius is 40 x 0.5 = 20.
    tw.RunFor(1.0f);
    EXPECT_NEAR(source.settings.maxDistance, 20.0f, 0.5f);
    // At 1.9 s a twentieth of the life is left: 40 x 0.05 = 2.
    tw.RunFor(0.9f);
    EXPECT_NEAR(source.settings.maxDistance, 2.0f, 0.5f);
    EXPECT_GE(source.settings.maxDistance, 0.0f);
    tw.RunFor(0.2f);
    EXPECT_EQ(tw->Find("Blast"), nullptr);
}

TEST_F(OneShot, APooledBlastStartsEachLifeAtItsFullRadius) {
    Load({Blast(true)});
    GameObject& blast = Get("Blast");
    auto& source = *blast.GetComponent<AudioSource>();
    tw.RunFor(2.1f);
    ASSERT_FALSE(blast.activeSelf());
    ASSERT_FALSE(blast.destroyPending());
    blast.SetActive(true);
    // No step runs between activation and this check, so the full radius must be restored by the
    // activation itself, not by the next update.
    EXPECT_FLOAT_EQ(source.settings.maxDistance, 40.0f);
    EXPECT_FLOAT_EQ(blast.GetComponent<DestroyIn>()->x, 40.0f);
    tw.RunFor(1.0f);
    EXPECT_NEAR(source.settings.maxDistance, 20.0f, 0.5f);
}

namespace {

struct BodyCam : WeaponsWorld {
    // A virtual call made from a base constructor would not reach this class's override, so the
    // constructor calls it itself.
    BodyCam() { RegisterExtra(); }
    void RegisterExtra() override {
        RegisterGameTypes(tw.types());
    }
    void Start(int effects, float glitchStart) {
        UseProfile().SetInt(profile_keys::Effects, effects);
        Load({{{"id", "cam"},
               {"name", "Camera"},
               {"components",
                {{{"type", "PostEffects"}, {"profile", {{"glitch", {{"enabled", true}}}}}},
                 {{"type", "FXController"},
                  {"post", "#cam"},
                  {"player", "#op"},
                  {"glitchValue", glitchStart},
                  {"decreaseRateGlitch", 0.5}}}}},
              {{"id", "op"},
               {"name", "Operator"},
               {"components", {{{"type", "Player"}, {"currentGunScript", "#gun"}}}},
               {"children", {{{"id", "gun"}, {"name", "Gun"}, {"components", {{{"type", "GunScript"}}}}}}}}});
        tw.Step();
    }
};

} // namespace

TEST_F(BodyCam, OffWhenTheSettingIsOff) {
    Start(0, 0.5f);
    const PostProfile& profile = Comp<PostEffects>("Camera").profile;
    EXPECT_FALSE(profile.glitch.enabled);
    EXPECT_FALSE(profile.lensDistortion.enabled);
    // At a decrease rate of 0.5 a second, a running effect would have changed the value by now;
    // with the setting off it stays as loaded.
    tw.RunFor(1.0f);
    EXPECT_FLOAT_EQ(Comp<FXController>("Camera").glitchValue, 0.5f);
}

TEST_F(BodyCam, GlitchSettlesWhileTheGunIsQuietAndHoldsWhileItFires) {
    Start(1, 0.9f);
    // Held by reference, so the later checks read the values as they are after each run.
    const PostProfile& profile = Comp<PostEffects>("Camera").profile;
    const GlitchSettings& glitch = profile.glitch;
    EXPECT_TRUE(glitch.enabled);
    EXPECT_TRUE(profile.lensDistortion.enabled);
    EXPECT_FLOAT_EQ(profile.lensDistortion.xMultiplier, 0.8f);
    EXPECT_FLOAT_EQ(profile.lensDistortion.yMultiplier, 0.8f);
    EXPECT_FLOAT_EQ(profile.lensDistortion.intensity, 50.0f);
    // Clamped to the top of its range at once.
    EXPECT_FLOAT_EQ(glitch.scanLineJitter, 0.6f);
    EXPECT_FLOAT_EQ(glitch.colorDrift, 0.2f);

    Comp<GunScript>("Operator/Gun").IsShooting = true; // drawn but not out: nothing resets it
    tw.RunFor(0.5f);
    EXPECT_FLOAT_EQ(glitch.scanLineJitter, 0.6f);

    Comp<GunScript>("Operator/Gun").IsShooting = false;
    // 0.4 s at 0.5 a second takes 0.2 off the clamped 0.6, not off the 0.9 it was loaded with. One
    // 0.02 s step more or less shifts the result by 0.01, which the tolerance allows.
    tw.RunFor(0.4f);
    EXPECT_NEAR(glitch.scanLineJitter, 0.4f, 0.011f);
    // Two more seconds would take off a further 1.0 and go below zero, so the value has to stop at
    // 0.15.
    tw.RunFor(2.0f);
    EXPECT_FLOAT_EQ(glitch.scanLineJitter, 0.15f) << "never below its floor";
}
