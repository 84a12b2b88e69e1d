#include "frontend/AdsManager.h"

#include <cmath>
#include <fmt/format.h>

#include "common/ProfileKeys.h"
#include "common/StoredDate.h"
#include "common/WallClock.h"
#include "frontend/ManagerMenu.h"
#include "frontend/MissionManager.h"
#include "frontend/RewardedAd.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiText.h"

namespace kestrel {

namespace k = profile_keys;

void AdsManager::Reflect(TypeInfo<AdsManager>& t) {
    t.field("goldEarn10", &AdsManager::goldEarn10);
    t.field("moneyearn100", &AdsManager::moneyearn100);
    t.field("rerollMission", &AdsManager::rerollMission);
    t.field("InterstitialRewardedAd", &AdsManager::InterstitialRewardedAd);
    t.field("IsMenu", &AdsManager::IsMenu).doc("only the menu's copy keeps the timers");
    t.field("AdPanel", &AdsManager::AdPanel);
    t.field("AdWarningText", &AdsManager::AdWarningText);
    t.field("AdYesButton", &AdsManager::AdYesButton);
    t.field("DailyMissionTimer", &AdsManager::DailyMissionTimer);
    t.field("timer_dailies", &AdsManager::timer_dailies).doc("seconds until new daily missions");
    t.field("adtimer", &AdsManager::adtimer).doc("seconds of advert cool-down left");
    t.field("adavailable", &AdsManager::adavailable);
    t.invokable("StoreDate", &AdsManager::StoreDate);
    t.invokable("AdTimer", &AdsManager::AdTimer);
    t.invokable("LoadGoldAd", &AdsManager::LoadGoldAd);
    t.invokable("LoadMoneyAd", &AdsManager::LoadMoneyAd);
    t.invokable("ShowRerollAdPrompt", &AdsManager::ShowRerollAdPrompt);
    t.invokable("CloseAdPanel", &AdsManager::CloseAdPanel);
    t.invokable("EarnReward", &AdsManager::EarnReward);
    t.invokable("ShowRewardedAdFail", &AdsManager::ShowRewardedAdFail);
}

ProfileStore* AdsManager::Profile() const {
    auto* service = world().GetService<ProfileStoreService>();
    return service ? &service->store() : nullptr;
}

void AdsManager::Start() {
    if (!IsMenu) return;
    if (ProfileStore* profile = Profile()) {
        const std::string stored = profile->GetText(k::StoredDate);
        // Never stored: the first run, whose one advert the window is filled up from at once.
        const bool firstRun = stored.empty();
        // A date that does not read, or lies ahead (the clock was set back), counts as no time.
        const double elapsed = SecondsSinceStoredDate(stored, WallClockNow(world()));
        if (profile->GetInt(k::AdAvailable) > 0) {
            adavailable = true;
            // A window with adverts left stays as it is: refilling it at every visit would lift the
            // ration of five altogether.
            adLeft_ = firstRun ? 0.0 : kCoolDown;
        } else if (!adavailable) {
            adLeft_ = profile->GetFloat(k::AdTimer) - elapsed;
        }
        dailyLeft_ = profile->GetFloat(k::TimerDailies) - elapsed;
    }
    adtimer = static_cast<float>(adLeft_);
    timer_dailies = static_cast<float>(dailyLeft_);
    started_ = true;
    InvokeRepeating("StoreDate", kStoreEvery, kStoreEvery);
    InvokeRepeating("AdTimer", kShowEvery, kShowEvery);
    AdTimer();
}

void AdsManager::Update() {
    if (!IsMenu || !started_) return;
    if (adtimer != static_cast<float>(adLeft_)) adLeft_ = adtimer;
    if (timer_dailies != static_cast<float>(dailyLeft_)) dailyLeft_ = timer_dailies;
    const double dt = world().time().unscaledDeltaTime();
    if (!adavailable) adLeft_ -= dt;
    if (adLeft_ <= 0.0) {
        adLeft_ = kCoolDown;
        adavailable = true;
        if (ProfileStore* profile = Profile()) profile->SetInt(k::AdAvailable, kAdvertsPerWindow);
        // A dialog left open on the countdown turns back into its offer.
        const GameObject* panel = AdPanel.get();
        const GameObject* yes = AdYesButton.get();
        if (panel && panel->activeInHierarchy() && yes && !yes->activeSelf()) Offer(offeredGold_);
    }
    adtimer = static_cast<float>(adLeft_);
    dailyLeft_ -= dt;
    timer_dailies = static_cast<float>(dailyLeft_);
    if (dailyLeft_ >= 0.0) return;
    dailyLeft_ = kDay;
    timer_dailies = kDay;
    if (MissionManager* missions = MissionManager::Find(world())) missions->GetNewMissions();
    // Stored at once: leaving the menu before the next store would otherwise bring back the old
    // timer, and with it another draw that throws away what the new missions counted meanwhile.
    StoreDate();
    AdTimer();
}

void AdsManager::OnDestroy() {
    if (started_) StoreDate();
}

void AdsManager::StoreDate() {
    if (!IsMenu) return;
    ProfileStore* profile = Profile();
    if (!profile) return;
    profile->SetText(k::StoredDate, FormatStoredDate(WallClockNow(world())));
    if (!adavailable) profile->SetFloat(k::AdTimer, adtimer);
    profile->SetFloat(k::TimerDailies, timer_dailies);
}

void AdsManager::AdTimer() {
    if (!adavailable) ShowCoolDown();
    if (UiText* text = DailyMissionTimer.get()) text->text = FormatCountdown(dailyLeft_);
}

void AdsManager::ShowCoolDown() {
    if (UiText* text = AdWarningText.get()) text->text = "Come back in " + FormatCountdown(adLeft_) + " for more ads";
}

std::string AdsManager::FormatCountdown(double seconds) {
    const int64_t whole = seconds > 0.0 ? static_cast<int64_t>(std::floor(seconds)) : 0;
    return fmt::format("{:02}:{:02}:{:02}", (whole / 3600) % 24, (whole / 60) % 60, whole % 60);
}

void AdsManager::Select(bool gold, bool money, bool reroll) {
    goldEarn10 = gold;
    moneyearn100 = money;
    rerollMission = reroll;
}

void AdsManager::Offer(bool gold) {
    offeredGold_ = gold;
    if (GameObject* panel = AdPanel.get()) panel->SetActive(true);
    ProfileStore* profile = Profile();
    const bool left = profile && profile->GetInt(k::AdAvailable) > 0;
    if (GameObject* yes = AdYesButton.get()) yes->SetActive(left);
    if (!left) {
        // The countdown says when to come back; it is shown at once rather than at the next tick.
        if (!adavailable) ShowCoolDown();
        return;
    }
    Select(gold, !gold, false);
    if (UiText* text = AdWarningText.get()) text->text = gold ? "Watch Ad for 10 G" : "Watch Ad for 100 M";
}

void AdsManager::LoadGoldAd() { Offer(true); }

void AdsManager::LoadMoneyAd() { Offer(false); }

void AdsManager::ShowRerollAdPrompt() {
    Select(false, false, true);
    if (RewardedAd* ad = InterstitialRewardedAd.get()) ad->ShowAd();
}

void AdsManager::CloseAdPanel() {
    if (GameObject* panel = AdPanel.get()) panel->SetActive(false);
}

void AdsManager::CountOneAdvert() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    const int32_t left = profile->GetInt(k::AdAvailable);
    // The last advert of the window: the cool-down, held full since the refill, starts running.
    if (left < 2) adavailable = false;
    profile->SetInt(k::AdAvailable, left - 1);
    // Stored now: a game closed within seconds of its last advert keeps the cool-down it started.
    StoreDate();
}

