// The menu's rewarded adverts on the shipped menu scene, headless, on an in-memory profile and a wall
// clock the tests move: the offers and what they pay, the ration of five and its cool-down across
// restarts, the stored date that cannot be trusted, the re-roll that is not rationed, and each way
// the local adverts can fail.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "common/StoredDate.h"
#include "common/WallClock.h"
#include "frontend/AdsManager.h"
#include "frontend/ManagerMenu.h"
#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "platform/ads/AdsService.h"
#include "platform/ads/LocalAdvertising.h"
#include "platform/net/RoomClient.h"
#include "platform/core/GameObject.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/UiPress.h"
#include "platform/ui/UiText.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using namespace std::chrono_literals;

namespace {

// One profile and one world that outlive several visits to the menu, so a test can leave, move the
// clock and come back. The profile is declared before the world because the services keep a raw
// pointer to it, and members are destroyed in reverse order.
struct AdvertMenu {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{3, true}};
    WallClock* clock = nullptr;

    // The mode is forced before the services are added, while the number of failing loads is only
    // remembered here and applied by Open.
    explicit AdvertMenu(ads::LocalAdsMode mode = ads::LocalAdsMode::Ok, int loadFailures = 0) {
        RegisterGameTypes(tw.types());
        GameServiceOptions services;
        services.profile = profile.get();
        auto local = std::make_unique<ads::LocalAdvertising>(false);
        local->ForceMode(mode);
        // Taken before the move below: the services own the object from then on, and this pointer
        // stays usable only as long as they do.
        local_ = local.get();
        services.ads = std::move(local);
        AddGameServices(tw.world(), std::move(services));
        clock = tw->GetService<WallClock>();
        failures_ = loadFailures;
    }
    /// Opens the menu (a new run of the game, as far as the menu can tell) and waits for the first
    /// advert to load.
    AdsManager& Open() {
        auto loaded = tw.LoadScene(std::string("Menu"));
        EXPECT_TRUE(loaded.ok()) << loaded.FirstError();
        // One frame lets the start-up apply its own settings; overriding them any earlier would be
        // lost.
        tw.Step();
        if (failures_ > 0) {
            // Over the build's settings, which the start-up brought in its first frame, before the
            // SDK was up and the first load began.
            ads::LocalAdsSettings s = local_->settings();
            s.loadFailures = failures_;
            local_->Configure(s);
            // Cleared so that a later Open of the same menu does not make loads fail again.
            failures_ = 0;
        }
        // With the 20 ms step above this makes 1.5 seconds of menu time, the amount the timer
        // checks subtract. The manager is looked up afresh because each visit loads the scene
        // again, so a reference from before Leave must not be used.
        tw.RunFor(1.48f);
        return *tw->FindObjectOfType<AdsManager>();
    }
    /// Leaves the menu for another scene, as starting a mission does (the timers are stored).
    void Leave() {
        // An empty scene is enough, since what matters is that the menu goes away and its timers
        // are written.
        auto r = tw.LoadScene(nlohmann::json{{"objects", nlohmann::json::array()}}, "Elsewhere");
        EXPECT_TRUE(r.ok());
        tw.Step();
    }
    // PressUiObject returns empty text when the press worked and something else when it did not,
    // so a hidden or missing button fails the test at this point.
    void Press(const char* name) { EXPECT_EQ(PressUiObject(tw.world(), name), "") << name; }
    /// The gold offer watched to its end.
    void WatchGold() {
        // The first press opens the dialog and the second accepts. No outcome is checked here,
        // which lets the failure tests use the same steps.
        Press("WatchGoldAd");
        Press("AdYesButton");
        tw.RunFor(1.5f);  // the advert, and the next one loading
    }
    std::string Text(const char* name) { return tw->Find(name)->GetComponent<UiText>()->text; }
    bool Shown(const char* name) {
        // A missing object counts as not shown, and an active object under an inactive parent does
        // too.
        GameObject* go = tw->Find(name);
        return go && go->activeInHierarchy();
    }
    int Gold() { return profile->GetInt("Gold"); }
    std::string Message() { return tw->FindObjectOfType<ManagerMenu>()->error->text; }

private:
    ads::LocalAdvertising* local_ = nullptr;
    int failures_ = 0;
};

} // namespace

