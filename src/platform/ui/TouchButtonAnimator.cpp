/*
 * Fades a touch button between its rest and held looks. Advance moves blend_ towards 1 while
 * pressed() holds and back towards 0 otherwise; color(), sprite() and scale() are all worked out
 * from that one number. Colour and sprite are written to the UiImage on the same object, if there
 * is one, while the scale is left for callers to read.
 */
#include "platform/ui/TouchButtonAnimator.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/KeyCode.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"

namespace kestrel {

void TouchButtonAnimator::Reflect(TypeInfo<TouchButtonAnimator>& t) {
    t.field("control", &TouchButtonAnimator::control).doc("label of the touch control it dresses");
    t.field("key", &TouchButtonAnimator::key).doc("key name (\"V\"): pressed while it is held");
    t.field("neutralSprite", &TouchButtonAnimator::neutralSprite).doc("icon at rest");
    t.field("neutralColor", &TouchButtonAnimator::neutralColor);
    t.field("pressedSprite", &TouchButtonAnimator::pressedSprite).doc("icon while held; \"\" keeps the neutral one");
    t.field("pressedColor", &TouchButtonAnimator::pressedColor);
    t.field("pressedScale", &TouchButtonAnimator::pressedScale).doc("share of the rest size while held");
    t.field("fadeDuration", &TouchButtonAnimator::fadeDuration).doc("seconds between the states");
    t.field("badge", &TouchButtonAnimator::badge).doc("count drawn on the touch button's corner");
}

// Held by either source: the named key, or a Button on the same object. An empty key name skips
// the keyboard test.
bool TouchButtonAnimator::pressed() const {
    if (KeyCode k = key.empty() ? KeyCode::None : KeyFromName(key.c_str()); k != KeyCode::None && world().input().GetKey(k))
        return true;
    auto* b = gameObject().GetComponent<Button>();
    return b && b->pressed();
}

Color TouchButtonAnimator::color() const {
    return {neutralColor.r + (pressedColor.r - neutralColor.r) * blend_,
            neutralColor.g + (pressedColor.g - neutralColor.g) * blend_,
            neutralColor.b + (pressedColor.b - neutralColor.b) * blend_,
            neutralColor.a + (pressedColor.a - neutralColor.a) * blend_};
}

const std::string& TouchButtonAnimator::sprite() const {
    // The icon swaps at the halfway point of the fade; a sprite cannot be half shown.
    return blend_ >= 0.5f && !pressedSprite.empty() ? pressedSprite : neutralSprite;
}

// Goes from 1 at rest to pressedScale when fully held: with 0.9 and blend_ at 0.5 it gives 0.95.
float TouchButtonAnimator::scale() const { return 1.0f + (pressedScale - 1.0f) * blend_; }

void TouchButtonAnimator::Update() { Advance(world().time().unscaledDeltaTime()); }

void TouchButtonAnimator::Advance(float deltaTime) {
    float target = pressed() ? 1.0f : 0.0f;
    // A full fade takes fadeDuration seconds: at 0.2 s, a 0.05 s frame moves blend_ by 0.25. Zero
    // or less switches in one step.
    float step = fadeDuration > 0.0f ? deltaTime / fadeDuration : 1.0f;
    // min and max stop the step at the target instead of overshooting. A release in mid-fade turns
    // back from the current blend_, without a jump.
    blend_ = blend_ < target ? std::min(target, blend_ + step) : std::max(target, blend_ - step);
    if (auto* img = gameObject().GetComponent<UiImage>()) {
        img->color = color();
        img->sprite = sprite();
    }
}

} // namespace kestrel
