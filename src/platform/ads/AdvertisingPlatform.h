#pragma once
// The advertising SDK as the game sees it: start it up with the player's privacy choices, then load
// and show rewarded adverts and hear whether the reward was earned and when the advert went away.
// One interface, so a network SDK can stand where the local backend stands now; nothing here knows
// what an advert pays.
#include <functional>
#include <string>
#include <string_view>

#include "platform/math/Color.h"

namespace kestrel {

class World;
template <class T> class TypeInfo;

namespace ads {

/// What the player agreed to, handed to the SDK before it starts.
struct PrivacyOptions {
    bool consent = false;        ///< personalised adverts allowed
    bool ageRestricted = false;  ///< the player may be a child: no personalised adverts at all
    bool doNotSell = true;       ///< the player's data may not be sold on
    /// Show the SDK's own privacy dialog first, with these links and colours.
    bool privacyDialog = false;
    std::string policyUrl, termsUrl;
    Color dialogBackground{0.11f, 0.13f, 0.16f, 1};
    Color dialogText{1, 1, 1, 1};

    static void Reflect(TypeInfo<PrivacyOptions>& t);
};

/// What one shown advert reports. Each runs at most once per show, on the main thread, at the
/// start of a frame; a show that fails reports only `showFailed`.
struct RewardedEvents {
    std::function<void()> rewardEarned;
    std::function<void()> closed;
    std::function<void(const std::string& why)> showFailed;
};

class AdvertisingPlatform {
public:
    virtual ~AdvertisingPlatform() = default;

    /// Starts the SDK once; `done` hears whether it came up (and why not).
    virtual void Initialise(const PrivacyOptions& privacy, std::function<void(bool ok, const std::string& why)> done) = 0;
    virtual bool initialised() const = 0;
    /// A rewarded advert is ready to show.
    virtual bool IsRewardedLoaded() const = 0;
    /// Asks for a rewarded advert; one already loaded or on its way makes this do nothing.
    virtual void LoadRewarded() = 0;
    /// Whoever shows next hears of it: replaces the earlier subscription, so re-subscribing before
    /// each show never doubles a reward.
    virtual void SubscribeRewarded(RewardedEvents events) = 0;
    /// Shows the loaded advert; an empty placement is the SDK's default one.
    virtual void ShowRewarded(std::string_view placement) = 0;
    /// An advert is on screen.
    virtual bool showing() const = 0;

    /// Once a frame, before the components' Update: timers, and the events due.
    virtual void Tick(World& world, float unscaledSeconds) = 0;
};

} // namespace ads
} // namespace kestrel
