// The operator's gadgets through its keys and "Fire1", and what the thrown ones do once they land:
// throwables and their radius edges, the ammo bag, adrenaline, thermal and night vision, the shield.
#include <gtest/gtest.h>

#include <string>

#include "OperatorFixture.h"
#include "ai/EnemyAI.h"
#include "ai/EnemyHealth.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/PostEffects.h"
#include "weapons/AmmoBag.h"
#include "weapons/Grenade.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Tests gadgets in two ways: KitArena loads the developer kit so they can be used by key, while
// Arena with Drop sets a thrown gadget down at a known spot to measure its reach and timing
// without the throw.
struct Gadgets : OperatorWorld {
    /// A hostile stand-in: its main collider on the hostiles' layer, with its health beside it.
    static json Hostile(const std::string& name, Vec3 at) {
        // The object is raised 1 m so the 1.8 m capsule stands just clear of the floor, from 0.1
        // to 1.9. Its two colliders let a blast meet the same hostile twice, which the grenade
        // test uses.
        return {{"id", name},
                {"name", name},
                {"layer", "EnemyMainCol"},
                {"transform", {{"position", {at.x, at.y + 1.0f, at.z}}}},
                {"components",
                 {{{"type", "EnemyAI"}},
                  {{"type", "EnemyHealth"}, {"enemyAI", "#" + name}},
                  {{"type", "CapsuleCollider"}, {"radius", 0.3}, {"height", 1.8}},
                  {{"type", "SphereCollider"}, {"radius", 0.2}, {"center", {0, 0.7, 0}}}}}};
    }
    // This and hp() dereference the lookup at once, so they suit hostiles still in the world; one
    // that may be destroyed needs a Ref, as in the grenade test.
    EnemyAI& ai(const std::string& name) { return *tw->Find(name)->GetComponent<EnemyAI>(); }
    EnemyHealth& hp(const std::string& name) { return *tw->Find(name)->GetComponent<EnemyHealth>(); }
    /// Builds a thrown gadget at rest at `at` (its fuse runs from the next frame).
    GameObject& Drop(const std::string& path, Vec3 at) {
        GameObject* g = tw->InstantiateResource(path, at);
        EXPECT_NE(g, nullptr) << path;
        // A kinematic body stays where it was put, which keeps the distances to the hostiles and
        // lamps exact.
        if (auto* body = g->GetComponent<Rigidbody>()) body->desc.isKinematic = true;
        return *g;
    }
    size_t Count(const std::string& name) {
        size_t n = 0;
        // Inactive objects are left out, so a gadget that is switched off but still exists counts
        // as gone.
        tw->VisitObjects([&](GameObject& go) { n += go.name == name && go.activeInHierarchy(); });
        return n;
    }
    /// The operator starts free, with gadgets on the developer keys.
    void KitArena(json extra = json::array()) {
        json m = ManagerObject();
        // Must be set before Load. The tests then find 100 of a gadget in hand, so one use leaves
        // 99.
        m["components"][0]["TestingAbilities"] = true;
        json objects = {m, Floor(), OperatorAt({})};
        for (const json& e : extra) objects.push_back(e);
        Load(objects);
        tw.Step(10);
        player().IsAction = false;
        tw.RunFor(1.0f); // the start's holster settles and the gun is drawn
    }
};

