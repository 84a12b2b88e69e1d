#pragma once
// The day timer of the daily missions, kept in the menu: it counts down one day, also while the game
// is closed (the time left is stored with the moment of storing, and the time since is taken off at
// the next start), and draws new missions when it runs out.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class UiText;
template <class T> class TypeInfo;

class DailyRefreshTimer final : public Component {
public:
    /// The countdown, "HH:MM:SS" (whole days are not shown).
    Ref<UiText> DailyMissionTimer;
    /// Seconds until new daily missions.
    float timer_dailies = 0.0f;

    /// One day, in seconds.
    static constexpr float kDay = 86400.0f;
    /// How often the timer is stored and the countdown shown, in seconds.
    static constexpr float kStoreEvery = 5.0f, kShowEvery = 1.0f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Stores the time left with the moment of storing.
    void StoreDate();
    void ShowCountdown();
    /// `seconds` as hours, minutes and seconds of the day: "23:59:59".
    static std::string FormatCountdown(double seconds);

    static void Reflect(TypeInfo<DailyRefreshTimer>& t);

private:
    /// The count itself: a float near a day is 8 ms coarse, so 20 ms steps taken off it would run
    /// the day out a sixth early. `timer_dailies` shows it.
    double left_ = 0.0;
    bool started_ = false;
};

} // namespace kestrel
