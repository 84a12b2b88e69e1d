// The local advertising backend as the game drives it: start-up, loads that take time or fail, each
// mode's outcome of a show, placements, subscriptions that replace each other, and the card that
// holds its close button back until the reward is in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdsService.h"
#include "platform/ads/AdsTypes.h"
#include "platform/ads/AdvertCard.h"
#include "platform/ads/LocalAdvertising.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::ads;
using namespace kestrel::test;

namespace {

// Drives a LocalAdvertising backend inside a TestWorld and records in `heard`, in order, what a
// rewarded listener is told. The constructor registers the types, gives the backend to an
// AdsService, then configures it and starts it. A test usually calls Ready to get an advert
// loaded, Listen to subscribe and ShowRewarded to play it, and then steps the world, because
// events arrive only as frames run. Without a window a show ends at the next frame; with one, a
// card stays up and its countdown and close button decide when the events come.
struct Ads {
    TestWorld tw;
    LocalAdvertising* sdk = nullptr;
    std::vector<std::string> heard;
    // Written by the start-up callback, so it stays false until the backend reports success.
    bool initialised = false;

    explicit Ads(LocalAdsSettings settings = {}, bool window = false) {
        RegisterUiTypes(tw.types());
        RegisterAdsTypes(tw.types());
        auto local = std::make_unique<LocalAdvertising>(window);
        // The raw pointer is taken before the move below, after which the service owns the backend
        // and `local` is empty.
        sdk = local.get();
        tw->AddService<AdsService>(std::move(local));
        sdk->Configure(settings);
        // This callback and those in Listen capture `this`, so an Ads must stay where it was built
        // and not be copied or moved.
        sdk->Initialise({}, [this](bool ok, const std::string&) { initialised = ok; });
    }
    /// Subscribes a listener that writes what it hears into `heard`.
    void Listen(const std::string& who = "") {
        RewardedEvents e;
        e.rewardEarned = [this, who] { heard.push_back(who + "reward"); };
        e.closed = [this, who] { heard.push_back(who + "closed"); };
        e.showFailed = [this, who](const std::string& why) { heard.push_back(who + "failed: " + why); };
        // A new subscription replaces the one before, so after two Listen calls only the second
        // writes to `heard`.
        sdk->SubscribeRewarded(std::move(e));
    }
    /// Started and one advert loaded (the defaults: 0.2 s to start, 1 s to load).
    void Ready() {
        sdk->LoadRewarded();
        // The load waits for the start, so the advert is in after 0.2 + 1 = 1.2 s; 1.4 s leaves a
        // margin.
        tw.RunFor(1.4f);
        // A failed ASSERT here leaves only Ready, not the test that called it.
        ASSERT_TRUE(initialised);
        ASSERT_TRUE(sdk->IsRewardedLoaded());
    }
};

LocalAdsSettings WithMode(LocalAdsMode mode) {
    LocalAdsSettings s;
    s.mode = mode;
    return s;
}

} // namespace

TEST(LocalAdverts, EachModeEndsAShowItsOwnWayAndHeadlessAtTheNextFrame) {
    struct Row {
        LocalAdsMode mode;
        std::vector<std::string> heard;
    };
    for (const Row& r : {Row{LocalAdsMode::Ok, {"reward", "closed"}},
                         Row{LocalAdsMode::ClosedEarly, {"closed"}},
                         Row{LocalAdsMode::Fail, {"failed: the advert could not be shown"}}}) {
        Ads a(WithMode(r.mode));
        a.Ready();
        a.Listen();
        a.sdk->ShowRewarded("");
        EXPECT_TRUE(a.heard.empty()) << "events come at a frame's start, never inside the call";
        a.tw.Step();
        // Comparing the whole list checks the order as well: the reward comes before the close,
        // and closing early brings no reward.
        EXPECT_EQ(a.heard, r.heard);
        EXPECT_FALSE(a.sdk->showing());
        EXPECT_FALSE(a.sdk->IsRewardedLoaded()) << "a shown advert is used up";
    }
}

TEST(LocalAdverts, LoadsWaitForTheStartTakeTheirTimeAndMayFailOrNeverFinish) {
    Ads a;
    a.sdk->LoadRewarded();
    // At 0.6 s the start (0.2 s) is over but the load, due at 1.2 s, is not. The 0.7 s below
    // brings the clock to 1.3 s.
    a.tw.RunFor(0.6f);
    EXPECT_TRUE(a.initialised);
    EXPECT_FALSE(a.sdk->IsRewardedLoaded()) << "the load asked for before the start began with it";
    a.tw.RunFor(0.7f);
    EXPECT_TRUE(a.sdk->IsRewardedLoaded());

    LocalAdsSettings flaky;
    // One failure is used up by the first load, so the second load succeeds.
    flaky.loadFailures = 1;
    Ads f(flaky);
    f.sdk->LoadRewarded();
    f.tw.RunFor(2.0f);
    EXPECT_FALSE(f.sdk->IsRewardedLoaded()) << "the first load fails";
    f.Listen();
    f.sdk->ShowRewarded("");
    f.tw.Step();
    EXPECT_EQ(f.heard, std::vector<std::string>{"failed: no advert is loaded"});
    f.sdk->LoadRewarded();
    // The start is long over, so only the load's own 1 s has to pass.
    f.tw.RunFor(1.1f);
    EXPECT_TRUE(f.sdk->IsRewardedLoaded()) << "and the next one loads";

    Ads never(WithMode(LocalAdsMode::NeverLoads));
    never.sdk->LoadRewarded();
    never.tw.RunFor(30.0f);
    EXPECT_FALSE(never.sdk->IsRewardedLoaded());
}