TEST_F(Gadgets, FlashbangEmpAndTearGasAreHeldASecondThenThrownOrPutBack) {
    struct Row {
        KeyCode key;
        int32_t Player::*amount;
        const char* spawned;
    };
    // The three share one way of handling, so each row is put through the same steps in a fresh
    // scene.
    for (const Row& r : {Row{KeyCode::Alpha5, &Player::FlashAmount, "Flashbang"},
                         Row{KeyCode::T, &Player::EMPAmount, "EMP"},
                         Row{KeyCode::N, &Player::NoiseMakerAmount, "TearGas"}}) {
        SCOPED_TRACE(KeyName(r.key));
        KitArena();
        Tap(r.key);
        EXPECT_TRUE(player().HoldingThrowable);
        EXPECT_TRUE(player().IsAction);
        // "Fire1" is down for a single frame right after the gadget is taken, so this early press
        // must be ignored and not remembered for later.
        tw.input().SetButton("Fire1", true);
        tw.Step();
        tw.input().SetButton("Fire1", false);
        EXPECT_TRUE(player().HoldingThrowable) << "not before a second in the hand";
        EXPECT_EQ(player().*r.amount, 100) << "taking spends nothing";
        const LineRenderer& arc = *player().throwArc;
        EXPECT_TRUE(arc.gameObject().activeSelf()) << "the throw's path shows while it is held";
        EXPECT_GE(arc.positions.size(), 5u);
        // The operator looks along +z, so the last point of the arc must lie over 3 m further
        // along z than the first.
        EXPECT_GT(arc.positions.back().z, arc.positions.front().z + 3.0f) << "ahead, along the view";

        // Put back after a second: nothing spent, the gun comes back.
        tw.RunFor(1.05f);
        // The same key that took the gadget puts it back, now that the second in the hand has
        // passed.
        Tap(r.key);
        EXPECT_FALSE(player().HoldingThrowable);
        EXPECT_EQ(player().*r.amount, 100);
        tw.RunFor(1.2f);
        EXPECT_FALSE(player().IsAction);

        // Taken again and thrown: one fewer, spawned 0.1 s later, flying along the view.
        Tap(r.key);
        tw.RunFor(1.05f);
        tw.input().SetButton("Fire1", true);
        tw.Step();
        tw.input().SetButton("Fire1", false);
        EXPECT_FALSE(player().HoldingThrowable);
        // The count falls in the frame of the throw, but the object appears about 0.1 s later:
        // none is found now and one after a further 0.12 s.
        EXPECT_EQ(player().*r.amount, 99);
        EXPECT_FALSE(player().throwArc->gameObject().activeSelf());
        EXPECT_EQ(Count(r.spawned), 0u);
        tw.RunFor(0.12f);
        ASSERT_EQ(Count(r.spawned), 1u);
        GameObject* thrown = tw->Find(r.spawned);
        EXPECT_GT(thrown->GetComponent<Rigidbody>()->velocity().z, 10.0f);
    }
}

TEST_F(Gadgets, AGrenadeHeldTooLongLeavesTheHandByItselfWithTheFuseThatIsLeft) {
    KitArena();
    Tap(KeyCode::Alpha2);
    tw.RunFor(1.05f);
    Tap(KeyCode::Alpha2); // a cooked grenade cannot go back
    EXPECT_TRUE(player().HoldingThrowable);
    // 1.05 s and 1.55 s make 2.6 s in the hand; the next 0.15 s brings it to 2.75 s, so the
    // grenade must leave between the two.
    tw.RunFor(1.55f); // 2.6 s in the hand
    EXPECT_TRUE(player().HoldingThrowable);
    tw.RunFor(0.15f);
    EXPECT_FALSE(player().HoldingThrowable);
    EXPECT_EQ(player().GrenadeAmount, 99);
    tw.RunFor(0.12f);
    GameObject* g = tw->Find("Grenade");
    ASSERT_NE(g, nullptr);
    // The spawned grenade takes over what remains of the cooking time instead of starting a full
    // fuse.
    EXPECT_NEAR(g->GetComponent<Grenade>()->timer, 0.3f, 0.05f);
}