void AdsManager::EarnReward() {
    const char* paid = goldEarn10 ? "gold" : moneyearn100 ? "money" : rerollMission ? "reroll" : nullptr;
    if (goldEarn10 || moneyearn100) {
        ManagerMenu* menu = world().FindObjectOfType<ManagerMenu>(true);
        if (menu) {
            (goldEarn10 ? menu->currentGold : menu->currentMoney) += goldEarn10 ? kGoldReward : kMoneyReward;
            menu->UpdateMoney();
        } else if (ProfileStore* profile = Profile()) {
            const std::string_view key = goldEarn10 ? k::Gold : k::Money;
            profile->SetInt(key, profile->GetInt(key) + (goldEarn10 ? kGoldReward : kMoneyReward));
        }
        CountOneAdvert();
    } else if (rerollMission) {
        if (MissionManager* missions = MissionManager::Find(world())) missions->GetNewMissions();
    }
    Select(false, false, false);
    if (paid && world().events().on())
        world().events().Emit(world().time().time(), "advert_reward", {{"reward", std::string(paid)}});
}

void AdsManager::ShowRewardedAdFail() {
    if (ManagerMenu* menu = world().FindObjectOfType<ManagerMenu>(true)) menu->ShowMessage("Ad Unavailable, try again");
}

} // namespace kestrel
