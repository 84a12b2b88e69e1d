/*
 * Drives a gun through simulated buttons and keys and checks the ammunition, reloads, shots and
 * sights that result. Each test has Range load the scene and bring the gun out, then presses
 * inputs for a set time and reads the gun's fields, the hostile's health or the effect copies in
 * use. Reload and magazine check share the R key and are told apart by how long it is held, so the
 * length of a press matters as much as the waits after it. Tests with several rows call Fresh
 * before Range to start each row in its own world.
 */
#include <cmath>

#include "GunFixture.h"
#include "world/BreakableWall.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Gun = GunWorld;

TEST_F(Gun, HeldTriggerSpendsARoundPerIntervalStopsWhenEmptyAndAnEmptyPullReloads) {
    struct Row {
        const char* kind;
        float fireRate;
        float magazine;
        float seconds;
    };
    for (const Row& r : {Row{"rifle", 0.1f, 30, 1.0f}, Row{"pistol", 0.25f, 12, 1.0f}, Row{"shotgun", 0.8f, 6, 2.0f}}) {
        SCOPED_TRACE(r.kind);
        Fresh();
        json fields = {{"FireRate", r.fireRate}, {"MagazineSize", r.magazine}, {"magazines", 3}};
        if (std::string(r.kind) == "shotgun") fields["IsShotgun"] = true;
        Range(fields, json::array(), 100);
        Hold("Fire1", r.seconds);
        const float spent = r.magazine - gun().currentammo;
        // One shot per interval, counted in whole frames: a frame's rounding may cost or gain one.
        const float expected = std::floor(r.seconds / r.fireRate);
        EXPECT_GE(spent, expected - 1.0f);
        EXPECT_LE(spent, expected + 1.0f);
        // Held far past the magazine: it runs dry and stays at zero.
        Hold("Fire1", r.fireRate * (r.magazine + 5));
        EXPECT_EQ(gun().currentammo, 0.0f);
        EXPECT_FALSE(gun().Reloading);
        if (std::string(r.kind) == "shotgun") continue; // loads round by round on R only
        // Hold has let go of the button and run a step, so this counts as a fresh pull. It is done
        // by hand to look at Reloading right after the press.
        tw.input().SetButton("Fire1", true);
        tw.Step();
        tw.input().SetButton("Fire1", false);
        EXPECT_TRUE(gun().Reloading) << "a pull on an empty magazine starts the reload";
    }
}

TEST_F(Gun, MagazineReloadKeepsTheChamberedRoundSpendsASpareAndEndsOnTime) {
    struct Row {
        const char* name;
        float loaded;
        float after;
        float until;
    };
    // Magazine of 30; 2 s with rounds left, 2.5 s empty; the rounds go in at 1.2 s.
    for (const Row& r : {Row{"rounds left", 12, 31, 2.0f}, Row{"empty", 0, 30, 2.5f}, Row{"full", 30, 31, 2.0f}}) {
        SCOPED_TRACE(r.name);
        Fresh();
        Range({{"MagazineSize", 30}, {"magazines", 3}});
        gun().currentammo = r.loaded;
        tw.input().SetKey(KeyCode::R, true);
        tw.Step();
        tw.input().SetKey(KeyCode::R, false);
        tw.Step(); // the tap is read on release
        ASSERT_TRUE(gun().Reloading);
        // The checks at about 1.0 and 1.3 s lie on either side of the moment the rounds go in.
        // Ammunition and spares must change together there, while the reload itself is still
        // running.
        tw.RunFor(1.0f);
        EXPECT_EQ(gun().currentammo, r.loaded);
        EXPECT_EQ(gun().magazines, 3);
        tw.RunFor(0.3f);
        EXPECT_EQ(gun().currentammo, r.after);
        EXPECT_EQ(gun().magazines, 2);
        EXPECT_TRUE(gun().Reloading);
        // Of the total time, 1.3 s have already run; the extra 0.05 s covers rounding to whole
        // frames.
        tw.RunFor(r.until - 1.3f + 0.05f);
        EXPECT_FALSE(gun().Reloading);
    }
}

