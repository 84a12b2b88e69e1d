/*
 * Counts an advert down on screen and records how it ended. Begin sets the timers, Update runs
 * them until the reward or an early close, and Close works only after the reward. The results are
 * left in two flags for the backend to poll; the card neither calls back nor destroys itself.
 */
#include "platform/ads/AdvertCard.h"

#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiText.h"

namespace kestrel::ads {

void AdvertCard::Reflect(TypeInfo<AdvertCard>& t) {
    t.field("countdownText", &AdvertCard::countdownText);
    t.field("closeButton", &AdvertCard::closeButton).doc("shown once the reward is in");
    t.field("progressBar", &AdvertCard::progressBar).doc("its right anchor follows the advert");
    t.invokable("Close", &AdvertCard::Close);
}

// A zero or negative time earns the reward on the first Update, unless the advert closes early.
void AdvertCard::Begin(float watchSeconds, bool closesEarly) {
    left_ = watchSeconds > 0.0f ? watchSeconds : 0.0;
    watch_ = left_;
    // With 4 seconds to watch, the early close comes after 2; -1 turns it off.
    closeEarlyLeft_ = closesEarly ? left_ / 2.0 : -1.0;
    if (GameObject* button = closeButton.get()) button->SetActive(false);
    ShowLeft();
}

void AdvertCard::Update() {
    if (rewarded_ || closed_) return;
    // Unscaled: a paused game still plays its advert.
    const double dt = world().time().unscaledDeltaTime();
    // Checked before the reward countdown, so one long frame that passes both times still closes
    // without a reward.
    if (closeEarlyLeft_ >= 0.0) {
        closeEarlyLeft_ -= dt;
        if (closeEarlyLeft_ <= 0.0) {
            if (UiText* text = countdownText.get()) text->text = "Advert closed";
            closed_ = true;
            return;
        }
    }
    left_ -= dt;
    if (left_ > 0.0) {
        ShowLeft();
        return;
    }
    rewarded_ = true;
    if (RectTransform* bar = progressBar.get()) bar->anchorMax.x = 1.0f;
    if (UiText* text = countdownText.get()) text->text = "Reward earned";
    if (GameObject* button = closeButton.get()) button->SetActive(true);
}

void AdvertCard::Close() {
    if (rewarded_) closed_ = true;
}

void AdvertCard::ShowLeft() {
    // With 3 of 4 seconds left the bar stands at 0.25. A zero watch time shows a full bar and
    // avoids dividing by zero.
    if (RectTransform* bar = progressBar.get()) bar->anchorMax.x = watch_ > 0.0 ? static_cast<float>(1.0 - left_ / watch_) : 1.0f;
    // Rounded up, so 3.2 seconds left reads 4; the text is rewritten only when this number
    // changes.
    const int whole = static_cast<int>(std::ceil(left_));
    if (whole == shown_) return;
    shown_ = whole;
    if (UiText* text = countdownText.get()) text->text = "Reward in " + std::to_string(whole);
}

} // namespace kestrel::ads