TEST_F(Gadgets, AGrenadeKillsInsideItsRadiusStunsJustBeyondAndHurtsTheThrowerOnce) {
    // Kill radius 5 m: 4 m dies, 6 m (1 beyond) is stunned for 1 s, 8 m (3 beyond) is untouched.
    Arena({Hostile("Near", {0, 0, 4}), Hostile("Edge", {0, 0, 6}), Hostile("Far", {0, 0, 8})});
    player().health = 100;
    // Taken before the blast, since the dead hostile may already be removed. The check accepts
    // either case: an empty Ref, or an object marked Dead.
    Ref<EnemyHealth> near = &hp("Near");
    GameObject& g = Drop("Gadgets/GrenadeThrowable", {0, 0.3f, 0});
    // Shortens the fuse, so the run of 0.55 s ends just after the blast.
    g.GetComponent<Grenade>()->timer = 0.5f;
    tw.RunFor(0.55f);
    EXPECT_TRUE(!near.get() || near->Dead);
    // The capsule and the sphere are both inside the radius; counting per collider would give 2.
    EXPECT_EQ(manager().EnemiesKilled, 1) << "killed once, for all its colliders";
    EXPECT_GT(hp("Edge").Health, 0.0f);
    EXPECT_TRUE(ai("Edge").Flashed);
    EXPECT_FALSE(ai("Far").Flashed);
    EXPECT_EQ(hp("Far").Health, 100.0f);
    // The operator's capsule and its damage sphere are both in the blast: one hit of 50.
    EXPECT_EQ(player().health, 50);
    // The stun began about 0.05 s before this run, so 1.1 s more takes it past its one second.
    tw.RunFor(1.1f);
    EXPECT_FALSE(ai("Edge").Flashed) << "the edge's stun lasts a second";
    EXPECT_EQ(Count("Grenade"), 0u) << "removed after the blast";
}

TEST_F(Gadgets, AFlashbangStunsHostilesForThreeSecondsAndBlindsTheOperatorWhoLooks) {
    // From the flashbang at z 3, the two stand 4 m and 9 m away.
    Arena({Hostile("Inside", {0, 0, 7}), Hostile("Outside", {0, 0, 12})});
    Drop("Gadgets/FlashbangThrowable", {0, 0.3f, 3}); // in the operator's view
    tw.RunFor(1.55f);
    EXPECT_TRUE(ai("Inside").Flashed);
    EXPECT_FALSE(ai("Outside").Flashed);
    EXPECT_TRUE(player().canvasAnims->GetBool("Flashed"));
    // The checks come 4.45 s and then 4.6 s after the drop, either side of three seconds from a
    // blast at about 1.5 s.
    tw.RunFor(2.9f);
    EXPECT_TRUE(ai("Inside").Flashed);
    tw.RunFor(0.15f);
    EXPECT_FALSE(ai("Inside").Flashed);
    EXPECT_FALSE(player().canvasAnims->GetBool("Flashed"));
}

TEST_F(Gadgets, AnEmpPutsOutLampsInItsReachButNotLightsWithoutACollider) {
    auto lamp = [](const std::string& name, Vec3 at, bool collider) {
        json comps = {{{"type", "Light"}}};
        if (collider) comps.push_back({{"type", "SphereCollider"}, {"radius", 0.2}});
        return json{{"name", name}, {"transform", {{"position", {at.x, at.y, at.z}}}}, {"components", comps}};
    };
    // Bare hangs nearer to the EMP at z 5 than Lamp does, so distance cannot be what spares it;
    // FarLamp is 11 m further along z.
    Arena({lamp("Lamp", {0, 3, 8}, true), lamp("Bare", {0, 3, 7}, false), lamp("FarLamp", {0, 3, 16}, true)});
    Drop("Gadgets/EMPThrowable", {0, 0.3f, 5});
    tw.RunFor(1.55f);
    EXPECT_FALSE(tw->Find("Lamp")->GetComponent<Light>()->enabled());
    EXPECT_TRUE(tw->Find("Bare")->GetComponent<Light>()->enabled());
    EXPECT_TRUE(tw->Find("FarLamp")->GetComponent<Light>()->enabled());
    tw.RunFor(1.1f);
    EXPECT_EQ(Count("EMP"), 0u);
}