TEST(Adverts, FiveGoldOrMoneyAdvertsAWindowThenTheCountdown) {
    AdvertMenu menu;
    AdsManager& a = menu.Open();
    EXPECT_EQ(menu.profile->GetInt("AdAvailable"), 5) << "a fresh profile's one advert is filled up to five";

    menu.Press("WatchMoneyAd");
    EXPECT_EQ(menu.Text("AdWarningText"), "Watch Ad for 100 M");
    menu.Press("AdYesButton");
    menu.tw.RunFor(1.5f);
    EXPECT_EQ(menu.profile->GetInt("Money"), 100);
    EXPECT_EQ(menu.Text("Money"), "100 M");
    menu.Press("WatchGoldAd");
    EXPECT_EQ(menu.Text("AdWarningText"), "Watch Ad for 10 G");
    menu.Press("AdYesButton");
    menu.tw.RunFor(1.5f);
    EXPECT_EQ(menu.Gold(), 10);
    // The money advert and the first gold advert used two of the five, so three more empty the
    // window: 10 + 3 * 10 = 40 gold.
    for (int i = 0; i < 3; ++i) menu.WatchGold();
    EXPECT_EQ(menu.Gold(), 40);
    EXPECT_EQ(menu.profile->GetInt("AdAvailable"), 0);
    EXPECT_FALSE(a.adavailable);

    menu.Press("WatchGoldAd");
    EXPECT_FALSE(menu.Shown("AdYesButton")) << "the window is used up";
    // Put back to the full five hours because the adverts watched since have taken an unknown bit
    // off it; one second later the text must read 04:59:59.
    a.adtimer = AdsManager::kCoolDown;  // the moment of the fifth advert
    menu.tw.RunFor(1.0f);
    EXPECT_EQ(menu.Text("AdWarningText"), "Come back in 04:59:59 for more ads");
    EXPECT_EQ(menu.Gold(), 40);
    // Half a second is less than the run that follows, so the cool-down expires while the dialog
    // is still open.
    a.adtimer = 0.5f;
    menu.tw.RunFor(1.0f);
    EXPECT_EQ(menu.profile->GetInt("AdAvailable"), 5) << "the cool-down is over";
    EXPECT_EQ(menu.Text("AdWarningText"), "Watch Ad for 10 G") << "the open dialog offers again";
    EXPECT_TRUE(menu.Shown("AdYesButton"));
}

TEST(Adverts, TheRationAndItsCoolDownHoldAcrossRestartsAndCountTheTimeTheGameWasClosed) {
    AdvertMenu menu;
    menu.Open();
    menu.WatchGold();
    menu.WatchGold();
    menu.Leave();
    menu.Open();
    // Five less the two watched before leaving. A refill on every visit would give 5 here.
    EXPECT_EQ(menu.profile->GetInt("AdAvailable"), 3) << "coming back to the menu does not refill the window";

    for (int i = 0; i < 3; ++i) menu.WatchGold();
    EXPECT_EQ(menu.profile->GetInt("AdAvailable"), 0);
    menu.Leave();
    // The clock moves while no menu is loaded, so the two hours can only be counted from the
    // stored date on the next Open.
    menu.clock->Advance(2h);
    AdsManager& later = menu.Open();
    EXPECT_FALSE(later.adavailable);
    // Ten seconds of slack cover the menu time spent on both sides of the two hours.
    EXPECT_NEAR(later.adtimer, 3 * 3600.0f, 10.0f) << "closed for two hours of five, about three are left";
    menu.Press("WatchGoldAd");
    EXPECT_FALSE(menu.Shown("AdYesButton"));
    // The first 15 characters end after the hours. Slightly less than three hours remain, so they
    // read 02.
    EXPECT_EQ(menu.Text("AdWarningText").substr(0, 15), "Come back in 02");

    menu.Leave();
    // Together with the earlier two hours this makes five, the whole cool-down.
    menu.clock->Advance(3h);
    AdsManager& next = menu.Open();
    EXPECT_TRUE(next.adavailable);
    EXPECT_EQ(menu.profile->GetInt("AdAvailable"), 5) << "the cool-down ran out while the game was closed";
}

TEST(Adverts, AStoredDateThatDoesNotReadOrLiesAheadCountsAsNoTimePassed) {
    struct Row {
        const char* why;
        std::string stored;
    };
    const auto now = std::chrono::system_clock::now();
    // Each row gets a fresh menu with both timers part-way through, so one bad date is tested
    // against the advert timer and the day timer at once.
    for (const Row& r : {Row{"not a date", "yesterday-ish"}, Row{"a day ahead", FormatStoredDate(now + 24h)},
                         Row{"month 13", "2026-13-01T10:00:00+00:00"}}) {
        AdvertMenu menu;
        menu.profile->SetText("GunsUnlocked", ",0,");
        menu.profile->SetInt("AdAvailable", 0);
        menu.profile->SetFloat("adTimer", 1000.0f);
        menu.profile->SetFloat("timerDailies", 5000.0f);
        menu.profile->SetText("StoredDate", r.stored);
        AdsManager& a = menu.Open();
        // Only the 1.5 seconds spent in Open come off: 1000 becomes 998.5. Had the bad date been
        // taken for a very old one, the timer would have run out and the window been refilled.
        EXPECT_NEAR(a.adtimer, 1000.0f - 1.5f, 0.1f) << r.why;
        EXPECT_NEAR(a.timer_dailies, 5000.0f - 1.5f, 0.1f) << r.why;
    }
}