TEST_F(Gun, ACancelledReloadLoadsNothingAndNoSparesMeansNoReload) {
    Range({{"MagazineSize", 30}, {"magazines", 1}});
    gun().currentammo = 5;
    // A press of one frame followed by the release frame counts as a tap, which reloads.
    HoldKey(KeyCode::R, 0.02f);
    ASSERT_TRUE(gun().Reloading);
    tw.RunFor(0.5f);
    // Half a second in is before the rounds go in at 1.2 s. The 2 s wait that follows passes that
    // moment, so a load still pending after the cancel would be seen.
    gun().CancelReloadAnimation(); // a vault or a kick
    EXPECT_FALSE(gun().Reloading);
    tw.RunFor(2.0f);
    EXPECT_EQ(gun().currentammo, 5.0f);
    EXPECT_EQ(gun().magazines, 1);

    gun().magazines = 0;
    HoldKey(KeyCode::R, 0.02f);
    EXPECT_FALSE(gun().Reloading);
}

TEST_F(Gun, RoundByRoundLoadingAddsOneEveryHalfSecondAndAShotStopsIt) {
    // For a gun loaded round by round, magazines counts single rounds: two loaded take it from 10
    // to 8.
    Range({{"IsShotgun", true}, {"MagazineSize", 6}, {"magazines", 10}, {"FireRate", 0.8}});
    gun().currentammo = 2;
    HoldKey(KeyCode::R, 0.02f);
    ASSERT_TRUE(gun().Reloading);
    tw.RunFor(1.1f); // two rounds in, a third on its way
    EXPECT_EQ(gun().currentammo, 4.0f);
    EXPECT_EQ(gun().magazines, 8);
    // The shot takes the count from 4 to 3, and the round already on its way brings it back to 4.
    // That round is still paid for, so the spares drop to 7.
    Hold("Fire1", 0.02f); // a shotgun may fire while loading
    EXPECT_FALSE(gun().Reloading);
    tw.RunFor(1.5f); // the round already on its way still lands; no more follow
    EXPECT_EQ(gun().currentammo, 4.0f);
    EXPECT_EQ(gun().magazines, 7);

    // Left alone, it fills the magazine and closes.
    HoldKey(KeyCode::R, 0.02f);
    // Two rounds are missing, about a second's loading, so 3 s would show any attempt to go past
    // the magazine size of 6.
    tw.RunFor(3.0f);
    EXPECT_EQ(gun().currentammo, 6.0f);
    EXPECT_FALSE(gun().Reloading);
}

TEST_F(Gun, HoldingRChecksTheMagazineInsteadOfReloadingAndSaysHowFullItIs) {
    Range({{"MagazineSize", 30}, {"magazines", 3}, {"checkClipLength", 30}, {"reloadClipLength", 60}});
    gun().currentammo = 15;
    HoldKey(KeyCode::R, 0.5f);
    EXPECT_TRUE(gun().CheckMagInput);
    tw.RunFor(1.8f); // hold point (60 - 30 - 5) / 30 s after the check opened, then 1 s of frozen hands
    EXPECT_FALSE(gun().CheckMagInput);
    // Exactly half, 15 of 30, already counts as more than half.
    EXPECT_EQ(Comp<UiText>("Manager/BannerText").text, "More than half");
    EXPECT_TRUE(Get("Manager/Banner").activeSelf());
    // Ending the check must not slip into a reload, so the state is looked at once more after a
    // further wait.
    tw.RunFor(0.6f);
    EXPECT_FALSE(gun().Reloading);
    EXPECT_EQ(gun().currentammo, 15.0f);
    EXPECT_EQ(gun().magazines, 3);
}

TEST(GunWords, TheMagazineCheckNamesTheShareOfRoundsLeft) {
    struct Row {
        float loaded, size;
        const char* word;
    };
    // The share comes before the count: 1 of 5 is the same fifth as 6 of 30 and gets the same
    // words, although one round is left. "Last Bullet" appears only when that round is also a
    // small share, as in 1 of 30.
    for (const Row& r : {Row{31, 30, "Full"}, Row{30, 30, "Full"}, Row{24, 30, "Mostly full"}, Row{15, 30, "More than half"},
                         Row{6, 30, "Less than half"}, Row{5, 30, "Almost finished"}, Row{2, 30, "Almost finished"},
                         Row{1, 30, "Last Bullet"}, Row{0, 30, "Finished"}, Row{1, 5, "Less than half"}})
        EXPECT_EQ(GunScript::MagazineWord(r.loaded, r.size), r.word) << r.loaded << " of " << r.size;
}