TEST_F(Gadgets, TearGasStunsForEightSecondsFromTwoSecondsAfterItLands) {
    Arena({Hostile("InGas", {0, 0, 9}), Hostile("Clear", {0, 0, 14})});
    Drop("Gadgets/TearGas", {0, 0.3f, 5});
    // The checks fall at 1.9, 2.1, 9.8 and 10.1 s, which bracket a stun from 2 s to 10 s. Measured
    // from the gas, InGas is 4 m away and Clear 9 m.
    tw.RunFor(1.9f);
    EXPECT_FALSE(ai("InGas").Flashed);
    tw.RunFor(0.2f);
    EXPECT_TRUE(ai("InGas").Flashed);
    EXPECT_FALSE(ai("Clear").Flashed);
    tw.RunFor(7.7f);
    EXPECT_TRUE(ai("InGas").Flashed);
    tw.RunFor(0.3f);
    EXPECT_FALSE(ai("InGas").Flashed);
}

TEST_F(Gadgets, AnAmmoBagGivesEachGadgetOneMoreAndTheGunItsMagazinesOnce) {
    Arena();
    player().FlashAmount = 0;
    player().DroneAmount = 0.0f;
    // The starting count is read instead of assumed, so the check is for one more, whatever the
    // operator begins with.
    const int32_t grenades = player().GrenadeAmount;
    gun().magazines = 0;
    Drop("Gadgets/AmmoBag", {0, 0, 0.5f});
    tw.Step(3);
    EXPECT_EQ(player().FlashAmount, 1);
    EXPECT_EQ(player().DroneAmount, 1.0f);
    EXPECT_EQ(player().GrenadeAmount, grenades + 1);
    EXPECT_GT(gun().magazines, 0);
    // The operator is still beside the bag during these steps, so a bag that gave again would
    // raise the count past 1.
    tw.Step(10);
    EXPECT_EQ(player().FlashAmount, 1) << "each bag once";
}

TEST_F(Gadgets, TheAmmoBagKeyDropsABagAheadAndSpendsOne) {
    KitArena();
    Tap(KeyCode::Alpha0);
    EXPECT_EQ(player().ammoBag_amount, 99);
    tw.RunFor(0.75f);
    GameObject* bag = tw->Find("AmmoBag");
    ASSERT_NE(bag, nullptr);
    EXPECT_GT(bag->transform().position().z, 0.5f);
}

TEST_F(Gadgets, ThermalVisionSpendsItsSecondsOnlyWhileOnAndTurnsItselfOff) {
    json target = {{"name", "Warm"},
                   {"components", {{{"type", "ThermalVisionTargets"}, {"Outline", "#outline"}}}},
                   {"children", {{{"id", "outline"}, {"name", "Outline"}}}}};
    KitArena({target});
    GameObject& outline = tw->Find("Warm")->transform().Find("Outline")->gameObject();
    EXPECT_FALSE(outline.activeSelf());
    // Five seconds to spend: 1.05 s and 1.0 s of use leave about 2.95.
    player().ThermalVisionAmount = 5.0f;
    Tap(KeyCode::Alpha9);
    EXPECT_TRUE(player().IsUsingThermalVision);
    tw.RunFor(1.05f);
    EXPECT_TRUE(outline.activeSelf());
    tw.RunFor(1.0f);
    Tap(KeyCode::Alpha9); // off early: the rest stays
    const float left = player().ThermalVisionAmount;
    EXPECT_NEAR(left, 5.0f - 2.05f, 0.05f);
    tw.RunFor(1.0f);
    EXPECT_FALSE(outline.activeSelf());
    // Compared exactly, since not even one frame may be charged while the vision is off.
    EXPECT_EQ(player().ThermalVisionAmount, left);

    tw.RunFor(1.0f);
    Tap(KeyCode::Alpha9);
    // Runs 0.1 s past what is left; the amount must stop at exactly zero, not go below it.
    tw.RunFor(left + 0.1f);
    EXPECT_FALSE(player().IsUsingThermalVision);
    EXPECT_EQ(player().ThermalVisionAmount, 0.0f);
    tw.RunFor(3.0f);
    Tap(KeyCode::Alpha9);
    EXPECT_FALSE(player().IsUsingThermalVision) << "no seconds left";
}