TEST(Adverts, ARerollDrawsNewMissionsAtOnceAndIsNotRationed) {
    AdvertMenu menu;
    menu.Open();
    for (int i = 0; i < 5; ++i) menu.WatchGold();
    // Later checks rely on the window being empty: that a re-roll still works now shows it does
    // not draw on the ration.
    ASSERT_EQ(menu.profile->GetInt("AdAvailable"), 0);
    menu.Press("CloseTutorialPrompt");  // the first run's prompt covers the missions panel
    // The three stored texts joined form one draw. Random draws may repeat, so the test asks for
    // at least two different ones in four rounds rather than a change each time.
    std::set<std::string> draws;
    for (int round = 0; round < 4; ++round) {
        menu.Press("RerollMissions");
        menu.tw.RunFor(1.5f);
        EXPECT_EQ(menu.profile->GetInt("AdAvailable"), 0) << "re-rolls are not counted";
        draws.insert(menu.profile->GetText("Mission1") + " " + menu.profile->GetText("Mission2") + " " +
                     menu.profile->GetText("Mission3"));
    }
    EXPECT_GT(draws.size(), 1u) << "each re-roll draws again";
    // Exactly the five gold adverts at 10 each, so the four re-rolls added nothing.
    EXPECT_EQ(menu.Gold(), 50) << "a re-roll pays no gold";
}

TEST(Adverts, EachWayAnAdvertFailsPaysNothingAndTheFailuresSaySo) {
    struct Row {
        const char* why;
        ads::LocalAdsMode mode;
        int loadFailures;
        const char* message;
        int goldAfterRetry;
    };
    // Closing early is the player's own choice and leaves the message empty; the other rows report
    // a failure. Only the last row recovers, because a single load fails and the next succeeds, so
    // its retry pays 10.
    for (const Row& r : {Row{"every show fails", ads::LocalAdsMode::Fail, 0, "Ad Unavailable, try again", 0},
                         Row{"adverts never load", ads::LocalAdsMode::NeverLoads, 0, "Ad Unavailable, try again", 0},
                         Row{"closed before the reward", ads::LocalAdsMode::ClosedEarly, 0, "", 0},
                         Row{"the first load fails", ads::LocalAdsMode::Ok, 1, "Ad Unavailable, try again", 10}}) {
        AdvertMenu menu(r.mode, r.loadFailures);
        menu.Open();
        menu.WatchGold();
        EXPECT_EQ(menu.Gold(), 0) << r.why;
        EXPECT_EQ(menu.Message(), r.message) << r.why;
        // The count drops only when a reward is paid, so a failed try costs the player nothing.
        EXPECT_EQ(menu.profile->GetInt("AdAvailable"), 5) << r.why << ": an advert not watched is not counted";
        menu.WatchGold();  // trying again, once the next advert had its time to load
        EXPECT_EQ(menu.Gold(), r.goldAfterRetry) << r.why;
    }
}

TEST(Adverts, InAWindowTheAdvertIsACardOverTheMenuThatItsCloseButtonEndsOnceTheRewardIsIn) {
    AdvertMenu menu;
    // Switched on before Open, since the fixture creates the local adverts in their windowless
    // form.
    menu.tw->GetService<ads::AdsService>()->local()->SetWindow(true);
    menu.Open();
    menu.Press("WatchGoldAd");
    menu.Press("AdYesButton");
    menu.tw.Step(2);
    ASSERT_TRUE(menu.Shown("AdvertCountdown"));
    EXPECT_EQ(menu.Text("AdvertCountdown"), "Reward in 5");
    // A non-empty result means the press was refused, which is what is wanted while the countdown
    // runs.
    EXPECT_NE(PressUiObject(menu.tw.world(), "AdvertClose"), "") << "no close button before the reward";
    menu.tw.RunFor(5.0f);
    EXPECT_EQ(menu.Gold(), 10) << "paid as the countdown ends";
    EXPECT_EQ(menu.Text("AdvertCountdown"), "Reward earned");
    menu.Press("AdvertClose");
    menu.tw.Step(2);
    EXPECT_FALSE(menu.Shown("AdvertCountdown"));
    // Still 10 after closing: the reward was paid when the countdown ended, and the close button
    // must not pay it again. One advert of the five is used, which leaves 4.
    EXPECT_EQ(menu.Gold(), 10);
    EXPECT_EQ(menu.profile->GetInt("AdAvailable"), 4);
}