TEST(LocalAdverts, APlacementMustBeKnownAndTheLastSubscriptionAloneHearsTheShow) {
    LocalAdsSettings s;
    s.placements = {"DoubleEarnings"};
    Ads a(s);
    a.Ready();
    a.Listen();
    a.sdk->ShowRewarded("Nowhere");
    a.tw.Step();
    EXPECT_EQ(a.heard, std::vector<std::string>{"failed: there is no placement \"Nowhere\""});
    EXPECT_TRUE(a.sdk->IsRewardedLoaded()) << "a refused show keeps the advert";

    a.heard.clear();
    a.Listen("first ");
    a.Listen("second ");
    a.sdk->ShowRewarded("DoubleEarnings");
    // Both calls fall in the same frame. The refusal is heard first, and the show already playing
    // still gives its reward and close.
    a.sdk->ShowRewarded("DoubleEarnings");
    a.tw.Step();
    EXPECT_EQ(a.heard, (std::vector<std::string>{"second failed: an advert is already showing", "second reward", "second closed"}))
        << "a second show while one plays is refused, and the first plays on";
}

TEST(LocalAdverts, InAWindowTheCardPaysAfterItsCountdownAndOnlyThenCanBeClosed) {
    for (bool early : {false, true}) {
        LocalAdsSettings s;
        // The card's name matches resources/Ads/Card.json written below, where "#count" and
        // "#close" point to the children with those ids.
        s.card = "Ads/Card";
        s.watchSeconds = 3.0f;
        if (early) s.mode = LocalAdsMode::ClosedEarly;
        Ads a(s, true);
        a.tw.WriteData("resources/Ads/Card.json",
                       {{"id", "root"}, {"name", "Card"},
                        {"components", {{{"type", "AdvertCard"}, {"countdownText", "#count"}, {"closeButton", "#close"}}}},
                        {"children", {{{"id", "count"}, {"name", "Count"}, {"components", {{{"type", "UiText"}}}}},
                                      {{"id", "close"}, {"name", "Close"}}}}});
        a.Ready();
        a.Listen();
        a.sdk->ShowRewarded("");
        a.tw.Step(2);
        GameObject* card = a.tw->Find("Card");
        ASSERT_TRUE(card);
        AdvertCard* c = card->GetComponent<AdvertCard>();
        EXPECT_EQ(c->countdownText->text, "Reward in 3");
        EXPECT_FALSE(c->closeButton->activeSelf());
        // Pressed before the reward is in, this must do nothing: a second later the card is still
        // showing and nothing has been heard.
        c->Close();
        a.tw.RunFor(1.0f);
        EXPECT_TRUE(a.heard.empty()) << "the close button is not there to press yet";
        EXPECT_TRUE(a.sdk->showing());
        // Makes 3.2 s in all, just past the 3 s countdown. The early mode closes halfway, at about
        // 1.5 s, so it too is done by now.
        a.tw.RunFor(2.2f);
        if (early) {
            EXPECT_EQ(a.heard, std::vector<std::string>{"closed"}) << "closed halfway: nothing earned";
            EXPECT_FALSE(a.tw->Find("Card"));
            // The card is gone in this mode, so `c` must not be used in the checks that follow.
            continue;
        }
        EXPECT_EQ(a.heard, std::vector<std::string>{"reward"});
        EXPECT_TRUE(c->closeButton->activeSelf());
        EXPECT_EQ(c->countdownText->text, "Reward earned");
        // Waiting well past the countdown shows that time alone never closes the card once the
        // reward is earned.
        a.tw.RunFor(5.0f);
        EXPECT_TRUE(a.sdk->showing()) << "the card stays until its close button is pressed";
        // The same call that was ignored earlier now ends the show. It removes the card, so `c` is
        // not touched afterwards.
        c->Close();
        a.tw.Step(2);
        EXPECT_EQ(a.heard, (std::vector<std::string>{"reward", "closed"}));
        EXPECT_FALSE(a.tw->Find("Card"));
        EXPECT_FALSE(a.sdk->showing());
    }
}
