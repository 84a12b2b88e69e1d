/*
 * Plays the part of an advertising SDK on this machine, with timers and settings deciding how each
 * advert turns out. Three small state machines, for start-up, loading and showing, are set going
 * by the game's calls and moved on by Tick. Loading waits for start-up, and a show needs a loaded
 * advert and uses it up. Apart from a repeated Initialise, which answers at once, callbacks run
 * from Tick, so a caller hears nothing in the middle of its own request.
 */
#include "platform/ads/LocalAdvertising.h"

#include <algorithm>

#include "platform/ads/AdvertCard.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel::ads {

void PrivacyOptions::Reflect(TypeInfo<PrivacyOptions>& t) {
    t.field("consent", &PrivacyOptions::consent).doc("personalised adverts allowed");
    t.field("ageRestricted", &PrivacyOptions::ageRestricted);
    t.field("doNotSell", &PrivacyOptions::doNotSell);
    t.field("privacyDialog", &PrivacyOptions::privacyDialog).doc("the SDK's own dialog first");
    t.field("policyUrl", &PrivacyOptions::policyUrl);
    t.field("termsUrl", &PrivacyOptions::termsUrl);
    t.field("dialogBackground", &PrivacyOptions::dialogBackground);
    t.field("dialogText", &PrivacyOptions::dialogText);
}

void LocalAdsSettings::Reflect(TypeInfo<LocalAdsSettings>& t) {
    t.field("mode", &LocalAdsSettings::mode).doc("ok, fail, never-loads or closed-early");
    t.field("initialiseSeconds", &LocalAdsSettings::initialiseSeconds);
    t.field("loadSeconds", &LocalAdsSettings::loadSeconds);
    t.field("loadFailures", &LocalAdsSettings::loadFailures).doc("loads that fail before loads succeed");
    t.field("watchSeconds", &LocalAdsSettings::watchSeconds).doc("seconds before the reward and the close button");
    t.field("placements", &LocalAdsSettings::placements).doc("besides the default one");
    t.field("card", &LocalAdsSettings::card).doc("resource shown in a window");
}

// Matches the enum's entry names exactly; on no match, mode is left as it was.
bool ParseLocalAdsMode(std::string_view text, LocalAdsMode& mode) {
    for (const auto& e : EnumTraits<LocalAdsMode>::Entries())
        if (text == e.name) {
            mode = e.value;
            return true;
        }
    return false;
}

void LocalAdvertising::Configure(const LocalAdsSettings& settings) {
    settings_ = settings;
    // A forced mode outlives every new configuration.
    if (forced_) settings_.mode = forcedMode_;
    // A negative count is taken as zero, so loads succeed from the first.
    failuresLeft_ = std::max<int32_t>(settings_.loadFailures, 0);
}

// Only the first call starts anything and has its callback kept for Tick. A later call is answered
// on the spot: true once the SDK is ready, false while it is still starting.
void LocalAdvertising::Initialise(const PrivacyOptions& privacy, std::function<void(bool, const std::string&)> done) {
    if (init_ != Init::NotStarted) {
        if (done) done(init_ == Init::Ready, init_ == Init::Ready ? std::string() : "already starting");
        return;
    }
    privacy_ = privacy;
    initDone_ = std::move(done);
    init_ = Init::Starting;
    initLeft_ = settings_.initialiseSeconds;
}

void LocalAdvertising::LoadRewarded() {
    // Covers both a load under way and an advert already loaded, so repeated requests do not
    // restart the timer.
    if (load_ != Load::Idle) return;
    // Asked before the SDK is up: the load starts when it is.
    if (init_ != Init::Ready) {
        loadWanted_ = true;
        return;
    }
    load_ = Load::Loading;
    loadLeft_ = settings_.loadSeconds;
}

// Checks the request now but leaves the outcome to the next Tick, through failed_ and failure_ or
// through show_. The tests run in order, so the Fail mode is reached only with an advert loaded
// and a known placement.
void LocalAdvertising::ShowRewarded(std::string_view placement) {
    if (show_ != Show::None) {
        failure_ = "an advert is already showing";
    } else if (load_ != Load::Loaded) {
        failure_ = "no advert is loaded";
    } else if (!placement.empty() &&
               std::find(settings_.placements.begin(), settings_.placements.end(), placement) == settings_.placements.end()) {
        failure_ = "there is no placement \"" + std::string(placement) + "\"";
    } else if (settings_.mode == LocalAdsMode::Fail) {
        failure_ = "the advert could not be shown";
        // The failed show uses up the advert; the game has to load another before it tries again.
        load_ = Load::Idle;
    } else {
        placement_ = std::string(placement);
        load_ = Load::Idle;
        // With a window the card plays the advert over several frames; without one the next Tick
        // reports the whole show at once.
        show_ = window_ ? Show::Card : Show::Pending;
        cardRewarded_ = false;
        return;
    }
    failed_ = true;
}

