// Health, going down, reviving and being revived, flashes and adrenaline, on the operator prefab.
#include <gtest/gtest.h>

#include "OperatorFixture.h"
#include "platform/ui/UiText.h"
#include "player/ReviveCollider.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

struct Health : OperatorWorld {
    GameObject& gunObject() { return *player().currentGun; }
    /// A downed teammate's revive target `at` the given spot: its avatar and operator copy, down.
    static json DownedTeammate(const std::string& name, Vec3 at) {
        return {{"id", name}, {"name", name}, {"tag", "DownedPlayer"}, {"transform", {{"position", {at.x, at.y, at.z}}}},
                {"components",
                 {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                  {{"type", "SphereCollider"}, {"radius", 0.3}},
                  {{"type", "NetworkView"}},
                  {{"type", "PlayerGFX"}, {"player", "#" + name}},
                  {{"type", "Player"}, {"enabled", false}, {"Downed", true}, {"health", 0}}}}};
    }
    Player& teammate(const std::string& name) { return *tw->Find(name)->GetComponent<Player>(); }
};

TEST_F(Health, DamageFloorsAtZeroStopsTheBodyAndDownsAtTheNextCheck) {
    Arena();
    player().health = 20;
    player().IsDroning = true;
    rb().SetVelocity({3, 0, 3});
    player().TakeDamage(25);
    EXPECT_EQ(player().health, 0);
    EXPECT_EQ(rb().velocity(), Vec3{});
    EXPECT_FALSE(player().IsDroning); // a hit closes the drone view
    EXPECT_FALSE(player().Downed);    // not until the frame's check
    tw.Step();
    EXPECT_TRUE(player().Downed);

    // Further hits while down change nothing; a negative amount from a bad call never heals.
    player().TakeDamage(40);
    player().TakeDamage(-50);
    EXPECT_EQ(player().health, 0);
}

TEST_F(Health, EveryHitOfAFrameCountsAndTheReadoutShowsTheRest) {
    json hud = {{"name", "HP"}, {"tag", "canvas_hp"}, {"components", {{{"type", "UiText"}}}}};
    Arena({hud});
    for (int i = 0; i < 3; ++i) player().TakeDamage(10);
    tw.Step();
    EXPECT_EQ(player().health, 70);
    EXPECT_EQ(player().hpText->text, "70");
    EXPECT_FALSE(player().Downed);
}

TEST_F(Health, GoingDownBlocksActionsHalvesSpeedAndFailsTheOfflineMission) {
    Arena();
    ASSERT_TRUE(player().IsInvoking("KnifeCheck"));
    player().TakeDamage(500);
    tw.Step();
    ASSERT_TRUE(player().Downed);
    EXPECT_TRUE(player().IsAction);
    EXPECT_FALSE(player().IsInvoking("KnifeCheck"));
    EXPECT_FLOAT_EQ(player().currentSpeed, player().default_speed * 0.5f);
    EXPECT_TRUE(body().canrotate); // the downed operator still looks around
    EXPECT_TRUE(avatar().Downed);
    EXPECT_EQ(avatar().PlayerCollider->layer(), 28);
    EXPECT_TRUE(player().canvasAnims->GetCurrentStateInfo(3).IsName("DeathVignette"));
    tw.RunFor(0.6f);
    EXPECT_FALSE(gunObject().activeSelf()); // put away and kept away

    player().UnHolster(); // nothing while down
    EXPECT_TRUE(player().IsAction);
    EXPECT_FALSE(gunObject().activeSelf());
    Tap(KeyCode::C);
    EXPECT_FALSE(player().Kicking);

    // Offline the operator's avatar is the only one: its going down fails the mission.
    tw.RunFor(0.5f);
    EXPECT_TRUE(manager().GameEnd);
    EXPECT_FALSE(manager().LevelComplete);
}

TEST_F(Health, ARevivedOperatorHasThirtyItsGunAndItsProbesAgain) {
    Arena();
    player().TakeDamage(500);
    tw.RunFor(1.0f);
    player().Revive();
    EXPECT_EQ(player().health, 30);
    EXPECT_FALSE(player().Downed);
    EXPECT_FALSE(player().IsAction);
    EXPECT_TRUE(gunObject().activeSelf());
    EXPECT_EQ(op().tag, "Player");
    EXPECT_FALSE(avatar().Downed);
    EXPECT_EQ(avatar().PlayerCollider->layer(), 27);
    EXPECT_TRUE(player().IsInvoking("KnifeCheck"));
    EXPECT_TRUE(player().IsInvoking("SurrenderEnemyCheck"));

    // A second revive of a standing operator (two teammates finishing together) changes nothing.
    player().health = 80;
    player().Revive();
    EXPECT_EQ(player().health, 80);
}

TEST_F(Health, ReviveTakesTwoSecondsAndAbandoningItCostsNothing) {
    Arena();
    // The teammate appears beside the operator once the operator is free.
    ASSERT_TRUE(tw.LoadScene(json{{"objects", {DownedTeammate("Mate", {0.8f, 1.0f, 0})}}}, "Mate", LoadSceneMode::Additive).ok());
    tw.Step(3);
    ASSERT_TRUE(player().Reviving);
    EXPECT_TRUE(player().IsAction);
    EXPECT_FALSE(gunObject().activeSelf()); // gun away at once
    tw.RunFor(1.8f);
    tw->Find("Mate")->transform().SetPosition({10, 1, 0}); // dragged away at about 1.9 s
    tw.Step(3);
    EXPECT_FALSE(player().Reviving);
    EXPECT_FLOAT_EQ(player().reviveTimer, 0.0f);
    EXPECT_EQ(player().Revives, 1);
    EXPECT_TRUE(gunObject().activeSelf());
    EXPECT_FALSE(player().IsAction);
    EXPECT_TRUE(teammate("Mate").Downed);
}

