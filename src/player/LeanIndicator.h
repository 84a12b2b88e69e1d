#pragma once
// Shows on the HUD which way the operator leans. The lean keys toggle, so without it a player who
// pressed one a while ago cannot tell why the view stays tilted.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Player;
class RectTransform;
class UiText;
template <class T> class TypeInfo;

class LeanIndicator final : public Component {
public:
    /// The operator whose lean is shown; found among the parents when not set.
    Ref<Player> player;
    /// The label, shown while a lean is on and hidden otherwise.
    Ref<UiText> label;
    std::string leftText = "LEAN LEFT  (Q to stand)";
    std::string rightText = "LEAN RIGHT  (E to stand)";
    /// Canvas units the label sits off the centre line, on the side of the lean.
    float sideOffset = 160.0f;

    /// -1 leaning left, 1 right, 0 upright: what the label shows now.
    int shown() const { return shown_; }

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<LeanIndicator>& t);

private:
    void Show(int side);
    int shown_ = 2; ///< none yet: the first frame always sets the label
};

} // namespace kestrel
