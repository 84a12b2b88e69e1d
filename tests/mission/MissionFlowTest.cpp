// One peer offline: the start room, the intro delay and the placing of the operator, what the start
// tells the hostiles, the operator's view and its gun, quick play, the objective text and the extract
// offer, the report and its pay, doubling, the ability slots and the operator's class.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "GameFixture.h"
#include "frontend/RewardedAd.h"
#include "platform/ads/AdsService.h"
#include "platform/ads/LocalAdvertising.h"
#include "ai/EnemyAI.h"
#include "mission/LevelHolder.h"
#include "support/DailyMissions.h"
#include "support/TempDir.h"
#include "platform/net/RoomService.h"
#include "platform/render/Camera.h"
#include "weapons/GunScript.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// The counts here are the ones the tests read back: three hostiles and two bags give "0/3" and
// "0/2" in the progress text. Fields left out keep their MapSpec defaults, so the name is "Food
// Court" and the level index 0. Designated initialisers have to follow the order in which MapSpec
// declares its fields.
const MapSpec kFoodCourt{.enemies = 3, .bags = 2, .controller = false,
                         .spawns = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}};

/// A peer alone in an offline room.
struct OfflinePeer : MissionPeer {
    // The base is built first with an offline client, and only then does the body switch that
    // client to offline mode, create the room and run two frames. A null store keeps the in-memory
    // profile that MissionPeer makes for itself.
    explicit OfflinePeer(std::unique_ptr<ProfileStore> store = nullptr)
        : MissionPeer(net::RoomClient::CreateOffline(), 1, std::move(store)) {
        client().SetOfflineMode(true);
        client().CreateRoom("solo");
        tw.Step(2);
    }
};

// Accepts any spawn of the map, so a test doesn't depend on which one was picked. The operator is
// expected one metre above the point: with a spawn at (20, 0, 0) only a position within a
// millimetre of (20, 1, 0) matches it.
bool AtASpawn(const Vec3& p, const MapSpec& m) {
    for (const Vec3& s : m.spawns)
        if (Vec3::Distance(p, s + Vec3{0, 1, 0}) < 1e-3f) return true;
    return false;
}

} // namespace

TEST(MissionFlow, OfflineTheStartRoomStartsAtOnceAndTheIntroDelayPlacesTheOperator) {
    for (bool disableCutscene : {false, true}) {
        SCOPED_TRACE(disableCutscene ? "intro switched off" : "with the intro delay");
        OfflinePeer peer;
        WriteMap(peer, kFoodCourt);
        // Stored before the game starts, because the server sign is checked for the "EU" that this
        // value stands for.
        peer.profile->SetInt("Server", 2);
        StartGame(peer, {.disableCutscene = disableCutscene});
        peer.tw.Step(10);
        Manager& m = Controller(peer);
        ASSERT_TRUE(m.levelholder) << "the map was not loaded";
        EXPECT_EQ(Sign(peer, "ReadySign"), "Step here to start");
        EXPECT_EQ(Sign(peer, "MapSign"), "Map :Food Court");
        EXPECT_EQ(Sign(peer, "CodeSign"), "Offline");
        EXPECT_EQ(Sign(peer, "ServerSign"), "Server : EU");
        EXPECT_EQ(Text(peer, "Progress"), "");
        EXPECT_FALSE(m.starting);
        GameObject* light = peer.Find("StartLight");  // found by name only while active
        ASSERT_TRUE(light);

        // Stepping in starts the mission within the frame after: no 3 s wait offline.
        peer.Find("Operator")->transform().SetPosition(kStartPad);
        peer.tw.Step(3);
        EXPECT_TRUE(m.gameStart && m.GameStarted && m.starting);
        // The pointer taken while the light was on is used here, since a search by name would find
        // nothing once it is off.
        EXPECT_FALSE(light->activeSelf());
        EXPECT_EQ(Text(peer, "Progress"), "Hostiles Neutralized 0/3\nIntel Collected 0/2");

        // The two runs bracket the delay: after 9.8 s the operator must still be exactly on the
        // start pad, and 0.3 s later, at about 10.1 s, it must have been moved. With the intro
        // switched off this is skipped, so the placing must already have happened within the three
        // frames above.
        if (!disableCutscene) {
            peer.tw.RunFor(9.8f);
            EXPECT_FALSE(m.PlayerOnLevel);
            EXPECT_TRUE(peer.Find("Operator")->transform().position() == kStartPad);
            peer.tw.RunFor(0.3f);
        }
        EXPECT_TRUE(m.PlayerOnLevel);
        const Vec3 at = peer.Find("Operator")->transform().position();
        EXPECT_TRUE(AtASpawn(at, kFoodCourt)) << at.x << " " << at.y << " " << at.z;
        EXPECT_FALSE(peer.Get<Player>("Operator")->IsAction);
    }
}