TEST_F(Health, OneReviveBringsBackEveryDownedTeammateInTheVolume) {
    Arena();
    ASSERT_TRUE(tw.LoadScene(json{{"objects", {DownedTeammate("MateA", {0.8f, 1.0f, 0}), DownedTeammate("MateB", {-0.8f, 1.0f, 0})}}},
                             "Mates", LoadSceneMode::Additive)
                    .ok());
    tw.RunFor(2.2f);
    EXPECT_FALSE(player().Reviving);
    EXPECT_EQ(player().Revives, 0);
    EXPECT_FALSE(teammate("MateA").Downed);
    EXPECT_FALSE(teammate("MateB").Downed);
    EXPECT_EQ(teammate("MateA").health, 30);
    tw.RunFor(1.0f); // the gun returns 3 s after the start
    EXPECT_TRUE(gunObject().activeSelf());
}

TEST_F(Health, NoReviveStartsWithoutRevivesLeft) {
    Arena();
    player().Revives = 0;
    ASSERT_TRUE(tw.LoadScene(json{{"objects", {DownedTeammate("Mate", {0.8f, 1.0f, 0})}}}, "Mate", LoadSceneMode::Additive).ok());
    tw.RunFor(3.0f);
    EXPECT_TRUE(player().detectRevive->Obstruction);
    EXPECT_FALSE(player().Reviving);
    EXPECT_TRUE(teammate("Mate").Downed);
}

TEST_F(Health, AReviveVolumeRevivesTheDownedOperatorOnceAndGoesAfterTwoSeconds) {
    Arena();
    player().TakeDamage(500);
    tw.Step();
    ASSERT_TRUE(player().Downed);
    json volume = {{"id", "kit"}, {"name", "ReviveKit"}, {"transform", {{"position", {0, 1, 0}}}},
                   {"components",
                    {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}},
                     {{"type", "DetectObstruction"}, {"ObjectTagName", "Player"}},
                     {{"type", "ReviveCollider"}, {"PlayerDetect", "#kit"}}}}};
    ASSERT_TRUE(tw.LoadScene(json{{"objects", {volume}}}, "Kit", LoadSceneMode::Additive).ok());
    tw.Step(3);
    EXPECT_FALSE(player().Downed);
    EXPECT_EQ(player().health, 30);
    ASSERT_NE(tw->Find("ReviveKit"), nullptr);
    EXPECT_TRUE(tw->Find("ReviveKit")->GetComponent<ReviveCollider>()->HasRevived);

    player().TakeDamage(500); // down again inside the same volume: it revives once only
    tw.RunFor(1.0f);
    EXPECT_TRUE(player().Downed);
    tw.RunFor(1.1f);
    EXPECT_EQ(tw->Find("ReviveKit"), nullptr);
}

TEST_F(Health, FlashesBlindForTheirTimeAndTheEarliestStopEndsIt) {
    Arena();
    Animator& overlay = *player().canvasAnims;
    player().GetFlashed(2.0f); // the flash volume is empty: nothing
    EXPECT_FALSE(overlay.GetBool("Flashed"));

    player().GetFlashedUnconditionally(1.0f);
    EXPECT_TRUE(overlay.GetBool("Flashed"));
    tw.RunFor(0.5f);
    player().GetFlashedUnconditionally(3.0f); // restarts the overlay, keeps the earlier stop
    tw.RunFor(0.6f);
    EXPECT_FALSE(overlay.GetBool("Flashed"));
}

TEST_F(Health, AdrenalineHealsByHowHurtTheOperatorIs) {
    struct Row {
        int32_t before, after;
    };
    for (const Row& r : {Row{40, 110}, Row{90, 120}}) {
        Arena();
        player().AdrenalineHealth_Key = KeyCode::H;
        player().health = r.before;
        Tap(player().AdrenalineHealth_Key);
        EXPECT_TRUE(player().adrenaline_speed) << "the speed bonus starts with the press";
        EXPECT_EQ(player().AdrenalineHealth_Amount, 1);
        EXPECT_EQ(player().health, r.before);
        tw.RunFor(1.0f);
        EXPECT_EQ(player().health, r.after) << r.before;
        tw.RunFor(player().duration + 0.1f);
        EXPECT_FALSE(player().adrenaline_speed);
    }
    // Refused while an action holds the operator.
    player().IsAction = true;
    Tap(player().AdrenalineHealth_Key);
    EXPECT_EQ(player().AdrenalineHealth_Amount, 1);

    // The developer kit from the mission controller replaces the operator's own key and amount.
    json m = ManagerObject();
    m["components"][0]["TestingAbilities"] = true;
    Load({m, Floor(), OperatorAt({})});
    player().IsAction = false;
    EXPECT_EQ(player().AdrenalineHealth_Key, KeyCode::Alpha7);
    Tap(KeyCode::Alpha7);
    EXPECT_TRUE(player().adrenaline_speed);
    EXPECT_EQ(player().AdrenalineHealth_Amount, 99);
}

} // namespace
