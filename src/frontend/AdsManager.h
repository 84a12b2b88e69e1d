#pragma once
// The menu's rewarded adverts and its two long timers. Gold and money adverts come five to a
// window, then a five-hour cool-down; re-rolling the daily missions by advert is never rationed. The
// cool-down and the day until new daily missions both count on while the game is closed: they are
// stored every few seconds with the wall-clock time of storing, and the time since is taken off at
// the next start.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class GameObject;
class ProfileStore;
class RewardedAd;
class UiText;
template <class T> class TypeInfo;

class AdsManager final : public Component {
public:
    /// The reward the next finished advert pays; at most one is set.
    bool goldEarn10 = false, moneyearn100 = false, rerollMission = false;
    Ref<RewardedAd> InterstitialRewardedAd;
    /// Only the menu's copy keeps the timers.
    bool IsMenu = false;
    /// The advert dialog: its panel, its offer or countdown text, its yes button.
    Ref<GameObject> AdPanel;
    Ref<UiText> AdWarningText;
    Ref<GameObject> AdYesButton;
    /// Countdown to new daily missions, "HH:MM:SS".
    Ref<UiText> DailyMissionTimer;
    /// Seconds until new daily missions.
    float timer_dailies = 0.0f;
    /// Seconds of advert cool-down left; held at a full cool-down while adverts are available.
    float adtimer = 0.0f;
    bool adavailable = false;

    static constexpr int kAdvertsPerWindow = 5;
    /// Seconds of the advert cool-down (5 h) and of a daily-missions day (24 h).
    static constexpr float kCoolDown = 18000.0f, kDay = 86400.0f;
    /// How often the timers are stored and the countdowns shown, in seconds.
    static constexpr float kStoreEvery = 5.0f, kShowEvery = 1.0f;
    static constexpr int kGoldReward = 10, kMoneyReward = 100;

    static void Reflect(TypeInfo<AdsManager>& t);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Stores both timers with the moment of storing.
    void StoreDate();
    /// The countdown texts, once a second.
    void AdTimer();

    // The dialog.
    void LoadGoldAd();
    void LoadMoneyAd();
    void ShowRerollAdPrompt();
    void CloseAdPanel();
    /// The SDK says the advert was watched: pays the selected reward once.
    void EarnReward();
    void ShowRewardedAdFail();

    /// `seconds` as hours, minutes and seconds of the day: "23:59:59" (whole days are not shown).
    static std::string FormatCountdown(double seconds);

private:
    ProfileStore* Profile() const;
    void Offer(bool gold);
    void Select(bool gold, bool money, bool reroll);
    void CountOneAdvert();
    void ShowCoolDown();

    // The counts themselves: a float near a day is 8 ms coarse, so 20 ms steps taken off it would
    // run the day out early. The public fields show them, and a change made to a field from outside
    // (a test, the console) wins.
    double adLeft_ = 0.0, dailyLeft_ = 0.0;
    bool started_ = false;
    /// The dialog's last offer was gold (else money).
    bool offeredGold_ = true;
};

} // namespace kestrel