// The mission reaches the hostiles by the name of their method and the operator through its face: a
// renamed method or a face left unimplemented would skip these quietly, so each is watched here.
TEST(MissionFlow, TheStartTellsEveryHostileItsMapAndReadiesTheOperatorsViewAndGun) {
    struct Case {
        const char* map;
        int32_t level, renderDistance;
        bool canSurrender;
        float farClip;  // metres
    };
    // The far clip in this table is 25 m plus 10 m for each step of render distance: 0 gives 25, 1
    // gives 35 and 2 gives 45. The first and last rows share a map, so only the render distance
    // can account for their difference.
    const Case cases[] = {
        {"Food Court", 0, 1, true, 35.0f},
        {"Plane", 3, 2, false, 45.0f},  // nobody surrenders on the plane
        {"Food Court", 0, 0, true, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.map << ", render distance " << c.renderDistance);
        OfflinePeer peer;
        MapSpec map = kFoodCourt;
        // Name, level index and the stored CurrentLevelIndex change together for each case. If
        // they disagreed, the mission could look for another map than the one written here.
        map.name = c.map;
        map.levelindex = c.level;
        WriteMap(peer, map);
        peer.profile->SetInt("CurrentLevelIndex", c.level);
        peer.profile->SetInt("RenderDistance", c.renderDistance);
        StartGame(peer, {.disableCutscene = true});
        peer.tw.Step(10);
        ASSERT_TRUE(Controller(peer).levelholder) << "the map was not loaded";
        // Neither has woken (their objects are off), yet both are the mission's to set up.
        auto r = peer.tw.LoadScene(json{{"objects", {{{"name", "Guard"}, {"active", false},
                                                      {"components", {{{"type", "EnemyAI"}, {"IsSMG", true}}}}},
                                                     {{"name", "Rifle"}, {"active", false},
                                                      {"components", {{{"type", "GunScript"}, {"fire_timer", 3.0f}}}}}}}},
                                   "Extras", LoadSceneMode::Additive);
        ASSERT_TRUE(r.ok()) << r.FirstError();
        Player& op = *peer.Get<Player>("Operator");
        // The argument true includes inactive objects; without it neither the guard nor the rifle
        // would be found, as both are loaded switched off.
        auto* guard = peer.tw->FindObjectOfType<EnemyAI>(true);
        auto* gun = peer.tw->FindObjectOfType<GunScript>(true);
        ASSERT_TRUE(guard && gun);
        // Gun and camera are handed to the operator before it steps on the pad, because the start
        // reaches both through these fields. Set afterwards, they would miss the set-up being
        // checked.
        op.currentGunScript = gun;
        op.cam = peer.Find("Operator")->AddComponent<Camera>();

        peer.Find("Operator")->transform().SetPosition(kStartPad);
        peer.tw.Step(3);
        ASSERT_TRUE(Controller(peer).PlayerOnLevel);
        EXPECT_EQ(guard->Can_Surrender, c.canSurrender);
        EXPECT_EQ(guard->surrenderLikelihood, 0.15f);
        EXPECT_EQ(op.cam->desc.farClip, c.farClip);
        // The scene gave the gun a fire_timer of 3, so reading -0.5 shows that the start overwrote
        // it and that the value is not just a default.
        EXPECT_EQ(gun->fire_timer, -0.5f) << "the gun still counts a shot from the start room";
        // Checked on both sides of the wait: still off right after the placing, on 1.1 s later.
        // Without the first check, a gun that was active from the beginning would pass too.
        EXPECT_FALSE(GunScript::Activated(peer.tw.world()));
        peer.tw.RunFor(1.1f);
        EXPECT_TRUE(GunScript::Activated(peer.tw.world())) << "the gun was not brought out a second after the spawn";
    }
}

