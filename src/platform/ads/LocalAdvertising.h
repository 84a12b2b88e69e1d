#pragma once
// An advertising backend that needs no network, for desktop builds, tests and anyone trying the
// failure paths: "loading" takes a little time, "showing" puts a full-screen card in the window
// (headless, the advert is over by the next frame). data/config/ads.json and --ads choose how it
// behaves: every advert watched, every show failing, adverts that never load, a viewer who closes
// the advert before its reward.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ads/AdvertisingPlatform.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Ref.h"

namespace kestrel {

class GameObject;

namespace ads {

enum class LocalAdsMode {
    Ok,          ///< adverts load, play to the end and pay
    Fail,        ///< adverts load but every show fails
    NeverLoads,  ///< a load never finishes
    ClosedEarly, ///< the viewer closes each advert halfway: no reward, only the close
};

/// "ok", "fail", "never-loads", "closed-early"; false for anything else.
bool ParseLocalAdsMode(std::string_view text, LocalAdsMode& mode);

struct LocalAdsSettings {
    LocalAdsMode mode = LocalAdsMode::Ok;
    /// Seconds the SDK takes to start, and to load one advert.
    float initialiseSeconds = 0.2f;
    float loadSeconds = 1.0f;
    /// This many loads fail before loads start to succeed (a flaky network).
    int32_t loadFailures = 0;
    /// Seconds an advert plays before its reward, after which its close button shows.
    float watchSeconds = 5.0f;
    /// Placements besides the default one; showing any other fails.
    std::vector<std::string> placements;
    /// The card shown in a window (a resource path).
    std::string card = "Ads/LocalAdvert";

    static void Reflect(TypeInfo<LocalAdsSettings>& t);
};

class AdvertCard;

class LocalAdvertising final : public AdvertisingPlatform {
public:
    /// `window`: shows the card; without one an advert plays out at once.
    explicit LocalAdvertising(bool window) : window_(window) {}
    void SetWindow(bool window) { window_ = window; }

    /// Takes the build's settings; a mode forced from the command line stays.
    void Configure(const LocalAdsSettings& settings);
    void ForceMode(LocalAdsMode mode) { forcedMode_ = mode, forced_ = true, settings_.mode = mode; }
    const LocalAdsSettings& settings() const { return settings_; }

    void Initialise(const PrivacyOptions& privacy, std::function<void(bool, const std::string&)> done) override;
    bool initialised() const override { return init_ == Init::Ready; }
    bool IsRewardedLoaded() const override { return load_ == Load::Loaded; }
    void LoadRewarded() override;
    void SubscribeRewarded(RewardedEvents events) override { events_ = std::move(events); }
    void ShowRewarded(std::string_view placement) override;
    bool showing() const override { return show_ != Show::None; }
    void Tick(World& world, float unscaledSeconds) override;

    const PrivacyOptions& privacy() const { return privacy_; }

private:
    enum class Init { NotStarted, Starting, Ready };
    enum class Load { Idle, Loading, Loaded };
    /// Headless: the advert plays out at the next tick. Card: it is on screen until it closes.
    enum class Show { None, Pending, Card };

    void Emit(World& world, const char* event, const std::string& detail = {}) const;
    void Finish(World& world, bool rewarded);

    bool window_;
    LocalAdsSettings settings_;
    LocalAdsMode forcedMode_ = LocalAdsMode::Ok;
    bool forced_ = false;
    PrivacyOptions privacy_;
    std::function<void(bool, const std::string&)> initDone_;
    Init init_ = Init::NotStarted;
    Load load_ = Load::Idle;
    Show show_ = Show::None;
    float initLeft_ = 0, loadLeft_ = 0;
    int32_t failuresLeft_ = 0;
    bool loadWanted_ = false;
    std::string placement_;
    /// A refused show, told at the next tick (a show already playing goes on).
    std::string failure_;
    bool failed_ = false;
    RewardedEvents events_;
    Ref<AdvertCard> card_;
    bool cardRewarded_ = false;
};

} // namespace ads
} // namespace kestrel

KESTREL_ENUM(kestrel::ads::LocalAdsMode, {"ok", kestrel::ads::LocalAdsMode::Ok}, {"fail", kestrel::ads::LocalAdsMode::Fail},
             {"never-loads", kestrel::ads::LocalAdsMode::NeverLoads},
             {"closed-early", kestrel::ads::LocalAdsMode::ClosedEarly})
