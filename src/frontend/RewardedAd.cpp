/*
 * Offers one rewarded advert at a time and turns the SDK's answers into calls bound in the scene.
 * ShowAd either fails at once through Failed, or subscribes three handlers and starts the show;
 * the reward, the close and a failed show then arrive through those handlers. Closing asks for the
 * next advert, which keeps the cycle going without the scene's help.
 */
#include "frontend/RewardedAd.h"

#include "platform/ads/AdsService.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/ui/UiText.h"

namespace kestrel {

void RewardedAd::Reflect(TypeInfo<RewardedAd>& t) {
    t.field("placementID", &RewardedAd::placementID).doc("empty: the SDK's default placement");
    t.field("OnAdReceivedReward", &RewardedAd::OnAdReceivedReward);
    t.field("OnAdFailed", &RewardedAd::OnAdFailed).doc("nothing loaded, or the show failed");
    t.field("failedText", &RewardedAd::failedText).doc("shows failedMessage on a failure");
    t.field("failedMessage", &RewardedAd::failedMessage);
    t.invokable("ShowAd", &RewardedAd::ShowAd);
    t.invokable("LoadAd", &RewardedAd::LoadAd);
}

ads::AdvertisingPlatform* RewardedAd::Platform() const {
    auto* service = world().GetService<ads::AdsService>();
    return service ? &service->platform() : nullptr;
}

void RewardedAd::ShowAd() {
    ads::AdvertisingPlatform* sdk = Platform();
    if (!sdk) {
        Failed("there is no advertising SDK");
        return;
    }
    // Failing here still requests an advert, so a later press can succeed; the player is told at
    // once instead of being left waiting for the load.
    if (!sdk->IsRewardedLoaded()) {
        sdk->LoadRewarded();
        Failed("no advert is loaded yet");
        return;
    }
    // The events may come after this object is gone (the scene changed under the advert).
    Ref<RewardedAd> self(this);
    ads::RewardedEvents events;
    events.rewardEarned = [self] {
        if (RewardedAd* ad = self.get()) InvokeUiCalls(ad->world(), ad->OnAdReceivedReward, {}, "OnAdReceivedReward");
    };
    events.closed = [self] {
        // The next advert is asked for as soon as this one is over, so the next offer is ready.
        if (RewardedAd* ad = self.get()) ad->LoadAd();
    };
    events.showFailed = [self](const std::string& why) {
        if (RewardedAd* ad = self.get()) ad->Failed(why);
    };
    // Subscribing comes before showing, so an event raised during the show call already finds its
    // handlers.
    sdk->SubscribeRewarded(std::move(events));
    sdk->ShowRewarded(placementID);
}

void RewardedAd::LoadAd() {
    if (ads::AdvertisingPlatform* sdk = Platform()) sdk->LoadRewarded();
}

void RewardedAd::Failed(const std::string& why) {
    log::Info("adverts: no advert shown on \"{}\": {}", gameObject().name, why);
    // The label is optional and is written before the bound calls run, so a call bound to
    // OnAdFailed can still replace the text. The detailed reason goes to the log alone.
    if (UiText* text = failedText.get()) text->text = failedMessage;
    InvokeUiCalls(world(), OnAdFailed, {}, "OnAdFailed");
}

} // namespace kestrel