TEST(MissionFlow, QuickPlayDrawsEveryMapAndBothTimesOfDayButNeverTheTutorial) {
    OfflinePeer peer;
    peer.profile->SetInt("QuickPlay", 1);
    // Level 50 is the tutorial. Storing it beforehand shows that quick play replaces the stored
    // choice, and the exact set comparison at the end would fail if 50 were ever drawn.
    peer.profile->SetInt("CurrentLevelIndex", 50);
    std::set<int32_t> maps, nights;
    // Enough draws to make a gap very unlikely: if ten maps are drawn evenly, the chance that 200
    // draws leave one out is about 10 × 0.9^200, less than one in a hundred million.
    for (int draw = 0; draw < 200; ++draw) {
        peer.Load(GameObjects(), "Game");
        Manager& m = Controller(peer);
        m.SetMap();
        maps.insert(m.levelindex);
        nights.insert(m.nightmode);
        // The draw must also be published in the room properties, and with the same values the
        // controller holds. The typed get throws if a property was stored as something other than
        // a 32-bit integer.
        EXPECT_EQ(std::get<int32_t>(*peer.client().RoomProperty("roomIndex")), m.levelindex);
        EXPECT_EQ(std::get<int32_t>(*peer.client().RoomProperty("night")), m.nightmode);
    }
    EXPECT_EQ(maps, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(nights, (std::set<int32_t>{0, 1}));
}

TEST(MissionFlow, TheObjectiveTextAndTheExtractOfferFollowTheRatio) {
    struct Case {
        const char* what;
        int32_t K, Kn, B, Bn;
        bool ended, offered;
    };
    // The rows fit a ratio of (K + B) / (K + Bn), offered when above 0.6; the hostiles needed do
    // not enter it. Three hostiles and no bag of two give 3/5 = 0.6, which is not enough, while
    // four give 4/6. With no bags needed, one hostile gives 1/1 even though five are asked for.
    const Case cases[] = {
        {"nothing to do and nothing done: 0/0 offers nothing", 0, 0, 0, 0, false, false},
        {"no bags: the first hostile is the whole ratio", 1, 5, 0, 0, false, true},
        {"no bags and no hostile yet", 0, 5, 0, 0, false, false},
        {"exactly 0.6 is not above it", 3, 10, 0, 2, false, false},
        {"two thirds", 4, 10, 0, 2, false, true},
        {"bags alone", 0, 0, 2, 3, false, true},
        {"half the bags", 0, 0, 1, 2, false, false},
        {"an ended mission offers nothing", 4, 10, 0, 2, true, false},
    };
    OfflinePeer peer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading the scene again gives each case a new controller, so one peer can serve the
        // whole table without counts or an earlier offer carrying over.
        peer.Load(GameObjects(), "Game");
        Manager& m = Controller(peer);
        m.EliminationMode = true;
        m.EnemiesKilled = c.K;
        m.EnemiesKilledNeeded = c.Kn;
        m.BagsCollected = c.B;
        m.BagsNeeded = c.Bn;
        m.GameEnd = c.ended;
        peer.tw.Step(1);
        EXPECT_EQ(Text(peer, "Progress"), "");  // not running yet
        m.gameStart = true;
        peer.tw.Step(1);
        EXPECT_EQ(Text(peer, "Progress"),
                  "Hostiles Neutralized " + std::to_string(c.K) + "/" + std::to_string(c.Kn) + "\nIntel Collected " +
                      std::to_string(c.B) + "/" + std::to_string(c.Bn));
        EXPECT_EQ(m.ExtractNowButton->activeSelf(), c.offered);
    }
}

