#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace kestrel {

template <class T> class TypeInfo;

/// The look of an on-screen button as game code sees it: a neutral state whose sprite and colour the
/// game sets (an ability slot shows its gadget, the knife button turns green by a trap) and a
/// pressed state, with a short fade between them. It dresses the touch control labelled `control`
/// and, when its object has a UiImage, that image too. Runs on unscaled time, so it answers while
/// the game is paused.
class TouchButtonAnimator final : public Component {
public:
    std::string control;                      ///< label of the touch control it dresses ("Knife"); "" for none
    std::string key;                          ///< key name ("V"): shows pressed while it is held; "" for none
    std::string neutralSprite;                ///< icon resource shown at rest; "" for a plain button
    Color neutralColor{1, 1, 1, 1};
    std::string pressedSprite;                ///< icon while held; "" keeps the neutral one
    Color pressedColor{0.55f, 0.55f, 0.55f, 1};
    float pressedScale = 0.9f;                ///< size while held, as a share of the rest size
    float fadeDuration = 0.08f;               ///< seconds from one state to the other
    /// A short count drawn on the touch button's corner (gadgets left); "" for none.
    std::string badge;

    static void Reflect(TypeInfo<TouchButtonAnimator>& t);
    void Update() override;

    /// Held: its key is down or the UI button on its object is pressed.
    bool pressed() const;
    /// 0 at rest, 1 fully pressed, between while fading.
    float pressedAmount() const { return blend_; }
    /// What to draw now.
    Color color() const;
    const std::string& sprite() const;
    float scale() const;

    /// Advances the fade by `deltaTime` seconds toward the current state and dresses the UiImage on
    /// its object; Update calls it with the frame's unscaled time.
    void Advance(float deltaTime);

private:
    float blend_ = 0.0f;
};

} // namespace kestrel