TEST_F(Gun, OneShotThroughWhatStandsBetweenTheGunAndAHostile) {
    struct Surface {
        const char* tag;
        bool glass;
    };
    struct Row {
        const char* name;
        std::vector<Surface> between;
        bool head;
        float factor; ///< of GunDamage; 0 when the hostile takes nothing
        int impacts;
        int panesBroken;
    };
    // One penetrable layer divides the damage by 1.1 and a shield by 5, and a head hit multiplies
    // it by 15: 100 through a penetrable to the head is 100 * 15 / 1.1, about 1363.6. A second
    // layer after a penetrable stops the shot without a wall impact, yet a pane in that place
    // still breaks.
    const std::vector<Row> rows = {
        {"open", {}, false, 1.0f, 0, 0},
        {"head", {}, true, 15.0f, 0, 0},
        {"penetrable", {{"Penetrable", false}}, false, 1.0f / 1.1f, 0, 0},
        {"penetrable, head", {{"Penetrable", false}}, true, 15.0f / 1.1f, 0, 0},
        {"shield", {{"EnemyShield", false}}, false, 1.0f / 5.0f, 0, 0},
        {"wall", {{"Wall", false}}, false, 0.0f, 1, 0},
        {"unpenetrable", {{"UnPenetrable", false}}, false, 0.0f, 1, 0},
        {"glass pane", {{"Wall", true}}, false, 1.0f, 0, 1},
        {"two penetrables", {{"Penetrable", false}, {"Penetrable", false}}, false, 0.0f, 0, 0},
        {"penetrable, glass", {{"Penetrable", false}, {"Wall", true}}, false, 0.0f, 0, 1},
    };
    for (float damage : {20.0f, 100.0f})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " @" + std::to_string(static_cast<int>(damage)));
            Fresh();
            json extra = {HostileAt(8.0f)};
            // Layers go at z = 3 and 4.5, in front of the hostile at 8. Each is 3 m square and
            // centred at y = 1.4, so the level shot and the one tilted toward the head both pass
            // through them.
            float z = 3.0f;
            for (const Surface& s : r.between) {
                json comps = json::array();
                if (s.glass) comps.push_back({{"type", "BreakableWall"}, {"IsGlass", true}});
                extra.push_back(Box(s.tag, s.tag, {0, 1.4f, z}, comps, {3, 3, 0.05f}));
                z += 1.5f;
            }
            Range({{"GunDamage", damage}, {"MagazineSize", 30}}, extra);
            // Aim at the head by tilting the rig up toward it.
            if (r.head) Get("Shooter").transform().LookAt({0, 1.8f, 8.0f});
            Hold("Fire1", 0.02f);
            EXPECT_EQ(gun().currentammo, 29.0f);
            // Near 100000 a float moves in steps of about 0.008, so the tolerance cannot be much
            // tighter than 0.01.
            EXPECT_NEAR(DamageTaken(), damage * r.factor, 0.01f); // read back from a large float pool
            EXPECT_EQ(ActiveInSlot(kWallImpact), r.impacts);
            int broken = 0;
            // The boxes are named after their tags, and a pane is always a "Wall" in these rows.
            // Other surfaces have no BreakableWall and add nothing.
            for (const auto* s : {"Wall", "Penetrable"})
                if (GameObject* pane = tw->Find(s))
                    if (auto* glass = pane->GetComponent<BreakableWall>()) broken += glass->Fragmented;
            EXPECT_EQ(broken, r.panesBroken);
        }
}

TEST_F(Gun, AShotAtTheShootersOwnWallCameraDestroysIt) {
    Range({{"MagazineSize", 30}}, {Box("Camera", "Minicam", {0, 1, 5}, {{{"type", "MiniCam"}}}, {0.3f, 0.3f, 0.3f})});
    Hold("Fire1", 0.02f);
    tw.Step();
    EXPECT_EQ(tw->Find("Camera"), nullptr);
}