TEST_F(Gadgets, NightVisionComesOnASecondAfterTheGestureAndStays) {
    Arena();
    // Called directly, without a key press; the checks at 0.9 s and 1.1 s bracket the one second
    // delay.
    player().NightVision();
    tw.RunFor(0.9f);
    EXPECT_FALSE(player().NVEnabled);
    tw.RunFor(0.2f);
    EXPECT_TRUE(player().NVEnabled);
    EXPECT_EQ(player().postEffect->profile.name, "NightVision");
    EXPECT_TRUE(player().postEffect->profile.colorGrading.enabled);
}

TEST_F(Gadgets, TheRiotShieldOpensAboveTenPointsStopsBulletsAndBreaksAtZero) {
    KitArena();
    // Exactly 10 is refused and 11 is accepted, which places the limit strictly above ten.
    player().ShieldHp = 10.0f;
    Tap(KeyCode::Alpha8);
    EXPECT_FALSE(player().ShieldOn) << "10 points are not enough";
    player().ShieldHp = 11.0f;
    Tap(KeyCode::Alpha8);
    EXPECT_TRUE(player().ShieldOn);
    tw.RunFor(1.35f);
    EXPECT_FALSE(gun().gameObject().activeSelf()) << "the gun stays away while the shield is up";
    // One point is lost per hit, so eleven hits bring 11 down to 0; the twelfth must leave it
    // there.
    for (int i = 0; i < 11; ++i) player().RiotShieldHit();
    EXPECT_EQ(player().ShieldHp, 0.0f);
    player().RiotShieldHit();
    EXPECT_EQ(player().ShieldHp, 0.0f) << "never below nothing";
    // The break is checked after a step, not straight after the last hit, so the operator has a
    // frame in which to lower the shield.
    tw.Step();
    EXPECT_FALSE(player().ShieldOn) << "broken";
    tw.RunFor(1.6f);
    EXPECT_TRUE(gun().gameObject().activeSelf());
}

TEST_F(Gadgets, AmountsAtZeroIgnoreTheirKeys) {
    KitArena();
    // Set after KitArena, which would otherwise leave the kit's full amounts in place.
    player().FlashAmount = player().GrenadeAmount = player().AdrenalineHealth_Amount = player().ammoBag_amount = 0;
    for (KeyCode key : {KeyCode::Alpha5, KeyCode::Alpha2, KeyCode::Alpha7, KeyCode::Alpha0}) {
        Tap(key);
        EXPECT_FALSE(player().IsAction) << KeyName(key);
    }
    EXPECT_EQ(player().FlashAmount, 0);
    EXPECT_EQ(player().ammoBag_amount, 0);
}

TEST_F(Gadgets, SlowMotionAdrenalineSlowsTimeForOnePointTwoGameSeconds) {
    Arena();
    player().AdrenalineSlowmo_Key = KeyCode::L;
    Tap(KeyCode::L);
    EXPECT_EQ(player().adrenaline_slowmo_amount, 1);
    // Slow motion shortens the fixed step, so the game clock, not a count of steps, says when.
    auto runGameTime = [&](double seconds) {
        // At a fixed step of 0.006 s, 1.2 game seconds take about 200 steps, against 60 at the
        // normal 0.02 s.
        const double until = tw->time().time() + seconds;
        while (tw->time().time() < until) tw.Step();
    };
    runGameTime(2.05);
    EXPECT_FLOAT_EQ(tw->time().timeScale(), 0.3f);
    // The fixed step shrinks with the time scale: 0.02 * 0.3 = 0.006. Both must return to normal
    // when the effect ends.
    EXPECT_FLOAT_EQ(tw->time().fixedDeltaTime(), 0.006f);
    EXPECT_TRUE(player().adrenaline_slowmo_screen->activeSelf());
    runGameTime(1.2);
    EXPECT_FLOAT_EQ(tw->time().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(tw->time().fixedDeltaTime(), 0.02f);
    EXPECT_FALSE(player().adrenaline_slowmo);
}

} // namespace
