#pragma once
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

namespace kestrel {

/// An on/off switch; each click flips it. onValueChanged receives the new state (bool).
class Toggle final : public Selectable {
public:
    bool isOn = false;
    std::vector<UiCall> onValueChanged;

    static void Reflect(TypeInfo<Toggle>& t);

    /// Sets the state; fires onValueChanged only when it changes.
    void SetIsOn(bool on);
    /// Flips the state as a click would.
    void Press();

    void OnPointerDown(const UiPointer&) override { pressed_ = true; }
    void OnPointerUp(const UiPointer&, bool inside) override;
    void OnKey(KeyCode key) override;

private:
    bool pressed_ = false;
};

} // namespace kestrel