TEST(MissionFlow, TheReportPaysRanksAndRecordsTheMissionOnce) {
    struct Case {
        const char* what;
        int32_t K, B, Bn, S;
        bool extracted, tutorial, revive;
        int32_t money;
        const char *result, *rank;
    };
    // Pay is 5 per hostile and 10 per bag, plus 100 for a completed mission that is not the
    // tutorial: 50 + 20 + 100 = 170 in the first row. The rank ratio is (K + B - S) / (K + Bn), so
    // three surrendered kills give 9/12 = 0.75, the 45/60 of the label. A failure or a used revive
    // gives F whatever the ratio.
    const Case cases[] = {
        {"everything done", 10, 2, 2, 0, true, false, false, 170, "Mission Complete : 100 M", "S"},
        {"three surrendered killed: 45/60", 10, 2, 2, 3, true, false, false, 170, "Mission Complete : 100 M", "C"},
        {"the single-precision 0.6 is above the double 0.6", 3, 0, 2, 0, true, false, false, 115, "Mission Complete : 100 M", "D"},
        {"a revive costs rank", 10, 2, 2, 0, true, false, true, 170, "Mission Complete : 100 M", "F"},
        {"0/0 ranks F", 0, 0, 0, 0, true, false, false, 100, "Mission Complete : 100 M", "F"},
        {"failed still pays hostiles and intel", 4, 1, 3, 0, false, false, false, 30, "Mission Fail : 0 M", "F"},
        {"failed with nothing earned", 0, 0, 3, 0, false, false, false, 0, "Mission Fail : 0 M", "F"},
        {"the tutorial", 2, 0, 0, 1, true, true, false, 10, "Mission Finished", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfflinePeer peer;
        // Starting from 1000 shows that the pay is added to the balance: the first row must end at
        // 1170, not at 170.
        peer.profile->SetInt("Money", 1000);
        peer.Load(GameObjects(), "Game");
        Manager& m = Controller(peer);
        m.EnemiesKilled = c.K;
        m.BagsCollected = c.B;
        m.BagsNeeded = c.Bn;
        m.EnemiesSurrenderedKilled = c.S;
        m.tutorial = c.tutorial;
        m.UsedRevive = c.revive;
        // Both ends arrive; the first decides and the report comes once, 2 s later.
        if (c.extracted) {
            m.ExtractNow();
            m.MissionFailedRPC();
        } else {
            m.MissionFailedRPC();
            m.ExtractNow();
        }
        peer.tw.RunFor(1.9f);
        EXPECT_FALSE(m.LevelFinishScreen->activeSelf());
        peer.tw.RunFor(0.2f);
        ASSERT_TRUE(m.LevelFinishScreen->activeSelf());
        EXPECT_EQ(m.LevelComplete, c.extracted);
        EXPECT_EQ(Text(peer, "FinishText"), c.tutorial ? "Tutorial Complete" : "Mission Report");
        EXPECT_EQ(Text(peer, "MissionComplete"), c.result);
        EXPECT_EQ(Text(peer, "Rank"), c.rank);
        EXPECT_EQ(Text(peer, "Kills"), fmt::format("{} Hostiles Neutralized : {} M", c.K, 5 * c.K));
        EXPECT_EQ(Text(peer, "Intel"), fmt::format("{} Intel Collected : {} M", c.B, 10 * c.B));
        EXPECT_EQ(Text(peer, "Surrendered"),
                  fmt::format("{} Surrendered Hostiles Killed : {}", c.S, c.S > 0 ? "- Rank" : "+ Rank"));
        EXPECT_EQ(Text(peer, "MoneyEarned"), fmt::format("{} M earned", c.money));
        EXPECT_EQ(m.AdMoney->activeSelf(), c.money > 0) << "doubling is offered only when something was earned";
        // The extra three seconds leave time for a second report from the other ending. Paying or
        // counting twice would show in the balance, in GamesPlayed or as a second daily report.
        peer.tw.RunFor(3.0f);
        EXPECT_EQ(peer.profile->GetInt("Money"), 1000 + c.money);
        EXPECT_EQ(peer.profile->GetInt("GamesPlayed"), 1);
        EXPECT_EQ(DailyReports(peer.tw.world()), std::vector<int32_t>{0});
    }
}

TEST(MissionFlow, DoublingTheEarningsWatchesAnAdvertFirstAndPaysTheBonusOnce) {
    struct Case {
        ads::LocalAdsMode mode;
        int money;
        const char* label;
    };
    // Only a finished advert doubles 135 to 270. Closing it early leaves both balance and label as
    // they were, while a failure leaves the balance but changes the label.
    for (const Case c : {Case{ads::LocalAdsMode::Ok, 270, "Double earnings"},
                         Case{ads::LocalAdsMode::ClosedEarly, 135, "Double earnings"},
                         Case{ads::LocalAdsMode::Fail, 135, "Ad Unavailable, try again"}}) {
        OfflinePeer peer;
        auto local = std::make_unique<ads::LocalAdvertising>(false);
        local->ForceMode(c.mode);
        // Added before the scene is loaded, so that the advert components in it find the service
        // when they start.
        peer.tw->AddService<ads::AdsService>(std::move(local));
        json objects = GameObjects();
        objects.push_back({{"id", "OfferLabel"}, {"name", "OfferLabel"}, {"components", {{{"type", "UiText"}, {"text", "Double earnings"}}}}});
        // The reward reaches the controller through an event written as data: target, component
        // and method are all looked up by name. Renaming DoubleMoney would still compile, and this
        // test would then see the balance stay at 135.
        objects.push_back({{"name", "Offer"},
                           {"components", {{{"type", "RewardedAd"}, {"failedText", "#OfferLabel"},
                                            {"OnAdReceivedReward", {{{"target", "#Mission"}, {"component", "Manager"}, {"method", "DoubleMoney"}}}}}}}});
        objects.push_back({{"name", "Ads Startup"}, {"components", {{{"type", "AdsStartup"}}}}});
        peer.Load(objects, "Game");
        Manager& m = Controller(peer);
        m.EnemiesKilled = 3;  // 15 + 20 + 100 = 135
        m.BagsCollected = 2;
        m.BagsNeeded = 2;
        m.ExtractNow();
        peer.tw.RunFor(2.1f);
        ASSERT_EQ(Text(peer, "MoneyEarned"), "135 M earned");
        ASSERT_EQ(peer.profile->GetInt("Money"), 135);
        peer.Get<RewardedAd>("Offer")->ShowAd();
        peer.tw.RunFor(0.5f);
        EXPECT_EQ(peer.profile->GetInt("Money"), c.money);
        EXPECT_EQ(Text(peer, "MoneyEarned"), fmt::format("{} M earned", c.money));
        EXPECT_EQ(m.AdMoney->activeSelf(), c.money == 135) << "the offer stays until it has paid";
        EXPECT_EQ(Text(peer, "OfferLabel"), c.label);
    }
}

TEST(MissionFlow, TheReportShowsTheEarningsOnlyOnceTheirCommitIsDurable) {
    // A disk stuck in the scene load's save point: the pay is committed behind it.
    TempDir dir;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool diskFree = false;
    // The flag is set under the mutex, so a waiter can't check it and then miss the notification.
    // Calling this twice is harmless, which matters because the test opens the gate itself and the
    // guard below does so again on leaving.
    auto openGate = [&] {
        {
            std::lock_guard lock(gateMutex);
            diskFree = true;
        }
        gateChanged.notify_all();
    };
    ProfileOpenResult opened = ProfileStore::Open({.directory = dir.path(), .beforeCommit = [&] {
        std::unique_lock lock(gateMutex);
        // The predicate lets each commit through without waiting once the gate has been opened, so
        // later saves, including the closing one, are not held up.
        gateChanged.wait(lock, [&] { return diskFree; });
    }});
    ASSERT_EQ(opened.status, ProfileOpenStatus::Ready) << opened.message;
    OfflinePeer peer(std::move(opened.store));
    // Has to be declared after the peer: locals are destroyed in reverse order, so the gate opens
    // before the peer and its store go. That also covers an ASSERT that leaves the test early.
    struct OpenAtEnd { // the store's closing save would wait on the gate for ever
        std::function<void()> open;
        ~OpenAtEnd() { open(); }
    } openAtEnd{openGate};
    peer.Load(GameObjects(), "Game");
    Manager& m = Controller(peer);
    m.EnemiesKilled = 3;
    m.BagsCollected = 2;
    m.BagsNeeded = 2;
    m.ExtractNow();
    peer.tw.RunFor(2.5f);
    ASSERT_TRUE(m.LevelFinishScreen->activeSelf());
    // The profile already answers with the new balance of 15 + 20 + 100 while its commit is still
    // stuck, so the balance alone can't tell whether the money is durable.
    EXPECT_EQ(peer.profile->GetInt("Money"), 135);
    UiText& earned = *m.MoneyEarned;
    EXPECT_TRUE(earned.withheld) << "money shown that a crash could still take back";
    EXPECT_EQ(earned.text, "135 M earned");
    EXPECT_FALSE(peer.Get<UiText>("Kills")->withheld) << "the rest of the report does not wait";

    openGate();
    // The commit finishes in real time, not in world time, hence the short sleeps; each step then
    // gives the world a chance to notice it. The loop gives up after 5000 rounds, at least five
    // seconds, and the check after it fails instead of the test hanging.
    for (int frame = 0; frame < 5000 && earned.withheld; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        peer.tw.Step(1);
    }
    EXPECT_FALSE(earned.withheld);
    EXPECT_TRUE(peer.profile->IsCommitted(peer.profile->CommitTicket()));
}

TEST(MissionFlow, TheKitFillsTheAbilitySlots) {
    struct Case {
        const char* what;
        json kit;
        const char *slot1, *slot2, *amount1, *amount2;
    };
    // The "Old" names are what the slots hold before the kit is applied, so they show that a slot
    // was left alone. A shield counts as one item whatever its strength: 300 points still read
    // "1".
    const Case cases[] = {
        {"a flashbang only: slot 2 stays as it was", {{"Flashbang_Amount", 1}}, "Flashbang", "OldAbility2", "1", ""},
        {"more than two: all but the first on key 2, the wall charge shown", 
         {{"Grenade_Amount", 1}, {"Flashbang_Amount", 2}, {"BreachCharge_Amount", 3}, {"WallBreachCharge_Amount", 4}},
         "Grenade", "WallBreachCharge", "1", "4"},
        {"a drone and a shield", {{"Drone_Amount", 2}, {"RiotShieldHP", 300}}, "Drone", "RiotShield", "2", "1"},
        {"nothing", json::object(), "OldAbility1", "OldAbility2", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfflinePeer peer;
        json cls = c.kit;
        cls["Class_Name"] = "Kit";
        StartGame(peer, {.classes = json::array({cls})});
        peer.tw.Step(1);
        EXPECT_EQ(peer.Get<TouchButtonAnimator>("Ability1")->neutralSprite, c.slot1);
        EXPECT_EQ(peer.Get<TouchButtonAnimator>("Ability2")->neutralSprite, c.slot2);
        EXPECT_EQ(Text(peer, "Ability1Amount"), c.amount1);
        EXPECT_EQ(Text(peer, "Ability2Amount"), c.amount2);
        // The touch buttons, which stand in for the slots on a touch screen, carry the same counts.
        EXPECT_EQ(peer.Get<TouchButtonAnimator>("Ability1")->badge, c.amount1);
        EXPECT_EQ(peer.Get<TouchButtonAnimator>("Ability2")->badge, c.amount2);
    }
    // The testing switch is checked apart from the table: it gives the operator its keys, amounts
    // and shield directly, and the first slot keeps its old picture.
    OfflinePeer peer;
    StartGame(peer, {.testingAbilities = true});
    const Player& kit = *peer.Get<Player>("Operator");
    EXPECT_EQ(kit.Breach_Key, KeyCode::Alpha1);
    EXPECT_EQ(kit.AmmoBag_Key, KeyCode::Alpha0);
    EXPECT_EQ(kit.EMP_Key, KeyCode::T);
    EXPECT_EQ(kit.NoiseMaker_Key, KeyCode::N);
    EXPECT_EQ(kit.ShieldHp, 100.0f);
    EXPECT_EQ(kit.GrenadeAmount, 100);
    EXPECT_EQ(peer.Get<TouchButtonAnimator>("Ability1")->neutralSprite, "OldAbility1");
}

TEST(MissionFlow, AClassOutsideTheTableAndTheTutorialUseClassZero) {
    struct Case {
        int32_t storedClass, level;
        int32_t classIndex, health;
    };
    // Class 1 exists here and has 150 health, so 100 shows the fall back to class 0. Index 2 is
    // past the end of the table and -3 before its start; the last row stores the valid class 1,
    // but level 50, the tutorial, overrides it.
    const Case cases[] = {{1, 0, 1, 150}, {2, 0, 0, 100}, {-3, 0, 0, 100}, {1, 50, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "class " << c.storedClass << " on level " << c.level);
        OfflinePeer peer;
        peer.profile->SetInt("CurrentClass", c.storedClass);
        peer.profile->SetInt("CurrentLevelIndex", c.level);
        StartGame(peer);
        EXPECT_EQ(Controller(peer).class_index, c.classIndex);
        EXPECT_EQ(peer.Get<Player>("Operator")->health, c.health);
    }
}