void LocalAdvertising::Emit(World& world, const char* event, const std::string& detail) const {
    // Events are stamped with world time, while the timers here run on the unscaled time Tick is
    // given.
    if (!world.events().on()) return;
    world.events().Emit(world.time().time(), "advert",
                        {{"event", std::string(event)}, {"placement", placement_}, {"detail", detail}});
}

// Ends a show that had no card, reporting the reward, if any, before the close.
void LocalAdvertising::Finish(World& world, bool rewarded) {
    // The events may start the next show; the state is settled before they run.
    show_ = Show::None;
    card_ = nullptr;
    // Copied because a callback may subscribe again and replace events_ while this one is still
    // running.
    RewardedEvents events = events_;
    if (rewarded) {
        Emit(world, "reward");
        if (events.rewardEarned) events.rewardEarned();
    }
    Emit(world, "closed", rewarded ? "" : "before the reward");
    if (events.closed) events.closed();
}

// Start-up comes first, then loading, then failures and the show, so a single Tick can finish
// start-up, begin a wanted load and, if the load time is short enough, complete it.
void LocalAdvertising::Tick(World& world, float dt) {
    if (init_ == Init::Starting && (initLeft_ -= dt) <= 0.0f) {
        init_ = Init::Ready;
        Emit(world, "initialised");
        // Moved out before it runs, so it is called once. If it asks for a load itself, the wanted
        // load below finds one under way and does nothing.
        if (auto done = std::move(initDone_)) done(true, {});
        if (loadWanted_) {
            loadWanted_ = false;
            LoadRewarded();
        }
    }
    // NeverLoads is tested before the timer is touched, so such a load stays under way for good.
    if (load_ == Load::Loading && settings_.mode != LocalAdsMode::NeverLoads && (loadLeft_ -= dt) <= 0.0f) {
        // With loadFailures at 2, the first two loads fail and the third succeeds. A failed load
        // goes back to Idle and is not retried here.
        if (failuresLeft_ > 0) {
            --failuresLeft_;
            load_ = Load::Idle;
            log::Info("adverts: a rewarded advert failed to load");
            Emit(world, "load_failed");
        } else {
            load_ = Load::Loaded;
            Emit(world, "loaded");
        }
    }
    if (failed_) {
        // Cleared before the callback, so a show it requests that fails again is reported on the
        // next Tick.
        failed_ = false;
        log::Info("adverts: {}", failure_);
        Emit(world, "show_failed", failure_);
        if (auto failed = events_.showFailed) failed(failure_);
    }
    switch (show_) {
    case Show::None: break;
    case Show::Pending:
        Emit(world, "shown");
        Finish(world, settings_.mode != LocalAdsMode::ClosedEarly);
        break;
    case Show::Card: {
        // Empty on the first Tick of the show, when the card is still to be created; later Ticks
        // go on to poll it.
        if (card_.empty()) {
            GameObject* go = world.InstantiateResource(settings_.card);
            AdvertCard* card = go ? go->GetComponentInChildren<AdvertCard>() : nullptr;
            if (!card) {
                // Without its card the advert cannot be seen, so it cannot have been watched.
                if (go) world.Destroy(go);
                card_ = nullptr;
                show_ = Show::None;
                failure_ = "the advert card \"" + settings_.card + "\" cannot be shown";
                log::Warning("adverts: {}", failure_);
                Emit(world, "show_failed", failure_);
                if (auto failed = events_.showFailed) failed(failure_);
                break;
            }
            card->Begin(settings_.watchSeconds, settings_.mode == LocalAdsMode::ClosedEarly);
            card_ = card;
            Emit(world, "shown");
            break;
        }
        AdvertCard* card = card_.get();
        // The card keeps saying it is rewarded until it is destroyed; cardRewarded_ lets the
        // reward through once and also tells the close event which way the advert ended.
        if (card && card->rewarded() && !cardRewarded_) {
            cardRewarded_ = true;
            Emit(world, "reward");
            if (auto earned = events_.rewardEarned) earned();
        }
        // Comes after the reward check, so a card found both rewarded and closed still pays first.
        // A card that has vanished counts as closed, which keeps the show from hanging.
        if (!card || card->closed()) {
            // The card may sit below the top of the instantiated resource, so the whole hierarchy
            // goes from its root.
            if (card) world.Destroy(&card->gameObject().transform().root().gameObject());
            // Reset before the callback, so the game can show its next advert from there.
            show_ = Show::None;
            card_ = nullptr;
            Emit(world, "closed", cardRewarded_ ? "" : "before the reward");
            if (auto closed = events_.closed) closed();
        }
        break;
    }
    }
}

} // namespace kestrel::ads