TEST_F(Gun, AShotgunShotIsNineRaysWithATracerEachAndAimingHalvesButKeepsTheSpread) {
    const float spread = 0.04f;
    Range({{"IsShotgun", true}, {"MagazineSize", 6}, {"FireRate", 0.8}, {"hipfire_error", spread}}, json::array(), 40);
    Hold("Fire1", 0.02f);
    EXPECT_EQ(gun().currentammo, 5.0f);
    // Tracers are counted 0.04 s after the trigger was pulled, before any has reached the end of
    // its 0.5 s life. Flash and sound are taken once for the shot and not for each ray.
    EXPECT_EQ(ActiveInSlot(kTracer), 9);
    EXPECT_EQ(ActiveInSlot(kMuzzleFlash), 1);
    EXPECT_EQ(ActiveInSlot(kGunSound), 1);

    gun().Aiming = true;
    // The wait has to exceed the FireRate of 0.8 s, or the second pull would not fire.
    tw.RunFor(1.0f);
    Hold("Fire1", 0.02f);
    EXPECT_NE(gun().a, 0.5f);
    // Half of 0.04 is 0.02, so the value must lie between 0.48 and 0.52 and, by the check before,
    // not at exactly 0.5.
    EXPECT_LE(std::abs(gun().a - 0.5f), spread / 2);
    EXPECT_LE(std::abs(gun().b - 0.5f), spread / 2);
}

TEST_F(Gun, AimedAndFirstShotsGoToTheCentreAndHipShotsRollTheNextOffset) {
    Range({{"FireRate", 0.1}, {"hipfire_error", 0.05}}, json::array(), 40);
    EXPECT_EQ(gun().a, 0.5f); // drawn: the first shot goes to the centre
    EXPECT_EQ(gun().b, 0.5f);
    Hold("Fire1", 0.02f);
    // One of the two may by chance come out at 0.5, so it is enough that either has changed.
    EXPECT_TRUE(gun().a != 0.5f || gun().b != 0.5f);
    gun().Aiming = true;
    tw.RunFor(0.2f);
    Hold("Fire1", 0.02f);
    EXPECT_EQ(gun().a, 0.5f);
    EXPECT_EQ(gun().b, 0.5f);
}

TEST_F(Gun, TheBoltRifleLeavesTheScopeAfterEachShotTheMarksmanRifleStays) {
    for (const char* kind : {"IsSniper", "IsSniperNormal"}) {
        SCOPED_TRACE(kind);
        Fresh();
        Range({{kind, true}, {"MagazineSize", 5}, {"FireRate", 0.3}});
        gun().Aiming = true;
        Hold("Fire1", 0.02f);
        // Both rifles fire with the sights up, and only the row with IsSniperNormal may still be
        // aiming afterwards.
        EXPECT_EQ(gun().Aiming, std::string(kind) == "IsSniperNormal");
    }
}

TEST_F(Gun, ATapTogglesTheSightsALongPressEntersPointAimWhichOutlastsTheRelease) {
    Range({{"FireRate", 0.1}});
    Hold("Fire2", 0.02f);
    EXPECT_TRUE(gun().Aiming);
    EXPECT_FALSE(gun().PointAim);
    Hold("Fire2", 0.02f);
    EXPECT_FALSE(gun().Aiming);

    // At 0.4 s this press is long enough not to count as a tap. It starts from the hip, since the
    // two taps before it cancelled out.
    Hold("Fire2", 0.4f);
    EXPECT_TRUE(gun().Aiming);
    EXPECT_TRUE(gun().PointAim);
    tw.Step(5);
    EXPECT_TRUE(gun().PointAim);
    Hold("Fire2", 0.02f); // the next tap returns to the hip
    EXPECT_FALSE(gun().Aiming);
    EXPECT_FALSE(gun().PointAim);
}

TEST_F(Gun, TheMagazineTextShowsTheSpareMagazines) {
    // The text starts as "?", so reading "4" proves that the gun wrote it without any shot or
    // reload.
    json hudText = {{"name", "Mags"}, {"tag", "canvas_mag"}, {"components", {{{"type", "UiText"}, {"text", "?"}}}}};
    Range({{"MagazineSize", 30}, {"magazines", 4}}, {hudText});
    EXPECT_EQ(Comp<UiText>("Mags").text, "4");
    HoldKey(KeyCode::R, 0.02f);
    // The wait passes the point at 1.2 s where the spare is spent, and the text must follow from 4
    // to 3.
    tw.RunFor(2.5f);
    EXPECT_EQ(Comp<UiText>("Mags").text, "3");
}

} // namespace
