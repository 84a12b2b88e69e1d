/*
 * Counts down to the next daily missions and asks MissionManager for new ones when the time is up.
 * Start takes the time spent away off the stored timer, Update counts on each frame, and two
 * repeating calls store the timer and refresh the label. left_ holds the precise count,
 * timer_dailies its float copy.
 */
#include "frontend/DailyRefreshTimer.h"

#include <chrono>
#include <cmath>
#include <fmt/format.h>

#include "common/ProfileKeys.h"
#include "common/StoredDate.h"
#include "frontend/MissionManager.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiText.h"

namespace kestrel {

namespace {
ProfileStore* ProfileOf(World& world) {
    auto* service = world.GetService<ProfileStoreService>();
    return service ? &service->store() : nullptr;
}
} // namespace

void DailyRefreshTimer::Reflect(TypeInfo<DailyRefreshTimer>& t) {
    t.field("DailyMissionTimer", &DailyRefreshTimer::DailyMissionTimer);
    t.field("timer_dailies", &DailyRefreshTimer::timer_dailies).doc("seconds until new daily missions");
    t.invokable("StoreDate", &DailyRefreshTimer::StoreDate);
    t.invokable("ShowCountdown", &DailyRefreshTimer::ShowCountdown);
}

void DailyRefreshTimer::Start() {
    if (ProfileStore* profile = ProfileOf(world())) {
        const double elapsed = SecondsSinceStoredDate(profile->GetText(profile_keys::StoredDate),
                                                      std::chrono::system_clock::now());
        // May go below zero: 3600 s stored and 4000 s away give -400, and the first Update then
        // draws new missions.
        left_ = profile->GetFloat(profile_keys::TimerDailies) - elapsed;
    }
    timer_dailies = static_cast<float>(left_);
    started_ = true;
    InvokeRepeating("StoreDate", kStoreEvery, kStoreEvery);
    InvokeRepeating("ShowCountdown", kShowEvery, kShowEvery);
    ShowCountdown();
}

void DailyRefreshTimer::Update() {
    // A test or the console may have set the field; it wins over the count.
    if (timer_dailies != static_cast<float>(left_)) left_ = timer_dailies;
    left_ -= world().time().unscaledDeltaTime();
    timer_dailies = static_cast<float>(left_);
    if (left_ >= 0.0) return;
    // A full day starts whatever the overrun, so several days away bring one draw, not several.
    left_ = kDay;
    timer_dailies = kDay;
    if (MissionManager* missions = MissionManager::Find(world())) missions->GetNewMissions();
    // Stored at once: leaving the menu before the next store would otherwise bring back the old
    // timer, and with it another draw that throws away what the new missions counted meanwhile.
    StoreDate();
    ShowCountdown();
}

void DailyRefreshTimer::OnDestroy() {
    // Without this check, a timer destroyed before Start would store its initial 0 over the saved
    // time.
    if (started_) StoreDate();
}

void DailyRefreshTimer::StoreDate() {
    ProfileStore* profile = ProfileOf(world());
    if (!profile) return;
    profile->SetText(profile_keys::StoredDate, FormatStoredDate(std::chrono::system_clock::now()));
    profile->SetFloat(profile_keys::TimerDailies, timer_dailies);
}

void DailyRefreshTimer::ShowCountdown() {
    if (UiText* text = DailyMissionTimer.get()) text->text = FormatCountdown(left_);
}

// Negative time shows as zero. 3725.9 gives "01:02:05"; exactly 86400 gives "00:00:00", as the
// hours wrap at 24.
std::string DailyRefreshTimer::FormatCountdown(double seconds) {
    const int64_t whole = seconds > 0.0 ? static_cast<int64_t>(std::floor(seconds)) : 0;
    return fmt::format("{:02}:{:02}:{:02}", (whole / 3600) % 24, (whole / 60) % 60, whole % 60);
}

} // namespace kestrel
