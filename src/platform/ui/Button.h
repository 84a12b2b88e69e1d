#pragma once
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

namespace kestrel {

/// Clicks: a press and a release over the button. Sliding off before releasing cancels.
class Button final : public Selectable {
public:
    std::vector<UiCall> onClick;

    static void Reflect(TypeInfo<Button>& t);

    /// Fires onClick as if clicked (keyboard or gamepad submit).
    void Click();
    bool pressed() const { return pressed_; }

    void OnPointerDown(const UiPointer&) override { pressed_ = true; }
    void OnPointerUp(const UiPointer&, bool inside) override;
    void OnKey(KeyCode key) override;
    void OnDeselect() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

} // namespace kestrel
