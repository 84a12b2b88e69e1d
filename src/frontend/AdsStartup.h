#pragma once
// Starts the advertising SDK once a run, with the player's privacy choices, and has a rewarded
// advert loaded as soon as it is up. The menu and the game scene both carry one, so a run started
// on a map has adverts too; the first made lives across scene loads and later copies remove
// themselves.
#include "platform/ads/AdvertisingPlatform.h"
#include "platform/ads/LocalAdvertising.h"
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

/// The build's advertising settings (data/config/ads.json).
struct AdsSettings {
    ads::PrivacyOptions privacy;
    /// How the local backend behaves; a network SDK ignores it.
    ads::LocalAdsSettings local;

    static void Reflect(TypeInfo<AdsSettings>& t);
};

class AdsStartup final : public Component {
public:
    AdsSettings settings;

    static void Reflect(TypeInfo<AdsStartup>& t);

    void Awake() override;
    void Start() override;

private:
    bool duplicate_ = false;
};

} // namespace kestrel
